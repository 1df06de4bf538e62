/*
 * Loads the program logo from a replaceable resource path and scales it, or draws a shield icon
 * when loading fails.
 */
#include "brand.h"

#include "widgets/icons.h"

#include <QString>

namespace Brand {

namespace {
QString& logoPath()
{
    static QString path = QStringLiteral(":/assets/images/logo_counselor.png");
    return path;
}
} // namespace

void setLogoPathForTests(const QString& path)
{
    logoPath() = path;
}

QPixmap logo()
{
    QPixmap pm;
    pm.load(logoPath());
    return pm;
}

QPixmap logoOrShield(int pixelSize, const QColor& fallbackColor)
{
    const QPixmap pm = logo();
    if (pm.isNull())
        return Icons::pixmap(QStringLiteral("shield"), fallbackColor, pixelSize);
    // For size 24 the image fits 48 by 48 pixels; ratio 2 draws it at 24, sharp on dense screens.
    QPixmap scaled = pm.scaled(QSize(pixelSize, pixelSize) * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(2);
    return scaled;
}

} // namespace Brand
