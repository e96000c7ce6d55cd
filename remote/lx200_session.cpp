#include "remote/lx200_session.h"

#include <cmath>
#include <cstdlib>

#include "remote/lx200_format.h"

namespace remote {

namespace {

constexpr char kAck = '\x06';
constexpr int64_t kSecondsPerDay = 86400;
// A client clock this far from the PC clock or nearer is taken as agreeing.
constexpr int64_t kClockToleranceSeconds = 60;

constexpr std::string_view kBelowHorizonReply = "1Obiekt jest teraz pod horyzontem, wybierz inny#";
constexpr std::string_view kNearSunReply = "1Cel blisko Slonca: potwierdz w oknie filtr sloneczny#";
constexpr std::string_view kNoTargetReply = "1Nie podano celu#";
constexpr std::string_view kSyncedReply = "Zsynchronizowano#";
constexpr std::string_view kNoSyncTargetReply = "Nie podano celu#";
// The hand box's answer to a good date: a line and a line of blanks.
constexpr std::string_view kDateAcceptedReply = "1Updating Planetary Data#                                #";

// The sidereal rate, 60.164 Hz, in the one decimal the hand box shows.
constexpr std::string_view kSiderealRateReply = "60.1#";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A site name as a reply carries it: printable ASCII, no '#', at most
// kMaxSiteNameBytes.
std::string SiteName(const std::string& name) {
  std::string shown;
  for (const char c : name) {
    if (shown.size() >= Lx200Session::kMaxSiteNameBytes) break;
    const bool printable = c >= ' ' && c <= '~' && c != '#';
    shown += printable ? c : '?';
  }
  return shown;
}

// HH:MM:SS# of a sidereal time in seconds (wrapped into one day).
std::string ShowSiderealTime(double seconds) {
  int64_t whole = static_cast<int64_t>(std::floor(seconds)) % kSecondsPerDay;
  if (whole < 0) whole += kSecondsPerDay;
  return lx200::ShowTimeOfDay(static_cast<int>(whole / 3600), static_cast<int>((whole / 60) % 60),
                              static_cast<int>(whole % 60));
}

// d modulo one day, into -43200 < d <= 43200.
int64_t NearestWithinDay(int64_t d) {
  d %= kSecondsPerDay;
  if (d > kSecondsPerDay / 2) d -= kSecondsPerDay;
  if (d <= -kSecondsPerDay / 2) d += kSecondsPerDay;
  return d;
}

// :Mn# .. :Mw# and :Qn# .. :Qw#: the letter, then n, s, e or w.
std::optional<Direction> DirectionOf(std::string_view command, char letter) {
  if (command.size() != 2 || command[0] != letter) return std::nullopt;
  switch (command[1]) {
    case 'n':
      return Direction::North;
    case 's':
      return Direction::South;
    case 'e':
      return Direction::East;
    case 'w':
      return Direction::West;
    default:
      return std::nullopt;
  }
}

// :Mgn#### .. :Mgw####: a guide pulse of 1..9999 ms, the length in one to
// four digits (INDI's drivers send four).
std::optional<GuidePulseRequest> GuidePulseOf(std::string_view command) {
  if (command.size() < 4 || command.size() > 7 || command.substr(0, 2) != "Mg") return std::nullopt;
  const std::optional<Direction> direction = DirectionOf(command.substr(1, 2), 'g');
  if (!direction) return std::nullopt;
  int ms = 0;
  for (const char c : command.substr(3)) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
  }
  if (ms < 1) return std::nullopt;
  return GuidePulseRequest{*direction, ms};
}

}  // namespace

Lx200Session::Lx200Session(Firmware firmware) : firmware_(std::move(firmware)) {}

Lx200Session::Lx200Session(std::string productName, std::string version)
    : Lx200Session(Firmware{std::move(productName), std::move(version)}) {}

bool Lx200Session::midCommand() const { return line_.find_first_not_of(" \r\n\t") != std::string::npos; }

SessionOutput Lx200Session::Feed(std::string_view bytes, const TelescopeSnapshot& now) {
  SessionOutput out;
  for (const char byte : bytes) {
    if (out.close) break;
    if (byte == kAck && line_.empty()) {
      out.reply += now.altAzimuthMount ? 'A' : 'P';
      ++out.commands;
      continue;
    }
    if (byte == '#') {
      const std::size_t colon = line_.find(':');
      if (colon != std::string::npos) {
        Handle(std::string_view(line_).substr(colon + 1), now, out);
        ++out.commands;
      }
      line_.clear();
      continue;
    }
    line_ += byte;
    if (line_.size() > kMaxLineBytes) {
      out.close = true;
      line_.clear();
    }
  }
  return out;
}

void Lx200Session::Handle(std::string_view command, const TelescopeSnapshot& now, SessionOutput& out) {
  using namespace lx200;
  if (command == "GR") {
    out.reply += ShowRightAscension(now.rightAscension, highPrecision_);
  } else if (command == "GD") {
    out.reply += ShowDeclination(now.declination, highPrecision_);
  } else if (command == "GA") {
    out.reply += ShowDeclination(now.altitude, highPrecision_);
  } else if (command == "GZ") {
    out.reply += ShowAzimuth(now.azimuth, highPrecision_);
  } else if (command == "pS") {
    out.reply += now.tubeWestOfPier ? "West#" : "East#";
  } else if (command == "U") {
    highPrecision_ = !highPrecision_;
  } else if (command == "MS") {
    if (!targetRightAscension_ || !targetDeclination_) {
      out.reply += kNoTargetReply;
      return;
    }
    const Target target{*targetRightAscension_, *targetDeclination_};
    if (!AboveHorizon(now, target)) {
      out.reply += kBelowHorizonReply;
      out.requests.push_back(BelowHorizonRequest{target});
    } else if (NearGuardedSun(now, target)) {
      out.reply += kNearSunReply;
      out.requests.push_back(SunRefusedRequest{target});
    } else {
      out.reply += '0';
      out.requests.push_back(GoToRequest{target, "LX200"});
    }
  } else if (command == "CM") {
    if (!targetRightAscension_ || !targetDeclination_) {
      out.reply += kNoSyncTargetReply;
      return;
    }
    out.reply += kSyncedReply;
    out.requests.push_back(SyncRequest{Target{*targetRightAscension_, *targetDeclination_}, "LX200"});
  } else if (command == "D") {
    // The distance bars: one bar (0x7F) while a slew (a park slew too) runs,
    // none otherwise.
    out.reply += now.slewing ? "\x7F#" : "#";
  } else if (command == "Q") {
    out.requests.push_back(StopRequest{});
  } else if (const std::optional<GuidePulseRequest> pulse = GuidePulseOf(command)) {
    out.requests.push_back(*pulse);  // no reply is due
  } else if (command == "hP") {
    out.requests.push_back(ParkRequest{});  // no reply, as the hand box gives none
  } else if (command == "hR" || command == "hW") {
    // :hR# (OnStep's dialect) answers 1; :hW# (the hand box's wake-up) nothing.
    if (command == "hR") out.reply += '1';
    out.requests.push_back(UnparkRequest{});
  } else if (command == "hQ" || command == "hS") {
    if (command == "hQ") out.reply += '1';
    out.requests.push_back(SetParkRequest{});
  } else if (command == "Te" || command == "Td") {
    out.reply += '1';
    out.requests.push_back(TrackingRequest{command == "Te"});
  } else if (command == "TQ") {
    out.requests.push_back(TrackingRateRequest{TrackingRateChoice::Sidereal});
  } else if (command == "TL") {
    out.requests.push_back(TrackingRateRequest{TrackingRateChoice::Lunar});
  } else if (command == "TS") {
    out.requests.push_back(TrackingRateRequest{TrackingRateChoice::Solar});
  } else if (command == "TM") {
    out.requests.push_back(TrackingRateRequest{TrackingRateChoice::Custom});
  } else if (command == "GU") {
    // OnStep's status: n not tracking, N no slew under way, then P parked,
    // I parking or p not parked.
    if (!now.tracking) out.reply += 'n';
    if (!now.slewing) out.reply += 'N';
    out.reply += now.parked ? 'P' : now.parking ? 'I' : 'p';
    out.reply += '#';
  } else if (const std::optional<Direction> direction = DirectionOf(command, 'M')) {
    out.requests.push_back(MoveRequest{*direction, moveRate_});
  } else if (const std::optional<Direction> direction = DirectionOf(command, 'Q')) {
    out.requests.push_back(StopMoveRequest{*direction});
  } else if (command == "RG") {
    moveRate_ = MoveRate::Guide;
  } else if (command == "RC") {
    moveRate_ = MoveRate::Centre;
  } else if (command == "RM") {
    moveRate_ = MoveRate::Find;
  } else if (command == "RS") {
    moveRate_ = MoveRate::Slew;
  } else if (command == "Gt") {
    out.reply += ShowLatitude(now.latitude);
  } else if (command == "Gg") {
    out.reply += ShowWestLongitude(now.longitudeSeconds);
  } else if (command == "GG") {
    out.reply += ShowUtcOffset(-now.zoneShiftSeconds);
  } else if (command == "GL") {
    out.reply += ShowTimeOfDay(now.clock.hour, now.clock.minute, now.clock.second);
  } else if (command == "GC") {
    out.reply += ShowDate(now.clock.year, now.clock.month, now.clock.day);
  } else if (command == "Gc") {
    out.reply += "24#";  // the 24-hour clock
  } else if (command == "GM" || command == "GN" || command == "GO" || command == "GP") {
    out.reply += SiteName(now.siteName) + '#';
  } else if (command == "GT") {
    out.reply += kSiderealRateReply;
  } else if (command == "GS") {
    out.reply += ShowSiderealTime(now.localSiderealTime);
  } else if (command == "GW") {
    out.reply += now.altAzimuthMount ? 'A' : 'P';
    out.reply += now.tracking ? 'T' : 'N';
    out.reply += "1#";  // the pointing model stands for one aligned star
  } else if (command == "GVP") {
    out.reply += firmware_.productName + '#';
  } else if (command == "GVN") {
    out.reply += firmware_.version + '#';
  } else if (command == "GVD") {
    out.reply += firmware_.date + '#';
  } else if (command == "GVT") {
    out.reply += firmware_.time + '#';
  } else if (StartsWith(command, "S")) {
    HandleSet(command, now, out);
  }
}

void Lx200Session::HandleSet(std::string_view command, const TelescopeSnapshot& now, SessionOutput& out) {
  using namespace lx200;
  if (command.size() < 2) return;  // ":S#" is no command
  const std::string_view name = command.substr(0, 2);
  const std::string_view argument = command.substr(2);
  if (name == "Sr") {
    const auto ra = ParseRightAscension(argument);
    if (ra) targetRightAscension_ = *ra;
    out.reply += ra ? '1' : '0';
  } else if (name == "Sd") {
    const auto dec = ParseDeclination(argument);
    if (dec) targetDeclination_ = *dec;
    out.reply += dec ? '1' : '0';
  } else if (name == "St") {
    const auto latitude = ParseLatitude(argument);
    if (latitude) out.requests.push_back(LatitudeRequest{*latitude});
    out.reply += latitude ? '1' : '0';
  } else if (name == "Sg") {
    const auto longitude = ParseWestLongitude(argument);
    if (longitude) out.requests.push_back(LongitudeRequest{*longitude});
    out.reply += longitude ? '1' : '0';
  } else if (name == "SG") {
    const auto offset = ParseUtcOffset(argument);
    if (offset) clientUtcOffset_ = *offset;
    out.reply += offset ? '1' : '0';
  } else if (name == "SL") {
    const auto time = ParseTimeOfDay(argument);
    out.reply += time ? '1' : '0';
    if (time) {
      clientTimeOfDay_ = *time;
      pcUniversalAtClientTime_ = now.UniversalSecondsFromDayZero();
      CompareTime(now, out);
    }
  } else if (name == "SC") {
    const auto date = ParseDate(argument);
    if (!date) {
      out.reply += '0';
      return;
    }
    out.reply += kDateAcceptedReply;
    clientDateSerial_ = sky::DateSerial(date->year, date->month, date->day);
    CompareDate(now, out);
  }
}

// The client's time of day against the PC clock; without a date from the
// client, the nearest day is taken.
void Lx200Session::CompareTime(const TelescopeSnapshot& now, SessionOutput& out) {
  const int64_t offset = clientUtcOffset_.value_or(-now.zoneShiftSeconds);
  const int64_t pc = pcUniversalAtClientTime_;
  int64_t difference = 0;
  if (clientDateSerial_) {
    difference = *clientDateSerial_ * kSecondsPerDay + *clientTimeOfDay_ + offset - pc;
  } else {
    difference = NearestWithinDay(*clientTimeOfDay_ + offset - pc);
  }
  if (std::llabs(difference) > kClockToleranceSeconds) out.requests.push_back(ClockDifferenceRequest{difference});
}

// The client's date, with its time of day when it sent one, against the PC
// clock; without a time, the PC's time of day in the client's zone.
void Lx200Session::CompareDate(const TelescopeSnapshot& now, SessionOutput& out) {
  const int64_t offset = clientUtcOffset_.value_or(-now.zoneShiftSeconds);
  if (clientTimeOfDay_) {
    CompareTime(now, out);
    return;
  }
  const int64_t pc = now.UniversalSecondsFromDayZero();
  int64_t clientLocalTimeOfDay = (pc - offset) % kSecondsPerDay;
  if (clientLocalTimeOfDay < 0) clientLocalTimeOfDay += kSecondsPerDay;
  const int64_t difference = *clientDateSerial_ * kSecondsPerDay + clientLocalTimeOfDay + offset - pc;
  if (std::llabs(difference) > kClockToleranceSeconds) out.requests.push_back(ClockDifferenceRequest{difference});
}

}  // namespace remote
