// While a pass runs, only the drive thread touches the port: the ticks, the
// servers' snapshots and the window's status row only read what the drive
// thread publishes. And the window stays live: its timers run, Escape and
// the simulated "Napęd" switch stop the slew.

#include "app/window/main_window.h"
#include "drive_fixture.h"
#include "gate_pauser.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A simulated port that notes which thread calls it and whether two calls
// ever overlap.
class ThreadCheckedPort final : public drive::ParallelPort {
 public:
  explicit ThreadCheckedPort(const drive::PortTableRow& row) : inner_(row) {}
  bool Open() override {
    return Enter([&] { return inner_.Open(); });
  }
  void Close() override {
    Enter([&] {
      inner_.Close();
      return true;
    });
  }
  std::optional<uint8_t> Read(uint16_t address) override {
    std::optional<uint8_t> byte;
    Enter([&] {
      byte = inner_.Read(address);
      return true;
    });
    return byte;
  }
  bool Write(uint16_t address, uint8_t value) override {
    return Enter([&] { return inner_.Write(address, value); });
  }
  std::string Name() const override { return inner_.Name(); }
  std::string LastError() const override { return inner_.LastError(); }

  drive::SimulatedPort& inner() { return inner_; }
  // Calls from the window's thread while watch is on.
  std::atomic<int> windowCallsWhileWatched{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> drivingCalls{0};
  std::atomic<bool> watch{false};
  std::thread::id windowThread = std::this_thread::get_id();

 private:
  template <typename F>
  bool Enter(F&& call) {
    if (inCall_.fetch_add(1) != 0) ++overlaps;
    if (watch && std::this_thread::get_id() == windowThread) ++windowCallsWhileWatched;
    if (std::this_thread::get_id() != windowThread) ++drivingCalls;
    const bool result = call();
    inCall_.fetch_sub(1);
    return result;
  }
  drive::SimulatedPort inner_;
  std::atomic<int> inCall_{0};
};

TEST(DriveThread, APassAndTicksTogetherNeverTouchThePortFromTwoThreads) {
  TestApplication();
  ThreadCheckedPort* checked = nullptr;
  drive::PortLibrary port([&](const drive::PortTableRow& row) {
    auto p = std::make_unique<ThreadCheckedPort>(row);
    p->Open();
    checked = p.get();
    return p;
  });
  sky::FixedClock clock({2026, 12, 22, 22, 0, 0});
  app::Controller controller(port, clock, QLocale::c());
  QTemporaryDir folder;
  controller.settings().SetDataFolder(folder.path());
  controller.settings().SetStarterCatalogue(QString());
  GatePauser gate;
  controller.drive().SetPauser(&gate);
  controller.StartUp();
  controller.alignment().SetRefraction(false);  // the model below is set from the airless altitude
  app::MainWindow window(controller);
  window.show();
  app::Controls& c = controller.controls();
  c.Timer1.SetTimerEnabled(false);
  c.VScroll13.SetValue(144), c.VScroll14.SetValue(3200), c.VScroll16.SetValue(144), c.VScroll17.SetValue(3200);
  c.VScroll7.SetValue(18), c.VScroll10.SetValue(38);
  ASSERT_NE(checked, nullptr);
  controller.ControlTick();
  checked->inner().SetDriveEnabled(true);
  auto& model = controller.state().model;
  model.modelAltitude = sky::Tagged::Float64(controller.state().sky.targetAltitude.value() +
                                             2000.5 * controller.state().geometry.radPerStepDecAlt);
  controller.ControlTick();
  ASSERT_TRUE(controller.drive().running());
  checked->watch = true;
  gate.Slow();
  // Ticks, snapshots, the status row and the event loop, all during the pass.
  for (int k = 0; k < 40 && controller.drive().running(); ++k) {
    clock.Advance(1);
    controller.ControlTick();
    (void)controller.RemoteSnapshot();
    QTest::qWait(5);
  }
  EXPECT_TRUE(controller.drive().running()) << "the pass should outlast the ticks";
  checked->watch = false;
  ASSERT_TRUE(controller.WaitForPass(std::chrono::seconds(10)));
  EXPECT_EQ(checked->windowCallsWhileWatched.load(), 0);
  EXPECT_EQ(checked->overlaps.load(), 0);
  EXPECT_GT(checked->drivingCalls.load(), 2000);
  EXPECT_EQ(checked->inner().StepsDecAlt(), -2000);
}

TEST(DriveThread, TheWindowStaysLiveAndEscapeOrTheSimulatedSwitchStopsTheSlew) {
  for (const bool byEscape : {true, false}) {
    DriveFixture f;
    f.PassesRunInBackground();
    GatePauser gate;
    f.controller.drive().SetPauser(&gate);
    app::MainWindow window(f.controller);
    window.show();
    f.c.Timer1.SetTimerEnabled(false);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    f.SetVega();
    f.controller.ControlTick();
    auto* driveSwitch = window.findChild<QCheckBox*>(QStringLiteral("simulatedDriveSwitch"));
    ASSERT_NE(driveSwitch, nullptr);
    driveSwitch->click();
    ASSERT_TRUE(f.sim->DriveEnabled());
    f.s.model.modelAltitude = sky::Tagged::Float64(f.s.sky.targetAltitude.value() - 3000.5 * f.radDecAlt());
    gate.Allow(30);
    f.controller.ControlTick();
    ASSERT_TRUE(gate.WaitUntilEntered(31));
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    // The event loop runs during the pass, and the window's own poll shows it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan && f.c.Text10.text() == "2972"; }, 5000));
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(f.c.Text10.text(), "2972");
    gate.Slow();
    if (byEscape) {
      QTest::keyClick(&window, Qt::Key_Escape);
    } else {
      driveSwitch->click();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.controller.drive().running(); }, 5000));
    const int64_t emitted = f.sim->StepsDecAlt();
    EXPECT_LE(emitted, 34) << (byEscape ? "Escape" : "switch");
    EXPECT_EQ(f.s.steps.doneDecAlt.value(), -emitted);
    auto* message = window.findChild<QLabel*>(QStringLiteral("message"));
    ASSERT_NE(message, nullptr);
    const QString shown = message->toolTip();  // the whole message
    EXPECT_TRUE(shown.contains(byEscape ? QStringLiteral("Esc") : QStringLiteral("Napęd wyłączony")))
        << shown.toStdString();
  }
}

}  // namespace
