#pragma once
// align.dat, the alignment points: plain bytes in and out, lines ended by
// CR LF, names as Windows-1250 bytes passed through untouched.
//
//   ORBITRAK align 1
//   site <longitude s> <latitude rad> <mount type> <4 gear ratios> [german|fork]
//   star <side> <RA s> <Dec rad> <hour angle rad> <axis Ra/Az rad> <axis Dec/Alt rad> <name>
//   star ...
//
// <side> is "east" or "west": the side of the pier the tube was on (a German
// mount; every other mount's points are "east"). A star line without it,
// as the program wrote them before German mounts, is on the east side.
// The site line holds what the points are only good for: the site, the
// mount type and the gear ratios the axes were counted with; an equatorial
// site ends with its kind, "german" or "fork" (a site line without it, as
// the program wrote them before, leaves the kind to the reader). Numbers are
// written with a point and as few digits as read back exactly; the name
// runs from after the sixth number to the line's end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

inline constexpr int kAlignmentCapacity = 100;
// The most align.dat is read of: its header, site line and every point,
// each line with room for a long name.
inline constexpr std::size_t kAlignmentFileMaxBytes = std::size_t{kAlignmentCapacity + 2} * 1024;

struct AlignmentSite {
  double longitudeSeconds = 0.0;  // seconds of time, east positive
  double latitudeRad = 0.0;       // -pi/2..pi/2
  int16_t mountType = 1;          // 0 alt-azimuth, else equatorial
  // mechanical and electronic ratio of the Ra/Az axis, then of the Dec/Alt
  // axis, each 1..32767
  std::array<int16_t, 4> gearRatios{1, 1, 1, 1};
  bool german = false;  // an equatorial mount of the German kind
  bool operator==(const AlignmentSite&) const = default;
};

enum class StoredPierSide { East, West };

// A star as it was centred: its place of date, its hour angle at that
// moment, where the pointing model had the axes, and the side of the pier.
struct StoredAlignmentPoint {
  std::string name;                    // no CR or LF
  double rightAscensionSeconds = 0.0;  // seconds of time, 0..86400
  double declinationRad = 0.0;         // -pi/2..pi/2
  double hourAngleRad = 0.0;           // |value| <= 100
  double axisRaAzRad = 0.0;            // |value| <= 100
  double axisDecAltRad = 0.0;          // |value| <= 100
  StoredPierSide side = StoredPierSide::East;
  bool operator==(const StoredAlignmentPoint&) const = default;
};

struct AlignmentFile {
  AlignmentSite site;
  std::vector<StoredAlignmentPoint> points;  // at most kAlignmentCapacity
  // false: an older file whose equatorial site does not say its kind
  // (site.german is then false, for the reader to decide)
  bool kindStated = true;
};

struct AlignmentFileRead {
  std::optional<AlignmentFile> file;  // set when the whole file was good
  std::string error;                  // else what is wrong, in Polish, with the line
};

// A file that is damaged anywhere gives no points and the reason, so the
// caller can keep it as align.dat.bad.
AlignmentFileRead ParseAlignmentFile(std::string_view bytes);

// CR and LF in a name are written as spaces.
std::string FormatAlignmentFile(const AlignmentFile& file);

}  // namespace storage
