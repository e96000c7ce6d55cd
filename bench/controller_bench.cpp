// One Recalculate plus UpdateHorizontal as the control tick runs them: the
// boxes read as texts, every result box rewritten.

#include "app/controller.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "sky/clock.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_ControllerRecalculateAndUpdateHorizontal(benchmark::State& state) {
  drive::PortLibrary port([](const drive::PortTableRow& row) {
    auto sim = std::make_unique<drive::SimulatedPort>(row);
    sim->Open();
    return sim;
  });
  sky::FixedClock clock(sky::ClockReading{2004, 7, 3, 22, 0, 0});
  app::Controller controller(port, clock, QLocale::c());
  QTemporaryDir dataFolder;  // start-up reads and shut-down writes the settings here
  controller.SetDataFolder(dataFolder.path());
  controller.StartUp();
  app::Controls& c = controller.controls();
  c.VScroll1.SetValue(21);
  c.VScroll4.SetValue(52);
  c.VScroll5.SetValue(14);
  c.VScroll7.SetValue(18);
  c.VScroll8.SetValue(36);
  c.VScroll9.SetValue(56);
  c.VScroll10.SetValue(38);
  c.VScroll11.SetValue(47);
  c.VScroll12.SetValue(1);
  for (auto _ : state) {
    controller.Recalculate();
    controller.UpdateHorizontal();
    benchmark::DoNotOptimize(controller.state().sky.targetAzimuth);
  }
  controller.ShutDown();
}
BENCHMARK(BM_ControllerRecalculateAndUpdateHorizontal);

}  // namespace
