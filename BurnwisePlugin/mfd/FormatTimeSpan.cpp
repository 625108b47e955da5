#include <cmath>
#include <cstdio>

#include "mfd/BurnwiseMFD.h"

namespace {

constexpr double kDaysPerYear = 365.0;
// The display has room for seven digits of years; a span beyond them (a
// plan dated absurdly far ahead, or an infinite one) is shown as a bound.
constexpr double kMaxShownYears = 9999999.0;
constexpr char kBeyondRange[] = ">9999999y";

}  // namespace

// The parts are kept as doubles and printed without decimals: for every
// span a display can show this reads like the whole numbers, and absurd
// spans (a plan dated far ahead) cannot overflow an integer.
void FormatTimeSpan(double days, char* buf, int size) {
  if (buf == nullptr || size <= 0) return;
  if (days >= (kMaxShownYears + 1.0) * kDaysPerYear) {
    std::snprintf(buf, std::size_t(size), "%s", kBeyondRange);
    return;
  }
  const double years = std::floor(days / kDaysPerYear);
  double r = days - kDaysPerYear * years;
  const double wholeDays = std::floor(r);
  r -= wholeDays;
  const double hours = std::floor(24.0 * r);
  r -= hours / 24.0;
  const double minutes = std::floor(24.0 * 60.0 * r);
  r -= minutes / 1440.0;
  const double seconds = r * 24.0 * 60.0 * 60.0;

  char yearText[32] = "", dayText[16] = "", hourText[16] = "", minuteText[16] = "",
       secondText[32] = "";
  if (years > 0) std::snprintf(yearText, sizeof yearText, "%.0fy ", years);
  if (wholeDays > 0) std::snprintf(dayText, sizeof dayText, "%.0fd ", wholeDays);
  if (hours > 0) std::snprintf(hourText, sizeof hourText, "%02.0fh ", hours);
  if (minutes > 0) std::snprintf(minuteText, sizeof minuteText, "%02.0fm ", minutes);
  if (seconds > 0) std::snprintf(secondText, sizeof secondText, "%05.2fs", seconds);
  std::snprintf(buf, std::size_t(size), "%s%s%s%s%s", yearText, dayText, hourText, minuteText,
                secondText);
}
