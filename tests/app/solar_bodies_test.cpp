// The Sun, the Moon and the planets as targets on the simulated mount: the
// nine names at the head of the list and never in dane.dat, the followed
// body's own motion tracked within a step at every tick of a night on the
// accelerated clock, and the Sun's rule.

#include "data_files_fixture.h"
#include "drive_fixture.h"
#include "remote/lx200_session.h"
#include "sky/solar_system.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QToolBar>

#include <chrono>
#include <cmath>

namespace {

constexpr double kArcsecPerRad = 180.0 * 3600.0 / M_PI;

QString Name(sky::SolarSystemBody body) { return QString::fromUtf8(sky::SolarSystemBodyName(body).data()); }

int HeadIndexOf(sky::SolarSystemBody body) { return static_cast<int>(body); }

// ---- The list and dane.dat ----

struct Started : ControllerFixture {
  explicit Started(const std::vector<CatalogueObject>& objects) {
    WriteCatalogue(*this, objects, static_cast<int>(objects.size()));
    controller.status().SetHook([this](const QString& m) { message = m; });
    controller.StartUp();
  }
  app::Controls& c() { return controller.controls(); }
  QString message;
};

TEST(SolarBodiesList, NineNamesHeadTheListAndACatalogueMarsStaysApart) {
  Started f({{"M31", {"0", "42", "44", "41", "16", "9"}}, {"MARS", {"1", "2", "3", "4", "5", "6"}}});
  QStringList nine;
  for (sky::SolarSystemBody body : sky::kSolarSystemBodies) nine << Name(body);
  EXPECT_EQ(nine, (QStringList{QString::fromUtf8("SŁOŃCE"), QString::fromUtf8("KSIĘŻYC"), "MERKURY", "WENUS", "MARS",
                               "JOWISZ", "SATURN", "URAN", "NEPTUN"}));
  EXPECT_EQ(f.c().Combo1.shownItems(), nine + QStringList({"M31", "MARS"}));
  EXPECT_EQ(f.c().Combo1.items(), (QStringList{"M31", "MARS"}));

  // The catalogue's MARS is its own fixed place ...
  ASSERT_TRUE(f.c().Combo1.SetListIndex(1));
  f.c().Command3.Click();
  EXPECT_EQ(f.c().RA1.text(), "1");
  EXPECT_EQ(f.c().De3.text(), "6");
  EXPECT_FALSE(f.controller.solar().followed().has_value());
  // ... and the planet is the planet.
  ASSERT_TRUE(f.c().Combo1.SetHeadIndex(HeadIndexOf(sky::SolarSystemBody::Mars)));
  f.c().Command3.Click();
  EXPECT_EQ(f.controller.solar().followed(), sky::SolarSystemBody::Mars);
  EXPECT_NE(f.c().RA1.text(), "1");
  EXPECT_EQ(f.c().Combo1.text(), "MARS");
}

// A session that follows every body, ticks and tries to edit them leaves
// dane.dat as it was, byte for byte; each edit is refused with a message.
TEST(SolarBodiesList, NeverWrittenToTheCatalogueNorEditable) {
  Started f({{"M31", {"0", "42", "44", "41", "16", "9"}}, {"VEGA", {"18", "37", "41", "38", "48", "24"}}});
  const std::string before = f.ReadFile("dane.dat");
  for (sky::SolarSystemBody body : sky::kSolarSystemBodies) {
    ASSERT_TRUE(f.c().Combo1.SetHeadIndex(HeadIndexOf(body)));
    f.c().Command3.Click();
    EXPECT_EQ(f.controller.solar().followed(), body);
    for (int i = 0; i < 3; ++i) {
      f.controller.ControlTick();
      f.clock.Advance(1);
    }
    f.c().Command2.Click();  // "Usuń"
    EXPECT_TRUE(f.message.contains(QString::fromUtf8("Usuń"))) << f.message.toStdString();
    EXPECT_TRUE(f.message.contains(Name(body))) << f.message.toStdString();
    f.c().Combo1.TypeText(Name(body).toLower());
    f.c().Command1.Click();  // "Wpisz"
    EXPECT_TRUE(f.message.contains("Wpisz")) << f.message.toStdString();
    EXPECT_EQ(f.c().Combo1.items(), (QStringList{"M31", "VEGA"}));
  }
  f.controller.ShutDown();
  EXPECT_EQ(f.ReadFile("dane.dat"), before);
  EXPECT_EQ(f.controller.state().objectCount.value(), 2);
}

// In the window: the nine names head the shown list, a choice of one
// follows it, the status row's entry names it with its place, distance and
// phase; near the risen Sun the window asks, and "Tak" answers.
TEST(SolarBodiesWindow, ListEntryAndQuestion) {
  WindowFixture f;
  f.controller.StartUp();
  auto& c = f.controller.controls();
  c.L1.SetText("21"), c.W1.SetText("52"), c.W2.SetText("14");
  f.clock.Set({2004, 7, 3, 13, 0, 0});  // the Sun high in the sky
  auto* combo = qobject_cast<QComboBox*>(f.window.widgetFor("Combo1"));
  auto* enter = qobject_cast<QPushButton*>(f.window.widgetFor("Command3"));
  ASSERT_TRUE(combo && enter);
  ASSERT_GE(combo->count(), sky::kSolarSystemBodyCount);
  for (sky::SolarSystemBody body : sky::kSolarSystemBodies) EXPECT_EQ(combo->itemText(HeadIndexOf(body)), Name(body));

  combo->setCurrentIndex(HeadIndexOf(sky::SolarSystemBody::Moon));
  enter->click();
  f.controller.ControlTick();
  EXPECT_EQ(f.controller.solar().followed(), sky::SolarSystemBody::Moon);
  auto* entry = f.window.findChild<QLabel*>("solarTarget");
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([entry] { return entry->toolTip().contains(QString::fromUtf8("oświetlone")); }, 5000))
      << entry->toolTip().toStdString();
  EXPECT_TRUE(entry->text().startsWith(QString::fromUtf8("KSIĘŻYC"))) << entry->text().toStdString();
  EXPECT_TRUE(entry->toolTip().contains("km")) << entry->toolTip().toStdString();
  EXPECT_EQ(entry->accessibleName(), entry->toolTip());

  combo->setCurrentIndex(HeadIndexOf(sky::SolarSystemBody::Sun));
  enter->click();
  f.controller.ControlTick();
  ASSERT_TRUE(f.controller.sunGuard().questionOpen());
  auto* question = f.window.findChild<QMessageBox*>("sunQuestion");
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->isVisible());
  EXPECT_EQ(question->text(), QString::fromUtf8("Filtr słoneczny założony?"));
  QAbstractButton* yes = nullptr;
  for (QAbstractButton* b : question->buttons()) {
    if (b->text() == "Tak") yes = b;
  }
  ASSERT_NE(yes, nullptr);
  yes->click();
  EXPECT_FALSE(f.controller.sunGuard().questionOpen());
  EXPECT_FALSE(question->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([entry] { return entry->text().startsWith(QString::fromUtf8("SŁOŃCE")); }, 5000))
      << entry->text().toStdString();
}

// ---- Following on the accelerated clock ----

// The accelerated clock's time source, moved on by the tests: 50 ms a tick.
std::chrono::steady_clock::time_point g_testTime{};
std::chrono::steady_clock::time_point TestTime() { return g_testTime; }

struct Night : BasicDriveFixture<sky::AcceleratedClock> {
  Night(sky::ClockReading start, double speed) : BasicDriveFixture(start, speed, &TestTime) {}
  int64_t UtcNow() { return sky::SecondsFromDayZero(clock.Now()) - (c.Check1.value() >= 1 ? 7200 : 3600); }
  sky::ObservingSite Site() const { return {21.0 * M_PI / 180.0, (52.0 + 14.0 / 60.0) * M_PI / 180.0, 0.0}; }
  // The object boxes' place as the tick read it, against the body's place
  // computed here for the same clock second: arc-seconds.
  double BoxesFromBodyArcsec(sky::SolarSystemBody body) {
    const sky::BodyPlace place = sky::ApparentPlace(body, sky::MomentOfUtc(UtcNow()), Site());
    return sky::AngularSeparationRad(s.sky.rightAscension.value() * M_PI / 43200.0, s.sky.declination.value(),
                                     place.rightAscensionRad, place.declinationRad) *
           kArcsecPerRad;
  }
};

struct FollowCase {
  const char* name;
  sky::SolarSystemBody body;
  int16_t mountType;
  sky::ClockReading start;  // local winter time, UT + 1 h
};

void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

class SixHoursOfFollowing : public testing::TestWithParam<FollowCase> {};

// Two ticks a clock second (the clock 10 times as fast as the ticks), six
// hours: after every tick the model lies within a step of the target on
// each axis, and the target within a tenth of an arc-second of the body's
// computed place; no tick moves more than its share of the body's motion.
TEST_P(SixHoursOfFollowing, WithinAStepAtEveryTick) {
  const FollowCase& fc = GetParam();
  Night f(fc.start, 10.0);
  (fc.mountType == 0 ? f.c.Option1 : f.c.Option2).Click();
  ASSERT_TRUE(f.c.Combo1.SetHeadIndex(HeadIndexOf(fc.body)));
  f.c.Command3.Click();
  f.controller.ControlTick();  // holding: aimed by hand
  f.Drive(true);
  int tracked = 0;
  double worstBoxes = 0.0;
  int64_t largestPass = 0;
  for (int tick = 0; tick < 6 * 3600 * 2; ++tick) {
    g_testTime += std::chrono::milliseconds(50);
    const int64_t raAz = f.sim->StepsRaAz(), decAlt = f.sim->StepsDecAlt();
    f.controller.ControlTick();
    ASSERT_FALSE(f.c.Text21.visible()) << "the body should stay up, tick " << tick;
    ASSERT_EQ(f.controller.solar().followed(), fc.body) << "tick " << tick;
    ++tracked;
    const auto [offDecAlt, offRaAz] = f.OffsetSteps();
    ASSERT_LT(std::abs(offDecAlt), 1.0) << "tick " << tick;
    ASSERT_LT(std::abs(offRaAz), 1.0) << "tick " << tick;
    const double boxes = f.BoxesFromBodyArcsec(fc.body);
    worstBoxes = std::max(worstBoxes, boxes);
    ASSERT_LT(boxes, 0.1) << "tick " << tick;
    largestPass = std::max({largestPass, std::abs(f.sim->StepsRaAz() - raAz), std::abs(f.sim->StepsDecAlt() - decAlt)});
  }
  EXPECT_EQ(tracked, 6 * 3600 * 2);
  // The sky's turning (15"/s, up to some 10 steps a second near the zenith of
  // an alt-azimuth mount) plus the body's own motion: a few steps a second.
  EXPECT_LT(largestPass, 40);
  RecordProperty("worst boxes from body arcsec", std::to_string(worstBoxes));
  RecordProperty("largest pass steps", std::to_string(largestPass));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, SixHoursOfFollowing,
    testing::Values(FollowCase{"MoonEquatorial", sky::SolarSystemBody::Moon, 1, {2026, 12, 25, 19, 0, 0}},
                    FollowCase{"MoonAltAzimuth", sky::SolarSystemBody::Moon, 0, {2026, 12, 25, 19, 0, 0}},
                    FollowCase{"JupiterEquatorial", sky::SolarSystemBody::Jupiter, 1, {2026, 12, 25, 21, 30, 0}}),
    [](const testing::TestParamInfo<FollowCase>& info) { return std::string(info.param.name); });

// Centring on the followed Moon (a crater in the eyepiece) stays with it
// while its place moves on from second to second.
TEST(SolarBodies, ACentringOffsetStaysWithTheFollowedMoon) {
  DriveFixture f({2026, 12, 25, 21, 0, 0});
  f.c.Option2.Click();
  ASSERT_TRUE(f.c.Combo1.SetHeadIndex(HeadIndexOf(sky::SolarSystemBody::Moon)));
  f.c.Command3.Click();
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  auto t = std::chrono::steady_clock::time_point{};
  f.controller.centring().SetTimeSource([&t] { return t; });
  f.controller.StartCentring(app::Centring::Axis::DecAlt, +1, app::Centring::Rate::Centre);
  for (int i = 0; i < 20; ++i) {
    t += std::chrono::milliseconds(50);
    f.controller.ControlTick();
  }
  f.controller.centring().Stop(app::Centring::Axis::DecAlt);
  const double offset = f.controller.centring().offsetRad(app::Centring::Axis::DecAlt);
  ASSERT_NE(offset, 0.0);
  for (int second = 0; second < 10; ++second) {
    f.clock.Advance(1);
    f.controller.ControlTick();
    ASSERT_EQ(f.controller.solar().followed(), sky::SolarSystemBody::Moon);
    EXPECT_EQ(f.controller.centring().offsetRad(app::Centring::Axis::DecAlt), offset) << second;
  }
}

// The Moon below the horizon is refused as any target there: the notice,
// and no step.
TEST(SolarBodies, TheMoonBelowTheHorizonIsRefused) {
  DriveFixture f({2026, 12, 25, 13, 0, 0});  // the Moon some 15 degrees down
  f.c.Option2.Click();
  f.Drive(true);
  f.controller.ControlTick();
  ASSERT_TRUE(f.c.Combo1.SetHeadIndex(HeadIndexOf(sky::SolarSystemBody::Moon)));
  f.c.Command3.Click();
  const int64_t writes = f.sim->WriteCount();
  for (int i = 0; i < 5; ++i) {
    f.controller.ControlTick();
    ASSERT_TRUE(f.c.Text21.visible());
    ASSERT_EQ(f.sim->WriteCount(), writes);
  }
  EXPECT_LT(f.s.sky.targetAltitude.value(), 0.0);
}

// ---- The Sun ----

struct SunFixture : DriveFixture {
  explicit SunFixture(sky::ClockReading start) : DriveFixture(start) {
    c.Option2.Click();
    controller.SetMessageTimeSource([this] { return now; });
    controller.sunGuard().SetQuestionHook([this](bool open) { questionShown = open; });
  }
  sky::SunWatch Sun() {
    return sky::WatchSun(sky::MomentOfUtc(sky::SecondsFromDayZero(clock.Now()) - 3600),
                         {21.0 * M_PI / 180.0, (52.0 + 14.0 / 60.0) * M_PI / 180.0, 0.0});
  }
  // Boxes at the Sun's right ascension, `degreesNorth` north of it.
  void SetNearSun(double degreesNorth) {
    const sky::SunWatch sun = Sun();
    const remote::Target t =
        remote::RoundTarget(sun.rightAscensionRad * 43200.0 / M_PI, sun.declinationRad + degreesNorth * M_PI / 180.0);
    const remote::ObjectTexts texts = remote::ObjectTextsOf(t);
    app::TextBox* boxes[] = {&c.RA1, &c.RA2, &c.RA3, &c.De1, &c.De2, &c.De3};
    const std::string* values[] = {&texts.hours,   &texts.minutes,    &texts.seconds,
                                   &texts.degrees, &texts.arcMinutes, &texts.arcSeconds};
    for (int i = 0; i < 6; ++i) {
      boxes[i]->BeginEditing();
      boxes[i]->TypeText(QString::fromStdString(*values[i]));
      if (i == 5) boxes[i]->PressEnter();  // typed with the drive on: Enter enters it
      boxes[i]->FinishEditing();
    }
  }
  std::chrono::steady_clock::time_point now{};
  bool questionShown = false;
};

struct SunCase {
  const char* name;
  int hour;       // local time on 2026-12-25: the Sun up at 12, down at 23
  double offset;  // degrees north of the Sun; NAN: "SŁOŃCE" from the list
  bool asked;
  bool slews;  // at night the Sun and its neighbourhood are below the horizon
};

void PrintTo(const SunCase& c, std::ostream* os) { *os << c.name; }

class SunGoTo : public testing::TestWithParam<SunCase> {};

// With the drive on, a target near the risen Sun asks and holds the mount;
// far from it or at night the mount goes at once.
TEST_P(SunGoTo, AsksOrGoes) {
  const SunCase& sc = GetParam();
  SunFixture f({2026, 12, 25, sc.hour, 0, 0});
  f.Drive(true);
  f.SetVega();
  f.controller.ControlTick();
  if (std::isnan(sc.offset)) {
    ASSERT_TRUE(f.c.Combo1.SetHeadIndex(HeadIndexOf(sky::SolarSystemBody::Sun)));
    f.c.Command3.Click();
  } else {
    f.SetNearSun(sc.offset);
  }
  const int64_t raAz = f.sim->StepsRaAz();
  f.controller.ControlTick();
  EXPECT_EQ(f.controller.sunGuard().questionOpen(), sc.asked);
  EXPECT_EQ(f.questionShown, sc.asked);
  EXPECT_EQ(f.sim->StepsRaAz() != raAz, sc.slews) << "a held go-to moves nothing";
  EXPECT_EQ(f.c.Text21.visible(), !sc.asked && !sc.slews);
  if (!sc.asked) return;
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("filtra słonecznego"))) << f.message.toStdString();
  // "Tak": the mount goes.
  f.controller.sunGuard().Answer(true);
  EXPECT_FALSE(f.questionShown);
  f.controller.ControlTick();
  EXPECT_NE(f.sim->StepsRaAz(), raAz);
}

INSTANTIATE_TEST_SUITE_P(Targets, SunGoTo,
                         testing::Values(SunCase{"TheSun", 12, NAN, true, false},
                                         SunCase{"TenDegreesFromIt", 12, 10.0, true, false},
                                         SunCase{"TwentyDegreesFromIt", 12, 20.0, false, true},
                                         SunCase{"TheSunAtNight", 23, NAN, false, false},
                                         SunCase{"TenDegreesFromItAtNight", 23, 10.0, false, false}),
                         [](const testing::TestParamInfo<SunCase>& info) { return std::string(info.param.name); });

// "Nie", or no answer in 30 s, refuses: the mount stays where it stands and
// is not moved there later either.
TEST(SunRule, RefusalOrSilenceKeepsTheMountWhereItStands) {
  for (const bool silent : {false, true}) {
    SunFixture f({2026, 12, 25, 12, 0, 0});
    f.Drive(true);
    f.SetVega();
    f.controller.ControlTick();
    const int64_t raAz = f.sim->StepsRaAz(), decAlt = f.sim->StepsDecAlt();
    f.SetNearSun(5.0);
    f.controller.ControlTick();
    ASSERT_TRUE(f.controller.sunGuard().questionOpen());
    if (silent) {
      f.now += std::chrono::seconds(29);
      f.controller.ControlTick();
      EXPECT_TRUE(f.controller.sunGuard().questionOpen());
      f.now += std::chrono::seconds(1);
    } else {
      f.controller.sunGuard().Answer(false);
    }
    for (int i = 0; i < 20; ++i) f.controller.ControlTick();
    EXPECT_FALSE(f.controller.sunGuard().questionOpen()) << silent;
    EXPECT_FALSE(f.questionShown);
    EXPECT_TRUE(f.message.contains("Odmowa")) << f.message.toStdString();
    // Within the sky's turning of Vega's place over those ticks: no slew.
    EXPECT_LT(std::abs(f.sim->StepsRaAz() - raAz), 40) << silent;
    EXPECT_LT(std::abs(f.sim->StepsDecAlt() - decAlt), 40) << silent;
  }
}

// A client's go-to to the Sun is answered refused, with the reason in the
// status bar and the question in the window, until the operator confirms;
// then the same go-to goes.
TEST(SunRule, AClientsGoToWaitsForTheOperatorsWord) {
  SunFixture f({2026, 12, 25, 12, 0, 0});
  f.Drive(true);
  f.SetVega();
  f.controller.ControlTick();
  const sky::SunWatch sun = f.Sun();
  const remote::Target t = remote::RoundTarget(sun.rightAscensionRad * 43200.0 / M_PI, sun.declinationRad);
  char command[64];
  std::snprintf(command, sizeof command, ":Sr%02d:%02d:%02d#:Sd%+03d*%02d:%02d#:MS#", t.rightAscensionSeconds / 3600,
                t.rightAscensionSeconds / 60 % 60, t.rightAscensionSeconds % 60, t.declinationArcSeconds / 3600,
                std::abs(t.declinationArcSeconds) / 60 % 60, std::abs(t.declinationArcSeconds) % 60);
  const auto boxes = [&f] {
    QStringList texts;
    for (const app::TextBox* box : {&f.c.RA1, &f.c.RA2, &f.c.RA3, &f.c.De1, &f.c.De2, &f.c.De3}) texts << box->text();
    return texts;
  };
  const QStringList vega = boxes();
  remote::Lx200Session session("ORBITRAK", "5.01");
  remote::SessionOutput out = session.Feed(command, f.controller.RemoteSnapshot());
  EXPECT_EQ(out.reply, "111Cel blisko Slonca: potwierdz w oknie filtr sloneczny#");
  for (const remote::Request& r : out.requests) f.controller.ApplyRemoteRequest(r);
  EXPECT_TRUE(f.controller.sunGuard().questionOpen());
  EXPECT_TRUE(f.message.contains("Klient")) << f.message.toStdString();
  EXPECT_EQ(boxes(), vega);
  const int64_t raAz = f.sim->StepsRaAz();
  f.controller.ControlTick();
  EXPECT_LT(std::abs(f.sim->StepsRaAz() - raAz), 10);

  f.controller.sunGuard().Answer(true);
  out = session.Feed(":MS#", f.controller.RemoteSnapshot());
  EXPECT_EQ(out.reply, "0");
  for (const remote::Request& r : out.requests) f.controller.ApplyRemoteRequest(r);
  f.controller.ControlTick();
  EXPECT_GT(std::abs(f.sim->StepsRaAz() - raAz), 1000);
  EXPECT_FALSE(f.controller.sunGuard().questionOpen());
}

}  // namespace
