/*
 * Both ends of a line-based text protocol are built here from shared name tables and one number
 * format. The client's commands become lines, and the answers it gets back are cut into messages.
 * On the program's side a session gathers bytes into lines, checks each command against a snapshot
 * of the telescope and adds reply text and requests to its output; it moves nothing itself. A
 * malformed line ends the connection, while a well-formed command that can't be accepted gets an
 * ERR line with its reason. Partial lines are kept between calls.
 */
#include "remote/control_channel.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "remote/stellarium_session.h"
#include "sky/conversions.h"

namespace remote {

namespace control {

namespace {

// About 206264.8. Dividing arc seconds by it gives radians.
constexpr double kArcSecondsPerRadian = 180.0 * 3600.0 / sky::kPi;

struct DirectionName {
  Direction direction;
  std::string_view name;
};
// Encoding and parsing both search this table, so a direction added here is known to both at once.
constexpr std::array<DirectionName, 4> kDirections{{
    {Direction::North, "N"},
    {Direction::South, "S"},
    {Direction::East, "E"},
    {Direction::West, "W"},
}};
struct RateName {
  MoveRate rate;
  std::string_view name;
};
constexpr std::array<RateName, 4> kRates{{
    {MoveRate::Guide, "GUIDE"},
    {MoveRate::Centre, "CENTRE"},
    {MoveRate::Find, "FIND"},
    {MoveRate::Slew, "SLEW"},
}};

struct TrackingRateName {
  TrackingRateChoice rate;
  std::string_view name;
};
constexpr std::array<TrackingRateName, 4> kTrackingRates{{
    {TrackingRateChoice::Sidereal, "SIDEREAL"},
    {TrackingRateChoice::Lunar, "LUNAR"},
    {TrackingRateChoice::Solar, "SOLAR"},
    {TrackingRateChoice::Custom, "CUSTOM"},
}};
// The bound is inclusive: 9999 ms is accepted and 10000 ms refused.
constexpr int kLongestPulseMs = 9999;

std::string_view DirectionText(Direction direction) {
  for (const auto& d : kDirections) {
    if (d.direction == direction) return d.name;
  }
  // A value outside the table falls back to the first name, so encoders always have a word to
  // write. The parsing direction has no such fallback and gives nullopt.
  return kDirections[0].name;
}
std::string_view RateText(MoveRate rate) {
  for (const auto& r : kRates) {
    if (r.rate == rate) return r.name;
  }
  return kRates[0].name;
}
std::optional<Direction> DirectionNamed(std::string_view name) {
  for (const auto& d : kDirections) {
    if (d.name == name) return d.direction;
  }
  return std::nullopt;
}
std::string_view TrackingRateText(TrackingRateChoice rate) {
  for (const auto& r : kTrackingRates) {
    if (r.rate == rate) return r.name;
  }
  return kTrackingRates[0].name;
}
std::optional<TrackingRateChoice> TrackingRateNamed(std::string_view name) {
  for (const auto& r : kTrackingRates) {
    if (r.name == name) return r.rate;
  }
  return std::nullopt;
}
std::optional<MoveRate> RateNamed(std::string_view name) {
  for (const auto& r : kRates) {
    if (r.name == name) return r.rate;
  }
  return std::nullopt;
}

// The words of a line, split at single spaces; nullopt when there are more
// than `most` or an empty one.
std::optional<std::vector<std::string_view>> Words(std::string_view line, std::size_t most) {
  // The words are views into the caller's line, so that text must outlive them.
  std::vector<std::string_view> words;
  while (true) {
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    // A doubled, leading or trailing space gives an empty word and fails the whole line. "MOVE N
    // GUIDE" with a limit of 3 gives three words; a fourth word would be found with the list
    // already full and fail.
    if (word.empty() || words.size() == most) return std::nullopt;
    words.push_back(word);
    if (space == std::string_view::npos) return words;
    line.remove_prefix(space + 1);
  }
}

// Joins with the single spaces that Words demands: GOTO with 3600 and 0.5 becomes "GOTO 3600 0.5"
// and a newline.
std::string Command(std::string_view name, std::initializer_list<double> numbers) {
  std::string line(name);
  for (const double n : numbers) line += ' ' + FormatNumber(n);
  return line + '\n';
}

// Applied to the commands a client sends, which are plain ASCII. The Reader has a looser test of
// its own, because refusal reasons hold UTF-8.
bool Printable(char c) { return c >= 0x20 && c <= 0x7e; }

}  // namespace

std::string DefaultSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder;
  // The variable counts only when it holds an absolute path. Unset, empty or relative values lead
  // to the folder under /tmp instead.
  if (runtime != nullptr && runtime[0] == '/') {
    folder = runtime;
  } else {
    const passwd* user = getpwuid(geteuid());
    // An account without a passwd entry is named by its number: user 1000 gets /tmp/runtime-1000.
    // Client and program meet at the same socket only if they arrive at the same folder.
    folder = "/tmp/runtime-" + std::string(user != nullptr ? user->pw_name : std::to_string(geteuid()));
  }
  return folder + "/orbitrak-control.sock";
}

std::string FormatNumber(double value) {
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // whatever the locale. That fits in 32 characters.
  std::array<char, 32> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  // NaN and infinity are sent as 0. ParseNumber refuses them, so a single such field would
  // otherwise make DecodeState reject the entire STATE line.
  if (error != std::errc{} || !std::isfinite(value)) return "0";
  return std::string(buffer.data(), end);
}

std::optional<double> ParseNumber(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "12x", an empty text and a leading "+" all fail.
  // from_chars does read "inf" and "nan", hence the separate test for finite values.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

double UnixSeconds(const TelescopeSnapshot& now) {
  // The cast comes before the division, so the fraction of a second is kept.
  return static_cast<double>(stellarium::MicrosecondsSince1970(now.UniversalSecondsFromDayZero())) / 1e6;
}

State StateOf(const TelescopeSnapshot& now) {
  State s;
  s.rightAscension = now.rightAscension;
  s.declination = now.declination;
  s.altitude = now.altitude;
  s.azimuth = now.azimuth;
  s.localSiderealTime = now.localSiderealTime;
  s.latitude = now.latitude;
  s.longitudeSeconds = now.longitudeSeconds;
  s.universalTime = UnixSeconds(now);
  s.targetRightAscension = now.targetRightAscension;
  s.targetDeclination = now.targetDeclination;
  s.equatorialMount = !now.altAzimuthMount;
  // Filled from the snapshot's tracking flag, not from its driveOn, which is a separate flag that
  // SETPARK tests.
  s.driveOn = now.tracking;
  s.slewing = now.slewing;
  s.parked = now.parked;
  s.parking = now.parking;
  s.customRightAscensionRate = now.customRightAscensionRate;
  s.customDeclinationRate = now.customDeclinationRate;
  s.guideRate = now.guideRate;
  s.parkRaAz = now.parkPosition.raAzRad;
  s.parkDecAlt = now.parkPosition.decAltRad;
  // The side of the pier is reported for equatorial mounts only; an alt-azimuth mount gives None
  // whatever tubeWestOfPier holds.
  s.pier = now.altAzimuthMount ? State::Pier::None : (now.tubeWestOfPier ? State::Pier::West : State::Pier::East);
  s.trackingRate = now.trackingRate;
  return s;
}

namespace {

// The STATE line's fields in their order.
struct NumberField {
  std::string_view key;
  double State::*value;
};
// The order here is the order on the wire, and DecodeState expects exactly it. Adding, removing or
// moving an entry changes the format, so client and program must change together.
constexpr std::array<NumberField, 15> kNumberFields{{
    {"ra", &State::rightAscension},
    {"dec", &State::declination},
    {"alt", &State::altitude},
    {"az", &State::azimuth},
    {"lst", &State::localSiderealTime},
    {"lat", &State::latitude},
    {"lon", &State::longitudeSeconds},
    {"ut", &State::universalTime},
    {"tra", &State::targetRightAscension},
    {"tdec", &State::targetDeclination},
    {"cra", &State::customRightAscensionRate},
    {"cdec", &State::customDeclinationRate},
    {"guide", &State::guideRate},
    {"pra", &State::parkRaAz},
    {"pdec", &State::parkDecAlt},
}};
struct PierName {
  State::Pier pier;
  std::string_view name;
};
// Each pier value needs an entry: EncodeState writes the field only on a match, and a line without
// it has too few words to decode.
constexpr std::array<PierName, 3> kPiers{{
    {State::Pier::None, "-"},
    {State::Pier::East, "E"},
    {State::Pier::West, "W"},
}};
// Fields of more than two words, after the flags.
constexpr std::size_t kWordFields = 2;
struct FlagField {
  std::string_view key;
  bool State::*value;
  std::string_view off, on;
};
// Written after the numbers, in this order. The mount kind has words of its own, "altaz" and "eq",
// where the others use 0 and 1.
constexpr std::array<FlagField, 5> kFlagFields{{
    {"mount", &State::equatorialMount, "altaz", "eq"},
    {"drive", &State::driveOn, "0", "1"},
    {"slewing", &State::slewing, "0", "1"},
    {"parked", &State::parked, "0", "1"},
    {"parking", &State::parking, "0", "1"},
}};

}  // namespace

// Gives one line such as "STATE ra=3600 dec=0.5 ... mount=eq ... pier=W trate=LUNAR", with the
// fields taken from the tables in turn.
std::string EncodeState(const State& state) {
  std::string line = "STATE";
  for (const NumberField& f : kNumberFields) {
    line += ' ';
    line += f.key;
    line += '=';
    line += FormatNumber(state.*f.value);
  }
  for (const FlagField& f : kFlagFields) {
    line += ' ';
    line += f.key;
    line += '=';
    line += state.*f.value ? f.on : f.off;
  }
  for (const PierName& p : kPiers) {
    if (p.pier == state.pier) line += " pier=" + std::string(p.name);
  }
  line += " trate=" + std::string(TrackingRateText(state.trackingRate));
  return line + '\n';
}

std::optional<State> DecodeState(std::string_view line) {
  // One word for STATE, 15 numbers, 5 flags and 2 named fields make 23. The count must match
  // exactly, so a line with an extra field is rejected as well as a short one.
  constexpr std::size_t kWords = 1 + kNumberFields.size() + kFlagFields.size() + kWordFields;
  const auto words = Words(line, kWords);
  if (!words || words->size() != kWords || (*words)[0] != "STATE") {
    return std::nullopt;
  }
  State state;
  std::size_t i = 1;
  // Takes the next word at each call, even when the key doesn't match, so the calls must follow
  // the order in which EncodeState writes. The exact word count checked above keeps the index in
  // range.
  const auto value = [&](std::string_view key) -> std::optional<std::string_view> {
    const std::string_view word = (*words)[i++];
    // The length is tested first so that the character after the key exists. Requiring "=" there
    // stops "ra" from matching a longer key that begins with it. "ra=" passes with an empty value,
    // which ParseNumber then refuses.
    if (word.size() <= key.size() || word.substr(0, key.size()) != key || word[key.size()] != '=') return std::nullopt;
    return word.substr(key.size() + 1);
  };
  for (const NumberField& f : kNumberFields) {
    const auto text = value(f.key);
    const std::optional<double> number = text ? ParseNumber(*text) : std::nullopt;
    if (!number) return std::nullopt;
    state.*f.value = *number;
  }
  for (const FlagField& f : kFlagFields) {
    const auto text = value(f.key);
    // Only the two spellings in the table are valid; anything else fails the line rather than
    // counting as off.
    if (!text || (*text != f.on && *text != f.off)) return std::nullopt;
    state.*f.value = *text == f.on;
  }
  const auto pier = value("pier");
  // When the key was wrong, pier is empty and no entry can match, so one test covers both a bad
  // key and an unknown value.
  const auto p = std::find_if(kPiers.begin(), kPiers.end(), [&](const PierName& n) { return pier && n.name == *pier; });
  if (p == kPiers.end()) return std::nullopt;
  state.pier = p->pier;
  const auto rate = value("trate");
  const std::optional<TrackingRateChoice> choice = rate ? TrackingRateNamed(*rate) : std::nullopt;
  if (!choice) return std::nullopt;
  state.trackingRate = *choice;
  return state;
}

std::string EncodeGoTo(double rightAscensionSeconds, double declinationRadians) {
  return Command("GOTO", {rightAscensionSeconds, declinationRadians});
}
std::string EncodeSync(double rightAscensionSeconds, double declinationRadians) {
  return Command("SYNC", {rightAscensionSeconds, declinationRadians});
}
std::string EncodeMove(Direction direction, MoveRate rate) {
  return "MOVE " + std::string(DirectionText(direction)) + ' ' + std::string(RateText(rate)) + '\n';
}
std::string EncodeHalt(Direction direction) { return "HALT " + std::string(DirectionText(direction)) + '\n'; }
std::string EncodeSite(double latitudeDegrees, double longitudeEastDegrees) {
  return Command("SITE", {latitudeDegrees, longitudeEastDegrees});
}
std::string EncodeClock(double universalSeconds) { return Command("CLOCK", {universalSeconds}); }
std::string EncodePulse(Direction direction, int durationMs) {
  return "PULSE " + std::string(DirectionText(direction)) + ' ' + std::to_string(durationMs) + '\n';
}
std::string EncodeTracking(bool on) { return on ? "TRACK ON\n" : "TRACK OFF\n"; }
std::string EncodeTrackingRate(TrackingRateChoice rate) { return "RATE " + std::string(TrackingRateText(rate)) + '\n'; }
std::string EncodePark() { return "PARK\n"; }
std::string EncodeUnpark() { return "UNPARK\n"; }
std::string EncodeSetPark() { return "SETPARK\n"; }
std::string EncodeParkPosition(double raAzRad, double decAltRad) { return Command("PARKPOS", {raAzRad, decAltRad}); }
std::string EncodeDefaultPark() { return "PARKDEFAULT\n"; }
std::string EncodeCustomRate(double rightAscensionArcsecPerSecond, double declinationArcsecPerSecond) {
  return Command("CUSTOMRATE", {rightAscensionArcsecPerSecond, declinationArcsecPerSecond});
}
std::string EncodeGuideRate(double timesSidereal) { return Command("GUIDERATE", {timesSidereal}); }

// Bytes may arrive cut at any point: an unfinished line waits in line_ for the next call, and one
// call may yield several messages or none.
std::vector<Message> Reader::Feed(std::string_view bytes) {
  std::vector<Message> messages;
  for (const char c : bytes) {
    // Once broken, the reader takes no more bytes in this or later calls. Messages completed
    // before the fault are still returned.
    if (broken_) break;
    if (c != '\n') {
      // The refusals' reasons are UTF-8: any byte but the control ones.
      if (static_cast<unsigned char>(c) < 0x20 || line_.size() >= kMaxLineBytes) {
        broken_ = true;
      } else {
        line_ += c;
      }
      continue;
    }
    // A view of line_, so line_ may be cleared only after the message has taken its own copy of
    // the text.
    const std::string_view line = line_;
    if (line == "OK") {
      messages.emplace_back(Ok{});
    } else if (line.substr(0, 4) == "ERR ") {
      // The reason is what follows "ERR ", and may be empty. A bare "ERR" without the space
      // matches no form and breaks the reader.
      messages.emplace_back(Refused{std::string(line.substr(4))});
    } else if (std::optional<State> state = DecodeState(line)) {
      messages.emplace_back(*state);
    } else {
      broken_ = true;
    }
    line_.clear();
  }
  return messages;
}

}  // namespace control

// Every command in one call is judged by the same snapshot. If "TRACK ON" and a GOTO arrive
// together while tracking is off, the GOTO is still refused, since the first has only been queued
// as a request.
SessionOutput ControlSession::Feed(std::string_view bytes, const TelescopeSnapshot& now) {
  SessionOutput out;
  for (const char c : bytes) {
    if (c == '\n') {
      const std::string line = std::move(line_);
      // A moved-from string has no guaranteed content, so it is cleared before the next line is
      // gathered.
      line_.clear();
      // Counted before the line is parsed, so a malformed one counts too.
      ++out.commands;
      if (!Handle(line, now, out)) {
        // Replies and requests gathered from earlier lines stay in the output; the bytes after the
        // bad line are dropped.
        out.close = true;
        return out;
      }
    } else if (!control::Printable(c) || line_.size() >= control::kMaxLineBytes) {
      // A carriage return is outside the accepted range, so a client that ends its lines with CR
      // LF is disconnected.
      out.close = true;
      return out;
    } else {
      line_ += c;
    }
  }
  return out;
}

// The result tells only whether the line was well formed. False closes the connection; a refusal
// returns true, because the client used the protocol correctly and has its answer in the ERR line.
bool ControlSession::Handle(std::string_view line, const TelescopeSnapshot& now, SessionOutput& out) {
  const auto words = control::Words(line, 3);
  if (!words) return false;
  const std::string_view name = (*words)[0];
  const std::size_t arguments = words->size() - 1;
  // Index 0 is the command's name, so arguments start at 1. The argument count must be checked
  // before this is called.
  const auto number = [&](std::size_t i) { return control::ParseNumber((*words)[i]); };
  const auto ok = [&] { out.reply += "OK\n"; };
  const auto refuse = [&](std::string_view reason) {
    out.reply += "ERR ";
    out.reply += reason;
    out.reply += '\n';
  };

  if (name == "STATE" && arguments == 0) {
    // The state line itself is the answer; no OK goes with it.
    out.reply += control::EncodeState(control::StateOf(now));
    return true;
  }
  if (name == "WATCH" && arguments == 0) {
    // Sets the flag without any reply, so a client must not wait for an OK here.
    watching_ = true;
    return true;
  }
  if (name == "ABORT" && arguments == 0) {
    // Taken in any state of the mount, with no condition that could refuse it.
    out.requests.emplace_back(StopRequest{});
    ok();
    return true;
  }
  if ((name == "GOTO" || name == "SYNC") && arguments == 2) {
    const std::optional<double> ra = number(1), dec = number(2);
    if (!ra || !dec) return false;
    // fmod keeps the sign, hence the correction that follows: 90000 s becomes 3600 s, and -3600 s
    // becomes 82800 s.
    ExactPlace place{std::fmod(*ra, 86400.0), *dec};
    if (place.rightAscensionSeconds < 0) place.rightAscensionSeconds += 86400.0;
    // The half arc second admits a place just past the last whole second. With the 89° 59′ 59″
    // named in the refusal, 323999″, the limit is 323999.5″.
    const double limit = (kMaxDeclinationArcSeconds + 0.5) / control::kArcSecondsPerRadian;
    if (std::fabs(place.declinationRadians) > limit) {
      refuse("deklinacja poza zakresem programu (±89° 59′ 59″)");
      return true;
    }
    // The rounded target serves the horizon and Sun checks, while the request also carries the
    // unrounded place.
    const Target target = RoundTarget(place.rightAscensionSeconds, place.declinationRadians);
    if (name == "SYNC") {
      // A sync is accepted here without the tracking, horizon and Sun checks that a go-to must
      // pass.
      out.requests.emplace_back(SyncRequest{target, "INDI", place});
      ok();
      return true;
    }
    if (!now.tracking) {
      refuse("napęd wyłączony: włącz napęd w oknie programu");
    } else if (!AboveHorizon(now, target)) {
      // A refused go-to can still leave a request: this one and the Sun's pass the rejected target
      // on to the program. An ERR reply therefore doesn't mean that the request list is empty.
      out.requests.emplace_back(BelowHorizonRequest{target});
      refuse("obiekt pod horyzontem");
    } else if (NearGuardedSun(now, target)) {
      out.requests.emplace_back(SunRefusedRequest{target});
      refuse("cel blisko Słońca: potwierdź filtr słoneczny w oknie programu");
    } else {
      out.requests.emplace_back(GoToRequest{target, "INDI", place});
      ok();
    }
    return true;
  }
  if (name == "MOVE" && arguments == 2) {
    const std::optional<Direction> direction = control::DirectionNamed((*words)[1]);
    const std::optional<MoveRate> rate = control::RateNamed((*words)[2]);
    if (!direction || !rate) return false;
    // Neither parking nor tracking is tested here, so OK means that the request was queued, not
    // that the mount moves.
    out.requests.emplace_back(MoveRequest{*direction, *rate});
    ok();
    return true;
  }
  if (name == "HALT" && arguments == 1) {
    const std::optional<Direction> direction = control::DirectionNamed((*words)[1]);
    if (!direction) return false;
    out.requests.emplace_back(StopMoveRequest{*direction});
    ok();
    return true;
  }
  if (name == "SITE" && arguments == 2) {
    const std::optional<double> latitude = number(1), longitude = number(2);
    if (!latitude || !longitude) return false;
    // Rounded to whole arc seconds before the range test, so the value tested is the value stored:
    // 52.5° gives 189000″.
    const double latitudeArcSeconds = std::nearbyint(*latitude * 3600.0);
    double eastArcSeconds = std::nearbyint(std::fmod(*longitude * 3600.0, 1296000.0));
    // Brings western longitudes into the eastward range from 0 up to a full turn: -21° is -75600″
    // and becomes 1220400″.
    if (eastArcSeconds < 0) eastArcSeconds += 1296000.0;
    // Rounding can reach the full turn after fmod has removed it: 359.9999° is 1295999.64″, rounds
    // to 1296000″ and must become 0.
    if (eastArcSeconds >= 1296000.0) eastArcSeconds = 0.0;
    if (std::fabs(latitudeArcSeconds) > kMaxDeclinationArcSeconds) {
      refuse("szerokość poza zakresem programu (±89° 59′ 59″)");
      return true;
    }
    // Both values have been parsed and the latitude checked by now, so a refused site never
    // changes just one of the two.
    out.requests.emplace_back(LatitudeRequest{static_cast<int32_t>(latitudeArcSeconds)});
    out.requests.emplace_back(LongitudeRequest{static_cast<int32_t>(eastArcSeconds)});
    ok();
    return true;
  }
  if (name == "PULSE" && arguments == 2) {
    const std::optional<Direction> direction = control::DirectionNamed((*words)[1]);
    const std::optional<double> ms = number(2);
    if (!direction || !ms) return false;
    // The program takes a pulse only while it tracks: the client hears so,
    // rather than an OK for a pulse that never moves the mount.
    if (*ms < 1 || *ms > control::kLongestPulseMs || *ms != std::floor(*ms)) {
      refuse("impuls prowadzenia poza zakresem (1–9999 ms)");
    } else if (now.parked || now.parking) {
      // The first condition that applies gives the reason, so a parked mount that isn't tracking
      // is reported as parked.
      refuse("impuls prowadzenia odrzucony: montaż zaparkowany");
    } else if (now.slewing) {
      refuse("impuls prowadzenia odrzucony: trwa przestawianie");
    } else if (!now.tracking) {
      refuse("impuls prowadzenia odrzucony: śledzenie wyłączone");
    } else {
      // The cast loses nothing: the range test has already refused fractions such as 1.5 and
      // values outside 1 to 9999.
      out.requests.emplace_back(GuidePulseRequest{*direction, static_cast<int>(*ms)});
      ok();
    }
    return true;
  }
  if (name == "TRACK" && arguments == 1) {
    const std::string_view state = (*words)[1];
    if (state != "ON" && state != "OFF") return false;
    out.requests.emplace_back(TrackingRequest{state == "ON"});
    ok();
    return true;
  }
  if (name == "RATE" && arguments == 1) {
    const std::optional<TrackingRateChoice> rate = control::TrackingRateNamed((*words)[1]);
    if (!rate) return false;
    out.requests.emplace_back(TrackingRateRequest{*rate});
    ok();
    return true;
  }
  if (arguments == 0 && (name == "PARK" || name == "UNPARK")) {
    if (name == "PARK") {
      // Queued whatever the snapshot says about parking or motion.
      out.requests.emplace_back(ParkRequest{});
    } else {
      out.requests.emplace_back(UnparkRequest{});
    }
    ok();
    return true;
  }
  // The park position changes only while the mount is free: a parked
  // mount's file holds the axes it stands at.
  const bool parkChange =
      ((name == "SETPARK" || name == "PARKDEFAULT") && arguments == 0) || (name == "PARKPOS" && arguments == 2);
  if (parkChange) {
    // These stay empty except for PARKPOS, so a filled raAz also marks that command in the tests
    // below.
    std::optional<double> raAz, decAlt;
    if (name == "PARKPOS") {
      raAz = number(1);
      decAlt = number(2);
      if (!raAz || !decAlt) return false;
    }
    if (now.parked || now.parking) {
      refuse("montaż zaparkowany: najpierw odparkuj");
    } else if (name == "SETPARK" && !now.driveOn) {
      // SETPARK takes the position from the axes as they stand, so it needs the drive on and the
      // mount at rest. PARKPOS and PARKDEFAULT don't read the axes and skip both tests.
      refuse("napęd wyłączony, położenie osi nieznane");
    } else if (name == "SETPARK" && now.slewing) {
      refuse("montaż jest w ruchu");
    } else if (raAz && (*raAz < now.parkLowest.raAzRad || *raAz > now.parkHighest.raAzRad ||
                        *decAlt < now.parkLowest.decAltRad || *decAlt > now.parkHighest.decAltRad)) {
      // The limits come from the snapshot and are inclusive. Either axis outside its own range
      // refuses the pair.
      refuse("pozycja parkowania poza zakresem osi");
    } else if (raAz) {
      out.requests.emplace_back(ParkPositionRequest{{*raAz, *decAlt}});
      ok();
    } else {
      if (name == "SETPARK") {
        out.requests.emplace_back(SetParkRequest{});
      } else {
        out.requests.emplace_back(DefaultParkRequest{});
      }
      ok();
    }
    return true;
  }
  if (name == "CUSTOMRATE" && arguments == 2) {
    const std::optional<double> ra = number(1), dec = number(2);
    if (!ra || !dec) return false;
    // Each axis is tested by its size alone, so the limit holds in both directions and its exact
    // value is accepted.
    if (std::fabs(*ra) > kLargestCustomRate || std::fabs(*dec) > kLargestCustomRate) {
      refuse("prędkość własna poza zakresem (±300″/s na każdej osi)");
      return true;
    }
    out.requests.emplace_back(CustomRateRequest{*ra, *dec});
    ok();
    return true;
  }
  if (name == "GUIDERATE" && arguments == 1) {
    const std::optional<double> rate = number(1);
    if (!rate) return false;
    // The settings keep hundredths: the rate reported is the rate kept.
    const double hundredths = std::nearbyint(*rate * 100.0) / 100.0;
    // The rounded rate is tested. With the range named in the refusal, 0.096 rounds to 0.1 and
    // passes, while 1.006 rounds to 1.01 and is refused.
    if (hundredths < kSlowestGuideRate || hundredths > kFastestGuideRate) {
      refuse("prędkość prowadzenia poza zakresem (0,1–1,0 gwiazdowej)");
      return true;
    }
    out.requests.emplace_back(GuideRateRequest{hundredths});
    ok();
    return true;
  }
  if (name == "CLOCK" && arguments == 1) {
    const std::optional<double> clientTime = number(1);
    if (!clientTime) return false;
    // Positive when the client's clock is ahead of the program's.
    const double difference = *clientTime - control::UnixSeconds(now);
    // Up to a minute's difference is ignored and still answered with OK. A client 70 s ahead leads
    // to a request of 70; one 60 s ahead leads to none.
    if (std::fabs(difference) > 60.0) {
      // A client may send any finite number, and converting a double too large for int64_t is
      // undefined. A time of 1e300 is held to 1e15 before the cast.
      const double clamped = std::fmax(-1e15, std::fmin(1e15, std::nearbyint(difference)));
      out.requests.emplace_back(ClockDifferenceRequest{static_cast<int64_t>(clamped)});
    }
    ok();
    return true;
  }
  // Reached by unknown names and by known ones with the wrong number of arguments, such as "PARK
  // 1"; the connection is then closed.
  return false;
}

}  // namespace remote
