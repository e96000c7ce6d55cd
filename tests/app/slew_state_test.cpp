// The slew the clients are told of, step by step: each case is a night's
// events and what the clients must read after each.

#include "app/controller/slew_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Event {
  GoTo,           // a go-to accepted, drive on
  GoToDriveOff,   // a go-to accepted while the drive is off
  Hold,           // a stop's hold, a sync, a holding tick
  NewTargetPass,  // a tick starts a pass to a new target
  TrackingPass,   // a tick starts a pass to the object it tracked
  EmptyPass,      // a tick's pass had no whole step
  PassEnds,
  PassStopped,
  TickEnds,  // a tick that started no pass
};

struct Step {
  Event event;
  bool slewing;  // what the clients read after it
};

struct Case {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

void Apply(app::SlewState& s, Event e) {
  switch (e) {
    case Event::GoTo:
      s.Accept(true);
      break;
    case Event::GoToDriveOff:
      s.Accept(false);
      break;
    case Event::Hold:
      s.Hold();
      break;
    case Event::NewTargetPass:
      s.PassStarts(true, true);
      break;
    case Event::TrackingPass:
      s.PassStarts(false, true);
      break;
    case Event::EmptyPass:
      s.PassStarts(false, false);
      break;
    case Event::PassEnds:
      s.PassEnded(false);
      break;
    case Event::PassStopped:
      s.PassEnded(true);
      break;
    case Event::TickEnds:
      s.TickEndedWithoutPass();
      break;
  }
}

class SlewStateSteps : public testing::TestWithParam<Case> {};

TEST_P(SlewStateSteps, ClientsReadASlewOnlyFromAGoToToTheEndOfItsCatchUp) {
  app::SlewState s;
  int i = 0;
  for (const Step& step : GetParam().steps) {
    Apply(s, step.event);
    EXPECT_EQ(s.slewing(), step.slewing) << "after step " << i;
    ++i;
  }
}

using E = Event;
INSTANTIATE_TEST_SUITE_P(
    Night, SlewStateSteps,
    testing::Values(Case{"GoToPassCatchUp",
                         {{E::GoTo, true},
                          {E::NewTargetPass, true},
                          {E::PassEnds, true},
                          {E::TrackingPass, true},
                          {E::PassEnds, false},
                          {E::TrackingPass, false}}},
                    Case{"CatchUpWithNoWholeStep",
                         {{E::GoTo, true}, {E::NewTargetPass, true}, {E::PassEnds, true}, {E::EmptyPass, false}}},
                    Case{"GoToToTheObjectTracked",
                         {{E::GoTo, true},
                          {E::TrackingPass, true},
                          {E::PassEnds, true},
                          {E::TrackingPass, true},
                          {E::PassEnds, false}}},
                    Case{"GoToRefusedByItsTick", {{E::GoTo, true}, {E::TickEnds, false}, {E::TrackingPass, false}}},
                    Case{"TrackingIsNeverASlew",
                         {{E::TrackingPass, false}, {E::PassEnds, false}, {E::TrackingPass, false}}},
                    Case{"AtStartTheFirstPassClosesTheRounding", {{E::NewTargetPass, false}, {E::PassEnds, false}}},
                    Case{"AStopsHoldClosesTheRoundingWithoutASlew",
                         {{E::GoTo, true},
                          {E::NewTargetPass, true},
                          {E::PassStopped, false},
                          {E::Hold, false},
                          {E::NewTargetPass, false},
                          {E::PassEnds, false},
                          {E::NewTargetPass, true}}},
                    Case{"AGoToDuringAPassIsTheNextPass",
                         {{E::GoTo, true},
                          {E::NewTargetPass, true},
                          {E::GoTo, true},
                          {E::PassEnds, true},
                          {E::NewTargetPass, true},
                          {E::PassEnds, true},
                          {E::TrackingPass, true},
                          {E::PassEnds, false}}},
                    Case{"AGoToWithTheDriveOffLeavesNoHold",
                         {{E::Hold, false}, {E::GoToDriveOff, false}, {E::NewTargetPass, true}, {E::PassEnds, true}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
