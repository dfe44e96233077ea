/*
 * Answers the local time from an installed clock, else from the system clock split into calendar
 * fields. One function-local static holds the installed clock for the whole process.
 */
#include "clock.h"

#include <chrono>
#include <ctime>

namespace os {

namespace {
ClockFn& installedClock() {
    static ClockFn clock;
    return clock;
}
}  // namespace

LocalTime toLocalTime(long long epochSeconds, int msec) {
    std::time_t t = static_cast<std::time_t>(epochSeconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min,         tm.tm_sec,     msec};
}

LocalTime localNow() {
    if (const auto& clock = installedClock()) return clock();
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Splits milliseconds into whole seconds and the rest: 1500 ms gives second 1 and msec 500.
    return toLocalTime(ms / 1000, static_cast<int>(ms % 1000));
}

void setClock(ClockFn clock) { installedClock() = std::move(clock); }

}  // namespace os
