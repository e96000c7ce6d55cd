#pragma once
// What the benchmarks share: the one application object, a controller on
// the simulated port with the gear of a 144-tooth worm and a 200-step motor
// at 1/16 stepping, at a Warsaw-like place, aimed at Vega, and percentiles.

#include "app/controller/controller.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "sky/clock.h"

#include <QDir>
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

inline QApplication& BenchApplication() {
  static int argc = 1;
  static char name[] = "orbitrak_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The p-quantile (0..1) of the samples, the nearest sample; 0 when none.
inline double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0.0;
  std::sort(samples.begin(), samples.end());
  const std::size_t at = std::min(samples.size() - 1, static_cast<std::size_t>(p * (samples.size() - 1) + 0.5));
  return samples[at];
}

struct BenchRig {
  explicit BenchRig(sky::Clock* clockOverride = nullptr)
      : port([this](const drive::PortTableRow& row) {
          auto p = std::make_unique<drive::SimulatedPort>(row);
          p->Open();
          sim = p.get();
          return p;
        }),
        fixed(sky::ClockReading{2026, 12, 22, 22, 0, 0}),
        controller(port, clockOverride ? *clockOverride : fixed, QLocale::c()) {
    BenchApplication();
    controller.settings().SetDataFolder(dataFolder.path());  // the settings files, away from the home folder
    controller.settings().SetConfigFile(QDir(dataFolder.path()).filePath("orbitrak.conf"));
    controller.settings().SetStarterCatalogue(QString());
    // Each tick's pass is waited for as it starts: the counts are read at once.
    controller.drive().SetPassStartedHook([this] { controller.WaitForPass(std::chrono::seconds(60)); });
    controller.StartUp();
    app::Controls& c = controller.controls();
    c.VScroll15.SetValue(1);
    c.VScroll15.SetValue(0);
    c.VScroll13.SetValue(144), c.VScroll14.SetValue(3200), c.VScroll16.SetValue(144), c.VScroll17.SetValue(3200);
    c.VScroll18.SetValue(1);
    c.VScroll1.SetValue(21), c.VScroll4.SetValue(52), c.VScroll5.SetValue(14);
    c.VScroll7.SetValue(18), c.VScroll8.SetValue(37), c.VScroll9.SetValue(41);
    c.VScroll10.SetValue(38), c.VScroll11.SetValue(48), c.VScroll12.SetValue(24);
    controller.ControlTick();  // holding: the model on Vega
  }
  ~BenchRig() { controller.ShutDown(); }

  QTemporaryDir dataFolder;
  drive::SimulatedPort* sim = nullptr;
  drive::PortLibrary port;
  sky::FixedClock fixed;
  app::Controller controller;
};
