// The Qt window and the controls as data stay in step both ways.

#include "drive/simulated_port.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Acts on the window's widgets and on the controller's controls in turn and checks that the other
// side follows. Widget finds a widget by its control's name and fails the test if the name or the
// type is wrong. Most tests share WindowFixture, with the controller started only where the tick,
// the port or the start-up state matters. The status bar test builds its own controller over a
// simulated port, because it needs the label and the drive switch that go with one.
template <class W>
W* Widget(WindowFixture& f, const char* name) {
  auto* w = qobject_cast<W*>(f.window.widgetFor(QString::fromLatin1(name)));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

TEST(WindowBinding, ArrowClicksOnTheWidgetRunTheMirror) {
  WindowFixture f;
  f.window.show();
  auto* bar = Widget<QScrollBar>(f, "VScroll1");
  // The click points are fixed pixels inside the bar, y = 3 on the upper arrow and y = 22 on the
  // lower, so they depend on the bar's size in the window.
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(8, 3));  // up arrow
  EXPECT_EQ(f.controller.controls().VScroll1.value(), 1);
  EXPECT_EQ(Widget<QLineEdit>(f, "L1")->text(), "1");
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(8, 22));  // down arrow
  EXPECT_EQ(f.controller.controls().VScroll1.value(), 0);
  EXPECT_EQ(Widget<QLineEdit>(f, "L1")->text(), "0");

  // A bar whose Top is the smaller value: the down arrow raises it.
  auto* port = Widget<QScrollBar>(f, "VScroll15");
  QTest::mouseClick(port, Qt::LeftButton, {}, QPoint(8, 22));
  EXPECT_EQ(f.controller.controls().VScroll15.value(), 1);
  EXPECT_EQ(Widget<QLineEdit>(f, "Text13")->text(), "LPT2");
}

TEST(WindowBinding, TypingReachesTheBoxAndLeavesTheBar) {
  WindowFixture f;
  f.window.show();
  auto* edit = Widget<QLineEdit>(f, "L1");
  // Selects the old text so that the typed keys replace it and are not added to it.
  edit->selectAll();
  QTest::keyClicks(edit, "12.5");
  EXPECT_EQ(f.controller.controls().L1.text(), "12.5");
  // The bar holds whole numbers; if typing moved it and it wrote back, the .5 would be lost.
  EXPECT_EQ(f.controller.controls().VScroll1.value(), 0);
  EXPECT_EQ(Widget<QScrollBar>(f, "VScroll1")->value(), 0);
}

TEST(WindowBinding, ChangesMadeByCodeShowInTheWidgets) {
  WindowFixture f;
  auto& c = f.controller.controls();
  // The controller has not been started yet: the binding works from the window's construction. One
  // change reaches both the bar and the box that shows its value.
  c.VScroll10.SetValue(45);
  EXPECT_EQ(Widget<QScrollBar>(f, "VScroll10")->value(), 45);
  EXPECT_EQ(Widget<QLineEdit>(f, "De1")->text(), "45");
  c.Option2.Select();
  EXPECT_TRUE(Widget<QRadioButton>(f, "Option2")->isChecked());
  EXPECT_FALSE(Widget<QRadioButton>(f, "Option1")->isChecked());

  f.controller.StartUp();
  // Asks isHidden and not isVisible, because this window is never shown and its children would
  // count as invisible anyway.
  EXPECT_TRUE(f.window.widgetFor("Text21")->isHidden());
  EXPECT_TRUE(f.window.widgetFor("Command8")->isHidden());
  auto* timer = f.window.findChild<QTimer*>("Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 50);
  EXPECT_TRUE(timer->isActive());
}

TEST(WindowBinding, ClosingTheWindowShutsDownOnce) {
  WindowFixture f;
  f.controller.StartUp();
  f.window.show();
  // Drops the entries made while starting, so that what closing does is all that is left to
  // compare.
  f.journal->clear();
  f.window.close();
  // Closing the window has already shut the controller down; this second call must not add another
  // "close LPT1".
  f.controller.ShutDown();
  const std::vector<std::string> expected{"close LPT1"};
  EXPECT_EQ(*f.journal, expected);
}

}  // namespace

namespace {

TEST(WindowStatusBar, NamesTheSimulationAndItsSwitchDrivesTheInput) {
  TestApplication();
  // The library calls this function for a port's table row. The simulated port carries the reason
  // that the tooltip shows later and is opened before it is handed over.
  drive::PortLibrary port([](const drive::PortTableRow& row) {
    auto sim = std::make_unique<drive::SimulatedPort>(row, "/dev/parport0: brak urządzenia");
    sim->Open();
    return sim;
  });
  sky::FixedClock clock(sky::ClockReading{2004, 7, 3, 22, 0, 0});
  app::Controller controller(port, clock, QLocale::c());
  QTemporaryDir dataFolder;
  // Settings go to a temporary folder, set before the start so that no user's files are read or
  // written.
  controller.settings().SetDataFolder(dataFolder.path());
  controller.settings().SetConfigFile(ConfigPathIn(dataFolder.path()));
  app::MainWindow window(controller);
  controller.StartUp();
  window.show();

  auto* label = window.findChild<QLabel*>("portStatus");
  auto* drive = window.findChild<QCheckBox*>("simulatedDriveSwitch");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(label->text(), "LPT1: symulacja");
  // The reason, then the drive thread's priority on a line of its own.
  const QStringList tip = label->toolTip().split(QLatin1Char('\n'));
  // Stops the test if there are not two lines, as both are indexed below.
  ASSERT_EQ(tip.size(), 2) << label->toolTip().toStdString();
  EXPECT_EQ(tip[0], "/dev/parport0: brak urządzenia");
  EXPECT_EQ(tip[1], controller.drive().PriorityNote());
  // Which priority the drive thread gets depends on the machine, so either wording passes.
  EXPECT_TRUE(tip[1].contains(QStringLiteral("czasie rzeczywistym")) || tip[1].contains(QStringLiteral("zwykłym")))
      << tip[1].toStdString();
  EXPECT_TRUE(drive->isVisible());
  EXPECT_FALSE(drive->isChecked());

  // Bar value 0 is LPT1 and 1 is LPT2; the label follows at once, without a tick.
  controller.controls().VScroll15.SetValue(1);
  EXPECT_EQ(label->text(), "LPT2: symulacja");
  controller.controls().VScroll15.SetValue(0);
  controller.ControlTick();
  EXPECT_EQ(controller.state().port.driveDisabled, 1);  // off at start
  drive->click();
  // The click changes only the simulated input; the state follows when a tick reads it. The flag
  // is inverted: 1 means the drive is off.
  controller.ControlTick();
  EXPECT_EQ(controller.state().port.driveDisabled, 0);
  drive->click();
  controller.ControlTick();
  EXPECT_EQ(controller.state().port.driveDisabled, 1);
  controller.ShutDown();
  EXPECT_EQ(label->text(), "LPT1: zamknięty");
}

}  // namespace

namespace {

TEST(WindowBinding, AnUnreadableBoxIsMarkedInTheWidgetUntilCorrected) {
  WindowFixture f;
  f.controller.StartUp();
  auto* edit = qobject_cast<QLineEdit*>(f.window.widgetFor("De1"));
  ASSERT_NE(edit, nullptr);
  // Read before anything is marked, since the usual colour comes from the style and cannot be
  // written down here.
  const QColor normal = edit->palette().color(QPalette::Base);
  f.controller.controls().De1.TypeText("abc");
  // Marking and unmarking both happen in the tick, so each change of text needs one before the
  // widget is checked.
  f.controller.ControlTick();
  EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(255, 255, 0));
  EXPECT_FALSE(edit->toolTip().isEmpty());
  f.controller.controls().De1.TypeText("38");
  f.controller.ControlTick();
  EXPECT_EQ(edit->palette().color(QPalette::Base), normal);
  EXPECT_TRUE(edit->toolTip().isEmpty());
}

}  // namespace
