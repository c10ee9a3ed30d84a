// The host's clock and calendar: the only place the process reads the time
// of day. Nothing here throws.
#pragma once
#include <optional>

namespace gesterr::host {

// A moment in calendar fields: year (e.g. 1991), month 1-12, day 1-31, hour,
// minute, second, and the weekday (0 Sunday to 6 Saturday).
struct CivilTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int weekday = 4;
};

// Seconds since 1970-01-01 00:00:00 UTC, now.
long long now();
// A moment in the host's local time zone, and as written (UTC, no zone).
CivilTime local_time(long long seconds);
CivilTime utc_time(long long seconds);
// The seconds since 1970 of fields read as UTC; nullopt when they name no
// moment (a 31st of February, an hour 24).
std::optional<long long> from_utc(const CivilTime& fields);

}  // namespace gesterr::host
