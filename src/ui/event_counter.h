// Counts the paint events and layout requests each widget receives, for the idle-cost benchmark and
// its test: what repaints with the 100 ms tick, and what asks its parent to lay out again. Off unless
// made; the program makes one only when QUORVEL_EVENT_COUNTS names a file to write the counts to.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>

class QTimer;

namespace quorvel {

class EventCounter : public QObject {
  public:
    struct Counts {
        int paints         = 0;
        int layoutRequests = 0;
    };

    // Watches every widget of the application from now on.
    EventCounter();
    ~EventCounter() override;
    EventCounter(const EventCounter&)            = delete;
    EventCounter& operator=(const EventCounter&) = delete;

    // By the widget's path: its window's class, then each parent's object name or class down to it.
    const QHash<QString, Counts>& ByWidget() const { return counts; }
    Counts Of(const QObject* widget) const { return counts.value(PathOf(widget)); }
    void Reset() { counts.clear(); }

    // Rewrites the file once a second with the counts so far, one line a widget after the elapsed
    // milliseconds: "paints layout-requests path". A reader diffs two snapshots for a rate.
    void WriteEverySecond(const QString& path);

    static QString PathOf(const QObject* widget);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Write() const;

    QHash<QString, Counts> counts;
    QString file;
    QTimer* writer = nullptr;
    QElapsedTimer clock;
};

} // namespace quorvel
