#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

// The one source of "now" for every rule that speaks of today, now or the current year.
// Tests replace it to fix the date.
class Clock {
public:
    // Microseconds since 1970-01-01 00:00 UTC.
    static qint64 nowMicros();
    static qint64 nowMillis() { return nowMicros() / 1000; }
    static QDateTime now();

    // Local date and time as ISO-8601 with six fractional digits and no zone,
    // for example 2025-03-07T09:15:02.123456.
    static QString localIsoMicros();
    // The first 10 characters of the local ISO-8601 date-time.
    static QString todayIso();

    // Fixes "now" to the given instant (microseconds since the epoch); an empty function restores the
    // system clock.
    static void setSource(std::function<qint64()> source);
    static void fixAt(const QDateTime& localTime);
    static void reset() { setSource({}); }
};
