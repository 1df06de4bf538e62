#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

// Saves what a widget shows, for a person to look at (build/screenshots/NAME.png).
inline void saveScreenshot(QWidget* widget, const QString& name)
{
    QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral("screenshots");
    QDir().mkpath(dir);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
