// The twelve place and object boxes as the computations take them: each is
// checked against its scroll bar's range, a bad one stops only the groups
// that need it, a finished edit moves the bar quietly, and the summer-time
// box is checked against the system's zone.

#include "window_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::ScrollBar;
using app::TextBox;

// Warsaw-like place, Vega, 2004-07-03 22:00 summer time.
void EnterWorkedExample(app::Controls& c) {
  // Pointers to the boxes, so the loop below types into the window's own boxes although it copies
  // each pair.
  const std::pair<TextBox*, const char*> texts[] = {
      {&c.L1, "21"},  {&c.L2, "0"},   {&c.L3, "0"},   {&c.W1, "52"},  {&c.W2, "14"},  {&c.W3, "0"},
      {&c.RA1, "18"}, {&c.RA2, "36"}, {&c.RA3, "56"}, {&c.De1, "38"}, {&c.De2, "47"}, {&c.De3, "1"},
  };
  for (auto [box, text] : texts) box->TypeText(QString::fromLatin1(text));
  c.Check1.SetValue(1);
  // LPT1 chosen, so that the port has nothing to say in the status bar.
  c.VScroll15.SetValue(1);
  // Going through 1 first makes this 0 a change of value even where the bar already stood at 0.
  c.VScroll15.SetValue(0);
}

// Which computed groups a box feeds.
enum class Group { Sidereal, HourAngle, Horizontal };

// One box with its limits and the earliest group that needs it. The groups run in the order
// sidereal time, hour angle, horizontal position, and a stop in one also holds those after it.
struct RangeCase {
  const char* box;
  const char* label;  // as the message names it
  int bottom, top;    // the bar's range, smaller first
  Group group;
};

// The box names are looked up as controls and also show in the message. Minutes and seconds of
// latitude and declination reach down to -59, so a southern value may carry its sign in each box,
// while longitude and right ascension start at 0.
const RangeCase kBoxes[] = {
    {"L1", "długość, stopnie", 0, 359, Group::Sidereal},
    {"L2", "długość, minuty", 0, 59, Group::Sidereal},
    {"L3", "długość, sekundy", 0, 59, Group::Sidereal},
    {"W1", "szerokość, stopnie", -89, 89, Group::Horizontal},
    {"W2", "szerokość, minuty", -59, 59, Group::Horizontal},
    {"W3", "szerokość, sekundy", -59, 59, Group::Horizontal},
    {"RA1", "rektascensja, godziny", 0, 23, Group::HourAngle},
    {"RA2", "rektascensja, minuty", 0, 59, Group::HourAngle},
    {"RA3", "rektascensja, sekundy", 0, 59, Group::HourAngle},
    {"De1", "deklinacja, stopnie", -89, 89, Group::Horizontal},
    {"De2", "deklinacja, minuty", -59, 59, Group::Horizontal},
    {"De3", "deklinacja, sekundy", -59, 59, Group::Horizontal},
};

// The order matters: EdgeCaseName uses the value as an index into its array of names.
enum class Edge { BelowBottom, AtBottom, AtTop, AboveTop };

struct EdgeCase {
  RangeCase box;
  Edge edge;
};

// Crosses the twelve boxes with the four edges, which makes 48 cases.
std::vector<EdgeCase> EdgeCases() {
  std::vector<EdgeCase> cases;
  for (const RangeCase& box : kBoxes) {
    for (Edge e : {Edge::BelowBottom, Edge::AtBottom, Edge::AtTop, Edge::AboveTop}) cases.push_back({box, e});
  }
  return cases;
}

// Joins box and edge, as in "W1AboveTop". Test names have to be unique within the suite and hold
// only letters, digits and underscores.
std::string EdgeCaseName(const ::testing::TestParamInfo<EdgeCase>& info) {
  static const char* const edges[] = {"BelowBottom", "AtBottom", "AtTop", "AboveTop"};
  return std::string(info.param.box.box) + edges[static_cast<int>(info.param.edge)];
}

// Limits are written with the typographic minus U+2212, but the typed value keeps the plain
// hyphen. W1 one below its range therefore reads "= -90, dozwolone −89..89".
QString Minus(int v) { return v < 0 ? QString::fromUtf8("\u2212") + QString::number(-v) : QString::number(v); }

class BoxRange : public ::testing::TestWithParam<EdgeCase> {};

// Computes the worked example once, changes a single box, moves the clock and computes again.
// Which results have changed then shows which groups ran.
TEST_P(BoxRange, OutsideIsMarkedNamedAndStopsOnlyTheGroupsThatNeedIt) {
  const EdgeCase& c = GetParam();
  ControllerFixture f;
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  auto& controls = f.controller.controls();
  EnterWorkedExample(controls);
  f.controller.ControlTick();
  // The example itself must be readable, or a stop seen later could not be put down to the box
  // under test.
  ASSERT_FALSE(f.controller.inputsUnreadable());

  // For W1 the four edges give -90, -89, 89 and 90; for L1 they give -1, 0, 359 and 360.
  const int value = c.edge == Edge::BelowBottom ? c.box.bottom - 1
                    : c.edge == Edge::AtBottom  ? c.box.bottom
                    : c.edge == Edge::AtTop     ? c.box.top
                                                : c.box.top + 1;
  const bool outside = c.edge == Edge::BelowBottom || c.edge == Edge::AboveTop;
  TextBox& box = controls.Get<TextBox>(c.box.box);
  box.TypeText(QString::number(value));
  // A reference, so it shows the new results after the next tick, while the three values below are
  // copies from before it.
  const auto& sky = f.controller.state().sky;
  const QString sidereal = controls.Text3.text();
  const double hourAngle = sky.hourAngle.value();
  const double altitude = sky.targetAltitude.value();
  // The clock has to move between the two ticks: with the same time, a group that ran could give
  // the same result as one that was stopped.
  f.clock.Advance(3601);
  f.controller.ControlTick();

  EXPECT_EQ(box.marked(), outside);
  EXPECT_EQ(f.controller.inputsUnreadable(), outside);
  // The first letter is left out on purpose, since the words begin with "Poza" at the start of the
  // message and with "poza" after a semicolon.
  const QString named = QString::fromUtf8("oza zakresem: %1 (%2) = %3, dozwolone %4..%5")
                            .arg(QString::fromUtf8(c.box.label), QString::fromLatin1(c.box.box), QString::number(value),
                                 Minus(c.box.bottom), Minus(c.box.top));
  // Comparing with the flag tests both ways: the box is named when outside and not named when on
  // the limit.
  EXPECT_EQ(message.contains(named), outside) << message.toStdString();
  if (outside) {
    EXPECT_EQ(box.markNote(),
              QString::fromUtf8("Poza zakresem: dozwolone %1..%2").arg(Minus(c.box.bottom), Minus(c.box.top)));
  } else {
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
  }
  // Every group before the box's own runs on; the box's group and those after it stay.
  const bool siderealStays = outside && c.box.group == Group::Sidereal;
  // For RA1 = 24 the sidereal time moves on, while the hour angle and the altitude keep their old
  // values. For L1 = 360 all three stay, and for De1 = 90 only the altitude does.
  const bool hourAngleStays = outside && c.box.group != Group::Horizontal;
  EXPECT_EQ(controls.Text3.text() == sidereal, siderealStays);
  EXPECT_EQ(sky.hourAngle.value() == hourAngle, hourAngleStays);
  // The horizontal group comes last and depends on all the boxes, so any bad one holds the
  // altitude.
  EXPECT_EQ(sky.targetAltitude.value() == altitude, outside);
}

INSTANTIATE_TEST_SUITE_P(TwelveBoxes, BoxRange, ::testing::ValuesIn(EdgeCases()), EdgeCaseName);

TEST(InputChecks, TheMessageOfALatitudeOutOfRange) {
  ControllerFixture f;
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  auto& c = f.controller.controls();
  EnterWorkedExample(c);
  c.W1.TypeText("180");
  f.controller.ControlTick();
  EXPECT_EQ(message, QString::fromUtf8("Poza zakresem: szerokość, stopnie (W1) = 180, dozwolone \u221289..89; "
                                       "wstrzymane: wysokość i azymut"));
  // A second bad box, of a group further up, is named too and stops more.
  c.RA1.TypeText("1000");
  // The message follows the order of the boxes, not of typing: L1 comes first though it was
  // spoiled last. Only the first fault has a capital letter, and the held groups are listed once
  // at the end.
  c.L1.TypeText("x");
  f.controller.ControlTick();
  EXPECT_EQ(message, QString::fromUtf8("Nie jest liczbą: długość, stopnie (L1); "
                                       "poza zakresem: szerokość, stopnie (W1) = 180, dozwolone \u221289..89; "
                                       "poza zakresem: rektascensja, godziny (RA1) = 1000, dozwolone 0..23; "
                                       "wstrzymane: czas gwiazdowy, kąt godzinny, wysokość i azymut"));
}

// At 240 s a degree, -16000° would shift the time by -3,840,000 s, more than 44 days. The box is
// marked instead and the hours shown stay as they were.
TEST(InputChecks, AFarLongitudeNoLongerGivesANegativeSiderealHour) {
  ControllerFixture f;
  f.controller.StartUp();
  auto& c = f.controller.controls();
  EnterWorkedExample(c);
  f.controller.ControlTick();
  const QString hours = c.Text1.text();
  c.L1.TypeText("-16000");
  f.controller.ControlTick();
  EXPECT_TRUE(c.L1.marked());
  EXPECT_EQ(c.Text1.text(), hours);
  EXPECT_FALSE(c.Text1.text().startsWith('-'));
}

TEST(InputChecks, FractionsInsideTheRangeAreUsedAndJustPastTheEndAreNot) {
  ControllerFixture f;
  f.controller.StartUp();
  auto& c = f.controller.controls();
  EnterWorkedExample(c);
  c.L1.TypeText("12.5");
  f.controller.ControlTick();
  EXPECT_FALSE(c.L1.marked());
  // A degree is 86400 / 360 = 240 s of time, and the example has 0 in the minutes and seconds, so
  // 12.5° gives exactly 3000 s.
  EXPECT_DOUBLE_EQ(f.controller.state().sky.longitudeSeconds.value(), 12.5 * 240);
  // The limit is compared with the fraction included; cut to a whole number, 89.01 would pass as
  // 89.
  c.W1.TypeText("89.01");
  f.controller.ControlTick();
  EXPECT_TRUE(c.W1.marked());
}

TEST(InputChecks, ASiderealTimeOutOfRangeNamesTheClock) {
  ControllerFixture f;
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  auto& c = f.controller.controls();
  EnterWorkedExample(c);
  f.controller.ControlTick();
  const QString hours = c.Text1.text();
  f.clock.Set(sky::ClockReading{30000, 1, 1, 12, 0, 0});
  f.controller.ControlTick();
  EXPECT_TRUE(f.controller.inputsUnreadable());
  EXPECT_TRUE(
      message.startsWith(QString::fromUtf8("Czas gwiazdowy poza zakresem: data zegara 30000-01-01; wstrzymane: ")))
      << message.toStdString();
  EXPECT_EQ(c.Text1.text(), hours);
  // The fault lies in the clock's date, so no longitude box may take the blame.
  for (const char* name : {"L1", "L2", "L3"}) EXPECT_FALSE(c.Get<TextBox>(name).marked()) << name;
}

TEST(InputChecks, ACatalogueTextOutOfRangeIsMarkedLikeATypedOne) {
  ControllerFixture f;
  f.controller.StartUp();
  auto& c = f.controller.controls();
  EnterWorkedExample(c);
  auto& catalogue = f.controller.state().catalogue;
  const char* texts[] = {"Far", "18", "36", "56", "100", "47", "1"};
  // Entry 0 is the name, 1 to 3 the right ascension and 4 to 6 the declination, so the 100 lands
  // in De1.
  for (int j = 0; j < 7; ++j) catalogue[j] = QString::fromLatin1(texts[j]);
  c.Combo1.AddItem(0, "Far");
  c.Combo1.SetListIndex(0);
  // Loading succeeds and puts the text in the box as it is; the range is checked in the
  // computation, as for typed text.
  ASSERT_TRUE(f.controller.LoadSelectedObject());
  f.controller.Recalculate();
  EXPECT_EQ(c.De1.text(), "100");
  EXPECT_TRUE(c.De1.marked());
  EXPECT_TRUE(f.controller.inputsUnreadable());
}

// ---------------------------------------------------------------------------
// A finished edit moves the bar to the typed value without rewriting the text.

struct EditCase {
  const char* name;
  const char* box;
  const char* bar;
  const char* typed;
  int barAfterEdit;  // the bar's value once editing is finished
  // The text after one press shows where the bar really stands, as the arrow writes the bar's new
  // value into the box. At the top of the range the value stays, so 359 gives 359 again.
  const char* afterUpArrow;
};

class FinishedEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(FinishedEdit, TheBarTakesAWholeNumberInsideItsRangeQuietly) {
  const EditCase& c = GetParam();
  ControllerFixture f;
  f.controller.StartUp();
  auto& controls = f.controller.controls();
  TextBox& box = controls.Get<TextBox>(c.box);
  ScrollBar& bar = controls.Get<ScrollBar>(c.bar);
  // A known start inside the range of every bar in the table: a case that must leave the bar alone
  // ends at 5, and the arrow then gives 6.
  bar.SetValue(5);
  box.TypeText(QString::fromLatin1(c.typed));
  box.FinishEditing();
  EXPECT_EQ(bar.value(), c.barAfterEdit);
  // Had the bar written its value back, " +21 " would have become "21".
  EXPECT_EQ(box.text(), QString::fromLatin1(c.typed)) << "the text stays as typed";
  bar.ArrowUp();
  EXPECT_EQ(box.text(), QString::fromLatin1(c.afterUpArrow));
}

// What counts is the value, not the spelling: "21.0" is whole and moves the bar, while "12.5" lies
// in range but leaves it.
INSTANTIATE_TEST_SUITE_P(Boxes, FinishedEdit,
                         ::testing::Values(EditCase{"LongitudeWhole", "L1", "VScroll1", "21", 21, "22"},
                                           EditCase{"LongitudeWithBlanksAndSign", "L1", "VScroll1", " +21 ", 21, "22"},
                                           EditCase{"LongitudeAtTop", "L1", "VScroll1", "359", 359, "359"},
                                           EditCase{"LongitudeFractionLeavesTheBar", "L1", "VScroll1", "12.5", 5, "6"},
                                           EditCase{"LongitudeWholeWithSeparator", "L1", "VScroll1", "21.0", 21, "22"},
                                           EditCase{"LongitudeOutOfRangeLeavesTheBar", "L1", "VScroll1", "400", 5, "6"},
                                           EditCase{"LongitudeNotANumberLeavesTheBar", "L1", "VScroll1", "abc", 5, "6"},
                                           EditCase{"LatitudeNegative", "W1", "VScroll4", "-52", -52, "-51"},
                                           EditCase{"DeclinationSecondsAtBottom", "De3", "VScroll12", "-59", -59,
                                                    "-58"},
                                           EditCase{"RightAscensionHours", "RA1", "VScroll7", "23", 23, "23"}),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(FinishedEdit, EveryOneOfTheTwelveBoxesMovesItsOwnBar) {
  ControllerFixture f;
  auto& c = f.controller.controls();
  const std::pair<const char*, const char*> pairs[] = {
      {"L1", "VScroll1"},  {"L2", "VScroll2"},   {"L3", "VScroll3"},   {"W1", "VScroll4"},
      {"W2", "VScroll5"},  {"W3", "VScroll6"},   {"RA1", "VScroll7"},  {"RA2", "VScroll8"},
      {"RA3", "VScroll9"}, {"De1", "VScroll10"}, {"De2", "VScroll11"}, {"De3", "VScroll12"}};
  // Each box gets a number of its own, 1 to 12, so a box tied to another's bar would show. All of
  // them fit even the narrowest range, 0 to 23.
  int n = 1;
  for (auto [boxName, barName] : pairs) {
    c.Get<TextBox>(boxName).TypeText(QString::number(n));
    c.Get<TextBox>(boxName).FinishEditing();
    EXPECT_EQ(c.Get<ScrollBar>(barName).value(), n) << boxName;
    ++n;
  }
  // Other boxes have no such link ("Delta" has its own: step_delay_test.cpp).
  c.Text18.TypeText("7");
  c.Text18.FinishEditing();
  EXPECT_EQ(c.VScroll19.value(), 0);
}

// ---------------------------------------------------------------------------
// The summer-time box against the system's zone.

TEST(SummerTimeCheck, SaysSoWhenTheBoxDisagreesAndChangesNothing) {
  ControllerFixture f;
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  auto& c = f.controller.controls();
  EnterWorkedExample(c);
  c.Check1.SetValue(0);
  f.controller.ControlTick();
  // Taken with the box cleared, to compare once the system's zone disagrees.
  const double hourAngle = f.controller.state().sky.hourAngle.value();
  EXPECT_TRUE(message.isEmpty()) << "a clock that cannot say is not doubted";

  f.clock.SetSummerTimeInForce(true);
  f.controller.ControlTick();
  EXPECT_EQ(message, QString::fromUtf8("Czas Letni nie zgadza się z zegarem systemu"));
  EXPECT_EQ(c.Check1.value(), 0) << "nothing changes by itself";
  // The clock has not moved, so the values must be exactly equal: the zone only gives rise to a
  // message and does not enter the computation.
  EXPECT_EQ(f.controller.state().sky.hourAngle.value(), hourAngle);

  // Grayed (2) counts as summer time just as ticked (1) does. The loop ends on 1, so the box is
  // ticked when the zone changes to winter time below.
  for (int grayedOrTicked : {2, 1}) {
    c.Check1.SetValue(grayedOrTicked);
    f.controller.ControlTick();
    EXPECT_TRUE(message.isEmpty()) << grayedOrTicked;
  }
  f.clock.SetSummerTimeInForce(false);
  f.controller.ControlTick();
  EXPECT_EQ(message, QString::fromUtf8("Czas Letni nie zgadza się z zegarem systemu"));
  // With a bad box the box's message comes first.
  c.De1.TypeText("x");
  f.controller.ControlTick();
  EXPECT_TRUE(message.startsWith(QString::fromUtf8("Nie jest liczbą: deklinacja, stopnie (De1)")));
  // Both faults share one message, joined by a semicolon, with the summer-time remark at the end.
  EXPECT_TRUE(message.endsWith(QString::fromUtf8("; Czas Letni nie zgadza się z zegarem systemu")));
}

}  // namespace
