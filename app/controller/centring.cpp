// Centring at handset rates: the nudge buttons held down and a planetarium
// client's direction commands move the target by an offset, a share every
// tracking tick, and the tick's own pass drives the mount after it. What was
// moved stays, as an offset of the target, until the next alignment point,
// go-to or stop.

#include "app/controller/centring.h"

#include "drive/pointing_model.h"

#include <chrono>

namespace app {

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
// The sky turns once in a sidereal day, 86164.0905 s.
constexpr double kSiderealRadPerSecond = kTwoPi / 86164.0905;

// Multiples of the sidereal rate; 0 for the rates counted in steps a tick.
double SiderealMultiple(Centring::Rate rate) {
  switch (rate) {
    case Centring::Rate::Guide:
      return 0.5;
    case Centring::Rate::Centre:
      return 8.0;
    case Centring::Rate::Find:
      return 64.0;
    case Centring::Rate::Handset:
    case Centring::Rate::Slew:
      return 0.0;
  }
  return 0.0;
}

Centring::Rate RateOf(remote::MoveRate rate) {
  switch (rate) {
    case remote::MoveRate::Guide:
      return Centring::Rate::Guide;
    case remote::MoveRate::Centre:
      return Centring::Rate::Centre;
    case remote::MoveRate::Find:
      return Centring::Rate::Find;
    case remote::MoveRate::Slew:
      return Centring::Rate::Slew;
  }
  return Centring::Rate::Centre;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

double Centring::RadPerStep(Axis axis) const {
  return axis == Axis::RaAz ? state_.geometry.radPerStepRaAz : state_.geometry.radPerStepDecAlt;
}

void Centring::Press(Axis axis, double sign, Rate rate) {
  if (rate == Rate::Handset) holdMoved_[Index(axis)] = false;
  Start(axis, sign, rate, 0);
}

void Centring::Start(Axis axis, double sign, Rate rate, uint64_t client) {
  Move& m = moves_[Index(axis)];
  const auto now = time_();
  m = Move{.active = true, .sign = sign, .rate = rate, .pressed = now, .last = now, .client = client};
}

void Centring::Stop(Axis axis) {
  Move& m = moves_[Index(axis)];
  if (!m.active) return;
  m.active = false;
  // A timed move takes its last part up to the stop; the next tick drives it.
  const double multiple = SiderealMultiple(m.rate);
  if (multiple > 0.0 && state_.port.driveDisabled == 0) {
    const double seconds = Seconds(time_() - m.last);
    if (seconds > 0.0) AddOffset(axis, m.sign * multiple * kSiderealRadPerSecond * seconds);
  }
}

void Centring::StopAll() {
  Stop(Axis::RaAz);
  Stop(Axis::DecAlt);
}

void Centring::ClearOffset() { offset_ = {}; }

void Centring::Advance() {
  const auto now = time_();
  for (const Axis axis : {Axis::RaAz, Axis::DecAlt}) {
    Move& m = moves_[Index(axis)];
    if (!m.active) continue;
    double rad = 0.0;
    if (m.rate == Rate::Handset) {
      const auto held = now - m.pressed;
      if (held < kFirstRepeat) continue;  // may still be a click
      const int steps = held < kTenfoldAfter ? 1 : held < kHundredfoldAfter ? 10 : 100;
      rad = steps * RadPerStep(axis);
      holdMoved_[Index(axis)] = true;
    } else if (m.rate == Rate::Slew) {
      rad = kSlewStepsPerTick * RadPerStep(axis);
    } else {
      rad = SiderealMultiple(m.rate) * kSiderealRadPerSecond * Seconds(now - m.last);
    }
    m.last = now;
    AddOffset(axis, m.sign * rad);
  }
}

void Centring::ObjectMovedOn() {
  if (offset_[0] == 0.0 && offset_[1] == 0.0) return;
  rightAscension_ = state_.sky.rightAscension.value();
  declination_ = state_.sky.declination.value();
}

void Centring::AddOffset(Axis axis, double rad) {
  // The object, so that a go-to elsewhere ends the offset.
  if (offset_[0] == 0.0 && offset_[1] == 0.0) {
    rightAscension_ = state_.sky.rightAscension.value();
    declination_ = state_.sky.declination.value();
    mountType_ = state_.mountType;
  }
  offset_[Index(axis)] += rad;
}

drive::PointingTarget Centring::WithOffset(const drive::PointingTarget& target) {
  if (offset_[0] == 0.0 && offset_[1] == 0.0) return target;
  if (state_.sky.rightAscension.value() != rightAscension_ || state_.sky.declination.value() != declination_ ||
      state_.mountType != mountType_) {
    // A new object (or the mount's other pair of axes): the offset belonged
    // to the old one.
    StopAll();
    ClearOffset();
    return target;
  }
  drive::PointingTarget moved = target;
  const double raAz = offset_[Index(Axis::RaAz)];
  const double decAlt = offset_[Index(Axis::DecAlt)];
  if (drive::IsAltAzimuth(state_.mountType)) {
    moved.targetAzimuth = sky::Tagged::Float64(target.targetAzimuth.value() + raAz);
    moved.targetAltitude = sky::Tagged::Float64(target.targetAltitude.value() + decAlt);
  } else {
    moved.hourAngle = sky::Tagged::Float64(target.hourAngle.value() + raAz);
    moved.declination = sky::Tagged::Float64(target.declination.value() + decAlt);
  }
  return moved;
}

bool Centring::TakeClickAfterHold(Axis axis) {
  const bool moved = holdMoved_[Index(axis)];
  holdMoved_[Index(axis)] = false;
  return moved;
}

// North and south: declination or altitude up and down. East: the hour
// angle falls (a star in the south moves toward the eastern horizon), and on
// an alt-azimuth mount the azimuth falls, the same way for a star in the
// south; west the other way.
void Centring::MoveFromClient(const remote::MoveRequest& request, uint64_t client) {
  using remote::Direction;
  const bool northSouth = request.direction == Direction::North || request.direction == Direction::South;
  const double sign = request.direction == Direction::North || request.direction == Direction::West ? 1.0 : -1.0;
  const Axis axis = northSouth ? Axis::DecAlt : Axis::RaAz;
  Start(axis, sign, RateOf(request.rate), client);
  moves_[Index(axis)].byClient = true;
  moves_[Index(axis)].direction = request.direction;
}

void Centring::StopMoveFromClient(const remote::StopMoveRequest& request) {
  using remote::Direction;
  const bool northSouth = request.direction == Direction::North || request.direction == Direction::South;
  const Axis axis = northSouth ? Axis::DecAlt : Axis::RaAz;
  const Move& m = moves_[Index(axis)];
  // A stop of the other direction, or of a button held in the window, is
  // none of this move's.
  if (m.active && m.byClient && m.direction == request.direction) Stop(axis);
}

// A client that vanished mid-move (a phone leaving the Wi-Fi) must not
// leave the mount running.
void Centring::StopClientMoves(uint64_t client) {
  for (const Axis axis : {Axis::RaAz, Axis::DecAlt}) {
    const Move& m = moves_[Index(axis)];
    if (m.active && m.byClient && m.client == client) Stop(axis);
  }
}

}  // namespace app
