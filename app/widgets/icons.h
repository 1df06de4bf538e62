#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's icon set: glyphs of the bundled Material Icons font, drawn in any colour and size.
// Names are the font's own (e.g. "gavel", "cloud_sync", "cleaning_services", "shield").
namespace Icons {

// The icon font at a pixel size (the font is registered on first use).
QFont font(int pixelSize);
// The glyph of a name as text for the icon font; empty when the name is unknown.
QString glyph(const QString& name);
QPixmap pixmap(const QString& name, const QColor& color, int pixelSize, qreal devicePixelRatio = 2.0);
QIcon icon(const QString& name, const QColor& color, int pixelSize = 18);

} // namespace Icons

// The identity colours of the program.
namespace Theme {
inline const QColor purple{0x6B, 0x21, 0xA8};
inline const QColor darkPurple{0x58, 0x1C, 0x87};
inline const QColor teal{0x0D, 0x94, 0x88};
inline const QColor page{0xF8, 0xFA, 0xFC};
inline const QColor green{0x16, 0xA3, 0x4A};
inline const QColor amber{0xD9, 0x77, 0x06};
inline const QColor darkAmber{0xB4, 0x53, 0x09};
inline const QColor deepOrange{0xE6, 0x4A, 0x19};
inline const QColor red{0xDC, 0x26, 0x26};
inline const QColor blue{0x25, 0x63, 0xEB};
inline const QColor pink{0xDB, 0x27, 0x77};
inline const QColor grey{0x64, 0x74, 0x8B};
inline const QColor lightGrey{0xE2, 0xE8, 0xF0};
inline const QColor text{0x1E, 0x29, 0x3B};
} // namespace Theme
