#pragma once
// The German mount's side of the pier: which of the two settings of the
// object the drive goes to, the meridian flip while tracking, and the
// counterweight limit on the way. The axes it hands out are mechanical
// (align/pier_side.h): on the West side the Ra axis half a turn on and the
// Dec axis past the pole.

#include "align/pier_side.h"
#include "app/controller/status_board.h"
#include "drive/slew_path.h"

#include <optional>

namespace app {

struct GermanMountSettings {
  bool german = false;             // "niemiecki": refines the equatorial mount
  int flipMinutes = 10;            // past the meridian, minutes of hour angle, 0..60
  bool noFlip = false;             // "bez przerzutu": stop at the limit instead
  int counterweightLimitDeg = 15;  // above horizontal, 0..30
};

class GermanMount {
 public:
  // Says on the board which side the tube is on and why tracking stopped
  // (PierSide, PierLimit).
  explicit GermanMount(StatusBoard& status) : status_(status) {}

  void Configure(const GermanMountSettings& settings);
  const GermanMountSettings& settings() const { return settings_; }
  bool active() const { return settings_.german; }
  align::PierSide side() const { return side_; }
  bool flipping() const { return flipping_; }

  // The side for the object at (right ascension, declination; radians) now
  // at `hourAngleRad`: a new object takes the side the usual rule gives; the
  // same object keeps its side until a flip is due.
  align::PierSide SideFor(double rightAscensionRad, double declinationRad, double hourAngleRad);
  // The mount was set by hand, or synced, with its axes at `axes`.
  void StandsAt(const align::AxisAngles& axes);
  // Whether the last SideFor took the object as a new one (a go-to).
  bool newObject() const { return newObject_; }
  // Whether the last SideFor chose the side: for a new object, or as a flip
  // fell due.
  bool choseSide() const { return choseSide_; }
  // A go-to or flip whose side would end beyond the counterweight limit
  // takes the other side instead (a flip so taken back is no longer under
  // way).
  void TakeSide(align::PierSide side);

  // The counterweight limit as the path check sees one place of a path:
  // how far past the limit the Ra axis at `raAxisRad` (its reading, any
  // value) raises the counterweight, or nothing within it.
  std::optional<drive::LimitBreach> CounterweightBreach(double raAxisRad) const;
  // Whether the Ra axis at `raAxisRad` keeps the counterweight within it.
  bool CounterweightWithin(double raAxisRad) const { return !CounterweightBreach(raAxisRad); }

  // The axes a pass may go to from `model` on the way to `target`: the Ra
  // axis at most a quarter turn at a time (so a flip goes round by the
  // counterweight-down side and never over the top) and never beyond the
  // counterweight limit, where tracking stops with a warning. The drive
  // leaves an axis up to a step past its target, so the Ra axis is held a
  // step (radPerStepRaAz, > 0) short of the limit.
  align::AxisAngles Limited(const align::AxisAngles& target, const align::AxisAngles& model, double radPerStepRaAz);

 private:
  void ShowSide();

  StatusBoard& status_;
  GermanMountSettings settings_;
  align::PierSide side_ = align::PierSide::East;
  bool flipping_ = false;
  bool newObject_ = false;
  bool choseSide_ = false;
  std::optional<std::pair<double, double>> object_;
};

}  // namespace app
