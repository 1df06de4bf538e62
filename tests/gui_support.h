#pragma once

#include <QDir>
#include <QString>
#include <QTest>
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

// A double click as the mouse makes it: press, release, then the double click and its release
// (QTest::mouseDClick alone sends only the double-click event).
inline void doubleClick(QWidget* widget, const QPoint& pos)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}
