#include "ui/placement.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace quorvel {
namespace {

constexpr int kGap = 1; // between two windows that stand side by side

// A window already on the screen, as a later one sees it: its parts, and what the rest of it is.
struct Placed {
    QRect frame;
    std::vector<Area> areas; // in screen coordinates
    Cover rest;
};

// What one placement costs. Compared worst part first: which kinds of part it covers at all, from the
// run control down to the board's lamps (a window that must cover a part may as well take all of it);
// then the area the windows lost against their sizes; then how much of each kind they cover; then how
// far they stand from their own places.
struct Cost {
    Covered covered{};
    std::int64_t lost     = 0;
    std::int64_t distance = 0;

    bool CoversAnything() const {
        return std::any_of(covered.begin(), covered.end(), [](std::int64_t a) { return a > 0; });
    }
    Cost& operator+=(const Cost& other) {
        for (std::size_t i = 0; i < kCoverCount; ++i) covered[i] += other.covered[i];
        lost += other.lost;
        distance += other.distance;
        return *this;
    }
};

// -1: a serves better than b; 1: b does; 0: neither (the distance aside).
int Compare(const Cost& a, const Cost& b) {
    for (std::size_t i = kCoverCount; i-- > 0;)
        if ((a.covered[i] > 0) != (b.covered[i] > 0)) return a.covered[i] > 0 ? 1 : -1;
    if (a.lost != b.lost) return a.lost < b.lost ? -1 : 1;
    for (std::size_t i = kCoverCount; i-- > 0;)
        if (a.covered[i] != b.covered[i]) return a.covered[i] < b.covered[i] ? -1 : 1;
    return 0;
}

bool Less(const Cost& a, const Cost& b) {
    const int order = Compare(a, b);
    return order != 0 ? order < 0 : a.distance < b.distance;
}

std::int64_t AreaOf(const QRect& r) {
    return r.isEmpty() ? 0 : static_cast<std::int64_t>(r.width()) * r.height();
}

// Where a window's client area begins inside its frame.
QPoint ClientOffset(const WindowSizes& sizes) {
    return {sizes.frame.left(), sizes.frame.top()};
}

QSize FrameSize(QSize client, const WindowSizes& sizes) {
    return client.grownBy(sizes.frame);
}

Placed WithAreas(const QRect& frame, const std::vector<Area>& areas, Cover rest, const WindowSizes& sizes) {
    Placed placed{frame, {}, rest};
    const QPoint origin = frame.topLeft() + ClientOffset(sizes);
    for (const Area& area : areas) placed.areas.push_back({area.rect.translated(origin), area.cover});
    return placed;
}

Cost CoverCost(const QRect& window, const std::vector<Placed>& placed) {
    Cost cost;
    for (const Placed& other : placed) {
        const std::int64_t whole = AreaOf(window & other.frame);
        if (whole == 0) continue;
        std::int64_t parts = 0;
        for (const Area& area : other.areas) {
            const std::int64_t covered = AreaOf(window & area.rect);
            cost.covered[static_cast<std::size_t>(area.cover)] += covered;
            parts += covered;
        }
        cost.covered[static_cast<std::size_t>(other.rest)] += whole - parts;
    }
    return cost;
}

int Within(int at, int length, int low, int high) {
    return std::max(low, std::min(at, high - length));
}

struct Choice {
    QRect frame;
    Cost cost;
};

// The best frame for a window of `preferred` size (at least `least`) near one of its own places
// (`anchors`, its top left corner there): every rectangle between the edges of the screen, of the
// windows and parts already there and of its own places is tried, with the window as large as it
// allows, in each of its corners.
Choice BestPlace(const QRect& available, QSize preferred, QSize least, const std::vector<QPoint>& anchors,
                 const std::vector<Placed>& placed) {
    std::vector<int> xs{available.left(), available.right() + 1};
    std::vector<int> ys{available.top(), available.bottom() + 1};
    for (const QPoint& anchor : anchors) {
        xs.insert(xs.end(), {anchor.x(), anchor.x() + preferred.width()});
        ys.insert(ys.end(), {anchor.y(), anchor.y() + preferred.height()});
    }
    for (const Placed& other : placed) {
        xs.insert(xs.end(), {other.frame.left() - kGap, other.frame.right() + 1 + kGap});
        ys.insert(ys.end(), {other.frame.top() - kGap, other.frame.bottom() + 1 + kGap});
        for (const Area& area : other.areas) {
            xs.insert(xs.end(), {area.rect.left(), area.rect.right() + 1});
            ys.insert(ys.end(), {area.rect.top(), area.rect.bottom() + 1});
        }
    }
    auto tidy = [](std::vector<int>& v, int low, int high) {
        for (int& c : v) c = std::clamp(c, low, high);
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    tidy(xs, available.left(), available.right() + 1);
    tidy(ys, available.top(), available.bottom() + 1);

    const std::int64_t whole = AreaOf(QRect(QPoint(), preferred));
    Choice best{{}, {}};
    bool found    = false;
    auto consider = [&](const QRect& frame) {
        Cost cost     = CoverCost(frame, placed);
        cost.lost     = whole - AreaOf(frame);
        cost.distance = INT_MAX;
        for (const QPoint& anchor : anchors)
            cost.distance =
                std::min<std::int64_t>(cost.distance, (frame.topLeft() - anchor).manhattanLength());
        if (!found || Less(cost, best.cost)) best = {frame, cost};
        found = true;
    };
    // Its own places, kept on the screen.
    const QSize fits = preferred.boundedTo(available.size());
    for (const QPoint& anchor : anchors)
        consider(QRect(QPoint(Within(anchor.x(), fits.width(), available.left(), available.right() + 1),
                              Within(anchor.y(), fits.height(), available.top(), available.bottom() + 1)),
                       fits));
    for (std::size_t x0 = 0; x0 < xs.size(); ++x0)
        for (std::size_t x1 = x0 + 1; x1 < xs.size(); ++x1) {
            const int width = xs[x1] - xs[x0];
            if (width < least.width()) continue;
            const int w = std::min(width, preferred.width());
            for (std::size_t y0 = 0; y0 < ys.size(); ++y0)
                for (std::size_t y1 = y0 + 1; y1 < ys.size(); ++y1) {
                    const int height = ys[y1] - ys[y0];
                    if (height < least.height()) continue;
                    const int h = std::min(height, preferred.height());
                    for (const int x : {xs[x0], xs[x1] - w}) {
                        for (const int y : {ys[y0], ys[y1] - h}) {
                            consider(QRect(x, y, w, h));
                            if (h == height) break; // both corners are one
                        }
                        if (w == width) break;
                    }
                }
        }
    return best;
}

struct Arranged {
    Layout layout;
    Cost cost;
};

Arranged Arrange(const QRect& available, const QRect& mainFrame, OpenWindows open, const WindowSizes& sizes) {
    Arranged result;
    Layout& layout = result.layout;
    layout.main    = mainFrame;
    std::vector<Placed> placed{WithAreas(mainFrame, MainWindowAreas(open.console), Cover::MainRest, sizes)};
    if (open.board) {
        // Against the main window's left edge, kept on the screen, as the board's window docks itself.
        const QSize size = FrameSize(sizes.board, sizes);
        const QRect board(
            QPoint(Within(mainFrame.left() - kGap - size.width(), size.width(), available.left(),
                          available.right() + 1),
                   Within(mainFrame.top(), size.height(), available.top(), available.bottom() + 1)),
            size);
        layout.board = board;
        result.cost += CoverCost(board, placed);
        placed.push_back(WithAreas(board, BoardWindowAreas(), Cover::BoardLamps, sizes));
    }
    if (open.help) {
        const QPoint beside(mainFrame.right() + 1 + kGap, mainFrame.top());
        const Choice help = BestPlace(available, FrameSize(sizes.help, sizes),
                                      FrameSize(sizes.helpLeast, sizes), {beside}, placed);
        layout.help       = help.frame;
        result.cost += help.cost;
        placed.push_back({help.frame, {}, Cover::SideWindow});
    }
    if (open.timeline) {
        const QSize preferred = FrameSize(sizes.timeline, sizes);
        // Below the main window, centred; or beside it, level with its top.
        const std::vector<QPoint> anchors{
            {mainFrame.center().x() - preferred.width() / 2, mainFrame.bottom() + 1 + kGap},
            {mainFrame.right() + 1 + kGap, mainFrame.top()},
            {mainFrame.left() - kGap - preferred.width(), mainFrame.top()}};
        const Choice timeline =
            BestPlace(available, preferred, FrameSize(sizes.timelineLeast, sizes), anchors, placed);
        layout.timeline = timeline.frame;
        result.cost += timeline.cost;
    }
    return result;
}

} // namespace

const char* CoverName(Cover cover) {
    static constexpr const char* kNames[] = {"the board's lamps",
                                             "the main window's editor",
                                             "a side window",
                                             "the step bar",
                                             "the console",
                                             "the message field",
                                             "the board's А/В/шаг row",
                                             "the board's buttons",
                                             "the monitor panel",
                                             "the tool bar",
                                             "the run control"};
    static_assert(std::size(kNames) == kCoverCount, "a name for every kind of part");
    return kNames[static_cast<std::size_t>(cover)];
}

const std::vector<Area>& MainWindowAreas(bool console) {
    static const std::vector<Area> withEditor{
        {{0, 0, 712, 64}, Cover::ToolBar},
        {{8, 64, 505, 492}, Cover::MainRest}, // the editor, with its panel's edge
        {{19, 490, 483, 63}, Cover::StepBar},
        {{18, 556, 483, 27}, Cover::MessageField}, // with the line counter
        {{528, 64, 170, 355}, Cover::Monitor},
        {{528, 419, 170, 166}, Cover::RunControl},
    };
    static const std::vector<Area> withConsole{
        {{0, 0, 712, 64}, Cover::ToolBar},         {{18, 69, 488, 486}, Cover::Console},
        {{18, 556, 483, 27}, Cover::MessageField}, {{528, 64, 170, 355}, Cover::Monitor},
        {{528, 419, 170, 166}, Cover::RunControl},
    };
    return console ? withConsole : withEditor;
}

const std::vector<Area>& BoardWindowAreas() {
    static const std::vector<Area> areas{
        {{0, 392, 300, 60}, Cover::BoardValues},
        {{0, 452, 300, 155}, Cover::BoardButtons}, // with the lamps of the buttons held
    };
    return areas;
}

Covered CoveredBy(const Layout& layout, const WindowSizes& sizes, bool console) {
    std::vector<Placed> placed{WithAreas(layout.main, MainWindowAreas(console), Cover::MainRest, sizes)};
    Cost cost;
    auto add = [&](const QRect& frame, const Placed& as) {
        if (frame.isNull()) return;
        cost += CoverCost(frame, placed);
        placed.push_back(as);
    };
    add(layout.board, WithAreas(layout.board, BoardWindowAreas(), Cover::BoardLamps, sizes));
    add(layout.help, {layout.help, {}, Cover::SideWindow});
    add(layout.timeline, {layout.timeline, {}, Cover::SideWindow});
    return cost.covered;
}

Layout PlacementMemo::Place(const QRect& available, const QRect& mainFrame, OpenWindows open,
                            const WindowSizes& sizes) {
    if (!known || available != lastAvailable || mainFrame != lastMain || !(open == lastOpen) ||
        !(sizes == lastSizes)) {
        last          = PlaceWindows(available, mainFrame, open, sizes, false);
        known         = true;
        lastAvailable = available;
        lastMain      = mainFrame;
        lastOpen      = open;
        lastSizes     = sizes;
    }
    return last;
}

QRect CentredMainFrame(const QRect& available, const WindowSizes& sizes) {
    const QSize size = FrameSize(sizes.main, sizes);
    return QRect(QPoint(available.left() + std::max(0, (available.width() - size.width()) / 2),
                        available.top() + std::max(0, (available.height() - size.height()) / 2)),
                 size);
}

QRect TitleOnScreen(const QRect& frame, const QRect& available) {
    return QRect(QPoint(Within(frame.x(), frame.width(), available.left(), available.right() + 1),
                        Within(frame.y(), frame.height(), available.top(), available.bottom() + 1)),
                 frame.size());
}

bool FitsScreen(const QRect& available, const WindowSizes& sizes) {
    const QSize main = FrameSize(sizes.main, sizes);
    return main.width() <= available.width() && main.height() <= available.height();
}

Layout PlaceWindows(const QRect& available, const QRect& placedFrame, OpenWindows open,
                    const WindowSizes& sizes, bool mayMoveGroup) {
    // A window larger than the screen would be centred with its title bar above the top, where nothing
    // can move it any more.
    const QRect mainFrame = mayMoveGroup ? TitleOnScreen(placedFrame, available) : placedFrame;
    const Arranged here   = Arrange(available, mainFrame, open, sizes);
    if (!mayMoveGroup || (!here.cost.CoversAnything() && here.cost.lost == 0)) return here.layout;

    // The group's places: where it stands, centred, against either edge, at the top or the bottom.
    const QSize main   = mainFrame.size();
    const int left     = open.board ? FrameSize(sizes.board, sizes).width() + kGap : 0;
    const int right    = open.help ? FrameSize(sizes.help, sizes).width() + kGap : 0;
    const int group    = left + main.width() + right;
    const int xs[]     = {mainFrame.x(),           available.left() + (available.width() - group) / 2 + left,
                          available.left() + left, available.right() + 1 - right - main.width(),
                          available.left(),        available.right() + 1 - main.width()};
    const int ys[]     = {mainFrame.y(), available.top() + (available.height() - main.height()) / 2,
                          available.top(), available.bottom() + 1 - main.height()};
    Arranged best      = here;
    std::int64_t moved = 0;
    for (const int y : ys)
        for (const int x : xs) {
            const QPoint at(Within(x, main.width(), available.left(), available.right() + 1),
                            Within(y, main.height(), available.top(), available.bottom() + 1));
            if (at == mainFrame.topLeft()) continue;
            const Arranged there    = Arrange(available, QRect(at, main), open, sizes);
            const std::int64_t away = (at - mainFrame.topLeft()).manhattanLength();
            const int order         = Compare(there.cost, best.cost);
            if (order < 0 || (order == 0 && away < moved)) {
                best  = there;
                moved = away;
            }
        }
    return best.layout;
}

} // namespace quorvel
