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

QPoint GroupedMainPosition(QSize mainFrame, int leftWidth, int rightWidth, const QRect& available) {
    const int left  = leftWidth > 0 ? leftWidth + kGap : 0;
    const int right = rightWidth > 0 ? rightWidth + kGap : 0;
    const int group = left + mainFrame.width() + right;
    int x           = available.left() + (available.width() - group) / 2 + left;
    if (group > available.width()) x = available.left() + left; // the left window in view first
    x           = Within(x, mainFrame.width(), available.left(), available.left() + available.width());
    const int y = available.top() + std::max(0, (available.height() - mainFrame.height()) / 2);
    return {x, y};
}

BelowPlacement PlaceBelow(const QRect& mainFrame, QSize preferred, int compactHeight, int minWidth,
                          const QRect& keep, const QRect& available) {
    const int below = mainFrame.bottom() + 1 + kGap;
    const int room  = available.bottom() + 1 - below;
    if (room >= compactHeight) {
        const QSize size(std::min(preferred.width(), available.width()), std::min(preferred.height(), room));
        const int x = Within(mainFrame.center().x() - size.width() / 2, size.width(), available.left(),
                             available.left() + available.width());
        return {QRect(QPoint(x, below), size), false};
    }
    // At the bottom of the screen: over the main window's lower part, which shows the least.
    const int height = std::min(compactHeight, available.height());
    const int top    = available.bottom() + 1 - height;
    int left = available.left(), right = available.right();
    if (!keep.isEmpty() && keep.bottom() >= top) {
        const int leftWidth  = keep.left() - kGap - available.left();
        const int rightWidth = available.right() - keep.right() - kGap;
        if (std::max(leftWidth, rightWidth) >= minWidth) {
            if (leftWidth >= rightWidth)
                right = keep.left() - kGap - 1;
            else
                left = keep.right() + kGap + 1;
        }
    }
    return {QRect(QPoint(left, top), QPoint(right, available.bottom())), true};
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
    const QPoint at = DockedPosition(mainFrame, size, side, Available(mainWindow));
    if (window->frameGeometry().topLeft() != at) window->move(at);
    placed       = true;
    placedFramed = framed && window->isVisible();
    placedAt     = at;
    mainAtDock   = mainFrame.topLeft();
}

} // namespace quorvel
