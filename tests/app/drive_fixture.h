#pragma once
// A controller on the simulated port, as the program runs without hardware:
// a drive switch, a mount that counts the steps it is sent, a fixed clock,
// and the gear of a 144-tooth worm with a 200-step motor at 1/16 stepping.

#include "app/controller/controller.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"
#include "qt_app.h"
#include "sky/clock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

// ClockType is sky::FixedClock unless a test wants another (the accelerated
// clock takes its speed after the start reading).
// More lines for orbitrak.conf before the start ("[drive]\naxesTogether=1\n").
// The user's number format, C unless a test wants another.
struct WithConfig {
  std::string text;
  QLocale locale = QLocale::c();
};

template <typename ClockType = sky::FixedClock>
struct BasicDriveFixture {
  template <typename... ClockArguments>
  explicit BasicDriveFixture(sky::ClockReading start = {2026, 12, 22, 22, 0, 0}, ClockArguments... clockArguments)
      : BasicDriveFixture(WithConfig{}, start, clockArguments...) {}
  template <typename... ClockArguments>
  BasicDriveFixture(const WithConfig& extra, sky::ClockReading start, ClockArguments... clockArguments)
      : port([this](const drive::PortTableRow& row) {
          auto p = std::make_unique<drive::SimulatedPort>(row);
          p->Open();
          sim = p.get();
          return p;
        }),
        clock(start, clockArguments...),
        controller(port, clock, extra.locale),
        c(controller.controls()),
        s(controller.state()) {
    TestApplication();
    // A first start in a scratch folder, without the starter catalogue.
    controller.settings().SetDataFolder(dataFolder.path());
    controller.settings().SetConfigFile(QDir(dataFolder.path()).filePath("config/orbitrak.conf"));
    // Refraction off, stored as the operator would leave it: the target is
    // the object's place itself, as the drive's own tests expect. The
    // alignment tests turn it on.
    QDir(dataFolder.path()).mkpath("config");
    if (QFile config(QDir(dataFolder.path()).filePath("config/orbitrak.conf")); config.open(QIODevice::WriteOnly)) {
      config.write("[align]\nrefraction=0\n");
      config.write(extra.text.c_str());
    }
    controller.settings().SetStarterCatalogue(QString());
    // Each tick's pass is waited for as it starts and then finished as the
    // window finishes it: the byte traces and counts are read at once.
    WaitForEachPass();
    controller.StartUp();
    // LPT1 chosen, as the settings would choose it.
    c.VScroll15.SetValue(1);
    c.VScroll15.SetValue(0);
    SetBars(c.VScroll13, 144, c.VScroll14, 3200);
    SetBars(c.VScroll16, 144, c.VScroll17, 3200);
    c.VScroll18.SetValue(1);  // "Delta" 1: the shortest pause
    SetPlace(21, 0, 0, 52, 14, 0);
    controller.status().SetHook([this](const QString& text) { message = text; });
  }

  // Every pass that starts is waited for (with a generous timeout) before
  // the call that started it returns.
  void WaitForEachPass() {
    controller.drive().SetPassStartedHook([this] {
      if (!controller.WaitForPass(kPassTimeout)) ADD_FAILURE() << "the pass did not end";
    });
  }
  // Passes run on as the program runs them; the test follows them itself.
  void PassesRunInBackground() { controller.drive().SetPassStartedHook({}); }
  static constexpr std::chrono::seconds kPassTimeout{60};

  static void SetBars(app::ScrollBar& a, int va, app::ScrollBar& b, int vb) {
    a.SetValue(va);
    b.SetValue(vb);
  }
  void SetPlace(int lonD, int lonM, int lonS, int latD, int latM, int latS) {
    c.VScroll1.SetValue(lonD), c.VScroll2.SetValue(lonM), c.VScroll3.SetValue(lonS);
    c.VScroll4.SetValue(latD), c.VScroll5.SetValue(latM), c.VScroll6.SetValue(latS);
  }
  // Vega: about 12° up on the fixture's evening, never below the horizon here.
  void SetVega() { SetObject(18, 37, 41, 38, 48, 24); }
  // Every component of a negative declination carries its sign.
  void SetObject(int h, int m, int sec, int d, int dm, int ds) {
    c.VScroll7.SetValue(h), c.VScroll8.SetValue(m), c.VScroll9.SetValue(sec);
    c.VScroll10.SetValue(d), c.VScroll11.SetValue(dm), c.VScroll12.SetValue(ds);
  }
  // An object on the meridian now (right ascension = sidereal time, to the
  // second), at the given declination: its altitude is 90° - latitude + dec.
  void SetObjectOnMeridian(int d, int dm, int ds) {
    controller.Recalculate();
    c.VScroll7.SetValue(c.Text1.text().toInt());
    c.VScroll8.SetValue(c.Text2.text().toInt());
    c.VScroll9.SetValue(c.Text3.text().toInt());
    c.VScroll10.SetValue(d), c.VScroll11.SetValue(dm), c.VScroll12.SetValue(ds);
  }
  void Drive(bool on) { sim->SetDriveEnabled(on); }
  // Adds a catalogue object as the editor would hold it, at the list's end.
  void AddCatalogueObject(const char* name, const char* const texts[6]) {
    const int index = static_cast<int>(c.Combo1.items().size());
    s.catalogue[7 * index] = QString::fromLatin1(name);
    for (int j = 1; j <= 6; ++j) s.catalogue[7 * index + j] = QString::fromLatin1(texts[j - 1]);
    c.Combo1.AddItem(index, QString::fromLatin1(name));
  }

  // Model minus target in steps on both axes of the mount type, the Ra/Az
  // axis the shorter way round.
  std::pair<double, double> OffsetSteps() const {
    const auto& m = s.model;
    const auto& p = s.sky;
    double decAlt, raAz;
    if (s.mountType == 0) {
      decAlt = m.modelAltitude.value() - p.targetAltitude.value();
      raAz = m.modelAzimuth.value() - p.targetAzimuth.value();
    } else {
      decAlt = m.modelDeclination.value() - p.declination.value();
      raAz = m.modelHourAngle - p.hourAngle.value();
    }
    return {decAlt / radDecAlt(), std::remainder(raAz, 2 * M_PI) / radRaAz()};
  }

  double radDecAlt() const { return s.geometry.radPerStepDecAlt; }
  double radRaAz() const { return s.geometry.radPerStepRaAz; }

  QTemporaryDir dataFolder;
  drive::SimulatedPort* sim = nullptr;
  drive::PortLibrary port;
  ClockType clock;
  app::Controller controller;
  QString message;  // the status message as last shown
  app::Controls& c;
  app::ControllerState& s;
};

using DriveFixture = BasicDriveFixture<>;
