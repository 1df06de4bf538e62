#pragma once

#include <QColor>
#include <QPixmap>

// A small spinning arc for busy buttons and notices; `angle` turns it.
namespace Spinner {
QPixmap pixmap(int angle, const QColor& color, int size = 18);
}
