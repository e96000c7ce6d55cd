// Alignment through the controller on the simulated port: refraction and the
// fitted model between the object and the pointing model, the points and
// align.dat, the simulated mount aimed by hand and its true sky, the
// --sim-errors option, and a night with the "rough" mount: six stars
// centred and added, then go-tos measured against the simulated truth.

#include "drive_fixture.h"
#include "loopback_client.h"

#include "app/servers/remote_server.h"
#include "app/window/main_window.h"

#include "align/simulated_mount.h"
#include "align/sky_survey.h"
#include "app/controller/sim_errors_option.h"
#include "drive/step_generator.h"
#include "sky/equatorial.h"
#include "sky/refraction.h"
#include "sky/sidereal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

namespace {

constexpr double kArcsecPerRad = 180.0 * 3600.0 / M_PI;
constexpr double kRadPerDeg = M_PI / 180.0;

struct NoPause final : drive::Pauser {
  void Pause(int64_t) override {}
};

std::string ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

void WriteFile(const QString& path, const std::string& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The fixture on an equatorial mount with Vega in the boxes, tracking.
struct Tracking {
  Tracking() {
    f.controller.drive().SetPauser(&pause);
    f.c.Option2.Click();
    f.SetVega();
    f.controller.ControlTick();
    f.Drive(true);
    f.controller.ControlTick();
  }
  QString AlignmentFile() const { return f.controller.alignment().Path(); }
  NoPause pause;
  DriveFixture f;
};

// ---- refraction ----

TEST(AlignmentRefraction, RaisesTheTargetAndKeepsTheHorizonRuleOnTheTrueAltitude) {
  DriveFixture f;
  f.c.Option1.Click();  // alt-azimuth: the model is the altitude itself
  f.SetVega();
  f.controller.ControlTick();
  EXPECT_EQ(f.s.model.modelAltitude.value(), f.s.sky.targetAltitude.value());  // off: exactly the object

  f.controller.alignment().SetRefraction(true);
  f.controller.ControlTick();
  const sky::RefractionConstants k = sky::RefractionConstantsFor(1010, 10);
  const double raised = f.s.model.modelAltitude.value() - f.s.sky.targetAltitude.value();
  EXPECT_NEAR(raised, sky::ApparentAltitude(k, f.s.sky.targetAltitude.value()) - f.s.sky.targetAltitude.value(), 1e-12);
  EXPECT_GT(raised * kArcsecPerRad, 200.0);  // Vega at about 12 degrees: some 4'
  EXPECT_EQ(f.s.model.modelAzimuth.value(), f.s.sky.targetAzimuth.value());

  // 0.1 degrees below the horizon: refraction lifts it above, the drive
  // still refuses it.
  f.Drive(true);
  f.SetObjectOnMeridian(-37, -52, 0);
  f.controller.ControlTick();
  ASSERT_LT(f.s.sky.targetAltitude.value(), 0.0);
  ASSERT_GT(sky::ApparentAltitude(k, f.s.sky.targetAltitude.value()), 0.0);
  EXPECT_TRUE(f.c.Text21.visible());
}

TEST(AlignmentRefraction, SettingsAreKeptInTheConfigFile) {
  QString config;
  {
    DriveFixture f;
    EXPECT_FALSE(f.controller.alignment().refractionOn());  // the fixture's stored choice
    f.controller.alignment().SetRefraction(true);
    f.controller.alignment().SetPressureHpa(955);
    f.controller.alignment().SetTemperatureC(-99);  // held at the range's end
    EXPECT_EQ(f.controller.alignment().temperatureC(), -40);
    ASSERT_TRUE(f.controller.SaveSettings());
    config = QString::fromStdString(ReadFile(f.controller.settings().ConfigPath()));
  }
  EXPECT_TRUE(config.contains("refraction=1")) << config.toStdString();
  EXPECT_TRUE(config.contains("pressureHpa=955"));
  EXPECT_TRUE(config.contains("temperatureC=-40"));
}

// ---- points ----

TEST(AlignmentPoints, RefusedWhileTheDriveIsOffOrTheObjectIsDown) {
  DriveFixture f;
  f.SetVega();
  f.controller.ControlTick();
  EXPECT_FALSE(f.controller.AddAlignmentPoint("VEGA"));
  EXPECT_TRUE(f.message.contains("napęd wyłączony")) << f.message.toStdString();
  EXPECT_TRUE(f.controller.alignment().Points().empty());
  EXPECT_FALSE(QFile::exists(f.controller.alignment().Path()));
}

TEST(AlignmentPoints, OnePointIsASyncAndStaysThroughARestart) {
  Tracking t;
  DriveFixture& f = t.f;
  // The mount stands 100 steps east of where the model believes: one point
  // moves the model's idea by that much, IH takes it.
  f.s.model.modelHourAngle += 100 * f.radRaAz();
  ASSERT_TRUE(f.controller.AddAlignmentPoint("  VEGA "));
  ASSERT_EQ(f.controller.alignment().Points().size(), 1u);
  EXPECT_EQ(f.controller.alignment().Points()[0].name, "VEGA");
  const align::PointingFit& fit = f.controller.alignment().fit();
  ASSERT_EQ(fit.fitted.size(), 2u);
  EXPECT_EQ(fit.fitted[0].term, align::Term::IH);
  // observed = axes + IH: the star stands 100 steps short of the axes.
  EXPECT_NEAR(fit.fitted[0].valueRad, -100 * f.radRaAz(), 1e-9);
  // The next pass drives no step: the model is where the target now wants it.
  f.controller.ControlTick();
  EXPECT_LE(std::fabs(f.s.steps.doneRaAz.value()), 1.0);
  // The planetarium sees the object, not the raw axes.
  const remote::TelescopeSnapshot seen = f.controller.RemoteSnapshot();
  EXPECT_NEAR(seen.rightAscension, f.s.sky.rightAscension.value(), 0.5);

  ASSERT_TRUE(f.controller.SaveSettings());
  const std::string file = ReadFile(t.AlignmentFile());
  EXPECT_NE(file.find("star "), std::string::npos);
  // A second run on the same folder finds the point.
  drive::PortLibrary port;
  sky::FixedClock clock({2026, 12, 22, 22, 0, 0});
  app::Controller again(port, clock, QLocale::c());
  again.settings().SetDataFolder(f.dataFolder.path());
  again.settings().SetConfigFile(f.controller.settings().ConfigPath());
  again.StartUp();
  ASSERT_EQ(again.alignment().Points().size(), 1u);
  EXPECT_EQ(again.alignment().Points()[0].name, "VEGA");
  EXPECT_NEAR(again.alignment().fit().fitted[0].valueRad, -100 * f.radRaAz(), 1e-9);
  again.ShutDown();
}

struct SiteChange {
  const char* name;
  std::function<void(DriveFixture&)> change;
  const char* what;  // as the message names it
};

class AlignmentSiteChange : public testing::TestWithParam<SiteChange> {};

TEST_P(AlignmentSiteChange, PutsThePointsAsideAndComingBackBringsThemBack) {
  Tracking t;
  DriveFixture& f = t.f;
  ASSERT_TRUE(f.controller.AddAlignmentPoint("VEGA"));
  ASSERT_TRUE(f.controller.AddAlignmentPoint("VEGA2"));
  f.controller.ControlTick();
  ASSERT_EQ(f.controller.alignment().Points().size(), 2u);
  const std::string saved = ReadFile(t.AlignmentFile());
  // Going back: every bar as it was, the equatorial mount again.
  app::ScrollBar* bars[] = {&f.c.VScroll2, &f.c.VScroll5, &f.c.VScroll13, &f.c.VScroll17};
  std::vector<int> before;
  for (app::ScrollBar* bar : bars) before.push_back(bar->value());
  auto undo = [&] {
    for (std::size_t i = 0; i < before.size(); ++i) bars[i]->SetValue(before[i]);
    f.c.Option2.Click();
    f.controller.ConfigureGermanMount({});
  };
  GetParam().change(f);
  f.controller.ControlTick();
  EXPECT_TRUE(f.controller.alignment().Points().empty());
  EXPECT_TRUE(f.controller.alignment().fit().fitted.empty());
  EXPECT_EQ(f.controller.alignment().pointsAside(), 2);
  EXPECT_TRUE(f.message.contains("punkty odłożone: zmiana " + QString::fromUtf8(GetParam().what) + " (2 punkty)"))
      << f.message.toStdString();
  // The file keeps them with their site.
  EXPECT_EQ(ReadFile(t.AlignmentFile()), saved);
  undo();
  f.controller.ControlTick();
  ASSERT_EQ(f.controller.alignment().Points().size(), 2u);
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("Przywrócono odłożone punkty wyrównania (2 punkty)")))
      << f.message.toStdString();
  EXPECT_EQ(f.controller.alignment().pointsAside(), 0);
  EXPECT_FALSE(f.controller.alignment().fit().fitted.empty());
  // Away again, and a new point there drops the set aside for good: coming
  // back finds only the new point's site, not the old points.
  GetParam().change(f);
  f.controller.ControlTick();
  if (f.s.sky.targetAltitude.value() >= 0.0) {
    ASSERT_TRUE(f.controller.AddAlignmentPoint("NEW")) << f.message.toStdString();
    EXPECT_EQ(f.controller.alignment().pointsAside(), 0);
    EXPECT_EQ(ReadFile(f.controller.alignment().BackupPath()), saved);
    undo();
    f.controller.ControlTick();
    EXPECT_TRUE(f.controller.alignment().Points().empty());
    EXPECT_EQ(f.controller.alignment().pointsAside(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AlignmentSiteChange,
    testing::Values(SiteChange{"Latitude",
                               [](DriveFixture& f) { f.c.VScroll5.SetValue((f.c.VScroll5.value() + 10) % 60); },
                               "miejsca"},
                    SiteChange{"Longitude",
                               [](DriveFixture& f) { f.c.VScroll2.SetValue((f.c.VScroll2.value() + 10) % 60); },
                               "miejsca"},
                    SiteChange{"MountType", [](DriveFixture& f) { f.c.Option1.Click(); }, "typu montażu"},
                    SiteChange{"GermanKind",
                               [](DriveFixture& f) {
                                 app::GermanMountSettings german;
                                 german.german = true;
                                 f.controller.ConfigureGermanMount(german);
                               },
                               "rodzaju montażu (niemiecki)"},
                    SiteChange{"GearDecAlt", [](DriveFixture& f) { f.c.VScroll17.SetValue(1600); }, "przełożeń"},
                    SiteChange{"GearRaAz", [](DriveFixture& f) { f.c.VScroll13.SetValue(180); }, "przełożeń"}),
    [](const testing::TestParamInfo<SiteChange>& info) { return std::string(info.param.name); });

// A planetarium that writes the site back rounded moves it by a second or
// so: the fit cannot notice that, and the points stay.
TEST(AlignmentPoints, APlaceChangeUnderAnArcMinuteKeepsThePoints) {
  Tracking t;
  DriveFixture& f = t.f;
  ASSERT_TRUE(f.controller.AddAlignmentPoint("VEGA"));
  for (app::ScrollBar* bar : {&f.c.VScroll3, &f.c.VScroll6}) {
    bar->SetValue(bar->value() < 30 ? bar->value() + 20 : bar->value() - 20);
    f.controller.ControlTick();
    EXPECT_EQ(f.controller.alignment().Points().size(), 1u) << bar->name();
    EXPECT_EQ(f.controller.alignment().pointsAside(), 0);
  }
}

// Deleting points with the drive on leaves the mount where it stands,
// whatever the model did for the old target.
TEST(AlignmentPoints, DeletingWithTheDriveOnHoldsTheMountWhereItStands) {
  struct Deletion {
    const char* name;
    std::function<void(app::Controller&)> run;
  };
  const Deletion deletions[] = {
      {"clear", [](app::Controller& c) { c.ClearAlignmentPoints(); }},
      {"delete", [](app::Controller& c) { c.DeleteAlignmentPoint(0); }},
  };
  for (const Deletion& d : deletions) {
    Tracking t;
    DriveFixture& f = t.f;
    // A model 2000 steps off: without it the target jumps by that much.
    f.s.model.modelHourAngle += 2000 * f.radRaAz();
    ASSERT_TRUE(f.controller.AddAlignmentPoint("VEGA"));
    f.controller.ControlTick();
    ASSERT_LE(std::fabs(f.s.steps.doneRaAz.value()), 1.0);
    d.run(f.controller);
    EXPECT_TRUE(f.controller.alignment().Points().empty()) << d.name;
    f.controller.ControlTick();
    EXPECT_LE(std::fabs(f.s.steps.doneRaAz.value()), 30.0) << d.name;
    EXPECT_LE(std::fabs(f.s.steps.doneDecAlt.value()), 30.0) << d.name;
  }
}

TEST(AlignmentPoints, AHalfTypedLatitudeIsNoNewSite) {
  Tracking t;
  DriveFixture& f = t.f;
  ASSERT_TRUE(f.controller.AddAlignmentPoint("VEGA"));
  f.c.W2.BeginEditing();
  f.c.W2.SetText("1");
  f.controller.ControlTick();
  EXPECT_EQ(f.controller.alignment().Points().size(), 1u);
}

TEST(AlignmentPoints, DeleteOneAndClearAll) {
  Tracking t;
  DriveFixture& f = t.f;
  for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(f.controller.AddAlignmentPoint(name));
  f.controller.DeleteAlignmentPoint(1);
  ASSERT_EQ(f.controller.alignment().Points().size(), 2u);
  EXPECT_EQ(f.controller.alignment().Points()[1].name, "C");
  f.controller.DeleteAlignmentPoint(7);  // no such point: nothing
  EXPECT_EQ(f.controller.alignment().Points().size(), 2u);
  f.controller.ClearAlignmentPoints();
  EXPECT_TRUE(f.controller.alignment().Points().empty());
  EXPECT_EQ(ReadFile(t.AlignmentFile()).find("star "), std::string::npos);
}

TEST(AlignmentFile, DamagedFileIsKeptAsBadAndGivesNoPoints) {
  DriveFixture f;
  const std::string bad = "ORBITRAK align 1\r\nsite nonsense\r\n";
  WriteFile(f.controller.alignment().Path(), bad);
  drive::PortLibrary port;
  sky::FixedClock clock({2026, 12, 22, 22, 0, 0});
  app::Controller again(port, clock, QLocale::c());
  QString message;
  again.status().SetHook([&](const QString& m) { message = m; });
  again.settings().SetDataFolder(f.dataFolder.path());
  again.settings().SetConfigFile(f.controller.settings().ConfigPath());
  again.StartUp();
  EXPECT_TRUE(again.alignment().Points().empty());
  EXPECT_TRUE(message.contains("align.dat")) << message.toStdString();
  EXPECT_TRUE(message.contains("align.dat.bad")) << message.toStdString();
  EXPECT_EQ(ReadFile(f.controller.alignment().Path() + ".bad"), bad);
  again.ShutDown();
}

// ---- the simulated mount ----

// "niebo: RA hh:mm:ss.s Dec ±dd:mm:ss": the right ascension in arc-seconds
// on the sky at the declination of Vega, and the declination in arc-seconds.
std::optional<std::pair<double, double>> SkyOf(const QString& text) {
  const QRegularExpressionMatch m =
      QRegularExpression(R"(^niebo: RA (\d\d):(\d\d):(\d\d\.\d) Dec ([+-])(\d\d):(\d\d):(\d\d)$)").match(text);
  if (!m.hasMatch()) return std::nullopt;
  const double ra = (m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 + m.captured(3).toDouble()) * 15.0;
  const double dec = (m.captured(5).toDouble() * 3600 + m.captured(6).toDouble() * 60 + m.captured(7).toDouble()) *
                     (m.captured(4) == "-" ? -1 : 1);
  return std::pair{ra * std::cos(38.8 * kRadPerDeg), dec};
}

// Terms of the other mount type are not applied, and the status row says
// which and why, for as long as that mount type is chosen.
TEST(SimulatedMountErrorsOption, TermsOfTheOtherMountTypeAreRefusedWithAMessage) {
  DriveFixture f;
  f.c.Option2.Click();
  align::MountErrors errors;
  errors.terms[align::Term::MA] = 3600 * align::kRadPerArcsec;
  errors.terms[align::Term::TF] = 60 * align::kRadPerArcsec;  // both kinds have it
  errors.terms[align::Term::AN] = 1800 * align::kRadPerArcsec;
  errors.terms[align::Term::AW] = -1200 * align::kRadPerArcsec;
  f.controller.SetSimulatedMountErrors(errors);
  f.controller.ControlTick();
  const QString onEquatorial = QString::fromUtf8(
      "--sim-errors: pominięte błędy montażu azymutalnego (AN, AW): wybrany jest montaż paralaktyczny (Ra/Dec)");
  EXPECT_TRUE(f.message.contains(onEquatorial)) << f.message.toStdString();
  EXPECT_FALSE(f.message.contains(QStringLiteral("TF"))) << f.message.toStdString();

  f.c.Option1.Click();
  f.controller.ControlTick();
  EXPECT_FALSE(f.message.contains(onEquatorial)) << f.message.toStdString();
  EXPECT_TRUE(f.message.contains(QString::fromUtf8(
      "--sim-errors: pominięte błędy montażu paralaktycznego (MA): wybrany jest montaż azymutalny (Alt/Az)")))
      << f.message.toStdString();

  // Only the mount type's own terms: nothing to say.
  align::MountErrors own;
  own.terms[align::Term::AN] = 1800 * align::kRadPerArcsec;
  own.terms[align::Term::TF] = 60 * align::kRadPerArcsec;
  f.controller.SetSimulatedMountErrors(own);
  f.controller.ControlTick();
  EXPECT_FALSE(f.message.contains(QStringLiteral("--sim-errors"))) << f.message.toStdString();
}

TEST(SimulatedMountSky, AimedByHandWhileTheDriveIsOffThenMovedOnlyByPulses) {
  DriveFixture f;
  f.c.Option2.Click();
  align::MountErrors errors;
  errors.terms[align::Term::MA] = 3600 * align::kRadPerArcsec;
  errors.terms[align::Term::CH] = 600 * align::kRadPerArcsec;
  f.controller.SetSimulatedMountErrors(errors);
  EXPECT_TRUE(f.controller.SimulatedSkyText().isEmpty() == false);
  f.SetObject(18, 37, 41, 38, 48, 24);
  f.controller.ControlTick();
  // Held by hand on Vega: the sky in the middle of the field is the boxes',
  // to half a step (1.4").
  const QString held = f.controller.SimulatedSkyText();
  const std::optional<std::pair<double, double>> place = SkyOf(held);
  ASSERT_TRUE(place) << held.toStdString();
  EXPECT_NEAR(place->first, (18 * 3600 + 37 * 60 + 41) * 15.0 * std::cos(38.8 * kRadPerDeg), 1.5) << held.toStdString();
  EXPECT_NEAR(place->second, 38 * 3600 + 48 * 60 + 24, 1.5) << held.toStdString();
  // The counts are where the errors put the axes, far from the ideal.
  const int64_t raAz = f.sim->StepsRaAz();
  EXPECT_GT(std::llabs(raAz - std::llround(f.s.sky.hourAngle.value() / f.radRaAz())), 100);

  // Drive on, a go-to elsewhere: only the pulses move the mount, and the
  // uncorrected errors show on the sky.
  f.Drive(true);
  f.controller.ControlTick();
  f.SetObject(5, 35, 17, -5, -23, 0);
  const int64_t before = f.sim->StepsRaAz();
  f.controller.ControlTick();
  EXPECT_EQ(f.sim->StepsRaAz() - before, -static_cast<int64_t>(f.s.steps.doneRaAz.value()));
  EXPECT_FALSE(f.controller.SimulatedSkyText().startsWith("niebo: RA 05:35:1"));
}

TEST(SimulatedMountSky, NoOptionNoSkyAndTheCountsStayTheirOwn) {
  DriveFixture f;
  f.SetVega();
  f.controller.ControlTick();
  EXPECT_TRUE(f.controller.SimulatedSkyText().isEmpty());
  EXPECT_EQ(f.sim->StepsRaAz(), 0);
  EXPECT_EQ(f.sim->StepsDecAlt(), 0);
}

// ---- the option ----

struct OptionCase {
  const char* name;
  QStringList arguments;
  bool good;
  bool given;
  double maArcsec;
  QStringList rest;
};

class SimErrorsOption : public testing::TestWithParam<OptionCase> {};

TEST_P(SimErrorsOption, TakesItsValueAndLeavesTheRest) {
  const OptionCase& c = GetParam();
  QStringList arguments = c.arguments;
  QString error;
  const std::optional<app::SimErrorsOption> option = app::TakeSimErrorsOption(arguments, &error);
  ASSERT_EQ(option.has_value(), c.good) << error.toStdString();
  if (!c.good) {
    EXPECT_TRUE(error.startsWith("--sim-errors: ")) << error.toStdString();
    return;
  }
  EXPECT_EQ(option->given, c.given);
  EXPECT_NEAR(option->errors.terms[align::Term::MA], c.maArcsec * align::kRadPerArcsec, 1e-15);
  EXPECT_EQ(arguments, c.rest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimErrorsOption,
    testing::Values(
        OptionCase{"Absent", {"orbitrak", "--lx200-port", "0"}, true, false, 0, {"orbitrak", "--lx200-port", "0"}},
        OptionCase{
            "Spaced", {"orbitrak", "--sim-errors", "MA=3600,ZERO1=5", "-h"}, true, true, 3600, {"orbitrak", "-h"}},
        OptionCase{"Joined", {"orbitrak", "--sim-errors=ma=-1.5"}, true, true, -1.5, {"orbitrak"}},
        OptionCase{"EmptyIsNoErrors", {"orbitrak", "--sim-errors="}, true, true, 0, {"orbitrak"}},
        OptionCase{"MissingValue", {"orbitrak", "--sim-errors"}, false, false, 0, {}},
        OptionCase{"BadNumber", {"orbitrak", "--sim-errors", "MA=x"}, false, false, 0, {}},
        OptionCase{"UnknownTerm", {"orbitrak", "--sim-errors", "XX=1"}, false, false, 0, {}},
        OptionCase{"TooLarge", {"orbitrak", "--sim-errors", "CH=40000"}, false, false, 0, {}},
        OptionCase{
            "OneMountKindWithFlexure", {"orbitrak", "--sim-errors", "MA=3600,TF=60"}, true, true, 3600, {"orbitrak"}},
        OptionCase{"BothMountKinds", {"orbitrak", "--sim-errors", "MA=3600,AN=60"}, false, false, 0, {}},
        OptionCase{"BothMountKindsJoined", {"orbitrak", "--sim-errors=ia=5,ih=5"}, false, false, 0, {}}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// ---- a night with the rough mount ----

std::chrono::steady_clock::time_point gNow{};

struct RoughNight {
  RoughNight() : f({2026, 12, 22, 21, 0, 0}, 60.0, [] { return gNow; }) {
    f.controller.drive().SetPauser(&pause);
    f.c.Option2.Click();
    f.controller.alignment().SetRefraction(true);
    errors.terms = align::RoughProfile().terms;
    f.controller.SetSimulatedMountErrors(errors);
  }

  // Sky time passes: `minutes` at the clock's 60-fold speed.
  void Wait(double minutes) { gNow += std::chrono::milliseconds(static_cast<int64_t>(minutes * 1000)); }

  // The boxes take the place of the given azimuth and altitude now, to the
  // whole second and arc-second.
  void EnterPlace(double azimuthDeg, double altitudeDeg) {
    f.controller.Recalculate();
    const double latitude = f.s.sky.latitude.value();
    const align::SkyPlace e = align::EquatorialOf(latitude, {azimuthDeg * kRadPerDeg, altitudeDeg * kRadPerDeg});
    const double ra = sky::RightAscensionOf(f.s.sky.localSiderealTime.value(), e.raAzRad);
    const int64_t s = std::llround(ra) % 86400;
    const int64_t a = std::llround(std::fabs(e.decAltRad) * kArcsecPerRad);
    const int sign = e.decAltRad < 0 ? -1 : 1;
    f.SetObject(static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60),
                sign * static_cast<int>(a / 3600), sign * static_cast<int>(a / 60 % 60),
                sign * static_cast<int>(a % 60));
  }

  align::SimulatedMount Mount() const {
    return align::SimulatedMount(align::MountKind::Equatorial, f.s.sky.latitude.value(), errors, f.radRaAz(),
                                 f.radDecAlt());
  }

  // Where the object of the last tick is seen, refracted by the simulated sky.
  align::SkyPlace SeenObject() const {
    const sky::EquatorialPlace p =
        sky::ApparentEquatorial(sky::RefractionConstantsFor(1010, 10), f.s.sky.latitude.value(),
                                {f.s.sky.hourAngle.value(), f.s.sky.declination.value()});
    return {p.hourAngleRad, p.declinationRad};
  }

  // Angle between the object and where the simulated tube truly points.
  double ErrorArcsec() const {
    return align::SeparationRad(Mount().TruePointingAt({f.sim->StepsRaAz(), f.sim->StepsDecAlt()}), SeenObject()) *
           kArcsecPerRad;
  }

  // The operator centres the star: the mount's counters where its tube
  // truly points at it, give or take a step, and the model moved with them
  // as it follows every step it sends.
  void Centre(std::mt19937_64& random) {
    std::uniform_int_distribution<int> jitter(-1, 1);
    const std::optional<align::StepCounts> counts = Mount().CountsPointingAt(SeenObject());
    ASSERT_TRUE(counts);
    const int64_t raAz = counts->raAz + jitter(random), decAlt = counts->decAlt + jitter(random);
    f.s.model.modelHourAngle += static_cast<double>(raAz - f.sim->StepsRaAz()) * f.radRaAz();
    f.s.model.modelDeclination = sky::Tagged::Float64(
        f.s.model.modelDeclination.value() + static_cast<double>(decAlt - f.sim->StepsDecAlt()) * f.radDecAlt());
    f.sim->SetSteps(raAz, decAlt);
  }

  NoPause pause;
  align::MountErrors errors;
  BasicDriveFixture<sky::AcceleratedClock> f;
};

TEST(AlignmentNight, SixStarsOnTheRoughMountThenTwentyGoTosLandWithinEightArcSeconds) {
  RoughNight n;
  DriveFixture::SetBars(n.f.c.VScroll13, 144, n.f.c.VScroll14, 3200);
  std::mt19937_64 random(15);
  // The first star by hand with the drive off, then the drive on.
  const double altitudesDeg[] = {30, 65, 45, 25, 75, 55};
  n.EnterPlace(30, altitudesDeg[0]);
  n.f.controller.ControlTick();
  EXPECT_LT(n.ErrorArcsec(), 3.0);  // aimed by hand
  n.f.Drive(true);
  n.f.controller.ControlTick();
  ASSERT_TRUE(n.f.controller.AddAlignmentPoint("S1"));
  double unalignedWorst = 0;
  for (int k = 1; k < 6; ++k) {
    n.Wait(4);
    n.EnterPlace(30 + 60 * k, altitudesDeg[k]);
    n.f.controller.ControlTick();  // the go-to
    unalignedWorst = std::max(unalignedWorst, n.ErrorArcsec());
    n.Centre(random);
    ASSERT_TRUE(n.f.controller.AddAlignmentPoint(QStringLiteral("S%1").arg(k + 1)));
    n.f.controller.ControlTick();
  }
  ASSERT_EQ(n.f.controller.alignment().Points().size(), 6u);
  EXPECT_GT(unalignedWorst, 600.0);  // the model was needed

  std::uniform_real_distribution<double> azimuth(0, 360), altitude(20, 80);
  double sumSquares = 0, worst = 0;
  for (int i = 0; i < 20; ++i) {
    n.Wait(2);
    n.EnterPlace(azimuth(random), altitude(random));
    n.f.controller.ControlTick();  // the slew
    n.Wait(0.5);
    n.f.controller.ControlTick();  // tracking on
    const double error = n.ErrorArcsec();
    EXPECT_LE(error, 8.0) << "go-to " << i;
    sumSquares += error * error;
    worst = std::max(worst, error);
  }
  const double rms = std::sqrt(sumSquares / 20);
  std::printf("rough mount, 6 stars centred to a step, 20 go-tos: RMS %.1f\", max %.1f\"\n", rms, worst);
  EXPECT_LE(rms, 5.0);
}

// The same night through a planetarium client over a real loopback LX200
// connection, with the window shown (offscreen; the test runs the ticks):
// each star slewed to with :MS#, centred with :Mn#..:Mw# and :Qn#..:Qw# at
// the find, centre and guide rates, and added with :CM#; then 20 go-tos.
struct ClientNight : RoughNight {
  ClientNight() : window(f.controller) {
    // The moves are timed by the sky's own accelerated time, so that the
    // rates are multiples of the sidereal rate of this sky.
    f.controller.centring().SetTimeSource([origin = gNow] { return origin + (gNow - origin) * 60; });
    f.c.Timer1.SetTimerEnabled(false);
    f.WaitForEachPass();  // the window follows passes; the test's ticks wait for them
    window.show();
    EXPECT_TRUE(lx200.Listen(QHostAddress::LocalHost, 0, nullptr));
    client = std::make_unique<LoopbackClient>(lx200.port());
  }

  static QByteArray TargetCommands(const remote::Target& t) {
    const int ra = t.rightAscensionSeconds, dec = std::abs(t.declinationArcSeconds);
    char text[96];
    // Tenths of a second, as some clients send them.
    std::snprintf(text, sizeof text, ":Sr%02d:%02d:%02d.0#:Sd%c%02d*%02d:%02d.0#", ra / 3600, ra / 60 % 60, ra % 60,
                  t.declinationArcSeconds < 0 ? '-' : '+', dec / 3600, dec / 60 % 60, dec % 60);
    return text;
  }
  // The place of the given azimuth and altitude now.
  remote::Target PlaceNow(double azimuthDeg, double altitudeDeg) {
    f.controller.Recalculate();
    const align::SkyPlace e =
        align::EquatorialOf(f.s.sky.latitude.value(), {azimuthDeg * kRadPerDeg, altitudeDeg * kRadPerDeg});
    return remote::RoundTarget(sky::RightAscensionOf(f.s.sky.localSiderealTime.value(), e.raAzRad), e.decAltRad);
  }
  void GoTo(const remote::Target& t) {
    ASSERT_EQ(client->Ask(TargetCommands(t) + ":MS#", 3), "110");
    ASSERT_TRUE(Pump([&] { return f.c.RA1.text().toInt() == t.rightAscensionSeconds / 3600; }));
    f.controller.ControlTick();  // the slew
  }
  // The ticks of `seconds` of the sky's time, 50 ms of it apart.
  void Ticks(double seconds) {
    for (double left = seconds; left > 1e-9; left -= 0.05) {
      gNow += std::chrono::nanoseconds(static_cast<int64_t>(std::min(left, 0.05) * 1e9 / 60));
      f.controller.ControlTick();
    }
  }
  // The operator looks through the eyepiece (the simulated truth) and
  // presses the planetarium's direction buttons until the star is centred
  // to within a step on both axes. Returns the presses made.
  int CentreWithTheDirectionButtons() {
    int presses = 0;
    for (int round = 0; round < 8; ++round) {
      const std::optional<align::StepCounts> counts = Mount().CountsPointingAt(SeenObject());
      if (!counts) return presses;
      // The hour-angle axis the shorter way round: a turn is 144 x 3200 steps.
      const int64_t turn = 144 * 3200;
      int64_t raAz = (counts->raAz - f.sim->StepsRaAz()) % turn;
      if (raAz > turn / 2) raAz -= turn;
      if (raAz < -turn / 2) raAz += turn;
      const int64_t off[2] = {raAz, counts->decAlt - f.sim->StepsDecAlt()};
      if (std::llabs(off[0]) <= 1 && std::llabs(off[1]) <= 1) return presses;
      for (int axis = 0; axis < 2; ++axis) {
        const int64_t steps = off[axis];
        if (std::llabs(steps) <= 1) continue;
        // The counts grow with the model's hour angle and declination: west
        // raises the hour angle, north the declination.
        const char* direction = axis == 0 ? (steps > 0 ? "w" : "e") : (steps > 0 ? "n" : "s");
        const double arcsec = std::llabs(steps) * (axis == 0 ? f.radRaAz() : f.radDecAlt()) * kArcsecPerRad;
        // Find, centre or guide: the slowest that takes under 3 s.
        const double sidereal = 15.041;
        const char* rate = arcsec > 3 * 8 * sidereal ? "RM" : arcsec > 3 * 0.5 * sidereal ? "RC" : "RG";
        const double multiple = rate[1] == 'M' ? 64 : rate[1] == 'C' ? 8 : 0.5;
        const auto centringAxis =
            axis == 0 ? app::Centring::Axis::RaAz : app::Centring::Axis::DecAlt;
        client->Send(QByteArray(":") + rate + "#:M" + direction + "#");
        if (!Pump([&] { return f.controller.centring().moving(centringAxis); })) return presses;
        Ticks(arcsec / (multiple * sidereal));
        client->Send(QByteArray(":Q") + direction + "#");
        if (!Pump([&] { return !f.controller.centring().moving(centringAxis); })) return presses;
        f.controller.ControlTick();
        ++presses;
      }
    }
    return presses;
  }

  app::MainWindow window;
  app::RemoteServer lx200{app::Protocol::Lx200, f.controller};
  std::unique_ptr<LoopbackClient> client;
};

TEST(AlignmentNight, SixStarsSyncedFromAPlanetariumAfterCentringWithItsDirectionButtonsThenTwentyGoTos) {
  ClientNight n;
  DriveFixture::SetBars(n.f.c.VScroll13, 144, n.f.c.VScroll14, 3200);
  ASSERT_TRUE(n.client->connected());
  const double altitudesDeg[] = {30, 65, 45, 25, 75, 55};
  // The first star by hand with the drive off, then the drive on.
  const remote::Target first = n.PlaceNow(30, altitudesDeg[0]);
  ASSERT_EQ(n.client->Ask(ClientNight::TargetCommands(first) + ":MS#", 3), "110");
  ASSERT_TRUE(Pump([&] { return n.f.c.RA1.text().toInt() == first.rightAscensionSeconds / 3600; }));
  n.f.controller.ControlTick();
  n.f.Drive(true);
  n.f.controller.ControlTick();
  double unalignedWorst = 0;
  int presses = 0;
  for (int k = 0; k < 6; ++k) {
    if (k > 0) {
      n.Wait(4);
      n.GoTo(n.PlaceNow(30 + 60 * k, altitudesDeg[k]));
      unalignedWorst = std::max(unalignedWorst, n.ErrorArcsec());
    }
    presses += n.CentreWithTheDirectionButtons();
    EXPECT_LT(n.ErrorArcsec(), 6.0) << "star " << k + 1 << " centred";
    // The planetarium's sync on the star it slewed to.
    const remote::Target star = remote::RoundTarget(n.f.s.sky.rightAscension.value(), n.f.s.sky.declination.value());
    ASSERT_EQ(n.client->Ask(ClientNight::TargetCommands(star) + ":CM#", 2 + 17), "11Zsynchronizowano#");
    ASSERT_TRUE(Pump([&] { return n.f.controller.alignment().Points().size() == static_cast<std::size_t>(k + 1); }))
        << n.f.message.toStdString();
    // The refit takes the mount off the star by no more than the point's
    // residual (none for a single sync).
    n.f.controller.ControlTick();
    const double residual = n.f.controller.alignment().Points().back().residualArcsec.value_or(0.0);
    EXPECT_LT(n.ErrorArcsec(), 6.0 + residual) << "star " << k + 1 << " after its point";
  }
  ASSERT_EQ(n.f.controller.alignment().Points().size(), 6u);
  EXPECT_GT(unalignedWorst, 600.0);  // the model was needed
  EXPECT_GE(presses, 5);             // and the direction buttons, for each star slewed to

  std::mt19937_64 random(16);
  std::uniform_real_distribution<double> azimuth(0, 360), altitude(20, 80);
  double sumSquares = 0, worst = 0;
  for (int i = 0; i < 20; ++i) {
    n.Wait(2);
    n.GoTo(n.PlaceNow(azimuth(random), altitude(random)));
    n.Wait(0.5);
    n.f.controller.ControlTick();  // tracking on
    const double error = n.ErrorArcsec();
    EXPECT_LE(error, 8.0) << "go-to " << i;
    sumSquares += error * error;
    worst = std::max(worst, error);
  }
  const double rms = std::sqrt(sumSquares / 20);
  std::printf(
      "rough mount, 6 stars centred over LX200 (%d direction presses) and synced, 20 go-tos: RMS %.1f\", max %.1f\"\n",
      presses, rms, worst);
  EXPECT_LE(rms, 5.0);
}

// ---- syncs each followed at once by the next go-to ----

// A planetarium that syncs on the star it slewed to and sends the next
// go-to in the same breath, to the program as it runs: passes on the drive
// thread, the window's ticks in between, the client's bytes handled while a
// tracking pass has just been started. `rough`: the rough mount, each star
// centred by hand before its sync; else an ideal mount, synced as it lands.
// Pulses that wait, while held, until a moment of real time has passed: a
// tracking pass then still runs when the client's next bytes are handled.
class HeldPause final : public drive::Pauser {
 public:
  void HoldFor(std::chrono::milliseconds span) {
    until_.store((std::chrono::steady_clock::now() + span).time_since_epoch().count(), std::memory_order_release);
  }
  void Pause(int64_t) override {
    while (std::chrono::steady_clock::now().time_since_epoch().count() < until_.load(std::memory_order_acquire)) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }

 private:
  std::atomic<std::chrono::steady_clock::rep> until_{0};
};

struct HurriedNight : ClientNight {
  explicit HurriedNight(bool rough) {
    f.controller.drive().SetPauser(&held);
    f.PassesRunInBackground();
    if (!rough) errors.terms = align::TermValues{};
    f.controller.SetSimulatedMountErrors(errors);
  }
  // The client's star as the simulated sky shows it now, refracted.
  align::SkyPlace Seen(const remote::Target& t) {
    const double hourAngle = sky::HourAngleRadians(
        sky::HourAngleSeconds(f.s.sky.localSiderealTime, remote::TargetRightAscension(t), 86400), 86400);
    const sky::EquatorialPlace p = sky::ApparentEquatorial(
        sky::RefractionConstantsFor(1010, 10), f.s.sky.latitude.value(), {hourAngle, remote::TargetDeclination(t)});
    return {p.hourAngleRad, p.declinationRad};
  }
  double ErrorFrom(const remote::Target& t) {
    return align::SeparationRad(Mount().TruePointingAt({f.sim->StepsRaAz(), f.sim->StepsDecAlt()}), Seen(t)) *
           kArcsecPerRad;
  }
  // Ticks of the sky's time, 50 ms apart, the client's bytes handled in
  // between as the event loop would.
  void Run(double seconds) {
    for (double left = seconds; left > 1e-9; left -= 0.05) {
      gNow += std::chrono::nanoseconds(static_cast<int64_t>(std::min(left, 0.05) * 1e9 / 60));
      f.controller.ControlTick();
      QCoreApplication::processEvents();
    }
  }
  // Until the mount has come to rest on its target, a second of tracking,
  // then a tick a second of the sky later, which starts a tracking pass of
  // some five steps, held for 100 ms: what the client sends next meets it.
  void Settle() {
    for (int i = 0; i < 400 && (f.controller.drive().slewing() || f.controller.drive().running()); ++i) {
      Run(0.05);
      f.controller.WaitForPass(std::chrono::milliseconds(500));
    }
    Run(1.0);
    f.controller.WaitForPass(std::chrono::milliseconds(500));
    held.HoldFor(std::chrono::milliseconds(100));
    gNow += std::chrono::nanoseconds(static_cast<int64_t>(1.0 * 1e9 / 60));
    f.controller.ControlTick();
    EXPECT_TRUE(f.controller.drive().running());
  }
  // The operator centres the client's star exactly (the model follows the
  // steps), with no pass running.
  void CentreOn(const remote::Target& t) {
    f.controller.WaitForPass(std::chrono::milliseconds(2000));
    const std::optional<align::StepCounts> counts = Mount().CountsPointingAt(Seen(t));
    ASSERT_TRUE(counts);
    const int64_t turn = 144 * 3200;
    int64_t raAz = (counts->raAz - f.sim->StepsRaAz()) % turn;
    if (raAz > turn / 2) raAz -= turn;
    if (raAz < -turn / 2) raAz += turn;
    const int64_t decAlt = counts->decAlt - f.sim->StepsDecAlt();
    f.s.model.modelHourAngle += static_cast<double>(raAz) * f.radRaAz();
    f.s.model.modelDeclination =
        sky::Tagged::Float64(f.s.model.modelDeclination.value() + static_cast<double>(decAlt) * f.radDecAlt());
    f.sim->SetSteps(f.sim->StepsRaAz() + raAz, f.sim->StepsDecAlt() + decAlt);
  }
  // Whether the object boxes hold the target's right ascension.
  bool BoxesHold(const remote::Target& t) {
    const int ra = t.rightAscensionSeconds;
    return f.c.RA1.text().toInt() == ra / 3600 && f.c.RA2.text().toInt() == ra / 60 % 60 &&
           f.c.RA3.text().toInt() == ra % 60;
  }
  // The sync on `star` and at once the go-to to `next`, in one write; back
  // when the go-to has been taken into the boxes (at once, or after the
  // pass the sync waited for), the ticks running meanwhile.
  void SyncThenGoTo(const remote::Target& star, const remote::Target& next) {
    client->Send(TargetCommands(star) + ":CM#" + TargetCommands(next) + ":MS#");
    // "11", the sync's text, "11" and the go-to's "0".
    EXPECT_EQ(client->Receive(2 + 17 + 3), "11Zsynchronizowano#110");
    // The server carries out one go-to a client sends in 50 ms of real
    // time, and a held pass ends after 100 ms of it: the window's ticks run
    // meanwhile, the sky's time standing (a tenth of a second of the sky
    // moves it by 1.5", which the points need not carry).
    EXPECT_TRUE(Pump([&] {
      if (BoxesHold(next)) return true;
      f.controller.ControlTick();
      return false;
    }));
  }
  HeldPause held;
  void GoToNow(const remote::Target& t) {
    ASSERT_EQ(client->Ask(TargetCommands(t) + ":MS#", 3), "110");
    ASSERT_TRUE(Pump([&] { return BoxesHold(t); }));
  }
};

struct HurriedCase {
  const char* name;
  bool rough;
  int points;
  double firstOffArcsec;  // the first sync taken this far off its star
  int run;
};

class HurriedSyncs : public testing::TestWithParam<HurriedCase> {};

TEST_P(HurriedSyncs, NeverDivergeAndEveryGoToLands) {
  const HurriedCase& c = GetParam();
  HurriedNight n(c.rough);
  DriveFixture::SetBars(n.f.c.VScroll13, 144, n.f.c.VScroll14, 3200);
  ASSERT_TRUE(n.client->connected());
  std::mt19937_64 random(100 + c.run);
  std::uniform_real_distribution<double> azimuth(0, 360), altitude(25, 75);
  // A place to go to now, away from the pole, where a mount with a degree
  // of collimation error cannot point.
  const auto place = [&] {
    for (;;) {
      const remote::Target t = n.PlaceNow(azimuth(random), altitude(random));
      if (std::abs(t.declinationArcSeconds) < 80 * 3600) return t;
    }
  };
  // The first star by hand with the drive off, then the drive on; the
  // first sync taken off the star, as on a star not quite centred.
  remote::Target star = place();
  n.GoToNow(star);
  n.f.controller.ControlTick();
  n.f.controller.WaitForPass(std::chrono::milliseconds(2000));
  n.f.Drive(true);
  n.Settle();
  n.f.controller.WaitForPass(std::chrono::milliseconds(2000));
  const int64_t off =
      std::llround(c.firstOffArcsec / (n.f.radRaAz() * kArcsecPerRad) / std::cos(n.f.s.sky.declination.value()));
  n.f.sim->SetSteps(n.f.sim->StepsRaAz() + off, n.f.sim->StepsDecAlt());
  n.f.s.model.modelHourAngle += static_cast<double>(off) * n.f.radRaAz();
  n.Run(1.0);
  for (int k = 0; k < c.points; ++k) {
    remote::Target next = n.PlaceNow(30 + 360.0 * (k + 1) / c.points + 20 * (k % 2), 25 + 12 * (k % 5));
    if (std::abs(next.declinationArcSeconds) >= 80 * 3600) next = place();
    n.SyncThenGoTo(star, next);
    star = next;
    n.Wait(0.05);
    n.Settle();
    if (c.rough && k + 1 < c.points) n.CentreOn(star);
  }
  ASSERT_TRUE(Pump([&] { return n.f.controller.alignment().Points().size() == static_cast<std::size_t>(c.points); }));
  const align::PointingFit& fit = n.f.controller.alignment().fit();
  EXPECT_TRUE(fit.refusal.empty()) << fit.refusal;
  ASSERT_TRUE(fit.rmsArcsec);
  EXPECT_LT(*fit.rmsArcsec, 40.0);
  double worst = 0, sumSquares = 0;
  const int goTos = 8;
  for (int i = 0; i < goTos; ++i) {
    n.Wait(1);
    const remote::Target target = place();
    n.GoToNow(target);
    n.Settle();
    n.f.controller.WaitForPass(std::chrono::milliseconds(2000));
    const double error = n.ErrorFrom(target);
    EXPECT_LE(error, c.firstOffArcsec + 8.0) << "go-to " << i;
    worst = std::max(worst, error);
    sumSquares += error * error;
  }
  const double rms = std::sqrt(sumSquares / goTos);
  EXPECT_LE(rms, c.firstOffArcsec / 2 + 5.0);
  std::printf("%s: %d syncs each followed at once by a go-to, fit RMS %.1f\", %d go-tos RMS %.1f\", max %.1f\"\n",
              c.name, c.points, *fit.rmsArcsec, goTos, rms, worst);
}

std::vector<HurriedCase> HurriedCases() {
  std::vector<HurriedCase> cases;
  static const char* const ideal[] = {"Ideal1", "Ideal2", "Ideal3", "Ideal4"};
  for (int run = 0; run < 4; ++run) cases.push_back({ideal[run], false, 10, 40.0, run});
  static const char* const rough[] = {"Rough1", "Rough2", "Rough3", "Rough4", "Rough5",
                                      "Rough6", "Rough7", "Rough8", "Rough9", "Rough10"};
  // The same night ten times over: the drive thread's timing is all that
  // may differ between them.
  for (int run = 0; run < 10; ++run) cases.push_back({rough[run], true, 6, 0.0, 0});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Nights, HurriedSyncs, testing::ValuesIn(HurriedCases()),
                         [](const testing::TestParamInfo<HurriedCase>& info) { return std::string(info.param.name); });

}  // namespace
