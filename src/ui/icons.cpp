/*
 * Builds toolbar icons from vector shapes at run time, so no image files are read. ToolIcon
 * prepares a transparent pixmap for the normal state and another for the disabled one, and passes
 * a painter on each to Draw. Draw picks the shapes by picture and places them on a grid scaled to
 * the icon's width; pictures with a sheet of paper share Page. Shapes are painted back to front,
 * and pen and brush stay set between calls, so the order of statements within a picture matters.
 */
#include "ui/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <cmath>

#include "ui/style.h"

namespace quorvel {
namespace {

const QColor kInk{0x30, 0x30, 0x38};
// Also fills cut-outs such as the gear's hub, which are therefore opaque white and do not show the
// button behind.
const QColor kPaper{0xFF, 0xFF, 0xFF};
const QColor kAccent{0x1E, 0x6F, 0xC8};
const QColor kGood{0x1E, 0x9A, 0x3C};
const QColor kWarm{0xE8, 0xA0, 0x20};

// Outlines with the caller's current pen but leaves the brush set to paper, so a caller that fills
// another shape afterwards must set its own brush.
void Page(QPainter& p, const QRectF& r) {
    QPainterPath path;
    // The corner is cut by 30% of the width on both axes: a sheet 20 wide loses a 6 by 6 triangle,
    // and the two lines at the end draw the fold.
    const qreal fold = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// The switch has no default: a new ToolPicture without a case here yields a blank icon.
void Draw(QPainter& p, ToolPicture picture, const QRectF& r) {
    // The grid is 32 units wide whatever the size, and height uses the same unit, so shapes keep
    // their proportions. A 16 × 40 icon has u = 0.5 and is 80 units tall, which is why Task and
    // Share use y values far beyond 32.
    const qreal u = r.width() / 32.0;
    auto at       = [&](qreal x, qreal y) { return QPointF(r.left() + x * u, r.top() + y * u); };
    auto rect = [&](qreal x, qreal y, qreal w, qreal h) { return QRectF(at(x, y), QSizeF(w * u, h * u)); };
    p.setPen(QPen(kInk, 1.6 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (picture) {
    case ToolPicture::New:
        Page(p, rect(7, 3, 18, 26));
        p.setPen(QPen(kGood, 2.4 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at(16, 13), at(16, 23));
        p.drawLine(at(11, 18), at(21, 18));
        break;
    case ToolPicture::Open:
        p.setBrush(kWarm);
        p.drawPolygon(QPolygonF({at(3, 9), at(12, 9), at(14, 12), at(28, 12), at(28, 26), at(3, 26)}));
        p.setBrush(QColor(0xF6, 0xC8, 0x5A));
        p.drawPolygon(QPolygonF({at(6, 15), at(30, 15), at(27, 26), at(3, 26)}));
        break;
    case ToolPicture::Save:
        p.setBrush(kAccent);
        p.drawRoundedRect(rect(5, 5, 22, 22), 2 * u, 2 * u);
        p.setBrush(kPaper);
        p.drawRect(rect(9, 5, 14, 8));
        p.drawRect(rect(9, 17, 14, 10));
        break;
    case ToolPicture::Print:
        Page(p, rect(9, 3, 14, 11));
        // The body hides the lower edge of the sheet behind it, and the printed sheet then covers
        // the body.
        p.setBrush(QColor(0xA0, 0xA8, 0xB0));
        p.drawRoundedRect(rect(4, 12, 24, 11), 2 * u, 2 * u);
        p.setBrush(kPaper);
        p.drawRect(rect(9, 19, 14, 10));
        break;
    case ToolPicture::Settings: {
        p.setBrush(QColor(0x70, 0x78, 0x84));
        const QPointF c = at(16, 16);
        QPolygonF gear;
        // Sixteen points 22.5 degrees apart alternate between radius 12 and 9, giving eight teeth.
        for (int i = 0; i < 16; ++i) {
            const qreal angle  = i * 3.14159265 / 8.0;
            const qreal radius = (i % 2 == 0 ? 12.0 : 9.0) * u;
            gear << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
        }
        p.drawPolygon(gear);
        p.setBrush(kPaper);
        p.drawEllipse(c, 4 * u, 4 * u);
        break;
    }
    case ToolPicture::Help:
        p.setBrush(kAccent);
        p.drawEllipse(at(16, 16), 13 * u, 13 * u);
        p.setPen(kPaper);
        p.setFont(DesignFont(Face::Arial, static_cast<int>(20 * u), true));
        p.drawText(rect(3, 3, 26, 26), Qt::AlignCenter, "?");
        break;
    case ToolPicture::Check:
        Page(p, rect(4, 3, 17, 24));
        p.setPen(QPen(kGood, 3.4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({at(13, 19), at(18, 25), at(29, 9)}));
        break;
    case ToolPicture::Run:
        // Старт's triangle after the check's tick: checked, loaded and started at once.
        p.setPen(QPen(kGood, 3 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({at(2, 17), at(6, 22), at(13, 11)}));
        p.setPen(QPen(kInk, 1.6 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kGood);
        p.drawPolygon(QPolygonF({at(15, 6), at(30, 16), at(15, 26)}));
        break;
    case ToolPicture::Task:
        Page(p, rect(2, 10, 28, 60));
        p.setPen(QPen(kGood, 3.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const qreal y : {28.0, 46.0})
            p.drawPolyline(QPolygonF({at(8, y), at(13, y + 6), at(24, y - 6)}));
        break;
    case ToolPicture::Share:
        p.setPen(QPen(kAccent, 3.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Without a fill both links stay visible where they overlap, between y = 38 and 42. The
        // radius of 9 is half the width of 18, so the ends are semicircles.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(rect(7, 12, 18, 30), 9 * u, 9 * u);
        p.drawRoundedRect(rect(7, 38, 18, 30), 9 * u, 9 * u);
        break;
    case ToolPicture::Examples: {
        // An open book: the programs to learn from.
        p.setBrush(kPaper);
        p.drawPolygon(QPolygonF({at(16, 9), at(10, 6), at(3, 7), at(3, 25), at(10, 24), at(16, 27)}));
        p.drawPolygon(QPolygonF({at(16, 9), at(22, 6), at(29, 7), at(29, 25), at(22, 24), at(16, 27)}));
        p.setPen(QPen(kAccent, 1.6 * u, Qt::SolidLine, Qt::RoundCap));
        for (int y = 12; y <= 20; y += 4) {
            p.drawLine(at(6, y), at(13, y + 1));
            p.drawLine(at(19, y + 1), at(26, y));
        }
        break;
    }
    case ToolPicture::Send:
        // A program going down into the board.
        p.setBrush(QColor(0x2E, 0x7D, 0x32));
        p.drawRoundedRect(rect(3, 19, 26, 10), 1.5 * u, 1.5 * u);
        p.setPen(QPen(QColor(0xD4, 0xAF, 0x37), 1.6 * u));
        for (int x = 6; x <= 26; x += 4) p.drawLine(at(x, 29), at(x, 31));
        p.setPen(QPen(kAccent, 3.4 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(at(16, 2), at(16, 15));
        p.drawPolyline(QPolygonF({at(10, 10), at(16, 16), at(22, 10)}));
        break;
    }
}

} // namespace

QIcon ToolIcon(ToolPicture picture, QSize size) {
    QIcon icon;
    for (const bool enabled : {true, false}) {
        // Twice the pixels at ratio 2 keeps the icon sharp on dense screens, while drawing still
        // uses logical units: a 24 × 24 icon has 48 × 48 pixels but is painted as 24 × 24.
        QPixmap pixmap(size * 2);
        pixmap.setDevicePixelRatio(2.0);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Opacity applies to each shape separately, so in the disabled picture covered shapes show
        // faintly through those above.
        if (!enabled) p.setOpacity(0.35);
        Draw(p, picture, QRectF(QPointF(0, 0), QSizeF(size)));
        p.end();
        icon.addPixmap(pixmap, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    return icon;
}

} // namespace quorvel
