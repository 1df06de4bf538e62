/*
 * Supplies the current time from a replaceable function, or from the system clock while none is
 * set. Every reading goes through nowMicros(), so setSource() and fixAt() shift all the other
 * methods together.
 */
#include "clock.h"

#include <chrono>

namespace {
std::function<qint64()>& source()
{
    static std::function<qint64()> s;
    return s;
}
} // namespace

qint64 Clock::nowMicros()
{
    if (const auto& s = source())
        return s();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QDateTime Clock::now()
{
    return QDateTime::fromMSecsSinceEpoch(nowMillis());
}

QString Clock::localIsoMicros()
{
    // A single reading feeds both the seconds and the fraction, so the two cannot fall on
    // different sides of a second boundary.
    const qint64 us = nowMicros();
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(us / 1000);
    const int micros = int(((us % 1000000) + 1000000) % 1000000);
    return t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.')
           + QStringLiteral("%1").arg(micros, 6, 10, QLatin1Char('0'));
}

QString Clock::todayIso()
{
    return now().toString(QStringLiteral("yyyy-MM-dd"));
}

void Clock::setSource(std::function<qint64()> s)
{
    source() = std::move(s);
}

void Clock::fixAt(const QDateTime& localTime)
{
    // Only whole milliseconds survive, so localIsoMicros() then ends in 000, as in .123000.
    const qint64 us = localTime.toMSecsSinceEpoch() * 1000;
    setSource([us] { return us; });
}
