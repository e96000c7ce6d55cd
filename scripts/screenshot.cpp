// Renders the main window offscreen into a PNG, as the README shows it:
// simulated port, start-up run, a fixed clock.
// Usage: orbitrak_screenshot OUT.png [X Y W H]

#include "app/controller.h"
#include "app/main_window.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "sky/clock.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  drive::PortLibrary port([](const drive::PortTableRow& row) {
    auto sim = std::make_unique<drive::SimulatedPort>(row, "brak urządzenia");
    sim->Open();
    return sim;
  });
  sky::FixedClock clock(sky::ClockReading{2026, 12, 22, 21, 30, 0});
  app::Controller controller(port, clock);
  app::MainWindow window(controller);
  controller.StartUp();
  window.show();
  QApplication::processEvents();
  QPixmap shot = window.grab();
  if (argc >= 6) {  // optional crop x y w h, magnified 4 times, to look closely
    const QRect crop(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    shot = shot.copy(crop).scaled(crop.size() * 4);
  }
  if (!shot.save(QString::fromLocal8Bit(argv[1]))) return 1;
  controller.ShutDown();
  return 0;
}
