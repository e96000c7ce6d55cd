#pragma once
// The number forms of the LX200 command set: what its commands carry and
// what its replies show. Parsers take the argument text of one command (the
// bytes between the command letters and the '#') and give nullopt for text
// that is malformed or out of range. The degree sign of the replies is
// byte 0xDF, as the hand box writes it; the parsers also take '*' and ':'.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace remote::lx200 {

inline constexpr char kDegreeSign = '\xDF';

// "HH:MM:SS" (seconds may carry a fraction) or "HH:MM.T": whole seconds of
// right ascension, 0..86399 (a value that rounds to 24 h wraps to 0).
std::optional<int32_t> ParseRightAscension(std::string_view text);

// "sDD*MM:SS", "sDD*MM'SS" or "sDD*MM", sign optional: whole arc-seconds.
// The degree boxes end at 89, so a pole itself (90 00' 00") is taken an
// arc-second short, as a Stellarium go-to to the pole is; past it is refused.
std::optional<int32_t> ParseDeclination(std::string_view text);

// The same forms as a latitude: at most 89 59' 59" either way; a pole is
// no place for the mount and is refused.
std::optional<int32_t> ParseLatitude(std::string_view text);

// "sDDD*MM" or "sDDD*MM:SS", counted westward as the protocol counts
// longitudes: 0..360 or -360..360 with a sign. Gives whole arc-seconds
// counted eastward, 0 <= value < 1296000, as the place boxes count.
std::optional<int32_t> ParseWestLongitude(std::string_view text);

// "sHH" or "sHH.H": the hours added to local time to give universal time,
// -14..14. Gives seconds.
std::optional<int32_t> ParseUtcOffset(std::string_view text);

// "HH:MM:SS", 24-hour clock: seconds of the day.
std::optional<int32_t> ParseTimeOfDay(std::string_view text);

// "MM/DD/YY": a calendar date; years 51..99 are 1951..1999, 00..50 2000..2050.
struct Date {
  int year = 2000, month = 1, day = 1;
};
std::optional<Date> ParseDate(std::string_view text);

// Replies, each ended by '#'. `high` picks the high-precision form.
std::string ShowRightAscension(double seconds, bool high);    // HH:MM:SS# or HH:MM.T#
std::string ShowDeclination(double radians, bool high);       // sDD*MM'SS# or sDD*MM#
std::string ShowAzimuth(double radians, bool high);           // DDD*MM'SS# or DDD*MM#
std::string ShowLatitude(double radians);                     // sDD*MM#
std::string ShowWestLongitude(double eastSeconds);            // sDDD*MM#, west positive
std::string ShowUtcOffset(int32_t offsetSeconds);             // sHH.H#
std::string ShowTimeOfDay(int hour, int minute, int second);  // HH:MM:SS#
std::string ShowDate(int year, int month, int day);           // MM/DD/YY#

}  // namespace remote::lx200
