/*
 * Gives the codec tests a fixed telescope state and turns the requests a session puts out into
 * short text, so that a test can compare lists of strings and a failure shows what was asked. A
 * test takes a snapshot, changes the fields it is about, feeds it to a session and passes the
 * resulting requests to Describe. Snapshots are returned by value, so a change in one test cannot
 * reach another.
 */
#pragma once
// The telescope the codec tests talk to, and a readable form of requests.

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "remote/telescope_link.h"
#include "sky/conversions.h"

namespace remote::testing {

// The worked example of the sky section: 2004-07-03 22:00:00 summer time at
// 21 E, 52 14' N; the object 18h36m56.4s +38 47' 01" at altitude 54 16' 44"
// and azimuth 92 28' 12", local sidereal time 55390 s.
inline TelescopeSnapshot WorkedSnapshot() {
  TelescopeSnapshot s;
  // Seconds of time, 18*3600 + 36*60 + 56.4; whole-second replies show it as 18:36:56.
  s.rightAscension = 67016.4;
  s.declination = sky::DmsToRadians(38, 47, 1);
  s.altitude = 0.9473456791115427;
  s.azimuth = 1.6139077087093627;
  s.altAzimuthMount = true;
  s.latitude = sky::DmsToRadians(52, 14, 0);
  // Seconds of time, east positive: 21 degrees at 240 s each.
  s.longitudeSeconds = 5040;
  s.localSiderealTime = 55390;
  s.clock = sky::ClockReading{2004, 7, 3, 22, 0, 0};
  // The clock above is local, so the universal time is 20:00:00.
  s.zoneShiftSeconds = 7200;
  s.tracking = true;
  s.siteName = "N52 14 E021 00";
  s.driveOn = true;
  // An equatorial park's range: 1.5 turns either way, the pole either side.
  s.parkLowest = {-1.5 * 2 * sky::kPi, -sky::kPi / 2};
  s.parkHighest = {1.5 * 2 * sky::kPi, sky::kPi / 2};
  return s;
}

// The worked snapshot with the Sun up, unconfirmed, at the worked object's
// place of date.
inline TelescopeSnapshot SunGuardedSnapshot() {
  TelescopeSnapshot s = WorkedSnapshot();
  s.sunGuarded = true;
  // Copied from the finished snapshot, so a go-to to the worked object points at the Sun itself.
  s.sunRightAscension = s.rightAscension;
  s.sunDeclination = s.declination;
  return s;
}

// A request holds one alternative, so the order of the checks below does not matter. Numbers are
// printed in the units the request carries, as in "goto 67016 139621" for seconds of time and
// arc-seconds. The expected strings in the tests depend on this exact wording.
inline std::string Describe(const Request& request) {
  const auto target = [](const char* what, const Target& t) {
    return std::string(what) + " " + std::to_string(t.rightAscensionSeconds) + " " +
           std::to_string(t.declinationArcSeconds);
  };
  if (const auto* r = std::get_if<GoToRequest>(&request)) return target("goto", r->target);
  if (const auto* r = std::get_if<BelowHorizonRequest>(&request)) return target("below", r->target);
  if (const auto* r = std::get_if<SunRefusedRequest>(&request)) return target("sun", r->target);
  if (const auto* r = std::get_if<SyncRequest>(&request)) return target("sync", r->target);
  if (std::holds_alternative<StopRequest>(request)) return "stop";
  if (const auto* r = std::get_if<LatitudeRequest>(&request)) return "latitude " + std::to_string(r->arcSeconds);
  if (const auto* r = std::get_if<LongitudeRequest>(&request)) return "longitude " + std::to_string(r->arcSeconds);
  if (const auto* r = std::get_if<ClockDifferenceRequest>(&request)) return "clock " + std::to_string(r->seconds);
  const auto direction = [](Direction d) {
    switch (d) {
      case Direction::North:
        return std::string("n");
      case Direction::South:
        return std::string("s");
      case Direction::East:
        return std::string("e");
      case Direction::West:
        return std::string("w");
    }
    return std::string("?");
  };
  const auto rate = [](MoveRate r) {
    switch (r) {
      case MoveRate::Guide:
        return std::string("guide");
      case MoveRate::Centre:
        return std::string("centre");
      case MoveRate::Find:
        return std::string("find");
      case MoveRate::Slew:
        return std::string("slew");
    }
    return std::string("?");
  };
  if (const auto* r = std::get_if<MoveRequest>(&request))
    return "move " + direction(r->direction) + " " + rate(r->rate);
  if (const auto* r = std::get_if<StopMoveRequest>(&request)) return "halt " + direction(r->direction);
  if (std::holds_alternative<ParkRequest>(request)) return "park";
  if (std::holds_alternative<UnparkRequest>(request)) return "unpark";
  if (std::holds_alternative<SetParkRequest>(request)) return "set park";
  if (const auto* r = std::get_if<TrackingRequest>(&request)) return r->on ? "tracking on" : "tracking off";
  if (const auto* r = std::get_if<TrackingRateRequest>(&request)) {
    // Indexed by the enumerator's value, so the order must match that of the rate enumeration, and
    // a new rate needs a name here or the read runs past the end.
    static const char* const kNames[] = {"sidereal", "lunar", "solar", "custom"};
    return std::string("rate ") + kNames[static_cast<int>(r->rate)];
  }
  if (const auto* r = std::get_if<GuidePulseRequest>(&request))
    return "guide " + direction(r->direction) + " " + std::to_string(r->durationMs);
  // A stream keeps six significant digits and drops trailing zeros, where std::to_string would
  // print 0.5 as 0.500000.
  const auto number = [](double v) {
    std::ostringstream text;
    text << v;
    return text.str();
  };
  if (const auto* r = std::get_if<ParkPositionRequest>(&request))
    return "park at " + number(r->axes.raAzRad) + " " + number(r->axes.decAltRad);
  if (std::holds_alternative<DefaultParkRequest>(request)) return "default park";
  if (const auto* r = std::get_if<CustomRateRequest>(&request))
    return "custom rate " + number(r->rightAscensionArcsecPerSecond) + " " + number(r->declinationArcsecPerSecond);
  if (const auto* r = std::get_if<GuideRateRequest>(&request)) return "guide rate " + number(r->timesSidereal);
  // Reached by a request type without a branch above; a test that expects its text then fails on
  // the question mark.
  return "?";
}

inline std::vector<std::string> Describe(const std::vector<Request>& requests) {
  std::vector<std::string> out;
  for (const auto& r : requests) out.push_back(Describe(r));
  return out;
}

// A test name from a readable case name.
inline std::string TestName(const std::string& name) {
  std::string out;
  // The cast is needed because isalnum is undefined for a negative char, such as a byte above 0x7F
  // where char is signed. "GR high" becomes GR_high.
  for (const char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

}  // namespace remote::testing
