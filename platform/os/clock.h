#pragma once

#include <functional>

namespace os {

// Broken-down local time with milliseconds.
struct LocalTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
};

// The current local time. Replaceable so that tests can run at a fixed moment.
LocalTime localNow();

using ClockFn = std::function<LocalTime()>;
// Installs a clock for the whole process; an empty function restores the system clock.
void setClock(ClockFn clock);

// Converts seconds since the epoch into local time (the process time zone).
LocalTime toLocalTime(long long epochSeconds, int msec = 0);

}  // namespace os
