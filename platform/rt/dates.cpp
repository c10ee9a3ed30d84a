// Dates and the clock: Julian day numbers, DTOC/CTOD under the date format
// and epoch settings, and DATE()/TIME() from the host clock or a fixed moment.
#include <cctype>
#include <cstdio>
#include <optional>

#include "platform/host/clock.h"
#include "platform/rt/settings.h"
#include "platform/rt/text.h"

namespace gesterr {
namespace {

constexpr std::int32_t kUnixEpochDay = 2440588;  // 1970-01-01
constexpr std::int32_t kFirstDay = 1721426;      // 0001-01-01
constexpr std::int32_t kLastDay = 5373484;       // 9999-12-31

struct Moment {
    Date date;
    int seconds;  // since midnight
};

// While this is empty the host clock is in force; both set_fixed_clock overloads write it and
// now() reads it.
std::optional<Moment>& fixed_clock() {
    static std::optional<Moment> moment;
    return moment;
}

Moment now() {
    if (fixed_clock()) return *fixed_clock();
    const host::CivilTime local = host::local_time(host::now());
    return {make_date(local.year, local.month, local.day), local.hour * 3600 + local.minute * 60 + local.second};
}

// `month` must be 1 to 12, as it indexes the table; make_date tests the month before it calls
// this.
int days_in_month(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The cast matters because tolower is undefined for negative values, which a plain char from 80h
// up can be.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A run of `length` digits of `value`, zero-padded; a year keeps its last
// `length` digits ("yy" of 1991 is "91").
std::string date_part(int value, std::size_t length, bool year) {
    // With length 2, 7 gives "07". A day or month longer than its run is kept whole, so day 15
    // under a single "d" still gives "15".
    std::string digits = std::to_string(value);
    if (digits.size() < length) digits.insert(0, length - digits.size(), '0');
    if (year && digits.size() > length) digits.erase(0, digits.size() - length);
    return digits;
}

// A year of one or two digits falls in the hundred years from the epoch.
int widen_year(int year) {
    // With an epoch of 1980, year 80 gives 1980, while 79 first gives 1979, which lies before the
    // epoch, and so becomes 2079.
    int epoch = static_cast<int>(SET(_SET_EPOCH).num());
    int widened = epoch / 100 * 100 + year;
    return widened < epoch ? widened + 100 : widened;
}

}  // namespace

// An impossible date gives the empty date, which the parsers below rely on for their own range
// checks.
Date make_date(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > days_in_month(year, month))
        return {};
    // Years are counted from March, so that a leap day falls at the end: January and February have
    // a = 1 and belong to the year before. For 1970-01-01, y is 6769 and m is 10, and the sum
    // comes to 2440588, the value of kUnixEpochDay.
    int a = (14 - month) / 12;
    int y = year + 4800 - a;
    int m = month + 12 * a - 3;
    return {day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045};
}

void split_date(Date d, int& year, int& month, int& day) {
    // Date arithmetic can step past the calendar; such a day has no parts.
    if (d.julian < kFirstDay || d.julian > kLastDay) {
        // No valid date has year 0, so DTOC and DTOS take it as the mark of a blank date.
        year = month = day = 0;
        return;
    }
    // Undoes make_date by peeling off centuries (b), years (e4) and March-based months (m). Day
    // 2440588 gives b = 67, e4 = 69, e = 306 and m = 10, hence 1970-01-01. The divisions must stay
    // in integers, since each one drops its remainder on purpose.
    int a = d.julian + 32044;
    int b = (4 * a + 3) / 146097;
    int c = a - 146097 * b / 4;
    int e4 = (4 * c + 3) / 1461;
    int e = c - 1461 * e4 / 4;
    int m = (5 * e + 2) / 153;
    day = e - (153 * m + 2) / 5 + 1;
    month = m + 3 - 12 * (m / 10);
    year = 100 * b + e4 - 4800 + m / 10;
}

Date DATE() { return now().date; }

std::string TIME() {
    int s = now().seconds;
    // 3725 seconds print as "01:02:05".
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return buf;
}

void set_fixed_clock(long long unix_seconds) {
    // A negative moment, or one after 9999-12-31, removes the fixed clock and brings the host's
    // back.
    if (unix_seconds < 0 || unix_seconds / 86400 > kLastDay - kUnixEpochDay) {
        fixed_clock().reset();
        return;
    }
    // No time zone is applied: 90061 is one day and 3661 seconds, so the clock stands at 01:01:01
    // on 1970-01-02.
    fixed_clock() = Moment{{static_cast<std::int32_t>(kUnixEpochDay + unix_seconds / 86400)},
                           static_cast<int>(unix_seconds % 86400)};
}

// A moment that is refused returns false and leaves the clock as it was, unlike the overload
// above.
bool set_fixed_clock(std::string_view moment) {
    // "YYYY-MM-DD hh:mm:ss": digits everywhere but the five separators.
    constexpr std::string_view shape = "0000-00-00 00:00:00";
    // The length must match first, because the loop indexes both strings by the same position.
    if (moment.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '0' ? !is_digit(moment[i]) : moment[i] != shape[i]) return false;
    auto number = [&](std::size_t at, std::size_t length) {
        int n = 0;
        for (std::size_t i = at; i < at + length; ++i) n = n * 10 + (moment[i] - '0');
        return n;
    };
    // make_date does the calendar check, so 2023-02-29 is refused through date.empty().
    Date date = make_date(number(0, 4), number(5, 2), number(8, 2));
    int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (date.empty() || hour > 23 || minute > 59 || second > 59) return false;
    fixed_clock() = Moment{date, hour * 3600 + minute * 60 + second};
    return true;
}

// Under "dd/mm/yy", 5 March 1991 gives "05/03/91"; a blank date keeps the separators and puts
// spaces for the digits.
std::string DTOC(Date d) {
    const std::string format = SET(_SET_DATEFORMAT).text();
    int year, month, day;
    split_date(d, year, month, day);
    const bool blank = year == 0;
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        char part = lower(format[i]);
        if (part != 'd' && part != 'm' && part != 'y') {
            out.push_back(format[i++]);
            continue;
        }
        // The length of the run of one letter, in either case, sets the width of the part.
        std::size_t length = 0;
        while (i < format.size() && lower(format[i]) == part) ++i, ++length;
        if (blank)
            out.append(length, ' ');
        else
            out += date_part(part == 'd' ? day : part == 'm' ? month : year, length, part == 'y');
    }
    return out;
}

Date CTOD(std::string_view s) {
    // The order of day, month and year is that of their first place in the format.
    const std::string format = SET(_SET_DATEFORMAT).text();
    // "mm/dd/yyyy" gives "mdy"; a format that lacks one of the three letters makes every text an
    // empty date.
    std::string order;
    for (char c : format) {
        char part = lower(c);
        if ((part == 'd' || part == 'm' || part == 'y') && order.find(part) == std::string::npos)
            order.push_back(part);
    }
    if (order.size() != 3) return {};
    int value[3] = {0, 0, 0};
    std::size_t digits[3] = {0, 0, 0};
    std::size_t group = 0, i = 0;
    // Anything but a digit separates the groups, whatever the format's separators are. Fewer than
    // three groups give an empty date, and text after the third is ignored.
    while (group < 3) {
        while (i < s.size() && !is_digit(s[i])) ++i;
        if (i == s.size()) return {};
        for (; i < s.size() && is_digit(s[i]); ++i) {
            // Four digits at most keep the value small, and make an unseparated "05031991" an
            // empty date.
            if (++digits[group] > 4) return {};
            value[group] = value[group] * 10 + (s[i] - '0');
        }
        ++group;
    }
    int year = 0, month = 0, day = 0;
    for (int k = 0; k < 3; ++k) {
        if (order[k] == 'd') day = value[k];
        if (order[k] == 'm') month = value[k];
        // The digits typed decide, not the value: "91" is widened by the epoch, while "0091" means
        // the year 91.
        if (order[k] == 'y') year = digits[k] <= 2 ? widen_year(value[k]) : value[k];
    }
    return make_date(year, month, day);
}

// The fixed width, year first, makes these texts sort in date order, with blank dates ahead of the
// rest.
std::string DTOS(Date d) {
    int year, month, day;
    split_date(d, year, month, day);
    if (year == 0) return std::string(8, ' ');
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
    return buf;
}

// Eight spaces fail the digit test and give the empty date, so a blank from DTOS comes back as
// blank.
Date STOD(std::string_view s) {
    if (s.size() != 8) return {};
    int n[8];
    for (int i = 0; i < 8; ++i) {
        if (!is_digit(s[i])) return {};
        n[i] = s[i] - '0';
    }
    return make_date(n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3], n[4] * 10 + n[5], n[6] * 10 + n[7]);
}

}  // namespace gesterr
