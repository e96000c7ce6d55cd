#pragma once
// The program's own control channel: one line of printable ASCII per
// message, ended by '\n', numbers as the shortest decimal text that reads
// back to the same double. Its clients (the INDI driver) get exact values,
// commands and a stream of the telescope's state.
//
// Client to program:
//   STATE                   one STATE line now
//   WATCH                   STATE lines from now on, as the program sends them
//   GOTO <ra> <dec>         go to a place: seconds of time, radians, equinox of date
//   SYNC <ra> <dec>         the mount stands on that place
//   ABORT                   stop every motion where the mount stands
//   MOVE <N|S|E|W> <GUIDE|CENTRE|FIND|SLEW>   move that way until HALT
//   HALT <N|S|E|W>          end a MOVE of that way
//   SITE <lat> <lon>        the place: degrees, north and east positive
//   CLOCK <ut>              the client's universal time, seconds since 1970
//   PULSE <N|S|E|W> <ms>    a guide pulse of 1..9999 ms at the guide rate
//   TRACK <ON|OFF>          tracking on or off (the drive stays on)
//   RATE <SIDEREAL|LUNAR|SOLAR|CUSTOM>   the tracking rate
//   PARK, UNPARK, SETPARK   park, unpark, make where the mount stands the park position
//   PARKPOS <raAz> <decAlt> the park position: the axes' angles, radians
//   PARKDEFAULT             the park position the settings default to
//   CUSTOMRATE <ra> <dec>   the custom tracking rate: arc-seconds a second among the
//                           stars (right ascension as an angle), east and north positive
//   GUIDERATE <x>           the guide pulses' rate, 0.1..1 times sidereal (to 0.01)
// Program to client: OK, ERR <reason> (UTF-8) after every command but
// STATE and WATCH, and STATE lines:
//   STATE ra= dec= alt= az= lst= lat= lon= ut= tra= tdec= mount=eq|altaz drive=0|1 slewing=0|1
//         parked=0|1 parking=0|1 cra= cdec= guide= pra= pdec= pier=E|W|- trate=SIDEREAL|LUNAR|SOLAR|CUSTOM
// (ra, tra, lst, lon in seconds of time, lon east positive; dec, tdec, alt,
// az, lat in radians; ut seconds since 1970; cra, cdec the custom rate as
// CUSTOMRATE takes it; guide the guide rate; pra, pdec the park position's
// axis angles in radians; pier the side of the pier the tube is on, "-" on
// an alt-azimuth mount).
//
// A byte that is not printable ASCII, a line too long, an unknown command or
// a malformed argument closes the connection; nothing of such a line is
// carried out.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "remote/telescope_link.h"

namespace remote {

namespace control {

inline constexpr std::size_t kMaxLineBytes = 512;

// Where the program listens unless told otherwise: orbitrak-control.sock in
// the user's runtime folder ($XDG_RUNTIME_DIR, else /tmp/runtime-<user>).
std::string DefaultSocketPath();

// The shortest text of a finite double that reads back to it.
std::string FormatNumber(double value);
// A finite number, the whole text and nothing else; nullopt otherwise.
std::optional<double> ParseNumber(std::string_view text);

// Seconds since 1970-01-01 00:00:00 UT of a snapshot's clock.
double UnixSeconds(const TelescopeSnapshot& now);

// The telescope as a client sees it.
struct State {
  double rightAscension = 0.0;  // seconds of time
  double declination = 0.0;     // radians
  double altitude = 0.0;
  double azimuth = 0.0;
  double localSiderealTime = 0.0;  // seconds of time
  double latitude = 0.0;           // radians
  double longitudeSeconds = 0.0;   // seconds of time, east positive
  double universalTime = 0.0;      // seconds since 1970
  double targetRightAscension = 0.0;
  double targetDeclination = 0.0;
  bool equatorialMount = false;
  bool driveOn = false;
  bool slewing = false;
  bool parked = false;
  bool parking = false;  // a park slew is under way
  double customRightAscensionRate = 0.0;  // arc-seconds a second
  double customDeclinationRate = 0.0;
  double guideRate = 0.5;  // times sidereal
  double parkRaAz = 0.0;   // radians, the axes' angles
  double parkDecAlt = 0.0;
  enum class Pier { None, East, West };
  Pier pier = Pier::None;  // the side the tube is on
  TrackingRateChoice trackingRate = TrackingRateChoice::Sidereal;

  friend bool operator==(const State&, const State&) = default;
};
State StateOf(const TelescopeSnapshot& now);
std::string EncodeState(const State& state);  // with its '\n'
// A STATE line (without its '\n'); nullopt when it is not one.
std::optional<State> DecodeState(std::string_view line);

// The client's commands, each a line with its '\n'.
std::string EncodeGoTo(double rightAscensionSeconds, double declinationRadians);
std::string EncodeSync(double rightAscensionSeconds, double declinationRadians);
std::string EncodeMove(Direction direction, MoveRate rate);
std::string EncodeHalt(Direction direction);
std::string EncodeSite(double latitudeDegrees, double longitudeEastDegrees);
std::string EncodeClock(double universalSeconds);
std::string EncodePulse(Direction direction, int durationMs);
std::string EncodeTracking(bool on);
std::string EncodeTrackingRate(TrackingRateChoice rate);
std::string EncodePark();
std::string EncodeUnpark();
std::string EncodeSetPark();
std::string EncodeParkPosition(double raAzRad, double decAltRad);
std::string EncodeDefaultPark();
std::string EncodeCustomRate(double rightAscensionArcsecPerSecond, double declinationArcsecPerSecond);
std::string EncodeGuideRate(double timesSidereal);

// What the program sends, as a client reads it.
struct Ok {};
struct Refused {
  std::string reason;
};
using Message = std::variant<Ok, Refused, State>;

// The client's side: bytes in, whole messages out. A line too long or one
// that is no message leaves broken() set; nothing more is read after it.
class Reader {
 public:
  std::vector<Message> Feed(std::string_view bytes);
  bool broken() const { return broken_; }

 private:
  std::string line_;
  bool broken_ = false;
};

}  // namespace control

// The program's side of one connection.
class ControlSession {
 public:
  // Handles every whole line in `bytes` (after what earlier calls left
  // over). A go-to is refused (ERR) below the horizon, with the drive off or
  // beyond the declination the boxes hold; a change of the park position
  // while parked or parking, or one outside the settings' range; a rate out
  // of its range.
  SessionOutput Feed(std::string_view bytes, const TelescopeSnapshot& now);

  // Whether the client asked for the state stream.
  bool watching() const { return watching_; }
  bool midCommand() const { return !line_.empty(); }

 private:
  // false: the line is no command; the connection closes.
  bool Handle(std::string_view line, const TelescopeSnapshot& now, SessionOutput& out);

  std::string line_;
  bool watching_ = false;
};

}  // namespace remote
