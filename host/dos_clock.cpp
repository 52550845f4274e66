// The DOS clock: the date and time a program asks DOS for.
#include "host/dos.h"
#include "host/host.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at its very end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0: 1 March gives 0, and 29 February gives (153 * 11 + 2) /
    // 5 + 28 = 365.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days lie between 0000-03-01 and 1970-01-01. For 1970-01-01 the era is 4, doe is
    // 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month, day, hour, minute, second, weekday;
};

Civil civil_from_seconds(int64_t t) {
    int64_t days = t / SECONDS_PER_DAY, rest = t % SECONDS_PER_DAY;
    // Division truncates towards zero, so a time before 1970 leaves a negative rest: t = -1
    // becomes day -1 with 86399 seconds.
    if (rest < 0) {
        rest += SECONDS_PER_DAY;
        --days;
    }
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Evens out the leap days before dividing by 365. The last term keeps day 146096, the final
    // day of an era, in year 399 instead of 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    Civil c{};
    c.day = int(doy - (153 * mp + 2) / 5 + 1);
    c.month = int(mp < 10 ? mp + 3 : mp - 9);
    c.year = yoe + era * 400 + (c.month <= 2);
    c.hour = int(rest / 3600);
    c.minute = int(rest / 60 % 60);
    c.second = int(rest % 60);
    // days % 7 lies between -6 and 6, so adding 11 keeps the sum positive; day 0 gives 11 % 7 = 4,
    // Thursday.
    c.weekday = int(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    return c;
}

int days_in_month(int64_t y, int m) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// A headless run never reads the system's date: its start time plus whole seconds of host time, so
// under the virtual clock the date moves only as yields advance it.
Civil now() {
    if (!host_options().headless) {
        std::time_t t = std::time(nullptr);
        std::tm lt{};
        localtime_r(&t, &lt);
        return {lt.tm_year + 1900LL, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec, lt.tm_wday};
    }
    return civil_from_seconds(host_options().local_time + int64_t(host_time_ns() / 1000000000ull));
}

} // namespace

// The shape is checked first, so num can take digits without testing them. On failure out keeps
// its old value.
bool host_parse_local_time(const std::string& s, int64_t& out) {
    // YYYY-MM-DDTHH:MM, digits where the form has them.
    static const char FORM[] = "dddd-dd-ddTdd:dd";
    if (s.size() != sizeof FORM - 1) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        bool digit = s[i] >= '0' && s[i] <= '9';
        if (FORM[i] == 'd' ? !digit : s[i] != FORM[i]) return false;
    }
    auto num = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = 0; i < n; ++i) v = v * 10 + (s[at + i] - '0');
        return v;
    };
    int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2);
    // The month is tested before days_in_month uses it as an index. 2000-02-30 fails here, as that
    // month has 29 days.
    if (y < 1980 || mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59) return false;
    out = days_from_civil(y, mo, d) * SECONDS_PER_DAY + h * 3600 + mi * 60;
    return true;
}

// Writes the form host_parse_local_time reads; seconds are dropped, so the round trip is exact to
// the minute.
std::string host_local_time_text(int64_t seconds) {
    Civil c = civil_from_seconds(seconds);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d", static_cast<long long>(c.year), c.month,
                  c.day, c.hour, c.minute);
    return text;
}

void dos_get_date(DosDate* out) {
    Civil c = now();
    out->year = uint16_t(c.year);
    out->month = uint8_t(c.month);
    out->day = uint8_t(c.day);
    out->weekday = uint8_t(c.weekday);
}

void dos_get_time(DosTime* out) {
    Civil c = now();
    out->hour = uint8_t(c.hour);
    out->minute = uint8_t(c.minute);
    out->second = uint8_t(c.second);
    out->hundredths = 0;
}
