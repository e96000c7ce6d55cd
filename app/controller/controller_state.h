#pragma once
// The one record of the main window's variables that every procedure reads
// and writes. Each subsystem owns the struct of its own variables; this
// aggregates them. Every variable starts at its initial value (empty for
// tagged values, 0 for plain numbers, empty catalogue texts) until start-up
// or a procedure first writes it.

#include "drive/drive_state.h"
#include "sky/sky_state.h"

#include <QString>

#include <array>
#include <cstdint>

namespace app {

inline constexpr int kCatalogueTexts = 10001;  // indices 0..10000, seven per object

struct ControllerState {
  sky::StartUpConstants constants;
  sky::SkyPosition sky;
  drive::PortState port;
  drive::DriveGeometry geometry;  // ratios, totals, angles per step
  drive::PointingModel model;
  drive::StepState steps;

  int16_t mountType = 0;     // 0 = alt-azimuth, 1 = equatorial
  int16_t selectedBase = 0;  // first catalogue text of the object last loaded
  int16_t lastGoodBase = 0;  // selectedBase at the end of the last tracking tick
  // The start value 0 of a base stands for the first entry of the list, not
  // for object 0: a base names an object once LoadSelectedObject set it
  // (selectedBase), or a tracking tick copied such a base (lastGoodBase).
  bool selectedBaseSet = false;
  bool lastGoodBaseSet = false;
  sky::Tagged objectCount;   // number of catalogue objects
  std::array<QString, kCatalogueTexts> catalogue{};
};

}  // namespace app
