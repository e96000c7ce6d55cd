// Renders the main window offscreen into a PNG, as the README shows it:
// simulated port, start-up run, a Warsaw-like place, Vega, and a fixed clock
// at 2026-12-22 21:30:00 local winter time (20:30 UT).
// Usage: orbitrak_screenshot OUT.png [--map] [X Y W H]
//   --map: with the location map open, after a press on Kraków's place.

#include "app/controller/controller.h"
#include "app/window/main_window.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "sky/clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [--map] [X Y W H]\n", argv[0]);
    return 2;
  }
  const bool withMap = argc >= 3 && std::strcmp(argv[2], "--map") == 0;
  const int cropArg = withMap ? 3 : 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  drive::PortLibrary port([](const drive::PortTableRow& row) {
    auto sim = std::make_unique<drive::SimulatedPort>(row, "brak urządzenia");
    sim->Open();
    return sim;
  });
  sky::FixedClock clock(sky::ClockReading{2026, 12, 22, 21, 30, 0});
  QTemporaryDir dataFolder;  // files of its own, not the user's
  {
    // An earlier run has written the settings, so the window opens as it
    // does on every day but the first.
    app::Controller earlier(port, clock);
    earlier.SetDataFolder(dataFolder.path());
    earlier.StartUp();
    earlier.ShutDown();
  }
  app::Controller controller(port, clock);
  controller.SetPassesWait(true);  // the picture shows the pass's end
  controller.SetDataFolder(dataFolder.path());
  app::MainWindow window(controller);
  controller.StartUp();
  // A Warsaw-like place and Vega, set as the operator would with the bars.
  app::Controls& c = controller.controls();
  c.VScroll1.SetValue(21);
  c.VScroll4.SetValue(52);
  c.VScroll5.SetValue(14);
  c.VScroll6.SetValue(0);
  c.VScroll7.SetValue(18);
  c.VScroll8.SetValue(36);
  c.VScroll9.SetValue(56);
  c.VScroll10.SetValue(38);
  c.VScroll11.SetValue(47);
  c.VScroll12.SetValue(1);
  c.VScroll13.SetValue(100);
  c.VScroll14.SetValue(200);
  c.VScroll16.SetValue(100);
  c.VScroll17.SetValue(200);
  c.VScroll18.SetValue(100);
  c.VScroll19.SetValue(5000);
  c.VScroll15.SetValue(1);
  c.VScroll15.SetValue(0);
  c.Option1.Select();
  controller.ControlTick();
  // The drive switched on in the status bar: the mount follows Vega.
  if (auto* driveSwitch = window.findChild<QCheckBox*>(QStringLiteral("simulatedDriveSwitch"))) {
    driveSwitch->setChecked(true);
  }
  controller.ControlTick();
  if (withMap) {
    c.Picture2.Click();
    c.Picture1.MouseDown(1, 0, 3354.0f, 4445.0f);  // Kraków: 19.94 E, 50.06 N
    c.Picture1.Click();
  }
  window.show();
  QApplication::processEvents();
  QPixmap shot = window.grab();
  if (argc >= cropArg + 4) {  // optional crop x y w h, magnified 4 times, to look closely
    const QRect crop(atoi(argv[cropArg]), atoi(argv[cropArg + 1]), atoi(argv[cropArg + 2]), atoi(argv[cropArg + 3]));
    shot = shot.copy(crop).scaled(crop.size() * 4);
  }
  if (!shot.save(QString::fromLocal8Bit(argv[1]))) return 1;
  controller.ShutDown();
  return 0;
}
