// The port belongs to the pass that is writing to it: shut-down and a change
// of port while a write hangs (longer than a stop waits) return without
// closing the port under the write; the port is closed once the pass has let
// go of it, and a pass stopped by the change says where the mount is left.

#include "app/controller/controller.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "qt_app.h"
#include "sky/clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// What happened to LPT1's backend, kept apart from it so that it can still be
// read once the backend is gone.
struct PortWatch {
  std::atomic<int> writes{0};
  std::atomic<int> holdAtWrite{-1};  // this write hangs until released
  std::atomic<bool> released{false};
  std::atomic<int> insideWrite{0};
  std::atomic<int> closes{0};
  std::atomic<bool> driveOn{false};
  std::atomic<int> destructions{0};
  std::atomic<bool> closedUnderWrite{false};
  std::atomic<bool> usedAfterClose{false};
  std::atomic<int64_t> stepsDecAlt{0};  // the mount's count when its port went
};

// The simulated mount behind a device whose write can hang.
class HangingPort final : public drive::ParallelPort {
 public:
  HangingPort(const drive::PortTableRow& row, std::shared_ptr<PortWatch> watch)
      : inner_(row), watch_(std::move(watch)) {
    inner_.Open();
  }
  ~HangingPort() override {
    if (watch_->insideWrite.load() > 0) watch_->closedUnderWrite = true;
    watch_->stepsDecAlt = inner_.StepsDecAlt();
    *gone_ = true;
    ++watch_->destructions;
  }
  bool Open() override { return true; }
  void Close() override {
    if (watch_->insideWrite.load() > 0) watch_->closedUnderWrite = true;
    closed_ = true;
    ++watch_->closes;
  }
  std::optional<uint8_t> Read(uint16_t address) override {
    if (closed_) watch_->usedAfterClose = true;
    inner_.SetDriveEnabled(watch_->driveOn.load());
    return inner_.Read(address);
  }
  bool Write(uint16_t address, uint8_t value) override {
    const std::shared_ptr<PortWatch> watch = watch_;  // both outlive this port
    const std::shared_ptr<std::atomic<bool>> gone = gone_;
    if (closed_) watch->usedAfterClose = true;
    ++watch->insideWrite;
    if (++watch->writes == watch->holdAtWrite.load()) {
      const auto until = std::chrono::steady_clock::now() + 20s;
      while (!watch->released.load() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(100us);
    }
    if (gone->load()) {  // freed under the write: touch nothing more
      --watch->insideWrite;
      return false;
    }
    const bool written = inner_.Write(address, value);
    --watch->insideWrite;
    return written;
  }
  std::string Name() const override { return "zawieszany"; }
  std::string LastError() const override { return ""; }

 private:
  drive::SimulatedPort inner_;
  std::shared_ptr<PortWatch> watch_;
  std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
  bool closed_ = false;
};

struct HangingPortFixture {
  HangingPortFixture()
      : port([this](const drive::PortTableRow& row) -> std::unique_ptr<drive::ParallelPort> {
          if (row.portSelect != 0) {
            auto other = std::make_unique<drive::SimulatedPort>(row);
            other->Open();  // its switch is off
            return other;
          }
          return std::make_unique<HangingPort>(row, watch);
        }),
        clock(sky::ClockReading{2026, 12, 22, 22, 0, 0}),
        controller(port, clock, QLocale::c()),
        c(controller.controls()),
        s(controller.state()) {
    TestApplication();
    controller.settings().SetDataFolder(dataFolder.path());
    controller.settings().SetConfigFile(QDir(dataFolder.path()).filePath("orbitrak.conf"));
    controller.settings().SetStarterCatalogue(QString());
    controller.StartUp();
    c.VScroll15.SetValue(1);  // LPT1 chosen, as the settings would choose it
    c.VScroll15.SetValue(0);
    c.VScroll18.SetValue(1);
    c.VScroll7.SetValue(18), c.VScroll8.SetValue(37), c.VScroll9.SetValue(41);  // Vega
    c.VScroll10.SetValue(38), c.VScroll11.SetValue(48), c.VScroll12.SetValue(24);
    controller.status().SetHook([this](const QString& text) { message = text; });
  }

  // Starts a pass of some thousands of pulses whose fifth write hangs.
  void StartHangingPass() {
    controller.ControlTick();  // drive off: the model follows the object
    watch->driveOn = true;
    s.model.modelAltitude = sky::Tagged::Float64(s.sky.targetAltitude.value() + 5000.5 * s.geometry.radPerStepDecAlt);
    watch->holdAtWrite = watch->writes.load() + 5;
    controller.ControlTick();
  }
  bool FinishPasses() {
    return WaitFor([&] {
      controller.ControlTick();
      return !controller.drive().running();
    });
  }
  bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds timeout = 10s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  std::shared_ptr<PortWatch> watch = std::make_shared<PortWatch>();
  QTemporaryDir dataFolder;
  drive::PortLibrary port;
  sky::FixedClock clock;
  app::Controller controller;
  app::Controls& c;
  app::ControllerState& s;
  QString message;
};

enum class Closer { ShutDown, PortChange };

class PortUnderAHangingWrite : public testing::TestWithParam<Closer> {};

TEST_P(PortUnderAHangingWrite, IsClosedOnlyOnceThePassHasLetGo) {
  HangingPortFixture f;
  f.StartHangingPass();
  ASSERT_TRUE(f.message.isEmpty() || !f.message.contains(QStringLiteral("Zapis"))) << f.message.toStdString();
  ASSERT_TRUE(f.controller.drive().running());
  const int closesBefore = f.watch->closes.load();
  const int destructionsBefore = f.watch->destructions.load();
  ASSERT_TRUE(f.WaitFor([&] {
    return f.watch->insideWrite.load() == 1 && f.watch->writes.load() >= f.watch->holdAtWrite;
  })) << f.watch->insideWrite.load()
      << " " << f.watch->writes.load() << " " << f.watch->holdAtWrite.load();

  if (GetParam() == Closer::ShutDown) {
    f.controller.ShutDown();
  } else {
    f.c.VScroll15.SetValue(1);
    EXPECT_EQ(f.port.Describe(), "LPT2: symulacja");
  }
  // Back while the write still hangs: the caller did not wait for it, and
  // the port it hangs in is still open.
  EXPECT_EQ(f.watch->insideWrite.load(), 1);
  EXPECT_EQ(f.watch->closes.load(), closesBefore);

  f.watch->released = true;
  ASSERT_TRUE(f.WaitFor([&] { return f.watch->closes.load() == closesBefore + 1; })) << "never closed";
  EXPECT_FALSE(f.watch->closedUnderWrite.load());
  EXPECT_FALSE(f.watch->usedAfterClose.load());
  if (GetParam() == Closer::PortChange) {
    ASSERT_TRUE(f.FinishPasses());
    // The pulses that reached the old port before the stop are the model's.
    ASSERT_TRUE(f.WaitFor([&] { return f.watch->destructions.load() == destructionsBefore + 1; }));
    EXPECT_GT(std::abs(f.watch->stepsDecAlt.load()), 0);
    EXPECT_EQ(std::fabs(f.s.steps.doneDecAlt.value()), static_cast<double>(std::abs(f.watch->stepsDecAlt.load())));
    EXPECT_TRUE(f.message.contains(QStringLiteral("Ruch zatrzymany zmianą portu"))) << f.message.toStdString();
    EXPECT_TRUE(f.message.contains(QStringLiteral("teleskop nie jest na obiekcie"))) << f.message.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Closers, PortUnderAHangingWrite, testing::Values(Closer::ShutDown, Closer::PortChange),
                         [](const testing::TestParamInfo<Closer>& info) {
                           return std::string(info.param == Closer::ShutDown ? "ShutDown" : "PortChange");
                         });

}  // namespace
