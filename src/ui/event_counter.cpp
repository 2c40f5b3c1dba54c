/*
 * Tallies paint and layout-request events per widget path, using an event filter on the
 * application object. The filter fills the hash that Write() dumps to a file when the one-second
 * timer fires. The application object must exist before a counter is made and must outlive it,
 * since both constructor and destructor call into it.
 */
#include "ui/event_counter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

namespace quorvel {

EventCounter::EventCounter() {
    clock.start();
    QCoreApplication::instance()->installEventFilter(this);
}

EventCounter::~EventCounter() {
    QCoreApplication::instance()->removeEventFilter(this);
}

QString EventCounter::PathOf(const QObject* widget) {
    QString path;
    for (const QObject* o = widget; o; o = o->parent()) {
        const QString name =
            o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
        // Grows from the leaf upwards: "a" becomes "W/a" at its window. Siblings with the same
        // name or class get the same path, so their counts add up.
        path = path.isEmpty() ? name : name + QLatin1Char('/') + path;
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) break;
    }
    return path;
}

bool EventCounter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Paint || type == QEvent::LayoutRequest) && watched->isWidgetType()) {
        Counts& c = counts[PathOf(watched)];
        (type == QEvent::Paint ? c.paints : c.layoutRequests) += 1;
    }
    // False passes the event on to its receiver.
    return false;
}

void EventCounter::WriteEverySecond(const QString& path) {
    file = path;
    if (!writer) {
        writer = new QTimer(this);
        writer->setInterval(1000);
        connect(writer, &QTimer::timeout, this, [this] { Write(); });
    }
    writer->start();
}

void EventCounter::Write() const {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QTextStream text(&out);
    text << clock.elapsed() << '\n';
    for (auto it = counts.begin(); it != counts.end(); ++it)
        text << it->paints << ' ' << it->layoutRequests << ' ' << it.key() << '\n';
}

} // namespace quorvel
