/*
 * Turns civil dates into fractional day counts and reads the current local time in that form.
 * LocalDateTime takes the virtual clock when one is active, otherwise it splits system time into
 * local fields and passes them to DateTimeToDays.
 */
#include "platform/local_time.h"

#include <chrono>
#include <ctime>

#include "platform/clock.h"

namespace tessel {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kMicrosPerDay = kSecondsPerDay * 1e6;
constexpr int64_t kDaysFromCivilEpochToDayZero = -25569;  // 1899-12-30 from 1970-01-01

}  // namespace

double DateTimeToDays(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                      double second) {
  using namespace std::chrono;
  const sys_days date =
      year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
  // Subtracting the negative constant adds 25569: 2000-01-01 is day 10957 from 1970, giving 36526.
  const int64_t days = date.time_since_epoch().count() - kDaysFromCivilEpochToDayZero;
  return static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / kSecondsPerDay;
}

double LocalDateTime() {
  if (ClockIsVirtual())
    return kVirtualClockEpochDays + static_cast<double>(ClockMicros()) / kMicrosPerDay;
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  // When the conversion fails the result is 0, the same number as day zero at midnight.
  if (!localtime_r(&seconds, &local)) return 0;
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
      1000000;
  // tm counts years from 1900 and months from 0, hence the two offsets.
  return DateTimeToDays(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec + static_cast<double>(micros) / 1e6);
}

}  // namespace tessel
