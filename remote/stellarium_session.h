#pragma once
// Stellarium's telescope-server protocol, binary and little-endian. Every
// message starts with its length (16 bits, the whole message) and its type
// (16 bits). The client sends go-to messages: length 20, type 0, its time
// (64 bits, microseconds since 1970), right ascension (32 bits unsigned,
// 2^32 = 24 h) and declination (32 bits signed, 2^30 = 90 degrees), both
// J2000. The server sends the position: length 24, type 0, time, right
// ascension, declination and a status (32 bits signed, 0).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "remote/telescope_link.h"

namespace remote {

namespace stellarium {

inline constexpr uint16_t kGoToLength = 20;
inline constexpr uint16_t kPositionLength = 24;
inline constexpr uint16_t kHeaderLength = 4;

// The raw fields of a message.
struct Coordinates {
  int64_t timeMicroseconds = 0;
  uint32_t rightAscension = 0;  // 2^32 = 24 h
  int32_t declination = 0;      // 2^30 = 90 degrees; beyond that the value is not a place
};

// A position message.
std::string EncodePosition(const Coordinates& coordinates, int32_t status = 0);
// The go-to fields of a go-to message body (the 16 bytes after the header).
Coordinates DecodeGoToBody(std::string_view body);
// A go-to message, as a client sends it.
std::string EncodeGoTo(const Coordinates& coordinates);

// Between the raw fields and seconds of time / radians.
uint32_t RightAscensionField(double seconds);
int32_t DeclinationField(double radians);
double RightAscensionSeconds(uint32_t field);
double DeclinationRadians(int32_t field);
bool DeclinationInRange(int32_t field);

// Microseconds since 1970-01-01 00:00:00 UT of a universal time counted from
// 1899-12-30 00:00:00, and back.
int64_t MicrosecondsSince1970(double universalSecondsFromDayZero);

}  // namespace stellarium

class StellariumSession {
 public:
  // Handles every complete message in `bytes` (after what earlier calls left
  // over): a go-to above the horizon becomes a GoToRequest in the equinox of
  // date, one below it a BelowHorizonRequest. A message of another length or
  // type is skipped; a length shorter than a header closes the connection.
  SessionOutput Feed(std::string_view bytes, const TelescopeSnapshot& now);

  // The position message of the telescope as `now` shows it, in J2000.
  static std::string PositionMessage(const TelescopeSnapshot& now);

  // Of the go-tos of one Feed, turn only the last into a request: each one
  // replaces the one before, and the conversion to the equinox of date is
  // the dear part of a message (a server under a flood of go-tos).
  void SetLatestGoToOnly(bool latestOnly) { latestGoToOnly_ = latestOnly; }

  // True while part of a message is held or still being skipped.
  bool midCommand() const { return !pending_.empty() || skipping_ > 0; }

 private:
  static void AddGoTo(const stellarium::Coordinates& c, const TelescopeSnapshot& now, SessionOutput& out);

  std::string pending_;
  std::size_t skipping_ = 0;  // bytes of a skipped message still to come
  bool latestGoToOnly_ = false;
};

}  // namespace remote
