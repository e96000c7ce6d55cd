#pragma once
// park.dat, the mount's state that outlives the program: whether it is
// parked, and where its axes then stand. Plain bytes, lines ended by CR LF:
//
//   ORBITRAK park 1
//   state parked|parking|unparked
//   mount <mount type> <4 gear ratios> [german|fork]
//   axes <Ra/Az rad> <Dec/Alt rad>
//   sim <Ra/Az steps> <Dec/Alt steps>        (the simulated mount's counters; optional)
//
// "parking" is written before a park slew emits its first step, "parked"
// after its last, and "unparked" before an unpark emits its first: a file
// read after a crash at any moment either says "parked" with the axes
// where they really stand, or does not say parked at all (the mount is
// then aimed by hand, as after any start). The axes are the pointing
// model's angles, the Ra/Az one not reduced to one turn (the cable wrap
// counts from it). Numbers are written with a point, as few digits as read
// back exactly. An equatorial mount's line ends with its kind, German or
// fork; a file from before the kind was written leaves it to its values
// (ParkStateAtStart).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace storage {

inline constexpr char kParkFileName[] = "park.dat";

enum class ParkState { Unparked, Parking, Parked };

struct SimulatedCounts {
  int64_t raAz = 0;
  int64_t decAlt = 0;
  bool operator==(const SimulatedCounts&) const = default;
};

struct ParkRecord {
  ParkState state = ParkState::Unparked;
  int16_t mountType = 1;  // 0 alt-azimuth, else equatorial
  // mechanical and electronic ratio of the Ra/Az axis, then of the Dec/Alt
  // axis, each 1..32767: the gear the counters were counted with
  std::array<int16_t, 4> gearRatios{1, 1, 1, 1};
  bool german = false;         // an equatorial mount of the German kind
  bool kindStated = true;      // false: an older file's equatorial mount, kind not written
  double axisRaAzRad = 0.0;    // |value| <= 100
  double axisDecAltRad = 0.0;  // |value| <= 100
  std::optional<SimulatedCounts> simulated;
  bool operator==(const ParkRecord&) const = default;
};

struct ParkFileRead {
  std::optional<ParkRecord> record;  // set when the whole file was good
  std::string error;                 // else what is wrong, in Polish, with the line
};

ParkFileRead ParseParkFile(std::string_view bytes);
std::string FormatParkFile(const ParkRecord& record);

// What a start makes of park.dat: parked only when the file says parked for
// the mount type, its kind (German or not) and the gear set now; otherwise
// unparked (the mount is aimed by hand), with a note for the operator when
// the file had something to say. An older file that does not write the kind
// is of the kind its axes fit (a Dec axis past the pole only a German mount
// has; a Ra axis beyond a turn about counterweight down only a fork has),
// else of the kind now.
struct ParkAtStart {
  bool parked = false;
  double axisRaAzRad = 0.0;
  double axisDecAltRad = 0.0;
  std::optional<SimulatedCounts> simulated;
  std::string note;  // Polish; empty when there is nothing to tell
};
// read: nullptr when there is no park.dat.
ParkAtStart ParkStateAtStart(const ParkFileRead* read, int16_t mountType, const std::array<int16_t, 4>& gearRatios,
                             bool german = false);

}  // namespace storage
