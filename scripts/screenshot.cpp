// Renders the main window offscreen into a PNG, as the README shows it:
// simulated port, start-up run, a Warsaw-like place, Vega, a fixed clock at
// 2026-12-22 21:30:00 local winter time (20:30 UT), and the planetarium
// servers on their usual ports (scripts/make-screenshots makes the pictures).
// Usage: orbitrak_screenshot OUT.png [--map | --alignment] [X Y W H]
//   --map: with the location map open, after a press on Kraków's place.
//   --alignment: the alignment dialog alone, after six stars centred on a
//   simulated mount with the "typical" errors.

#include "align/simulated_mount.h"
#include "align/sky_survey.h"
#include "app/controller/controller.h"
#include "app/program/translations.h"
#include "app/servers/remote_servers.h"
#include "app/window/alignment_dialog.h"
#include "app/window/main_window.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "sky/clock.h"
#include "sky/refraction.h"

#include <QDir>
#include <QApplication>
#include <QCheckBox>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Six stars of the evening, each slewed to, centred on the simulated
// mount (its counters where its tube truly points at the star, and the
// model moved with them) and added.
void AlignOnSixStars(app::Controller& controller, drive::SimulatedPort& sim, const align::MountErrors& errors) {
  struct Star {
    const char* name;
    int h, m, s, d, dm, ds;
  };
  const Star stars[] = {{"DENEB", 20, 42, 13, 45, 21, 40},    {"CAPELLA", 5, 18, 25, 46, 1, 26},
                        {"ALDEBARAN", 4, 37, 18, 16, 33, 41}, {"DUBHE", 11, 5, 11, 61, 37, 6},
                        {"BETELGEUSE", 5, 56, 25, 7, 24, 30}, {"POLLUX", 7, 46, 40, 27, 58, 0}};
  app::Controls& c = controller.controls();
  app::ControllerState& s = controller.state();
  for (const Star& star : stars) {
    c.VScroll7.SetValue(star.h), c.VScroll8.SetValue(star.m), c.VScroll9.SetValue(star.s);
    c.VScroll10.SetValue(star.d), c.VScroll11.SetValue(star.dm), c.VScroll12.SetValue(star.ds);
    c.Combo1.SetText(QString::fromLatin1(star.name));
    controller.ControlTick();
    const align::SimulatedMount mount(align::MountKind::Equatorial, s.sky.latitude.value(), errors,
                                      s.geometry.radPerStepRaAz, s.geometry.radPerStepDecAlt);
    const sky::EquatorialPlace seen = sky::ApparentEquatorial(
        sky::RefractionConstantsFor(1010, 10), s.sky.latitude.value(), {s.sky.hourAngle.value(), s.sky.declination.value()});
    const std::optional<align::StepCounts> counts = mount.CountsPointingAt({seen.hourAngleRad, seen.declinationRad});
    if (!counts) continue;
    s.model.modelHourAngle += static_cast<double>(counts->raAz - sim.StepsRaAz()) * s.geometry.radPerStepRaAz;
    s.model.modelDeclination = sky::Tagged::Float64(
        s.model.modelDeclination.value() + static_cast<double>(counts->decAlt - sim.StepsDecAlt()) * s.geometry.radPerStepDecAlt);
    sim.SetSteps(counts->raAz, counts->decAlt);
    controller.AddAlignmentPoint(c.Combo1.text());
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [--map] [X Y W H]\n", argv[0]);
    return 2;
  }
  const bool withMap = argc >= 3 && std::strcmp(argv[2], "--map") == 0;
  const bool withAlignment = argc >= 3 && std::strcmp(argv[2], "--alignment") == 0;
  const int cropArg = withMap || withAlignment ? 3 : 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  app::InstallPolishTranslations(application);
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
    earlier.settings().SetDataFolder(dataFolder.path());
    earlier.settings().SetConfigFile(QDir(dataFolder.path()).filePath("orbitrak.conf"));
    earlier.StartUp();
    earlier.ShutDown();
  }
  app::Controller controller(port, clock);
  controller.settings().SetDataFolder(dataFolder.path());
  controller.settings().SetConfigFile(QDir(dataFolder.path()).filePath("orbitrak.conf"));
  align::MountErrors errors;
  errors.terms = align::TypicalProfile().terms;
  if (withAlignment) controller.SetSimulatedMountErrors(errors);
  app::MainWindow window(controller);
  // The picture shows each pass's end: the tick that starts one waits for it.
  controller.drive().SetPassStartedHook([&controller] { controller.WaitForPass(std::chrono::seconds(60)); });
  controller.StartUp();
  // The servers as the program starts them: on 127.0.0.1, ports 4030 and
  // 10001 (a port another program holds shows as such).
  app::RemoteServers servers(controller, app::RemoteOptions{});
  servers.ShowIn([&window](QWidget* entry) { window.addStatusEntry(entry); });
  servers.Start();
  if (!servers.lx200().listening() || !servers.stellarium().listening()) {
    std::fprintf(stderr, "%s: ports 4030 and 10001 must be free for the picture; try again\n", argv[0]);
    return 3;
  }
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
  if (drive::SimulatedPort* sim = port.Simulation(); withAlignment && sim != nullptr) {
    // Set up with the drive off, the mount aimed by hand at Vega, then on.
    sim->SetDriveEnabled(false);
    c.VScroll13.SetValue(144), c.VScroll14.SetValue(3200), c.VScroll16.SetValue(144), c.VScroll17.SetValue(3200);
    c.VScroll18.SetValue(1);
    c.Option2.Click();
    controller.ControlTick();
    sim->SetDriveEnabled(true);
    controller.ControlTick();
    AlignOnSixStars(controller, *sim, errors);
    app::AlignmentDialog* dialog = window.openAlignmentDialog();
    QApplication::processEvents();
    const bool saved = dialog->grab().save(QString::fromLocal8Bit(argv[1]));
    controller.ShutDown();
    return saved ? 0 : 1;
  }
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
