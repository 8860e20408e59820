// Seconds since 1970 to a proleptic Gregorian date and time, by arithmetic alone.
#include "base/utc_time.h"

#include <cstdio>

namespace velkor {

uint64_t utc_seconds(std::chrono::system_clock::time_point when) {
    // The cast truncates toward zero, so half a second before 1970 already counts as 0; the check
    // below handles earlier instants, which would otherwise wrap to huge unsigned values.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count();
    return seconds < 0 ? 0 : static_cast<uint64_t>(seconds);
}

uint64_t utc_seconds_now() {
    return utc_seconds(std::chrono::system_clock::now());
}

UtcDateTime utc_date_time(uint64_t seconds) {
    using namespace std::chrono;
    const sys_seconds instant{std::chrono::seconds(static_cast<int64_t>(seconds))};
    // Rounding down to midnight splits the count into a date and a time of day: 90061 is day 1
    // plus 3661 seconds, hence 1970-01-02 01:01:01.
    const sys_days day = floor<days>(instant);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> time{instant - day};
    return {static_cast<int>(date.year()),
            static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()),
            static_cast<unsigned>(time.hours().count()),
            static_cast<unsigned>(time.minutes().count()),
            static_cast<unsigned>(time.seconds().count())};
}

std::string utc_iso_text(uint64_t seconds) {
    const UtcDateTime t = utc_date_time(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02uZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

std::optional<uint64_t> utc_seconds_of(const UtcDateTime& t) {
    using namespace std::chrono;
    const year_month_day date{year(t.year), month(t.month), day(t.day)};
    // The calendar check rejects days such as 30 February. Second 60 is refused too, as a count of
    // seconds since 1970 has no place for leap seconds.
    if (!date.ok() || t.year < 1970 || t.hour > 23 || t.minute > 59 || t.second > 59)
        return std::nullopt;
    // Whole days converted to seconds, not negative because earlier years were refused above.
    // 1970-01-02 01:01:01 gives 86400 + 3600 + 60 + 1 = 90061.
    const auto since_epoch = sys_days(date).time_since_epoch();
    return static_cast<uint64_t>(duration_cast<std::chrono::seconds>(since_epoch).count()) +
           t.hour * 3600u + t.minute * 60u + t.second;
}

} // namespace velkor
