#pragma once

#include <QColor>
#include <QPixmap>

// The program logo, or the stated fallback (a shield symbol) when the image resource is missing.
namespace Brand {
QPixmap logoOrShield(int pixelSize, const QColor& fallbackColor);
// The logo image itself; null when the resource is missing or undecodable.
QPixmap logo();
// Tests replace the resource path to show the fallback.
void setLogoPathForTests(const QString& path);
} // namespace Brand
