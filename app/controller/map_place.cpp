/*
 * Turns a longitude and latitude into twips on the open map, or into nothing off its edges.
 */
#include "app/controller/map_place.h"

namespace app {

std::optional<MapPoint> MapPointOf(double longitudeDeg, double latitudeDeg) {
  const double y = 5400.0 - (latitudeDeg - 49.0) * 900.0;
  // At latitude 55, y = 0 gives 1.054, so a degree spans about 522 twips; at 49 it is 0.946 and
  // about 581.
  const double widening = 1.0 + 0.00002 * (2700.0 - y);
  const double x = 3390.0 + 550.0 * (longitudeDeg - 20.0) / widening;
  // The comparisons are false for a NaN, which is no place either.
  if (!(x >= 0.0 && x <= kMapWidthTwips && y >= 0.0 && y <= kMapHeightTwips)) return std::nullopt;
  return MapPoint{x, y};
}

std::optional<MapPoint> MapPointOf(const sky::Triple& longitude, const sky::Triple& latitude) {
  auto degrees = [](const sky::Triple& t) { return t.degreesOrHours + t.minutes / 60.0 + t.seconds / 3600.0; };
  return MapPointOf(degrees(longitude), degrees(latitude));
}

}  // namespace app
