/*
 * Reads the host's clock and converts between seconds since 1970 and calendar fields. Both
 * conversions to fields share fields_of; from_utc goes the other way and compares the result with
 * its input.
 */
#include "platform/host/clock.h"

#include <ctime>

namespace gesterr::host {
namespace {

CivilTime fields_of(const std::tm& tm) {
    // tm counts years from 1900 and months from 0; the weekday already starts at Sunday as 0.
    return CivilTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

}  // namespace

long long now() { return static_cast<long long>(std::time(nullptr)); }

CivilTime local_time(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    return fields_of(tm);
}

CivilTime utc_time(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fields_of(tm);
}

std::optional<long long> from_utc(const CivilTime& f) {
    std::tm tm{};
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    // timegm rewrites tm in place, so 31 February 1991 comes back as 3 March and fails the day
    // comparison.
    std::time_t when = timegm(&tm);
    // timegm carries fields out of range over; such fields name no moment.
    if (when == std::time_t(-1) || tm.tm_mday != f.day || tm.tm_mon != f.month - 1 || tm.tm_hour != f.hour ||
        tm.tm_min != f.minute || tm.tm_sec != f.second)
        return std::nullopt;
    return static_cast<long long>(when);
}

}  // namespace gesterr::host
