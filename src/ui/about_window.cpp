/*
 * Builds a fixed-size about box whose two pictures are drawn in code, so it needs no image files.
 * The constructor paints each picture once into a pixmap and hands it to a label, then places the
 * texts at fixed pixel positions. The labels are children of the dialog, which deletes them with
 * itself. A mouse press on bare background ends the dialog through FormClick.
 */
#include "ui/about_window.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "language/help_pages.h"
#include "ui/qstring_utf8.h"
#include "ui/style.h"

namespace quorvel {
namespace {

QPixmap Banner(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor(0x0B, 0x2A, 0x5B));
    gradient.setColorAt(1, QColor(0x2F, 0x7D, 0xC8));
    p.fillRect(pixmap.rect(), gradient);
    p.setPen(QColor(255, 255, 255, 60));
    // Diagonal stripes from the bottom edge up to the top, shifted right by the full height.
    // Starting at minus the height fills the lower left corner too: at height 57 the first runs
    // from (-57, 57) to (0, 0).
    for (int x = -size.height(); x < size.width(); x += 14)
        p.drawLine(x, size.height(), x + size.height(), 0);
    p.setPen(Qt::white);
    p.setFont(DesignFont(Face::Arial, 26, true));
    p.drawText(pixmap.rect().adjusted(18, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Quorvel"));
    return pixmap;
}

// A small board: seven rows of LEDs, a few lit.
QPixmap BoardPicture(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2E, 0x7D, 0x32));
    p.setPen(QPen(QColor(0x1B, 0x5E, 0x20), 2));
    p.drawRoundedRect(QRectF(4, 4, size.width() - 8, size.height() - 8), 8, 8);
    for (int row = 0; row < 7; ++row) {
        for (int bit = 0; bit < 8; ++bit) {
            // A fixed pattern, the same at each opening: row 0 lights bits 0 and 5, row 1 only bit
            // 3, row 2 bits 1 and 6.
            const bool lit = ((row * 37 + bit * 11) % 5) == 0;
            p.setPen(Qt::NoPen);
            p.setBrush(lit ? QColor(0xFF, 0x45, 0x35) : QColor(0x5D, 0x1E, 0x1A));
            p.drawEllipse(QPointF(18 + bit * 12.5, 16 + row * 11.5), 4, 4);
        }
    }
    p.setBrush(QColor(0x21, 0x21, 0x21));
    p.drawRect(QRectF(size.width() - 70, 22, 52, 36));
    p.setPen(QPen(QColor(0xD4, 0xAF, 0x37), 2));
    // Six pins, 9 pixels apart, starting at y 58, where the chip's body ends (22 + 36).
    for (int i = 0; i < 6; ++i) p.drawLine(size.width() - 66 + i * 9, 58, size.width() - 66 + i * 9, 64);
    return pixmap;
}

QLabel* Picture(QWidget* parent, QRect geometry, const QPixmap& pixmap) {
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    label->setScaledContents(true);
    label->setPixmap(pixmap);
    return label;
}

} // namespace

// "FormAbout"
TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(ToQString(kAboutCaption));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(490, 281);
    SetBackground(this, colour::clWhite);
    // Centring uses rect(), so the fixed size has to be set before this.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Two pixels wider than the window, which cuts off the excess at the right.
    banner  = Picture(this, {0, 0, 492, 57}, Banner({492, 57}));
    picture = Picture(this, {283, 170, 199, 103}, BoardPicture({199, 103}));

    title = new QLabel(ToQString(kAboutTitle), this);
    title->setGeometry(16, 72, 239, 56);
    title->setWordWrap(true);
    title->setFont(DesignFont(Face::TimesNewRoman, 19));
    SetForeground(title, colour::clNavy);

    model = new QLabel(ToQString(kAboutModel), this);
    model->setGeometry(16, 132, 260, 18);
    model->setFont(DesignFont(Face::SansSerif, 13));
    SetForeground(model, colour::clBlack);

    version = new QLabel(ToQString(kAboutVersion), this);
    version->setGeometry(16, 172, 200, 18);
    version->setFont(DesignFont(Face::CourierNew, 13));
    SetForeground(version, colour::clBlack);
    auto* line = new QFrame(this);
    line->setGeometry(0, 196, 275, 2); // up to the board picture, not across it
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
}

void TFormAbout::FormClick() {
    accept();
}

// A label leaves a press unhandled, so Qt passes it up to the dialog with its position mapped to
// the dialog; childAt is what tells such a press from one on the background. The button is not
// checked, so a right click closes the box as well.
void TFormAbout::mousePressEvent(QMouseEvent* event) {
    // Only the window's own background closes it, not its labels or pictures.
    if (!childAt(event->position().toPoint()))
        FormClick();
    else
        event->accept();
}

} // namespace quorvel
