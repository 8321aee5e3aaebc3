#pragma once

#include <cstdint>

namespace tessel {

// Dates are kept as a day count: whole days since 1899-12-30 plus the fraction of the day.
// The day count of 2000-01-01, where a virtual clock's time starts.
inline constexpr double kVirtualClockEpochDays = 36526.0;

// The day count of a civil date and time. Dates before day 0 count negative days, the
// fraction still added.
double DateTimeToDays(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                      double second);

// The local date and time now as a day count. On a virtual clock it is 2000-01-01 00:00
// plus the clock's time, so that runs under it are repeatable.
double LocalDateTime();

}  // namespace tessel
