/*
 * Turns Stellarium's byte stream into go-to requests, and the telescope's place into position
 * messages. Feed appends bytes to pending_, takes whole messages off its front and passes decoded
 * go-tos to AddGoTo, which converts J2000 to the equinox of date, rounds, and picks the request by
 * horizon and Sun. PositionMessage runs the other way, from the place of date to J2000 to raw
 * fields. Between calls pending_ holds the start of an unfinished message and skipping_ counts
 * what is left of an unwanted one, so a session must get one connection's bytes in order.
 */
#include "remote/stellarium_session.h"

#include <algorithm>
#include <cmath>

#include "sky/precession.h"

namespace remote {

namespace stellarium {

namespace {

constexpr double kFullTurnField = 4294967296.0;  // 2^32
constexpr double kQuarterTurnField = 1073741824.0;  // 2^30
constexpr double kPi = 3.14159265358979323846;
// 25569 days lie between 1899-12-30, where the universal times here start, and 1970-01-01.
constexpr int64_t kDayZeroTo1970Seconds = 25569LL * 86400;

template <typename T>
void Put(std::string& out, T value) {
  using U = std::make_unsigned_t<T>;
  // The unsigned form keeps a negative value's bits for the shifts: an int32_t of -1 goes out as
  // four FF bytes.
  const U bits = static_cast<U>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// The caller must make sure that sizeof(T) bytes exist from `at` on; nothing is checked here.
template <typename T>
T Get(std::string_view in, std::size_t at) {
  using U = std::make_unsigned_t<T>;
  U bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<U>(static_cast<uint8_t>(in[at + i])) << (8 * i);
  return static_cast<T>(bits);
}

}  // namespace

std::string EncodeGoTo(const Coordinates& c) {
  std::string out;
  Put<uint16_t>(out, kGoToLength);
  Put<uint16_t>(out, 0);
  Put<int64_t>(out, c.timeMicroseconds);
  Put<uint32_t>(out, c.rightAscension);
  Put<int32_t>(out, c.declination);
  return out;
}

// The go-to's fields with a status after them, under a longer length.
std::string EncodePosition(const Coordinates& c, int32_t status) {
  std::string out = EncodeGoTo(c);
  // Only the low length byte needs changing: 24 fits in it, and EncodeGoTo left the high byte 0.
  out[0] = static_cast<char>(kPositionLength);
  Put<int32_t>(out, status);
  return out;
}

Coordinates DecodeGoToBody(std::string_view body) {
  Coordinates c;
  c.timeMicroseconds = Get<int64_t>(body, 0);
  c.rightAscension = Get<uint32_t>(body, 8);
  c.declination = Get<int32_t>(body, 12);
  return c;
}

uint32_t RightAscensionField(double seconds) {
  // fmod keeps the sign, so -21600 s gives -0.25 and the next line makes it 0.75 of a turn.
  double turns = std::fmod(seconds / 86400.0, 1.0);
  if (turns < 0) turns += 1.0;
  const double field = std::nearbyint(turns * kFullTurnField);
  // A value just short of a full turn can round up to 2^32, which a uint32_t cannot hold; it is
  // the same angle as 0.
  return field >= kFullTurnField ? 0u : static_cast<uint32_t>(field);
}

int32_t DeclinationField(double radians) {
  const double field = std::nearbyint(radians / (kPi / 2) * kQuarterTurnField);
  return static_cast<int32_t>(std::clamp(field, -kQuarterTurnField, kQuarterTurnField));
}

double RightAscensionSeconds(uint32_t field) { return field / kFullTurnField * 86400.0; }

double DeclinationRadians(int32_t field) { return field / kQuarterTurnField * (kPi / 2); }

bool DeclinationInRange(int32_t field) {
  return field >= -static_cast<int32_t>(kQuarterTurnField) && field <= static_cast<int32_t>(kQuarterTurnField);
}

int64_t MicrosecondsSince1970(double universalSecondsFromDayZero) {
  return static_cast<int64_t>(std::llround((universalSecondsFromDayZero - kDayZeroTo1970Seconds) * 1e6));
}

}  // namespace stellarium

void StellariumSession::AddGoTo(const stellarium::Coordinates& c, const TelescopeSnapshot& now, SessionOutput& out) {
  using namespace stellarium;
  const sky::EquatorialPosition ofDate =
      sky::J2000ToApparent({RightAscensionSeconds(c.rightAscension), DeclinationRadians(c.declination)},
                           sky::TerrestrialTimeAt(now.UniversalSeconds()));
  const Target target = RoundTarget(ofDate.rightAscension, ofDate.declination);
  // Both tests use the rounded target, and the horizon comes first: a target below it is never
  // reported as refused for the Sun.
  if (!AboveHorizon(now, target)) {
    out.requests.push_back(BelowHorizonRequest{target});
  } else if (NearGuardedSun(now, target)) {
    out.requests.push_back(SunRefusedRequest{target});
  } else {
    out.requests.push_back(GoToRequest{target, "Stellarium"});
  }
}

SessionOutput StellariumSession::Feed(std::string_view bytes, const TelescopeSnapshot& now) {
  using namespace stellarium;
  SessionOutput out;
  std::optional<Coordinates> latest;
  // While skipping_ is above 0, pending_ is empty, so the new bytes belong to the skipped message
  // first. That message is counted once its last byte has gone by.
  if (skipping_ > 0) {
    const std::size_t skipped = std::min(skipping_, bytes.size());
    skipping_ -= skipped;
    bytes.remove_prefix(skipped);
    if (skipping_ == 0) ++out.commands;
  }
  pending_.append(bytes);
  std::size_t at = 0;
  while (pending_.size() - at >= kHeaderLength) {
    const uint16_t length = static_cast<uint16_t>(static_cast<uint8_t>(pending_[at]) |
                                                  (static_cast<uint8_t>(pending_[at + 1]) << 8));
    const uint16_t type = static_cast<uint16_t>(static_cast<uint8_t>(pending_[at + 2]) |
                                                (static_cast<uint8_t>(pending_[at + 3]) << 8));
    // Such a length could not move `at` past the header, and 0 would loop forever. Go-tos already
    // read from this batch still become requests before the close.
    if (length < kHeaderLength) {
      if (latest) AddGoTo(*latest, now, out);
      out.close = true;
      pending_.clear();
      return out;
    }
    if (length != kGoToLength || type != 0) {
      // Skip it by its length, whether or not all of it has come.
      const std::size_t available = pending_.size() - at;
      if (available >= length) {
        at += length;
        ++out.commands;
        continue;
      }
      // With a length of 100 and 30 bytes here, 70 remain to skip; moving `at` to the end lets the
      // erase below empty pending_.
      skipping_ = length - available;
      at = pending_.size();
      break;
    }
    if (pending_.size() - at < kGoToLength) break;
    const Coordinates c = DecodeGoToBody(std::string_view(pending_).substr(at + kHeaderLength));
    at += kGoToLength;
    ++out.commands;
    // A go-to with an impossible declination counts as a command but makes no request, and does
    // not displace an earlier valid one in `latest`.
    if (!DeclinationInRange(c.declination)) continue;
    if (latestGoToOnly_) {
      latest = c;
    } else {
      AddGoTo(c, now, out);
    }
  }
  if (latest) AddGoTo(*latest, now, out);
  // Handled bytes are dropped in one go, leaving at most the start of one message for the next
  // call.
  pending_.erase(0, at);
  return out;
}

std::string StellariumSession::PositionMessage(const TelescopeSnapshot& now) {
  using namespace stellarium;
  const double universal = now.UniversalSeconds();
  const sky::EquatorialPosition j2000 =
      sky::ApparentToJ2000({now.rightAscension, now.declination}, sky::TerrestrialTimeAt(universal));
  Coordinates c;
  c.timeMicroseconds = MicrosecondsSince1970(universal);
  c.rightAscension = RightAscensionField(j2000.rightAscension);
  c.declination = DeclinationField(j2000.declination);
  // The status field: 0 at rest, 1 while a slew runs.
  return EncodePosition(c, now.slewing ? 1 : 0);
}

}  // namespace remote
