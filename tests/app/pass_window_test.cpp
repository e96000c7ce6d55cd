// A long stepping pass with the window shown: the countdown and the bar are
// painted while it runs, and the window handles the operator meanwhile.

#include "app/window/main_window.h"
#include "drive_fixture.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(PassWindow, CountdownIsPaintedDuringThePassAndTheWindowStaysLive) {
  DriveFixture f;
  app::MainWindow window(f.controller);  // the window follows each pass as the program does
  window.show();
  f.c.Timer1.SetTimerEnabled(false);  // the test runs the ticks itself
  f.controller.ControlTick();
  QApplication::processEvents();

  auto* countdown = qobject_cast<QLineEdit*>(window.widgetFor(QStringLiteral("Text10")));
  auto* plus = qobject_cast<QPushButton*>(window.widgetFor(QStringLiteral("Command4")));
  ASSERT_NE(countdown, nullptr);
  ASSERT_NE(plus, nullptr);
  PaintCounter counter;
  countdown->installEventFilter(&counter);

  // "Delta" 5000 and 300 pulses: a pass of a good fraction of a second.
  f.c.VScroll18.SetValue(5000);
  f.Drive(true);
  f.s.model.modelAltitude = sky::Tagged::Float64(f.s.sky.targetAltitude.value() + 300.5 * f.radDecAlt());
  bool timerRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });
  ASSERT_TRUE(QMetaObject::invokeMethod(plus, "click", Qt::QueuedConnection));

  f.controller.ControlTick();
  ASSERT_TRUE(f.controller.drive().running());
  EXPECT_EQ(f.s.steps.nudgeDecAlt, 0);  // the pass took the nudges so far
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.controller.drive().running(); }, 60000));
  EXPECT_EQ(f.s.steps.doneDecAlt.value(), 300);
  EXPECT_GE(counter.paints, 3);  // painted while it ran, not only at its end
  EXPECT_TRUE(timerRan);         // events were handled meanwhile
  EXPECT_EQ(countdown->text(), "1");
  EXPECT_EQ(f.s.steps.nudgeDecAlt, 1);  // the click made during the pass counts in the next pass
}

}  // namespace

namespace {

TEST(PassWindow, TypingWithTheKeyboardLastsUntilTabAndAnOutsideChangeIsWhole) {
  DriveFixture f;
  app::MainWindow window(f.controller);
  window.show();
  f.c.Timer1.SetTimerEnabled(false);
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* edit = qobject_cast<QLineEdit*>(window.widgetFor(QStringLiteral("De1")));
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, "3");
  EXPECT_TRUE(f.c.De1.editing());
  QTest::keyClicks(edit, "8");
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_FALSE(f.c.De1.editing());
  EXPECT_EQ(f.c.De1.text(), "38");

  window.widgetFor(QStringLiteral("RA1"))->clearFocus();
  auto* ra = qobject_cast<QLineEdit*>(window.widgetFor(QStringLiteral("RA1")));
  ra->setText("7");  // as a screen reader or a test tool sets it, without focus
  EXPECT_EQ(f.c.RA1.text(), "7");
  EXPECT_FALSE(f.c.RA1.editing());
}

}  // namespace

namespace {

TEST(PassWindow, LongStatusEntriesNeverWidenTheWindow) {
  DriveFixture f;
  app::MainWindow window(f.controller);
  window.show();
  f.c.Timer1.SetTimerEnabled(false);
  QApplication::processEvents();
  const QSize size = window.size();
  auto* lx200 = new QLabel(QStringLiteral("LX200 :4030 [8]"));
  auto* stellarium = new QLabel(QStringLiteral("Stellarium :10001 [8]"));
  window.addStatusEntry(lx200);
  window.addStatusEntry(stellarium);
  // A long slew's worth of counts on both axes of the simulated mount.
  for (int k = 0; k < 123456; ++k) f.port.Write(888, 2), f.port.Write(888, 6);
  for (int k = 0; k < 98765; ++k) f.port.Write(888, 4), f.port.Write(888, 6);
  auto* steps = window.findChild<QLabel*>(QStringLiteral("simulatedSteps"));
  ASSERT_NE(steps, nullptr);
  // The counts are shown from the window's thread, at most every 30 ms.
  (void)QTest::qWaitFor([&] { return steps->text().contains(QStringLiteral("-98765")); }, 1000);
  QApplication::processEvents();
  EXPECT_TRUE(steps->text().contains(QStringLiteral("-123456"))) << steps->text().toStdString();
  EXPECT_EQ(window.size(), size);
}

}  // namespace
