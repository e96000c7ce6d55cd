#pragma once
// Where a place stands on the location map: the inverse of the mapping by
// which a press on the open map sets the place. Plain geometry, no Qt.

#include "sky/conversions.h"

#include <optional>

namespace app {

// The open map's size in twips; the drawing fills it.
inline constexpr double kMapWidthTwips = 6356.0;
inline constexpr double kMapHeightTwips = 5600.0;

// A point of the open map, in twips from its top-left corner.
struct MapPoint {
  double x = 0.0;
  double y = 0.0;
};

// longitudeDeg: degrees east; latitudeDeg: degrees north. Latitude 55 lies at
// y = 0 and 49 at y = 5400, 900 twips a degree; a degree of longitude spans
// 550 twips at latitude 52, widened by 1 + 0.00002 (2700 - y). Empty for a
// place outside the map.
std::optional<MapPoint> MapPointOf(double longitudeDeg, double latitudeDeg);
// The same of a place in degrees, minutes and seconds (each part with its
// own sign), as the place boxes hold it.
std::optional<MapPoint> MapPointOf(const sky::Triple& longitude, const sky::Triple& latitude);

}  // namespace app
