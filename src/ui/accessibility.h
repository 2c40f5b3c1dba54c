// What assistive technology (a screen reader over the accessibility bus) reads of the windows beyond
// what Qt gives by itself: tool buttons named by their hint's words with their key, labels whose text
// and its place can be read, parts that widgets paint themselves (lamps, timeline rows), announcements
// through a status bar's name, and a focus frame that every control shows. Main thread only.
#pragma once

#include <QFrame>
#include <QRect>
#include <QString>
#include <vector>

class QWidget;

namespace quorvel {

// Once per process, before the windows are read; more calls do nothing.
void InstallAccessibility();

// A hint's words without its key: "проверить программу ( F5 )" gives "проверить программу"; and the
// key alone, "F5" (empty when the hint names none).
QString HintWords(const QString& hint);
QString HintKey(const QString& hint);

// A part of a widget that the widget paints itself: a lamp, a switch, a timeline row.
struct PaintedPart {
    QString name;
    QString state; // what it shows, in words ("вкл"); its description
    QRect rect;    // in the widget's coordinates
    bool checkable = false;
    bool checked   = false;
};

// A widget that paints parts a screen reader must find offers them as its accessible children.
class PaintedParts {
  public:
    virtual ~PaintedParts()                                  = default;
    virtual std::vector<PaintedPart> AccessibleParts() const = 0;
};

// The status bar of a window: its accessible role is a status bar.
class StatusBarFrame : public QFrame {
  public:
    explicit StatusBarFrame(QWidget* parent);
};

// Outcomes said to a screen reader wherever the focus is. A reader speaks a changed name only of the
// object that has the focus, but it speaks a notification as it appears: the announcer is a hidden
// notification named by the outcome, shown once for each.
class Announcer : public QWidget {
  public:
    explicit Announcer(QWidget* window);
    // The same text twice is announced twice: a check that finds no errors again says so again.
    void Announce(const QString& text);
};

// Gives a widget an accessible role of its own (a group, a panel) where Qt's is a bare frame.
void SetAccessibleRole(QWidget* widget, int role);

} // namespace quorvel
