#include "ui/docking.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quorvel {
namespace {

constexpr int kGap = 1; // between a docked window and the main window
// A window manager may shift a window it frames by a few pixels; a user's move is more than that.
constexpr int kUserMove = 12;

QRect Available(const QWidget* widget) {
    const QScreen* screen = widget->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// The position along one axis that keeps [at, at + length) inside [low, high), preferring `at`.
int Within(int at, int length, int low, int high) {
    return std::max(low, std::min(at, high - length));
}

} // namespace

QPoint DockedPosition(const QRect& mainFrame, QSize size, DockSide side, const QRect& available) {
    const int beside = side == DockSide::Right ? mainFrame.x() + mainFrame.width() + kGap
                                               : mainFrame.x() - size.width() - kGap;
    if (available.isEmpty()) return {beside, mainFrame.y()};
    const int x = Within(beside, size.width(), available.left(), available.left() + available.width());
    const int y = Within(mainFrame.y(), size.height(), available.top(), available.top() + available.height());
    return {x, y};
}

void MoveFrameTo(QWidget* window, const QRect& frame, const QWidget* mainWindow) {
    QSize decoration = window->frameGeometry().size() - window->size();
    if (decoration.isEmpty() && mainWindow)
        decoration = mainWindow->frameGeometry().size() - mainWindow->size();
    const QSize client = frame.size() - decoration;
    if (window->minimumSize() == window->maximumSize()) {
        if (window->size() != client) window->setFixedSize(client);
    } else if (window->size() != client) {
        window->resize(client);
    }
    if (window->frameGeometry().topLeft() != frame.topLeft()) window->move(frame.topLeft());
}

void MakeSideWindow(QWidget* window, const QString& title, QSize size) {
    window->setWindowTitle(title);
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(size);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
}

Docker::Docker(QWidget* dockedWindow, const QWidget* main, DockSide dockSide)
    : window(dockedWindow), mainWindow(main), side(dockSide) {}

void Docker::Dock() {
    const QPoint mainAt = mainWindow->frameGeometry().topLeft();
    // Moved by the user since it was placed, while the main window stood still: leave it there.
    // (A window placed before it had a frame moves when the window manager frames it: place it again.)
    const QPoint moved = window->frameGeometry().topLeft() - placedAt;
    if (placed && placedFramed && window->isVisible() && moved.manhattanLength() > kUserMove &&
        mainAt == mainAtDock)
        return;
    DockNow();
}

void Docker::DockNow() {
    const QRect mainFrame = mainWindow->frameGeometry();
    // A window not framed yet (never shown) will be as much larger as the main window's frame is.
    QSize size        = window->frameGeometry().size();
    const bool framed = size != window->size();
    if (!framed) size += mainFrame.size() - mainWindow->size();
    const QRect where = placement ? placement() : QRect();
    QPoint at;
    if (where.isNull()) {
        at = DockedPosition(mainFrame, size, side, Available(mainWindow));
        if (window->frameGeometry().topLeft() != at) window->move(at);
    } else {
        at = where.topLeft();
        MoveFrameTo(window, where, mainWindow);
    }
    placed       = true;
    placedFramed = framed && window->isVisible();
    placedAt     = at;
    mainAtDock   = mainFrame.topLeft();
}

} // namespace quorvel
