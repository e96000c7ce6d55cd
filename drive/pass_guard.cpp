#include "drive/pass_guard.h"

#include "drive/cable_wrap.h"

namespace drive {

namespace {

// The pass that starts a path of the order: the step generator's own order
// is one whole pass; any other turns one axis alone first.
PassAction ActionFor(AxisOrder order, bool axesTogether) {
  switch (order) {
    case AxisOrder::Together:
      return PassAction::Drive;
    case AxisOrder::DecAltFirst:
      return axesTogether ? PassAction::DecAltAxisFirst : PassAction::Drive;
    case AxisOrder::RaAzFirst:
      break;
  }
  return PassAction::RaAzAxisFirst;
}

}  // namespace

LimitBreach CableWrapBreach() {
  return {"Droga do obiektu wychodzi poza zakres owinięcia kabli", "zakres owinięcia kabli"};
}

PassGuard GuardPass(const AxisPlace& model, const AxisPlace& target, bool slewing, int16_t mountType,
                    double latitudeRad, const SkyLimits& limits, const CableWrap& wrap,
                    std::span<const ExtraLimit> extra, bool axesTogether) {
  PassGuard guard;
  const WrapChoice turn = ChooseWrap(model.raAzRad, target.raAzRad, wrap.centreRad, wrap.halfRangeRad);
  guard.targetRaAzRad = turn.chosenRad;
  guard.longerWay = turn.longerWay();
  const AxisPlace to{turn.chosenRad, target.decAltRad};
  if (!slewing) {
    // Tracking follows the shorter way a step or two at a time: a target
    // the shorter way would take out of the range, or one past a limit,
    // stops it.
    guard.targetRaAzRad = turn.shorterWayRad;
    if (!turn.reachable || turn.longerWay()) {
      guard.action = PassAction::StopTracking;
      guard.breach = CableWrapBreach();
      guard.longerWay = false;
      return guard;
    }
    if (auto breach = BreachAt(SkyPointOf(to, mountType, latitudeRad), limits, extra)) {
      guard.action = PassAction::StopTracking;
      guard.breach = breach;
      guard.targetOutside = true;
    }
    return guard;
  }
  if (!turn.reachable) {
    guard.action = PassAction::RefuseSlew;
    guard.breach = CableWrapBreach();
    return guard;
  }
  // The chosen turn first; when every order of its path breaks a limit,
  // the other turn inside the range, round the other way.
  static constexpr AxisOrder kOneAfterTheOther[] = {AxisOrder::DecAltFirst, AxisOrder::RaAzFirst};
  static constexpr AxisOrder kTogetherFirst[] = {AxisOrder::Together, AxisOrder::DecAltFirst, AxisOrder::RaAzFirst};
  const std::span<const AxisOrder> orders =
      axesTogether ? std::span<const AxisOrder>(kTogetherFirst) : std::span<const AxisOrder>(kOneAfterTheOther);
  const double kTurn = 2 * 3.14159265358979323846;
  double turns[2] = {turn.chosenRad, turn.chosenRad};
  int count = 1;
  for (double other : {turn.chosenRad + kTurn, turn.chosenRad - kTurn}) {
    if (count == 1 && InsideWrap(other, wrap.centreRad, wrap.halfRangeRad)) turns[count++] = other;
  }
  for (int i = 0; i < count; ++i) {
    const SlewPlan plan = PlanSlew(model, {turns[i], target.decAltRad}, orders, mountType, latitudeRad, limits, extra);
    if (i == 0) {
      guard.breach = plan.breach;
      guard.targetOutside = plan.targetOutside;
    }
    // The other turn may keep a limit of the axis's reading (a German
    // mount's counterweight) that this one breaks, even at the target.
    if (!plan.order) continue;
    guard.action = ActionFor(*plan.order, axesTogether);
    guard.targetRaAzRad = turns[i];
    guard.longerWay = turns[i] != turn.shorterWayRad;
    guard.breach.reset();
    return guard;
  }
  guard.action = PassAction::RefuseSlew;
  return guard;
}

}  // namespace drive
