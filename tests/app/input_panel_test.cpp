// The input panel's handlers: mirrors, "Delta", the sidereal trim, the mount
// type and the port choice, on the controls as data.

#include "window_fixture.h"

#include <gtest/gtest.h>

namespace {

using app::ScrollBar;
using app::TextBox;

// Drives the input panel's controls as plain objects, with no window, and checks what the
// controller does in answer. A test builds a ControllerFixture, moves a bar or clicks a button,
// and then reads the result from the matching box, from the controller's state or from the port's
// journal. The handlers run inside the call that changes the control, so the checks follow at
// once. Each test, and each parameter or locale case, gets its own fixture, so no setting carries
// over.
struct MirrorCase {
  const char* bar;
  const char* box;
  int start;
  enum { Up, Down, TroughUp, TroughDown } action;
  int expectedValue;
  // "typed" here means that the handler must not have run, since the test puts that text in the
  // box just before the action.
  const char* expectedText;
};

class MirrorTest : public ::testing::TestWithParam<MirrorCase> {};

// The minus sign is spelled out because a test name may hold only letters, digits and underscores:
// VScroll4 moved down from -88 becomes VScroll4DownFromMinus88. Names must also be unique, so two
// cases may not share bar, action and start.
std::string MirrorCaseName(const ::testing::TestParamInfo<MirrorCase>& info) {
  // Indexed by the enum's value, so the order must stay that of the action list in MirrorCase.
  static const char* const actions[] = {"Up", "Down", "TroughUp", "TroughDown"};
  const MirrorCase& c = info.param;
  return std::string(c.bar) + actions[c.action] + "From" +
         (c.start < 0 ? "Minus" + std::to_string(-c.start) : std::to_string(c.start));
}

TEST_P(MirrorTest, OperatorActionMovesBarAndRewritesBox) {
  ControllerFixture f;
  const MirrorCase& c = GetParam();
  auto& bar = f.controller.controls().Get<ScrollBar>(c.bar);
  auto& box = f.controller.controls().Get<TextBox>(c.box);
  // Setting the start value can itself rewrite the box, so it has to come before the typed text.
  bar.SetValue(c.start);
  box.TypeText("typed");  // so the test sees whether the handler ran
  switch (c.action) {
    case MirrorCase::Up:
      bar.ArrowUp();
      break;
    case MirrorCase::Down:
      bar.ArrowDown();
      break;
    case MirrorCase::TroughUp:
      bar.TroughAbove();
      break;
    case MirrorCase::TroughDown:
      bar.TroughBelow();
      break;
  }
  EXPECT_EQ(bar.value(), c.expectedValue);
  EXPECT_EQ(box.text().toStdString(), c.expectedText);
}

// A trough press moves by 5 and stops at the end of the range: 5000 goes to 4995, but 3 stops at 1
// and 4998 at 5000.
INSTANTIATE_TEST_SUITE_P(Panel, MirrorTest,
                         ::testing::Values(
                             // Up raises where Top is the larger value.
                             MirrorCase{"VScroll1", "L1", 0, MirrorCase::Up, 1, "1"},
                             // At the end of the range the arrow changes nothing, so nothing runs.
                             MirrorCase{"VScroll1", "L1", 359, MirrorCase::Up, 359, "typed"},
                             MirrorCase{"VScroll1", "L1", 0, MirrorCase::Down, 0, "typed"},
                             MirrorCase{"VScroll4", "W1", -88, MirrorCase::Down, -89, "-89"},
                             MirrorCase{"VScroll10", "De1", 0, MirrorCase::Down, -1, "-1"},
                             MirrorCase{"VScroll6", "W3", 59, MirrorCase::Down, 58, "58"},
                             MirrorCase{"VScroll7", "RA1", 23, MirrorCase::Down, 22, "22"},
                             MirrorCase{"VScroll12", "De3", -59, MirrorCase::Up, -58, "-58"},
                             MirrorCase{"VScroll13", "Text4", 32767, MirrorCase::Down, 32766, "32766"},
                             MirrorCase{"VScroll14", "Text5", 1, MirrorCase::Up, 2, "2"},
                             MirrorCase{"VScroll18", "Text19", 5000, MirrorCase::TroughDown, 4995, "4995"},
                             MirrorCase{"VScroll18", "Text19", 3, MirrorCase::TroughDown, 1, "1"},
                             MirrorCase{"VScroll18", "Text19", 4998, MirrorCase::TroughUp, 5000, "5000"}),
                         MirrorCaseName);

TEST(InputPanel, EveryPlaceAndCoordinateBarMirrorsIntoItsOwnBox) {
  ControllerFixture f;
  const std::pair<const char*, const char*> pairs[] = {
      {"VScroll1", "L1"},  {"VScroll2", "L2"},   {"VScroll3", "L3"},   {"VScroll4", "W1"},
      {"VScroll5", "W2"},  {"VScroll6", "W3"},   {"VScroll7", "RA1"},  {"VScroll8", "RA2"},
      {"VScroll9", "RA3"}, {"VScroll10", "De1"}, {"VScroll11", "De2"}, {"VScroll12", "De3"}};
  // A different number for each pair, 1 for VScroll1 up to 12 for VScroll12, so a bar that writes
  // into the wrong box leaves its own without the expected text.
  int n = 1;
  for (auto [barName, boxName] : pairs) {
    f.controller.controls().Get<ScrollBar>(barName).SetValue(n);
    EXPECT_EQ(f.controller.controls().Get<TextBox>(boxName).text(), QString::number(n)) << barName;
    ++n;
  }
  // Neither of the Dec/Alt ratio bars has a handler.
  f.controller.controls().VScroll16.SetValue(200);
  f.controller.controls().VScroll17.SetValue(300);
  EXPECT_EQ(f.controller.controls().Text14.text(), "1");
  EXPECT_EQ(f.controller.controls().Text15.text(), "1");
}

TEST(InputPanel, CodeOutsideTheRangeIsRefusedAndRunsNothing) {
  ControllerFixture f;
  auto& c = f.controller.controls();
  // 360 and -90 are each one step past the last value the bar takes. SetValue refuses them and
  // returns false, where a trough press would stop at the end.
  EXPECT_FALSE(c.VScroll1.SetValue(360));
  EXPECT_FALSE(c.VScroll4.SetValue(-90));
  EXPECT_EQ(c.VScroll1.value(), 0);
  EXPECT_EQ(c.L1.text(), "0");
}

TEST(InputPanel, TypingChangesTheBoxButNotTheBarUntilTheBarMoves) {
  ControllerFixture f;
  auto& c = f.controller.controls();
  c.VScroll1.SetValue(20);
  c.L1.TypeText("12.5");
  EXPECT_EQ(c.VScroll1.value(), 20);
  EXPECT_EQ(c.L1.text(), "12.5");
  // The arrow counts from the bar's own 20, not from the typed 12.5, so the box gets 21 and the
  // typed text is lost.
  c.VScroll1.ArrowUp();
  EXPECT_EQ(c.L1.text(), "21");
}

TEST(InputPanel, DeltaSetsStepDelay) {
  ControllerFixture f;
  auto& c = f.controller.controls();
  // The bar is not set first: 4995 is one trough step of 5 below the 5000 it starts with.
  c.VScroll18.TroughBelow();
  EXPECT_EQ(c.VScroll18.value(), 4995);
  EXPECT_EQ(c.Text19.text(), "4995");
  EXPECT_EQ(f.controller.state().steps.stepDelay, 4995);
}

struct TrimCase {
  int trim;
  double gain;
  const char* shownC;
  const char* shownPolish;
};

// The trim's two ends and its middle: 0 gives 0.875 of the nominal gain, 5000 the gain itself and
// 10000 gives 1.125 of it.
TEST(InputPanel, SiderealTrimScalesTheNominalGain) {
  const TrimCase cases[] = {
      {5000, 236.555368, "236.555368", "236,555368"},
      {0, 0.875 * 236.555368, "206.985947", "206,985947"},
      {10000, 1.125 * 236.555368, "266.124789", "266,124789"},
  };
  for (const TrimCase& t : cases) {
    for (bool polish : {false, true}) {
      // The locale may change only the decimal sign in the box; the gain in the state must be the
      // same number for both.
      ControllerFixture f(polish ? QLocale(QLocale::Polish, QLocale::Poland) : QLocale::c());
      auto& c = f.controller.controls();
      if (t.trim == 0) c.VScroll19.SetValue(1);  // 0 is the design value: move away first
      c.VScroll19.SetValue(t.trim);
      EXPECT_NEAR(f.controller.state().constants.siderealGain.value(), t.gain, 1e-9) << t.trim;
      // The number carries its kind along with its value, so a right value held in another kind
      // would pass the check above.
      EXPECT_EQ(f.controller.state().constants.siderealGain.kind(), sky::NumberKind::Float64);
      EXPECT_EQ(c.Text18.text().toStdString(), polish ? t.shownPolish : t.shownC) << t.trim;
    }
  }
}

TEST(InputPanel, OptionButtonsChooseTheMountTypeAndClearEachOther) {
  ControllerFixture f;
  auto& c = f.controller.controls();
  c.Option2.Click();
  EXPECT_EQ(f.controller.state().mountType, 1);
  EXPECT_TRUE(c.Option2.value());
  EXPECT_FALSE(c.Option1.value());
  // Going back as well shows that either button clears the other and stores its own type.
  c.Option1.Click();
  EXPECT_EQ(f.controller.state().mountType, 0);
  EXPECT_TRUE(c.Option1.value());
  EXPECT_FALSE(c.Option2.value());
}

TEST(InputPanel, PortBarSwitchesBothAddressesTheBoxAndTheBackend) {
  ControllerFixture f;
  f.controller.StartUp();
  auto& c = f.controller.controls();
  // A reference into the live state, so the checks after each switch see the new values. It is not
  // f.port, the backend that does the opening and writing.
  auto& port = f.controller.state().port;

  c.VScroll15.SetValue(1);
  EXPECT_EQ(port.dataPort.value(), 632);
  EXPECT_EQ(port.statusPort.value(), 633);
  EXPECT_EQ(port.dataPort.kind(), sky::NumberKind::Int16);
  EXPECT_EQ(port.portSelect, 1);
  EXPECT_EQ(c.Text13.text(), "LPT2");
  EXPECT_EQ(f.port.Describe(), "LPT2: rejestrator");

  c.VScroll15.SetValue(0);
  EXPECT_EQ(port.dataPort.value(), 888);
  EXPECT_EQ(port.statusPort.value(), 889);
  EXPECT_EQ(port.portSelect, 0);
  EXPECT_EQ(c.Text13.text(), "LPT1");
  EXPECT_EQ(f.port.Describe(), "LPT1: rejestrator");

  // StartUp accounts for the first two entries and each switch for three more: the old port is
  // closed before the new one is opened, and only then is 6 written to the new data address.
  // Comparing the whole list also catches an extra or missing write.
  const std::vector<std::string> expected{"open LPT1",      "write 888 6", "close LPT1", "open LPT2",
                                          "write 632 6", "close LPT2",  "open LPT1",  "write 888 6"};
  EXPECT_EQ(*f.journal, expected);
}

}  // namespace
