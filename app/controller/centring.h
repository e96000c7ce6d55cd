#pragma once
// Centring at handset rates: the nudge buttons held down and a planetarium
// client's direction commands move the target by an offset on one axis, a
// share every tracking tick, so each tick's pass drives the mount along with
// it. What was moved stays until the next alignment point (which takes it
// in), go-to or stop, or until the drive is switched off.

#include "app/controller/controller_state.h"
#include "drive/pointing_model.h"
#include "remote/telescope_link.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

namespace app {

class Centring {
 public:
  enum class Axis { RaAz = 0, DecAlt = 1 };
  // Handset: a nudge button held down. Nothing until the first repeat
  // (kFirstRepeat; a shorter press is a click, the one-step nudge), then 1
  // step a tick, 10 from kTenfoldAfter, 100 from kHundredfoldAfter, timed
  // from the press. Guide, Centre and Find: 0.5, 8 and 64 times the
  // sidereal rate on the axis. Slew: 100 steps a tick, or as many as the
  // pulses of "Delta" make when a pass of them outlasts the tick.
  enum class Rate { Handset, Guide, Centre, Find, Slew };
  static constexpr std::chrono::milliseconds kFirstRepeat{300};
  static constexpr std::chrono::milliseconds kTenfoldAfter{1000};
  static constexpr std::chrono::milliseconds kHundredfoldAfter{3000};
  static constexpr int kSlewStepsPerTick = 100;

  // Reads the gear, the mount type, the object and the drive switch.
  explicit Centring(const ControllerState& state) : state_(state) {}

  // A button of the window: sign is that of the target's coordinate. A move
  // of the axis already under way is replaced.
  void Press(Axis axis, double sign, Rate rate);
  // Ends the axis's move; a move at a sidereal rate first takes in the time
  // since the last tick.
  void Stop(Axis axis);
  void StopAll();
  void ClearOffset();
  // The tracking tick, before the offsets: each move adds its share.
  void Advance();
  // The target moved by the offsets; an offset made on another object or
  // mount type is dropped first.
  drive::PointingTarget WithOffset(const drive::PointingTarget& target);
  // The object the offsets were made on has moved by its own motion (a
  // body followed): the offsets stay with it at its new place.
  void ObjectMovedOn();
  // The click that ends a press which moved the axis is no nudge.
  bool TakeClickAfterHold(Axis axis);

  // A planetarium client's moves; what a client alone started ends when it
  // goes.
  void MoveFromClient(const remote::MoveRequest& request, uint64_t client);
  void StopMoveFromClient(const remote::StopMoveRequest& request);
  void StopClientMoves(uint64_t client);

  bool moving(Axis axis) const { return moves_[Index(axis)].active; }
  // The offset of the target on the axis, in radians of the target's own
  // coordinate (azimuth or hour angle, altitude or declination).
  double offsetRad(Axis axis) const { return offset_[Index(axis)]; }
  // The monotonic time the moves are timed by; the steady clock unless a
  // test gives its own.
  void SetTimeSource(std::function<std::chrono::steady_clock::time_point()> source) { time_ = std::move(source); }

 private:
  static int Index(Axis axis) { return static_cast<int>(axis); }
  struct Move {
    bool active = false;
    double sign = 1.0;  // of the target's coordinate
    Rate rate = Rate::Handset;
    std::chrono::steady_clock::time_point pressed, last;
    bool byClient = false;  // a planetarium client's, else a button's
    uint64_t client = 0;
    remote::Direction direction = remote::Direction::North;  // a client's
  };
  void Start(Axis axis, double sign, Rate rate, uint64_t client);
  void AddOffset(Axis axis, double rad);
  double RadPerStep(Axis axis) const;

  const ControllerState& state_;
  std::array<Move, 2> moves_{};
  std::array<double, 2> offset_{};
  std::array<bool, 2> holdMoved_{};
  // The object and mount type the offsets were made on.
  double rightAscension_ = 0.0;
  double declination_ = 0.0;
  int16_t mountType_ = 0;
  std::function<std::chrono::steady_clock::time_point()> time_ = &std::chrono::steady_clock::now;
};

}  // namespace app
