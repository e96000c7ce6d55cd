// Go-tos whose path runs through a limit, on the simulated mount, checked at
// every pulse it counts: the risen Sun's neighbourhood (the other axis order,
// a refusal, nothing at night or with the check switched off), and the
// diagonal path of both axes stepping together dipping below the lowest
// altitude.

#include "drive_fixture.h"

#include "remote/telescope_link.h"
#include "sky/horizontal.h"
#include "sky/solar_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr double kLatitude = (52.0 + 14.0 / 60.0) * kDeg;  // the fixture's place

// The axes at every pulse: the model's place at the start plus the steps the
// simulated mount has counted since.
class PulseLog {
 public:
  explicit PulseLog(DriveFixture& f) : f_(f) {
    const auto& m = f.s.model;
    altAz_ = f.s.mountType == 0;
    startRaAz_ = altAz_ ? m.modelAzimuth.value() : m.modelHourAngle;
    startDecAlt_ = altAz_ ? m.modelAltitude.value() : m.modelDeclination.value();
    stepsRaAz_ = f.sim->StepsRaAz();
    stepsDecAlt_ = f.sim->StepsDecAlt();
    f.sim->SetChangeListener([this] {
      const std::lock_guard lock(mutex_);
      places_.push_back(Now());
    });
  }
  ~PulseLog() { f_.sim->SetChangeListener({}); }
  drive::AxisPlace Now() const {
    return {startRaAz_ + static_cast<double>(f_.sim->StepsRaAz() - stepsRaAz_) * f_.radRaAz(),
            startDecAlt_ + static_cast<double>(f_.sim->StepsDecAlt() - stepsDecAlt_) * f_.radDecAlt()};
  }
  std::vector<drive::AxisPlace> places() {
    const std::lock_guard lock(mutex_);
    return places_;
  }
  // The counted steps agree with the model's own advance.
  void ExpectModelAgrees() const {
    const auto& m = f_.s.model;
    const drive::AxisPlace at = Now();
    EXPECT_NEAR(at.raAzRad, altAz_ ? m.modelAzimuth.value() : m.modelHourAngle, 2 * f_.radRaAz());
    EXPECT_NEAR(at.decAltRad, altAz_ ? m.modelAltitude.value() : m.modelDeclination.value(), 2 * f_.radDecAlt());
  }

 private:
  DriveFixture& f_;
  bool altAz_ = false;
  double startRaAz_ = 0, startDecAlt_ = 0;
  int64_t stepsRaAz_ = 0, stepsDecAlt_ = 0;
  std::mutex mutex_;
  std::vector<drive::AxisPlace> places_;
};

// Local sidereal time as the window shows it, radians.
double SiderealTime(DriveFixture& f) {
  f.controller.Recalculate();
  const int seconds = f.c.Text1.text().toInt() * 3600 + f.c.Text2.text().toInt() * 60 + f.c.Text3.text().toInt();
  return seconds * M_PI / 43200.0;
}

// Types a place of date into the object boxes, as the operator would.
void EnterPlace(DriveFixture& f, double raRad, double decRad) {
  const remote::Target t = remote::RoundTarget(
      std::remainder(raRad, 2 * M_PI) * 43200.0 / M_PI + (std::remainder(raRad, 2 * M_PI) < 0 ? 86400.0 : 0.0), decRad);
  const remote::ObjectTexts texts = remote::ObjectTextsOf(t);
  app::TextBox* boxes[] = {&f.c.RA1, &f.c.RA2, &f.c.RA3, &f.c.De1, &f.c.De2, &f.c.De3};
  const std::string* values[] = {&texts.hours,   &texts.minutes,    &texts.seconds,
                                 &texts.degrees, &texts.arcMinutes, &texts.arcSeconds};
  for (int i = 0; i < 6; ++i) {
    boxes[i]->BeginEditing();
    boxes[i]->TypeText(QString::fromStdString(*values[i]));
    if (i == 5) boxes[i]->PressEnter();  // typed with the drive on: Enter enters it
    boxes[i]->FinishEditing();
  }
}

// Hour angle and declination of an altitude and azimuth (north 0, east
// +90 degrees), the hour angle positive west.
std::pair<double, double> EquatorialOf(double azimuth, double altitude) {
  const double sinDec =
      std::sin(kLatitude) * std::sin(altitude) + std::cos(kLatitude) * std::cos(altitude) * std::cos(azimuth);
  const double hourAngle = std::atan2(
      -std::sin(azimuth) * std::cos(altitude),
      std::sin(altitude) * std::cos(kLatitude) - std::cos(altitude) * std::cos(azimuth) * std::sin(kLatitude));
  return {hourAngle, std::asin(sinDec)};
}

void Settle(DriveFixture& f) {
  for (int i = 0; i < 6; ++i) f.controller.ControlTick();
}

// ---- The Sun ----

struct SunPathCase {
  const char* name;
  int16_t mountType;  // 0 alt-azimuth, 1 equatorial
  int hour;           // local time on 2026-12-25: the Sun up at 12, set at 16
  // The start and the target, degrees from the Sun in the axes' own pair:
  // azimuth and altitude, or hour angle and declination.
  double startRaAz, startDecAlt, targetRaAz, targetDecAlt;
  bool checkOn;
  bool refused;
  bool keepsAway;  // every pulse stays 15 degrees or more from the Sun
};

void PrintTo(const SunPathCase& c, std::ostream* os) { *os << c.name; }

class SunOnThePath : public testing::TestWithParam<SunPathCase> {};

TEST_P(SunOnThePath, ReorderedRefusedOrLeftAlone) {
  const SunPathCase& sc = GetParam();
  DriveFixture f(WithConfig{sc.checkOn ? "" : "[limits]\nsunPathCheck=0\n"}, {2026, 12, 25, sc.hour, 0, 0});
  (sc.mountType == 0 ? f.c.Option1 : f.c.Option2).Click();
  const double lst = SiderealTime(f);
  const sky::SunWatch sun =
      sky::WatchSun(sky::MomentOfUtc(sky::SecondsFromDayZero(f.clock.Now()) - 3600), {21.0 * kDeg, kLatitude, 0.0});
  ASSERT_EQ(sun.up, sc.hour == 12);
  const double sunHourAngle = lst - sun.rightAscensionRad;
  const double sunAlt = sky::AltitudeOf(kLatitude, sun.declinationRad, sunHourAngle);
  const double sunAz = sky::AzimuthOf(sun.declinationRad, kLatitude, sunAlt, sunHourAngle);
  // The Sun in the axes' pair.
  const drive::AxisPlace sunAxes =
      sc.mountType == 0 ? drive::AxisPlace{sunAz, sunAlt} : drive::AxisPlace{sunHourAngle, sun.declinationRad};
  const auto enter = [&](double raAz, double decAlt) {
    const drive::AxisPlace at{sunAxes.raAzRad + raAz * kDeg, sunAxes.decAltRad + decAlt * kDeg};
    const auto [hourAngle, dec] =
        sc.mountType == 0 ? EquatorialOf(at.raAzRad, at.decAltRad) : std::pair{at.raAzRad, at.decAltRad};
    EnterPlace(f, lst - hourAngle, dec);
  };
  const auto fromSun = [&](const drive::AxisPlace& p) {
    return sky::AngularSeparationRad(p.raAzRad, p.decAltRad, sunAxes.raAzRad, sunAxes.decAltRad) / kDeg;
  };

  enter(sc.startRaAz, sc.startDecAlt);
  f.controller.ControlTick();
  f.Drive(true);
  Settle(f);
  PulseLog log(f);
  ASSERT_GT(fromSun(log.Now()), 15.0);
  ASSERT_GT(f.s.sky.targetAltitude.value(), 0.0);
  enter(sc.targetRaAz, sc.targetDecAlt);
  Settle(f);
  ASSERT_FALSE(f.controller.sunGuard().questionOpen()) << "the ends lie far from the Sun";

  const std::vector<drive::AxisPlace> places = log.places();
  double nearest = 180.0;
  for (const drive::AxisPlace& p : places) nearest = std::min(nearest, fromSun(p));
  log.ExpectModelAgrees();
  if (sc.refused) {
    EXPECT_TRUE(places.empty()) << places.size() << " pulses";
    EXPECT_TRUE(f.message.contains(QString::fromUtf8("blisko Słońca"))) << f.message.toStdString();
    return;
  }
  const auto [decAlt, raAz] = f.OffsetSteps();
  EXPECT_LT(std::abs(decAlt), 2.0);
  EXPECT_LT(std::abs(raAz), 2.0);
  ASSERT_FALSE(places.empty());
  if (sc.keepsAway) {
    EXPECT_GE(nearest, 15.0);
  } else {
    EXPECT_LT(nearest, 15.0) << "the go-to took its own path";
  }
}

const SunPathCase kSunPathCases[] = {
    // Down to the Sun's azimuth (hour angle) the Dec/Alt axis first goes
    // through it; the Ra/Az axis first keeps away.
    {"TheOtherOrder", 0, 12, 0.0, 30.0, 30.0, 0.0, true, false, true},
    {"TheOtherOrderEquatorial", 1, 12, 0.0, 30.0, 35.0, 0.0, true, false, true},
    // Across it 10 degrees above (north): every order passes it.
    {"Refused", 0, 12, -25.0, 10.0, 25.0, 10.0, true, true, true},
    {"RefusedEquatorial", 1, 12, -25.0, 10.0, 25.0, 10.0, true, true, true},
    {"CheckSwitchedOff", 0, 12, -25.0, 10.0, 25.0, 10.0, false, false, false},
    // Set, 4 degrees under the horizon: 12 degrees above it is fine.
    {"AtNight", 0, 16, -25.0, 12.0, 25.0, 12.0, true, false, false},
};

INSTANTIATE_TEST_SUITE_P(GoTos, SunOnThePath, testing::ValuesIn(kSunPathCases),
                         [](const testing::TestParamInfo<SunPathCase>& info) { return std::string(info.param.name); });

// ---- Both axes together ----

class TogetherPath : public testing::TestWithParam<bool> {};

// An equatorial go-to from 30 to 150 degrees west of the meridian, rising
// from -10 to +50 degrees of declination: both axes together cut under the
// lowest altitude between two ends above it; the declination first keeps
// above, and the hour angle first would go under the horizon.
TEST_P(TogetherPath, EveryPulseKeepsTheLowestAltitude) {
  const bool together = GetParam();
  DriveFixture f(WithConfig{together ? "[drive]\naxesTogether=1\n" : ""}, {2026, 12, 22, 22, 0, 0});
  f.c.Option2.Click();
  ASSERT_EQ(f.controller.portSetup().axesTogether(), together);
  const drive::AxisPlace start{30 * kDeg, -10 * kDeg}, end{150 * kDeg, 50 * kDeg};
  const auto altitude = [](const drive::AxisPlace& p) { return sky::AltitudeOf(kLatitude, p.decAltRad, p.raAzRad); };
  constexpr double kLowest = 13 * kDeg;
  // The ends above the limit, the diagonal under it, the declination first above.
  double diagonal = M_PI, decFirst = M_PI;
  for (int i = 0; i <= 100; ++i) {
    const double t = i / 100.0;
    diagonal = std::min(diagonal, altitude({start.raAzRad + (end.raAzRad - start.raAzRad) * t,
                                            start.decAltRad + (end.decAltRad - start.decAltRad) * t}));
    decFirst = std::min(decFirst, altitude({start.raAzRad, start.decAltRad + (end.decAltRad - start.decAltRad) * t}));
    decFirst = std::min(decFirst, altitude({start.raAzRad + (end.raAzRad - start.raAzRad) * t, end.decAltRad}));
  }
  ASSERT_LT(diagonal, kLowest - 0.5 * kDeg);
  ASSERT_GT(decFirst, kLowest + 0.5 * kDeg);

  drive::SkyLimits limits;
  limits.lowestAltitudeRad = kLowest;
  f.controller.mount().SetLimits(limits);
  const double lst = SiderealTime(f);
  EnterPlace(f, lst - start.raAzRad, start.decAltRad);
  f.controller.ControlTick();
  f.Drive(true);
  Settle(f);
  PulseLog log(f);
  EnterPlace(f, lst - end.raAzRad, end.decAltRad);
  Settle(f);
  log.ExpectModelAgrees();
  const auto [decAlt, raAz] = f.OffsetSteps();
  EXPECT_LT(std::abs(decAlt), 2.0);
  EXPECT_LT(std::abs(raAz), 2.0);
  const std::vector<drive::AxisPlace> places = log.places();
  ASSERT_FALSE(places.empty());
  double lowest = M_PI;
  for (const drive::AxisPlace& p : places) lowest = std::min(lowest, altitude(p));
  EXPECT_GE(lowest, kLowest) << "lowest pulse at " << lowest / kDeg << " degrees";
}

INSTANTIATE_TEST_SUITE_P(Stepping, TogetherPath, testing::Bool(),
                         [](const auto& info) { return info.param ? "BothAxesTogether" : "OneAfterTheOther"; });

}  // namespace
