/*
 * Draws one frame of a turning arc at double resolution on a transparent ground.
 */
#include "spinner.h"

#include <QPainter>

namespace Spinner {

QPixmap pixmap(int angle, const QColor& color, int size)
{
    QPixmap pm(QSize(size, size) * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size / 2.0, size / 2.0);
    p.rotate(angle);
    p.setPen(QPen(color, size / 8.0, Qt::SolidLine, Qt::RoundCap));
    const qreal r = size / 2.0 - 2;
    // Qt counts arc angles in sixteenths of a degree: three quarters of a circle.
    p.drawArc(QRectF(-r, -r, 2 * r, 2 * r), 0, 270 * 16);
    return pm;
}

} // namespace Spinner
