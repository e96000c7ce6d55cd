// Centring at handset rates: the nudge buttons held down and a planetarium
// client's direction commands move the target by an offset, a share every
// tracking tick, and the tick's own pass drives the mount after it. What was
// moved stays, as an offset of the target, until the next alignment point,
// go-to or stop.

#include "app/controller/controller.h"

#include "drive/pointing_model.h"

#include <chrono>

namespace app {

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
// The sky turns once in a sidereal day, 86164.0905 s.
constexpr double kSiderealRadPerSecond = kTwoPi / 86164.0905;

int Index(Controller::CentringAxis axis) { return static_cast<int>(axis); }

// Multiples of the sidereal rate; 0 for the rates counted in steps a tick.
double SiderealMultiple(Controller::CentringRate rate) {
  switch (rate) {
    case Controller::CentringRate::Guide:
      return 0.5;
    case Controller::CentringRate::Centre:
      return 8.0;
    case Controller::CentringRate::Find:
      return 64.0;
    case Controller::CentringRate::Handset:
    case Controller::CentringRate::Slew:
      return 0.0;
  }
  return 0.0;
}

Controller::CentringRate RateOf(remote::MoveRate rate) {
  switch (rate) {
    case remote::MoveRate::Guide:
      return Controller::CentringRate::Guide;
    case remote::MoveRate::Centre:
      return Controller::CentringRate::Centre;
    case remote::MoveRate::Find:
      return Controller::CentringRate::Find;
    case remote::MoveRate::Slew:
      return Controller::CentringRate::Slew;
  }
  return Controller::CentringRate::Centre;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

void Controller::WireCentring() {
  Controls& c = controls_;
  c.Command4.SetPressHandler([this] { StartCentring(CentringAxis::DecAlt, 1); });
  c.Command5.SetPressHandler([this] { StartCentring(CentringAxis::DecAlt, -1); });
  c.Command6.SetPressHandler([this] { StartCentring(CentringAxis::RaAz, 1); });
  c.Command7.SetPressHandler([this] { StartCentring(CentringAxis::RaAz, -1); });
  c.Command4.SetReleaseHandler([this] { StopCentring(CentringAxis::DecAlt); });
  c.Command5.SetReleaseHandler([this] { StopCentring(CentringAxis::DecAlt); });
  c.Command6.SetReleaseHandler([this] { StopCentring(CentringAxis::RaAz); });
  c.Command7.SetReleaseHandler([this] { StopCentring(CentringAxis::RaAz); });
}

double Controller::CentringRadPerStep(CentringAxis axis) const {
  return axis == CentringAxis::RaAz ? state_.geometry.radPerStepRaAz : state_.geometry.radPerStepDecAlt;
}

void Controller::StartCentring(CentringAxis axis, int direction, CentringRate rate) {
  // A nudge of +1 is a pulse that takes the model's coordinate one step
  // down; on a declination axis wired the other way ("Odwrotna"), up.
  const bool reversed = axis == CentringAxis::DecAlt && !drive::IsAltAzimuth(state_.mountType) && DeclinationReversed();
  const double sign = (direction >= 0 ? -1.0 : 1.0) * (reversed ? -1.0 : 1.0);
  if (rate == CentringRate::Handset) holdMoved_[Index(axis)] = false;
  StartCentringMove(axis, sign, rate, 0);
}

void Controller::StartCentringMove(CentringAxis axis, double sign, CentringRate rate, uint64_t client) {
  CentringMove& m = centring_[Index(axis)];
  const auto now = centringTime_();
  m = CentringMove{.active = true, .sign = sign, .rate = rate, .pressed = now, .last = now, .client = client};
}

void Controller::StopCentring(CentringAxis axis) {
  CentringMove& m = centring_[Index(axis)];
  if (!m.active) return;
  m.active = false;
  // A timed move takes its last part up to the stop; the next tick drives it.
  const double multiple = SiderealMultiple(m.rate);
  if (multiple > 0.0 && state_.port.driveDisabled == 0) {
    const double seconds = Seconds(centringTime_() - m.last);
    if (seconds > 0.0) AddCentringOffset(axis, m.sign * multiple * kSiderealRadPerSecond * seconds);
  }
}

void Controller::StopAllCentring() {
  StopCentring(CentringAxis::RaAz);
  StopCentring(CentringAxis::DecAlt);
}

void Controller::ClearCentringOffset() { centringOffset_ = {}; }

void Controller::AdvanceCentring() {
  const auto now = centringTime_();
  for (const CentringAxis axis : {CentringAxis::RaAz, CentringAxis::DecAlt}) {
    CentringMove& m = centring_[Index(axis)];
    if (!m.active) continue;
    double rad = 0.0;
    if (m.rate == CentringRate::Handset) {
      const auto held = now - m.pressed;
      if (held < kFirstRepeat) continue;  // may still be a click
      const int steps = held < kTenfoldAfter ? 1 : held < kHundredfoldAfter ? 10 : 100;
      rad = steps * CentringRadPerStep(axis);
      holdMoved_[Index(axis)] = true;
    } else if (m.rate == CentringRate::Slew) {
      rad = kSlewStepsPerTick * CentringRadPerStep(axis);
    } else {
      rad = SiderealMultiple(m.rate) * kSiderealRadPerSecond * Seconds(now - m.last);
    }
    m.last = now;
    AddCentringOffset(axis, m.sign * rad);
  }
}

void Controller::AddCentringOffset(CentringAxis axis, double rad) {
  // The object, so that a go-to elsewhere ends the offset.
  if (centringOffset_[0] == 0.0 && centringOffset_[1] == 0.0) {
    centringRightAscension_ = state_.sky.rightAscension.value();
    centringDeclination_ = state_.sky.declination.value();
    centringMountType_ = state_.mountType;
  }
  centringOffset_[Index(axis)] += rad;
}

drive::PointingTarget Controller::WithCentringOffset(const drive::PointingTarget& target) {
  if (centringOffset_[0] == 0.0 && centringOffset_[1] == 0.0) return target;
  if (state_.sky.rightAscension.value() != centringRightAscension_ ||
      state_.sky.declination.value() != centringDeclination_ || state_.mountType != centringMountType_) {
    // A new object (or the mount's other pair of axes): the offset belonged
    // to the old one.
    StopAllCentring();
    ClearCentringOffset();
    return target;
  }
  drive::PointingTarget moved = target;
  const double raAz = centringOffset_[Index(CentringAxis::RaAz)];
  const double decAlt = centringOffset_[Index(CentringAxis::DecAlt)];
  if (drive::IsAltAzimuth(state_.mountType)) {
    moved.targetAzimuth = sky::Tagged::Float64(target.targetAzimuth.value() + raAz);
    moved.targetAltitude = sky::Tagged::Float64(target.targetAltitude.value() + decAlt);
  } else {
    moved.hourAngle = sky::Tagged::Float64(target.hourAngle.value() + raAz);
    moved.declination = sky::Tagged::Float64(target.declination.value() + decAlt);
  }
  return moved;
}

bool Controller::TakeClickAfterHold(CentringAxis axis) {
  const bool moved = holdMoved_[Index(axis)];
  holdMoved_[Index(axis)] = false;
  return moved;
}

// North and south: declination or altitude up and down. East: the hour
// angle falls (a star in the south moves toward the eastern horizon), and on
// an alt-azimuth mount the azimuth falls, the same way for a star in the
// south; west the other way.
void Controller::MoveFromClient(const remote::MoveRequest& request, uint64_t client) {
  using remote::Direction;
  const bool northSouth = request.direction == Direction::North || request.direction == Direction::South;
  const double sign = request.direction == Direction::North || request.direction == Direction::West ? 1.0 : -1.0;
  const CentringAxis axis = northSouth ? CentringAxis::DecAlt : CentringAxis::RaAz;
  StartCentringMove(axis, sign, RateOf(request.rate), client);
  centring_[Index(axis)].byClient = true;
  centring_[Index(axis)].direction = request.direction;
}

void Controller::StopMoveFromClient(const remote::StopMoveRequest& request) {
  using remote::Direction;
  const bool northSouth = request.direction == Direction::North || request.direction == Direction::South;
  const CentringAxis axis = northSouth ? CentringAxis::DecAlt : CentringAxis::RaAz;
  const CentringMove& m = centring_[Index(axis)];
  // A stop of the other direction, or of a button held in the window, is
  // none of this move's.
  if (m.active && m.byClient && m.direction == request.direction) StopCentring(axis);
}

// A client that vanished mid-move (a phone leaving the Wi-Fi) must not
// leave the mount running.
void Controller::StopClientMoves(uint64_t client) {
  for (const CentringAxis axis : {CentringAxis::RaAz, CentringAxis::DecAlt}) {
    const CentringMove& m = centring_[Index(axis)];
    if (m.active && m.byClient && m.client == client) StopCentring(axis);
  }
}

}  // namespace app
