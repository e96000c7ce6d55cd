// The window as an observer meets it: check states, what takes typing and
// focus, keys and the wheel on the bars, changes made from outside through
// the accessibility interfaces, the status message and texts that must fit.

#include "app/window/window_texts.h"
#include "drive/simulated_port.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Looks a widget up by its design name and casts it to the type the test needs. A missing name or
// another widget type gives null and a failed expectation, yet the test runs on, because a
// function that returns a value cannot use ASSERT. A test that goes on to use the pointer can
// assert it again, as several here do.
template <class W>
W* Widget(WindowFixture& f, const char* name) {
  auto* w = qobject_cast<W*>(f.window.widgetFor(QString::fromLatin1(name)));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// LPT1 chosen, the worked example entered, one tick run.
void Prepare(WindowFixture& f) {
  f.controller.StartUp();
  auto& c = f.controller.controls();
  // The bar goes to 1 and back to 0 so that its value changes at least once, whichever of the two
  // it held before; it ends on 0, which is LPT1.
  c.VScroll15.SetValue(1);
  c.VScroll15.SetValue(0);
  const std::pair<app::TextBox*, const char*> texts[] = {
      {&c.L1, "21"},  {&c.L2, "0"},   {&c.L3, "0"},   {&c.W1, "52"},  {&c.W2, "14"},  {&c.W3, "0"},
      {&c.RA1, "18"}, {&c.RA2, "36"}, {&c.RA3, "56"}, {&c.De1, "38"}, {&c.De2, "47"}, {&c.De3, "1"},
  };
  for (auto [box, text] : texts) box->TypeText(QString::fromLatin1(text));
  // The boxes only hold text until a tick runs. This one works out the sky state, so a test can
  // read an hour angle or declination before it changes anything.
  f.controller.ControlTick();
}

// ---------------------------------------------------------------------------
// Check boxes: 0 clear, 1 ticked, 2 grayed, both ways.

struct CheckCase {
  const char* name;
  const char* box;
  int value;
  Qt::CheckState shown;
  bool checked, mixed;  // the accessible state; Qt counts a grayed box as checked and mixed
};

class CheckState : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckState, TheWidgetAndItsAccessibleStateShowTheControlsValue) {
  const CheckCase& c = GetParam();
  WindowFixture f;
  // The same design name finds both sides: the control in the controller and the widget in the
  // window.
  auto& check = f.controller.controls().Get<app::CheckBox>(c.box);
  auto* widget = Widget<QCheckBox>(f, c.box);
  ASSERT_NE(widget, nullptr);
  check.SetValue(c.value);
  EXPECT_EQ(widget->checkState(), c.shown);
  // Qt caches accessible interfaces and owns them, so the tests here never delete one.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
  ASSERT_NE(a, nullptr);
  // The state flags are one-bit fields; the cast makes them plain bools to compare with the case's
  // own.
  EXPECT_EQ(bool(a->state().checked), c.checked);
  EXPECT_EQ(bool(a->state().checkStateMixed), c.mixed);
  // And back: a state the widget takes from outside reaches the control.
  check.SetValue(c.value == 0 ? 1 : 0);
  // The line above moved the control to another value first, so this is a real change of the
  // widget and not a repeat. For value 2 the control goes to 0, the widget is then set partly
  // checked, and the control has to read 2 again.
  widget->setCheckState(c.shown);
  EXPECT_EQ(check.value(), c.value);
}

// The first field of each case becomes part of the test's name, so it must be unique in the list
// and made of letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Boxes, CheckState,
                         ::testing::Values(CheckCase{"SummerTimeClear", "Check1", 0, Qt::Unchecked, false, false},
                                           CheckCase{"SummerTimeTicked", "Check1", 1, Qt::Checked, true, false},
                                           CheckCase{"SummerTimeGrayed", "Check1", 2, Qt::PartiallyChecked, true, true},
                                           CheckCase{"InversionTicked", "Check2", 1, Qt::Checked, true, false},
                                           CheckCase{"InversionGrayed", "Check2", 2, Qt::PartiallyChecked, true, true}),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(WindowObserver, AClickTicksAClearBoxAndClearsAGrayedOne) {
  WindowFixture f;
  f.window.show();
  auto& check = f.controller.controls().Check1;
  auto* widget = Widget<QCheckBox>(f, "Check1");
  widget->click();
  EXPECT_EQ(check.value(), 1);
  EXPECT_EQ(widget->checkState(), Qt::Checked);
  check.SetValue(2);
  // A three-state QCheckBox left to itself goes from partly checked to checked on a click. Here a
  // click on a grayed box has to clear it, so the control goes from 2 to 0.
  widget->click();
  EXPECT_EQ(check.value(), 0);
  EXPECT_EQ(widget->checkState(), Qt::Unchecked);
}

// ---------------------------------------------------------------------------
// Changes made through the accessibility interfaces are the operator's.

TEST(WindowObserver, TheToggleActionOnSummerTimeTicksTheControlAndMovesTheHourAngle) {
  WindowFixture f;
  Prepare(f);
  // Taken from the tick that Prepare ran, with summer time still off; the later reading is
  // compared with it.
  const double hourAngle = f.controller.state().sky.hourAngleSeconds.value();
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(Widget<QCheckBox>(f, "Check1"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->actionInterface(), nullptr);
  ASSERT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(f.controller.controls().Check1.value(), 1);
  // The box alone does not move the hour angle; the next tick works it out anew. Summer time takes
  // an hour off the clock, so the angle falls and the old value minus the new one is positive:
  // 3600 × 1.0027379 = 3609.86.
  f.controller.ControlTick();
  // One hour of clock less is 3600 solar seconds, 3609.86 sidereal ones.
  EXPECT_NEAR(hourAngle - f.controller.state().sky.hourAngleSeconds.value(), 3609.86, 1.0);
  a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(f.controller.controls().Check1.value(), 0);
}

TEST(WindowObserver, ATextChangedThroughTheAccessibleInterfaceReachesTheBox) {
  WindowFixture f;
  Prepare(f);
  auto* edit = Widget<QLineEdit>(f, "De1");
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(edit);
  ASSERT_NE(a, nullptr);
  QAccessibleEditableTextInterface* text = a->editableTextInterface();
  ASSERT_NE(text, nullptr);
  // Offsets 0 to 2 cover the whole "38" that Prepare typed, so the box is left with "x" alone. The
  // text reaches the control at once, but the mark for a text that is no number comes only with
  // the tick.
  text->replaceText(0, 2, QStringLiteral("x"));
  EXPECT_EQ(f.controller.controls().De1.text(), "x");
  f.controller.ControlTick();
  EXPECT_TRUE(f.controller.controls().De1.marked());
  // The box now holds the single character "x", so the range to replace is 0 to 1.
  text->replaceText(0, 1, QStringLiteral("40"));
  EXPECT_EQ(f.controller.controls().De1.text(), "40");
  f.controller.ControlTick();
  EXPECT_FALSE(f.controller.controls().De1.marked());
  // Only the degrees were replaced; the 47 minutes and 1 second are still those of Prepare. The
  // angle is 40 + 47/60 + 1/3600 = 40.78361 degrees, or about 0.711808 radians.
  EXPECT_NEAR(f.controller.state().sky.declination.value(), (40 + 47 / 60.0 + 1 / 3600.0) * 3.14159265358979 / 180,
              1e-12);

  // A read-only box takes back what it showed.
  auto* sidereal = Widget<QLineEdit>(f, "Text1");
  const QString shown = sidereal->text();
  QAccessible::queryAccessibleInterface(sidereal)->editableTextInterface()->insertText(0, QStringLiteral("9"));
  EXPECT_EQ(sidereal->text(), shown);
  EXPECT_EQ(f.controller.controls().Text1.text(), shown);
}

TEST(WindowObserver, ABarMovedThroughTheAccessibleInterfaceRunsItsHandler) {
  WindowFixture f;
  Prepare(f);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(Widget<QScrollBar>(f, "VScroll4"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->valueInterface(), nullptr);
  // Prepare left "52" in W1. The text can only become "-12" if the bar's handler ran and wrote the
  // new value there, so a bar that moved without its handler would fail below.
  a->valueInterface()->setCurrentValue(-12);
  EXPECT_EQ(f.controller.controls().VScroll4.value(), -12);
  EXPECT_EQ(f.controller.controls().W1.text(), "-12");
}

TEST(WindowObserver, AnOptionChosenFromOutsideSetsTheMountType) {
  WindowFixture f;
  Prepare(f);
  // Setting one option has to clear the other as well, in the controls and not just on the screen,
  // and the mount type in the state follows.
  Widget<QRadioButton>(f, "Option2")->setChecked(true);
  EXPECT_TRUE(f.controller.controls().Option2.value());
  EXPECT_FALSE(f.controller.controls().Option1.value());
  EXPECT_EQ(f.controller.state().mountType, 1);
}

TEST(WindowObserver, AListChoiceMadeFromOutsideSelectsTheEntry) {
  WindowFixture f;
  Prepare(f);
  auto& combo = f.controller.controls().Combo1;
  combo.AddItem(0, "Vega");
  combo.AddItem(1, "Deneb");
  // After the Sun, the Moon and the planets at the head of the list.
  Widget<QComboBox>(f, "Combo1")->setCurrentIndex(sky::kSolarSystemBodyCount + 1);
  // The control counts only the entries added to it, while the widget's list has the solar system
  // bodies in front. Row kSolarSystemBodyCount + 1 of the widget is therefore entry 1 of the
  // control, "Deneb".
  EXPECT_EQ(combo.listIndex(), 1);
  EXPECT_EQ(combo.text(), "Deneb");
}

// ---------------------------------------------------------------------------
// Captions and results cannot be typed over; the focus starts in L1.

TEST(WindowObserver, TheWindowOpensWithTheFocusInL1AndTabRunsThroughTheInputs) {
  WindowFixture f;
  Prepare(f);
  f.window.show();
  f.window.activateWindow();
  // Qt reports no focus widget until the window is active, and activation comes through the event
  // loop, so the focus is read only after this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
  EXPECT_EQ(QApplication::focusWidget(), f.window.widgetFor("L1"));

  std::vector<std::string> order;
  for (int i = 0; i < 14; ++i) {
    // Each Tab goes to whichever widget has the focus at that moment, so the loop walks the chain
    // from L1. Each input is followed by its own bar: L1, VScroll1, L2, VScroll2 and so on.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  const std::vector<std::string> expected{"VScroll1", "L2", "VScroll2", "L3",  "VScroll3", "W1", "VScroll4", "W2",
                                          "VScroll5", "W3", "VScroll6", "RA1", "VScroll7", "RA2"};
  EXPECT_EQ(order, expected);

  // Typing in a caption changes nothing.
  auto* title = Widget<QLineEdit>(f, "Text24");
  title->setFocus();
  // The caption is given the focus by hand, so the keys do reach it; the text must stay the same
  // both in the widget and in the control.
  QTest::keyClicks(title, " x");
  EXPECT_EQ(title->text(), QString::fromUtf8("Miejsce obserwacji"));
  EXPECT_EQ(f.controller.controls().Get<app::TextBox>("Text24").text(), QString::fromUtf8("Miejsce obserwacji"));
}

struct KeyCase {
  const char* name;
  const char* bar;
  int start;
  Qt::Key key;
  int expected;
};

class BarKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BarKeys, TheUpKeyMovesTowardTopLikeTheUpArrow) {
  const KeyCase& c = GetParam();
  WindowFixture f;
  f.window.show();
  auto& bar = f.controller.controls().Get<app::ScrollBar>(c.bar);
  bar.SetValue(c.start);
  auto* widget = Widget<QScrollBar>(f, c.bar);
  EXPECT_NE(widget->focusPolicy() & Qt::TabFocus, 0);
  // The key is sent straight to the bar, so the test does not depend on which widget has the
  // focus.
  QTest::keyClick(widget, c.key);
  EXPECT_EQ(bar.value(), c.expected);
}

// Top is not the same end of the number range on each bar. On VScroll1 the up key raises 0 to 1,
// while VScroll15 has its top at 0: up leaves it there and down gives 1. On VScroll18 a page is 5,
// so 5000 becomes 4995, and Home goes to the top at 5000, where a plain QScrollBar would go to its
// minimum.
INSTANTIATE_TEST_SUITE_P(Bars, BarKeys,
                         ::testing::Values(KeyCase{"LongitudeUp", "VScroll1", 0, Qt::Key_Up, 1},
                                           KeyCase{"LongitudeDown", "VScroll1", 5, Qt::Key_Down, 4},
                                           KeyCase{"LatitudeUp", "VScroll4", 0, Qt::Key_Up, 1},
                                           KeyCase{"PortUpStaysAtTop", "VScroll15", 0, Qt::Key_Up, 0},
                                           KeyCase{"PortDownIsLpt2", "VScroll15", 0, Qt::Key_Down, 1},
                                           KeyCase{"DeltaPageDown", "VScroll18", 5000, Qt::Key_PageDown, 4995},
                                           KeyCase{"DeltaHomeIsTop", "VScroll18", 17, Qt::Key_Home, 5000}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The wheel: up moves toward Top on every bar.

struct WheelCase {
  const char* name;
  const char* bar;
  int start;
  int delta;  // one notch is 120, up positive
  int expected;
};

class BarWheel : public ::testing::TestWithParam<WheelCase> {};

TEST_P(BarWheel, WheelUpMovesTowardTop) {
  const WheelCase& c = GetParam();
  WindowFixture f;
  f.window.show();
  auto& bar = f.controller.controls().Get<app::ScrollBar>(c.bar);
  bar.SetValue(c.start);
  auto* widget = Widget<QScrollBar>(f, c.bar);
  const QPointF at(5, 10);
  // Only the angle delta is filled in, with no pixel delta and no scroll phase, as an ordinary
  // mouse wheel reports it.
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // sendEvent delivers the event before it returns, so the value can be read on the next line
  // without running the event loop.
  QApplication::sendEvent(widget, &wheel);
  EXPECT_EQ(bar.value(), c.expected);
}

// One notch is three steps toward Top: 0 to 3, or -1 to 2. Two notches from 358 would give 364 and
// are held at 359; one from 4999 would give 5002 and is held at 5000. On VScroll15 a notch down
// ends at 1, not at 3.
INSTANTIATE_TEST_SUITE_P(Bars, BarWheel,
                         ::testing::Values(WheelCase{"LongitudeUp", "VScroll1", 0, 120, 3},
                                           WheelCase{"LongitudeDown", "VScroll1", 10, -120, 7},
                                           WheelCase{"LongitudeUpHeldAtTop", "VScroll1", 358, 240, 359},
                                           WheelCase{"DeclinationUp", "VScroll10", -1, 120, 2},
                                           WheelCase{"PortUpKeepsLpt1", "VScroll15", 0, 120, 0},
                                           WheelCase{"PortDownIsLpt2", "VScroll15", 0, -120, 1},
                                           WheelCase{"DeltaUpHeldAtTop", "VScroll18", 4999, 120, 5000}),
                         [](const ::testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A finished edit in the window moves the bar; the arrow then steps from it.

// Shown and active, so that focus moves as the keys say.
void ShowActive(WindowFixture& f) {
  f.window.show();
  f.window.activateWindow();
  // A failed ASSERT returns from this function only, which is why it must be void; the calling
  // test carries on after it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
}

TEST(WindowObserver, TypedValueThenUpArrowStepsFromTheTypedValue) {
  WindowFixture f;
  Prepare(f);
  ShowActive(f);
  auto* edit = Widget<QLineEdit>(f, "L1");
  edit->setFocus();
  // Prepare has already put a text in L1. Without the selection the typed keys would be added to
  // it instead of replacing it.
  edit->selectAll();
  QTest::keyClicks(edit, "21");
  // Leaving the box is what finishes the edit; from then on the bar holds 21 and the arrow click
  // below steps from there to 22.
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_EQ(f.controller.controls().VScroll1.value(), 21);
  EXPECT_EQ(Widget<QScrollBar>(f, "VScroll1")->value(), 21);
  EXPECT_EQ(edit->text(), "21");
  QTest::mouseClick(Widget<QScrollBar>(f, "VScroll1"), Qt::LeftButton, {}, QPoint(8, 3));  // up arrow
  EXPECT_EQ(edit->text(), "22");

  // Enter finishes too; a whole number outside the range leaves the bar.
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "400");
  QTest::keyClick(edit, Qt::Key_Return);
  // The bar's top is 359, so 400 cannot be taken over: the bar stays on the 22 of the arrow click,
  // while the box keeps the text as typed.
  EXPECT_EQ(f.controller.controls().VScroll1.value(), 22);
  EXPECT_EQ(f.controller.controls().L1.text(), "400");
}

// ---------------------------------------------------------------------------
// The status message, and texts that must fit.

TEST(WindowObserver, ALongStatusMessageElidesBeforeTheCountsAndKeepsItsWholeText) {
  // The QApplication must exist before any widget is made. This test builds its own controller
  // instead of using the fixture because it needs simulated ports, for which the window shows step
  // counts.
  TestApplication();
  drive::PortLibrary port([](const drive::PortTableRow& row) {
    auto sim = std::make_unique<drive::SimulatedPort>(row, "brak urządzenia");
    sim->Open();
    return sim;
  });
  sky::FixedClock clock(sky::ClockReading{2004, 7, 3, 22, 0, 0});
  app::Controller controller(port, clock, QLocale::c());
  QTemporaryDir dataFolder;  // the files of a machine in use: start-up has nothing to say
  WriteUsualDataFiles(dataFolder.path());
  controller.settings().SetDataFolder(dataFolder.path());
  controller.settings().SetConfigFile(ConfigPathIn(dataFolder.path()));
  app::MainWindow window(controller);
  controller.StartUp();
  window.show();
  // Taken before the message appears, to be compared with the size after it.
  const QSize size = window.size();
  auto& c = controller.controls();
  c.VScroll15.SetValue(1);
  c.VScroll15.SetValue(0);
  // Six boxes with no number in them make the tick write a message that names them, far longer
  // than its row.
  for (app::TextBox* box : {&c.L1, &c.W1, &c.RA1, &c.De1, &c.De2, &c.De3}) box->TypeText("abc");
  controller.ControlTick();

  auto* message = window.findChild<QLabel*>("message");
  auto* steps = window.findChild<QLabel*>("simulatedSteps");
  ASSERT_NE(message, nullptr);
  ASSERT_NE(steps, nullptr);
  // Lets pending layout and resize events run, so that the sizes measured below are the final
  // ones.
  QApplication::processEvents();
  EXPECT_EQ(window.size(), size) << "a long message does not widen the window";
  const QString whole = message->toolTip();
  EXPECT_TRUE(whole.startsWith(QString::fromUtf8("Nie jest liczbą: długość, stopnie (L1)"))) << whole.toStdString();
  EXPECT_TRUE(whole.endsWith(QString::fromUtf8("wstrzymane: czas gwiazdowy, kąt godzinny, wysokość i azymut")));
  EXPECT_TRUE(message->text().endsWith(QChar(0x2026))) << message->text().toStdString();
  // With the closing ellipsis cut off, what is shown must be the plain beginning of the whole
  // text, with nothing left out in the middle.
  EXPECT_TRUE(whole.startsWith(message->text().chopped(1)));
  EXPECT_LE(message->fontMetrics().horizontalAdvance(message->text()), message->contentsRect().width());
  // The message has a row of its own, clear of the step counts.
  const QRect messageRect(message->mapTo(&window, QPoint(0, 0)), message->size());
  const QRect stepsRect(steps->mapTo(&window, QPoint(0, 0)), steps->size());
  EXPECT_FALSE(messageRect.intersects(stepsRect));
  EXPECT_GT(message->width(), window.width() * 3 / 4);
  EXPECT_EQ(message->accessibleName(), whole);
  controller.ShutDown();
}

TEST(WindowObserver, ADesignTextThatDoesNotFitShrinksAndANumberShowsItsBeginning) {
  WindowFixture f;
  Prepare(f);
  ShowActive(f);
  auto* title = Widget<QLineEdit>(f, "Text41");  // "Parametry lokalne ciała niebieskiego"
  // The text is measured with the font the widget ended up with, so this holds only if the
  // shrinking went far enough. The family stays as designed, and no tooltip is needed because the
  // whole text can be read.
  EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), app::LineEditTextWidth(title));
  EXPECT_LT(title->font().pointSizeF(), 8.0);
  EXPECT_EQ(title->font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_TRUE(title->toolTip().isEmpty());
  auto* fits = Widget<QLineEdit>(f, "Text24");  // "Miejsce obserwacji" fits as designed
  EXPECT_EQ(fits->font().pointSizeF(), 8.0);

  auto& c = f.controller.controls();
  // The product of the two bars is what Text11 shows: 32767 × 32767 = 1073676289, ten digits, too
  // wide for the box.
  c.VScroll13.SetValue(32767);
  c.VScroll14.SetValue(32767);
  f.controller.ControlTick();
  auto* total = Widget<QLineEdit>(f, "Text11");
  EXPECT_EQ(total->text(), "1073676289");
  // A line edit scrolls to keep its cursor in view, so a cursor at 0 shows the leading digits. The
  // tooltip carries the whole number, and the font is not made smaller as it is for a caption.
  EXPECT_EQ(total->cursorPosition(), 0);
  EXPECT_EQ(total->toolTip(), "1073676289");
  EXPECT_EQ(total->font().pointSizeF(), 8.0) << "numbers keep their size";

  // After editing, a long text shows its beginning again.
  auto* edit = Widget<QLineEdit>(f, "L1");
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "21.00000000000001");
  QTest::keyClick(edit, Qt::Key_Tab);
  // Typing leaves the cursor at the end of the text; finishing the edit has to bring it back to
  // the start.
  EXPECT_EQ(edit->cursorPosition(), 0);
  EXPECT_EQ(edit->toolTip(), "21.00000000000001");
}

TEST(WindowObserver, AltitudeAndAzimuthExplainNegativeAngles) {
  WindowFixture f;
  // Start-up is not run here, so the tooltips must already be there once the window is built.
  for (const char* name : {"AZ1", "AZ2", "AZ3", "WY1", "WY2", "WY3"}) {
    const QString tip = Widget<QLineEdit>(f, name)->toolTip();
    // In this form the degrees are rounded down and the minutes and seconds are added to them:
    // −90° + 25′ 15″ = −89° 34′ 45″. In the form checked next, each part carries the sign itself.
    EXPECT_TRUE(tip.contains(QString::fromUtf8("−90 25 15 to −89° 34′ 45″"))) << name;
    EXPECT_TRUE(tip.contains(QString::fromUtf8("−5° 23′ to −5 i −23"))) << name;
  }
  EXPECT_TRUE(Widget<QLineEdit>(f, "Text1")->toolTip().isEmpty());
}

// The number beside "Delta" (236.555368 at the trim's middle) has no caption
// of its own; its tooltip says what it is.
TEST(WindowObserver, TheSiderealGainSaysWhatItIs) {
  WindowFixture f;
  f.controller.StartUp();
  f.window.show();
  f.controller.ControlTick();
  auto* gain = Widget<QLineEdit>(f, "Text18");
  ASSERT_NE(gain, nullptr);
  // Only the whole seconds are compared; the fraction depends on where the trim stands.
  EXPECT_TRUE(gain->text().startsWith(QStringLiteral("236"))) << gain->text().toStdString();
  const QString tip = gain->toolTip();
  EXPECT_TRUE(tip.startsWith(QString::fromUtf8("Dobowy przyrost czasu gwiazdowego względem słonecznego, w sekundach")))
      << tip.toStdString();
  EXPECT_TRUE(tip.contains(QString::fromUtf8("poprawki zegara gwiazdowego"))) << tip.toStdString();
}

// Beside the Dec/Alt reversal the window shows "Inwersja": the check box is
// too narrow to show its own caption ("Odwrotna", which assistive tools read
// as its name), so that word is nowhere on the screen.
TEST(WindowObserver, TheReversalBoxReadsInwersjaOnTheScreen) {
  WindowFixture f;
  f.controller.StartUp();
  f.window.show();
  auto* label = Widget<QLineEdit>(f, "Text38");
  auto* box = Widget<QCheckBox>(f, "Check2");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Inwersja"));
  EXPECT_TRUE(label->isVisible());
  // The label must show its word in full, because it stands in for the caption that the box has no
  // room for.
  EXPECT_GE(app::LineEditTextWidth(label), label->fontMetrics().horizontalAdvance(label->text()));
  // The label stands on the box's row, just left of it.
  EXPECT_LT(std::abs(label->geometry().center().y() - box->geometry().center().y()), box->height());
  EXPECT_LE(label->geometry().right(), box->geometry().left());

  EXPECT_EQ(box->text(), QStringLiteral("Odwrotna"));
  QStyleOptionButton option;
  option.initFrom(box);
  // initFrom copies the widget's state, rectangle and font metrics but not its caption, so the
  // text is set by hand.
  option.text = box->text();
  const QRect caption = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
  // The style says where it would draw the caption, and only the part inside the box's own
  // rectangle can be seen. A rectangle of negative width counts as nothing shown.
  const int shownPx = std::max(0, caption.intersected(box->rect()).width());
  // Less than the width of the first letter means that not even the "O" of "Odwrotna" can be seen
  // whole.
  EXPECT_LT(shownPx, box->fontMetrics().horizontalAdvance(QStringLiteral("O"))) << "the caption shows";
}

}  // namespace
