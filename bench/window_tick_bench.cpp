// One control tick with the window built, as the program runs it: the clock
// moves a second, so every sidereal, hour-angle and horizontal box and its
// widget is rewritten.

#include "app/controller.h"
#include "app/main_window.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "sky/clock.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QApplication& Application() {
  static int argc = 1;
  static char name[] = "orbitrak-bench";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *application;
}

void BM_WindowControlTick(benchmark::State& state) {
  Application();
  drive::PortLibrary port([](const drive::PortTableRow& row) {
    auto sim = std::make_unique<drive::SimulatedPort>(row);
    sim->Open();
    return sim;
  });
  sky::FixedClock clock(sky::ClockReading{2004, 7, 3, 22, 0, 0});
  app::Controller controller(port, clock, QLocale::c());
  QTemporaryDir dataFolder;  // the settings files, away from the home folder
  controller.SetDataFolder(dataFolder.path());
  controller.SetStarterCatalogue(QString());
  app::MainWindow window(controller);
  controller.StartUp();
  app::Controls& c = controller.controls();
  c.VScroll1.SetValue(21);
  c.VScroll4.SetValue(52);
  c.VScroll10.SetValue(38);
  window.show();
  for (auto _ : state) {
    clock.Advance(1);
    controller.ControlTick();
    benchmark::DoNotOptimize(controller.state().sky.targetAzimuth);
  }
  controller.ShutDown();
}
BENCHMARK(BM_WindowControlTick);

}  // namespace
