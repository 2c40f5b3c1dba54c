// Named colours and faces of the windows' design, mapped onto what this system has.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace quorvel {

inline const QString kAppTitle = QStringLiteral("Quorvel VX5-20 v2.0");

namespace colour {
inline const QColor clBlack{0x00, 0x00, 0x00};
inline const QColor clRed{0xFF, 0x00, 0x00};
// Red text on white that reads at 4.5 : 1 (pure red gives 4.0).
inline const QColor kErrorText{0xD0, 0x00, 0x00};
inline const QColor clBlue{0x00, 0x00, 0xFF};
inline const QColor clGreen{0x00, 0x80, 0x00};
inline const QColor clLime{0x00, 0xFF, 0x00};
inline const QColor clSilver{0xC0, 0xC0, 0xC0};
inline const QColor clGray{0x80, 0x80, 0x80};
inline const QColor clYellow{0xFF, 0xFF, 0x00};
inline const QColor clNavy{0x00, 0x00, 0x80};
inline const QColor clAqua{0x00, 0xFF, 0xFF};
inline const QColor clWhite{0xFF, 0xFF, 0xFF};
inline const QColor clBtnFace{0xF0, 0xF0, 0xF0};
inline const QColor clActiveBorder{0xB4, 0xB4, 0xB4};
// The calm palette of the windows we drew ourselves (the virtual board, the timeline): their text.
inline const QColor kInk{0x2B, 0x33, 0x2E};
inline const QColor kMuted{0x7A, 0x85, 0x7E};
} // namespace colour

// The designed faces: Courier New, Arial and Times New Roman have metric twins in Liberation;
// DejaVu Sans stands in for MS Sans Serif and Tahoma.
enum class Face { CourierNew, Arial, TimesNewRoman, SansSerif };
QFont DesignFont(Face face, int pixelSize, bool bold = false);

void SetBackground(QWidget* widget, const QColor& colour);
void SetForeground(QWidget* widget, const QColor& colour);
QColor Foreground(const QWidget* widget);
QColor Background(const QWidget* widget);

} // namespace quorvel
