#pragma once
// What the planetarium servers exchange with the controller: a snapshot of
// the telescope as the last tick left it (read by the protocol codecs to
// answer queries), and the requests a client's bytes turn into (applied by
// the controller after the codec has answered).

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sky/clock.h"

namespace remote {

// The rate the target moves at among the stars besides the sky's turning:
// none (sidereal), the Moon's, the Sun's, or the custom rate set last.
enum class TrackingRateChoice { Sidereal, Lunar, Solar, Custom };

// Two angles of the mount's axes, radians: the Ra/Az axis's reading (not
// reduced to one turn) and the Dec/Alt axis's.
struct AxisAngles {
  double raAzRad = 0.0;
  double decAltRad = 0.0;
};

// The telescope at the moment a client's bytes are handled.
struct TelescopeSnapshot {
  double rightAscension = 0.0;     // seconds of time, 0..86400, apparent place of date (true equinox)
  double declination = 0.0;        // radians, -pi/2..pi/2
  double altitude = 0.0;           // radians, positive above the horizon
  double azimuth = 0.0;            // radians, 0 north, pi/2 east
  bool altAzimuthMount = true;     // false: equatorial
  double latitude = 0.0;           // radians, north positive
  double longitudeSeconds = 0.0;   // seconds of time, east positive (15 degrees = 3600 s)
  double localSiderealTime = 0.0;  // seconds, as the last tick computed it
  sky::ClockReading clock;         // the PC clock, local civil time
  int32_t zoneShiftSeconds = 3600;  // the clock minus universal time (Polish: 3600, 7200 in summer)
  bool tracking = false;            // the drive is on: the mount follows the sky
  std::string siteName;             // the observing place as the clients are told it
  bool slewing = false;             // a slew is under way (a tracking pass is none; a park slew is one)
  bool parked = false;              // parked: nothing moves until an unpark
  bool parking = false;             // a park slew is under way
  // The target the boxes hold as the last recomputation read them: seconds
  // of time and radians, equinox of date (a control client's exact go-to
  // keeps its fraction here).
  double targetRightAscension = 0.0;
  double targetDeclination = 0.0;
  bool tubeWestOfPier = false;      // the side of the pier the tube is on (:pS#)
  // The Sun while it is up and the operator has not confirmed a solar
  // filter: a go-to within 15 degrees of it is refused. Place of date, from
  // the site.
  bool sunGuarded = false;
  double sunRightAscension = 0.0;  // seconds of time, 0..86400
  double sunDeclination = 0.0;     // radians
  // The mount's settings as the control channel reports them.
  bool driveOn = false;  // the drive switch is on (tracking may be off)
  TrackingRateChoice trackingRate = TrackingRateChoice::Sidereal;
  // The custom rate: arc-seconds a second among the stars, right ascension
  // as an angle, east and north positive.
  double customRightAscensionRate = 0.0;
  double customDeclinationRate = 0.0;
  double guideRate = 0.5;  // times sidereal
  // The park position of the mount kind now, and the range its settings hold.
  AxisAngles parkPosition;
  AxisAngles parkLowest;
  AxisAngles parkHighest;

  // Universal time of the clock reading, seconds from 1899-12-30 00:00:00:
  // the clock's own UTC when it keeps one, else the local reading less the
  // zone shift; with the fraction of the second, and to the whole second
  // (counted down).
  double UniversalSeconds() const {
    if (clock.universalSeconds) return *clock.universalSeconds;
    return static_cast<double>(sky::SecondsFromDayZero(clock) - zoneShiftSeconds) + clock.fraction;
  }
  int64_t UniversalSecondsFromDayZero() const { return static_cast<int64_t>(std::floor(UniversalSeconds())); }
};

// A place in the sky as the object boxes hold it: whole seconds of right
// ascension and whole arc-seconds of declination, equinox of date. The
// degree boxes hold -89..89, so the poles themselves are out of reach.
inline constexpr int32_t kMaxDeclinationArcSeconds = 90 * 3600 - 1;  // 89 59' 59"

struct Target {
  int32_t rightAscensionSeconds = 0;  // 0..86399
  int32_t declinationArcSeconds = 0;  // -kMaxDeclinationArcSeconds..kMaxDeclinationArcSeconds

  friend bool operator==(const Target&, const Target&) = default;
};

// The nearest Target to a right ascension in seconds (any value; wrapped
// into one day) and a declination in radians (held within 89 59' 59").
Target RoundTarget(double rightAscensionSeconds, double declinationRadians);

// Right ascension in seconds and declination in radians of a Target.
double TargetRightAscension(const Target& target);
double TargetDeclination(const Target& target);

// Whether the tick would track `target` now: its altitude, computed as the
// tick computes it from the snapshot's latitude and sidereal time, is 0 or
// more.
bool AboveHorizon(const TelescopeSnapshot& now, const Target& target);

// Whether a go-to to `target` must wait for the operator's word that a solar
// filter is fitted: the Sun is guarded and the target lies within 15 degrees
// of it.
bool NearGuardedSun(const TelescopeSnapshot& now, const Target& target);

// The six object box texts of a Target: hours, minutes, seconds of right
// ascension; degrees, minutes, seconds of declination, each declination
// component that is not zero carrying the minus sign of a southern one.
struct ObjectTexts {
  std::string hours, minutes, seconds;
  std::string degrees, arcMinutes, arcSeconds;
};
ObjectTexts ObjectTextsOf(const Target& target);

// A place given more finely than the boxes hold it: the control channel's
// go-tos and syncs. Seconds of time 0..86400 and radians, equinox of date;
// the Target beside it is this place rounded.
struct ExactPlace {
  double rightAscensionSeconds = 0.0;
  double declinationRadians = 0.0;
};

// Requests a client can make.
struct GoToRequest {
  Target target;  // above the horizon when the request was made
  // What the object box shows while it is tracked: the protocol's name, as
  // neither protocol carries the object's own.
  const char* objectName = "";
  std::optional<ExactPlace> exact = std::nullopt;  // the place itself, when the client gave it finer than Target
};
struct BelowHorizonRequest {  // a go-to refused because the object is below the horizon
  Target target;
};
// A go-to refused because the target lies near the Sun and no solar filter
// has been confirmed: the operator is asked in the window.
struct SunRefusedRequest {
  Target target;
};
struct SyncRequest {
  Target target;
  const char* objectName = "";
  std::optional<ExactPlace> exact = std::nullopt;
};
struct StopRequest {};
struct LatitudeRequest {
  int32_t arcSeconds = 0;  // north positive, within 89 59' 59"
};
struct LongitudeRequest {
  int32_t arcSeconds = 0;  // east positive, 0 <= value < 1296000 (360 degrees)
};
// The client's clock differs from the PC clock by more than a minute.
struct ClockDifferenceRequest {
  int64_t seconds = 0;  // client minus PC
};

// The hand box's direction buttons. North and south move the Dec/Alt axis
// (declination, or altitude, up and down); east and west the Ra/Az axis
// (toward the east: hour angle falling, or azimuth growing).
enum class Direction { North, South, East, West };
// The hand box's rates: guide 0.5x sidereal, centre 8x, find 64x, slew as
// fast as the drive goes.
enum class MoveRate { Guide, Centre, Find, Slew };
// Start moving that way at that rate, until a stop of that direction (or a
// full stop) comes.
struct MoveRequest {
  Direction direction = Direction::North;
  MoveRate rate = MoveRate::Centre;
};
// Stop moving that way; a move the other way goes on.
struct StopMoveRequest {
  Direction direction = Direction::North;
};

// Park: slew to the park position and stop there; unpark; make where the
// mount stands the park position.
struct ParkRequest {};
struct UnparkRequest {};
struct SetParkRequest {};
// The park position given as axis angles, and the park position the
// settings default to.
struct ParkPositionRequest {
  AxisAngles axes;
};
struct DefaultParkRequest {};
// Tracking switched on or off (the drive stays on either way).
struct TrackingRequest {
  bool on = true;
};
struct TrackingRateRequest {
  TrackingRateChoice rate = TrackingRateChoice::Sidereal;
};
// The custom rate (what TrackingRateChoice::Custom follows): arc-seconds a
// second among the stars, within +-kLargestCustomRate each.
inline constexpr double kLargestCustomRate = 300.0;
struct CustomRateRequest {
  double rightAscensionArcsecPerSecond = 0.0;
  double declinationArcsecPerSecond = 0.0;
};
// The guide pulses' rate, kSlowestGuideRate..kFastestGuideRate times sidereal.
inline constexpr double kSlowestGuideRate = 0.1;
inline constexpr double kFastestGuideRate = 1.0;
struct GuideRateRequest {
  double timesSidereal = 0.5;
};
// A guide pulse of durationMs (1..9999) at the guide rate: north raises the
// declination, east the right ascension.
struct GuidePulseRequest {
  Direction direction = Direction::North;
  int durationMs = 0;
};

using Request =
    std::variant<GoToRequest, BelowHorizonRequest, SunRefusedRequest, SyncRequest, StopRequest, LatitudeRequest,
                 LongitudeRequest, ClockDifferenceRequest, MoveRequest, StopMoveRequest, ParkRequest, UnparkRequest,
                 SetParkRequest, TrackingRequest, TrackingRateRequest, GuidePulseRequest, ParkPositionRequest,
                 DefaultParkRequest, CustomRateRequest, GuideRateRequest>;

// What one batch of a client's bytes gives: the bytes to send back, the
// requests to apply, and whether the connection must be closed (after the
// reply has been sent).
struct SessionOutput {
  std::string reply;
  std::vector<Request> requests;
  bool close = false;
  int commands = 0;  // whole commands (or messages) among the bytes
};

}  // namespace remote
