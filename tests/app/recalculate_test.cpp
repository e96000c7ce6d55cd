// Recalculate and UpdateHorizontal as the window runs them: boxes in, boxes
// out, checked against ERFA.

#include "window_fixture.h"

#include <erfa.h>
#include <erfam.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Types the three parts of one value in the order given. Apart from the text in the boxes nothing
// is expected to change until the test calls Recalculate or ControlTick.
void SetTriple(app::TextBox& a, app::TextBox& b, app::TextBox& c, const char* x, const char* y, const char* z) {
  a.TypeText(x);
  b.TypeText(y);
  c.TypeText(z);
}

// Warsaw-like place, Vega, 2004-07-03 22:00 summer time (20:00 UT).
void EnterWorkedExample(app::Controls& c) {
  // Only the place, the object and Check1 are set here. The date and hour come from the fixture's
  // clock, so a test that needs another moment must advance that clock.
  SetTriple(c.L1, c.L2, c.L3, "21", "0", "0");
  SetTriple(c.W1, c.W2, c.W3, "52", "14", "0");
  SetTriple(c.RA1, c.RA2, c.RA3, "18", "36", "56");
  SetTriple(c.De1, c.De2, c.De3, "38", "47", "1");
  c.Check1.SetValue(1);
}

double BoxesToSeconds(const app::TextBox& h, const app::TextBox& m, const app::TextBox& s) {
  return (h.text().toDouble() * 60 + m.text().toDouble()) * 60 + s.text().toDouble();
}

// ERFA's local mean sidereal time in seconds, UT1 taken as UTC.
double ErfaLocalSiderealSeconds(int y, int mo, int d, double utHours, double longitudeDeg) {
  double d1, d2;
  eraCal2jd(y, mo, d, &d1, &d2);
  const double ut = d2 + utHours / 24.0;
  // eraCal2jd splits the date into a fixed zero point and a day number, so the hours are added to
  // the small part, which keeps the precision. The same date stands in for TT: the minute or so
  // between the scales moves the result far less than the one second tested for.
  const double gmst = eraGmst06(d1, ut, d1, ut);
  double lst = eraAnp(gmst + longitudeDeg * ERFA_DD2R) * 86400.0 / ERFA_D2PI;
  return lst;
}

// The shorter way round the day from b to a, negative when a is behind. fmod keeps the sign of its
// argument, so one correction either way is enough: for 10 and 86390 it turns -86380 into 20,
// where a plain difference would fail across midnight.
double DayDifference(double a, double b) {
  double d = std::fmod(a - b, 86400.0);
  if (d > 43200.0) d -= 86400.0;
  if (d < -43200.0) d += 86400.0;
  return d;
}

TEST(Recalculate, WorkedExampleShowsTrueSiderealTimeAndPosition) {
  ControllerFixture f;
  f.controller.StartUp();
  auto& c = f.controller.controls();
  EnterWorkedExample(c);
  f.controller.Recalculate();
  f.controller.UpdateHorizontal();

  const double lst = BoxesToSeconds(c.Text1, c.Text2, c.Text3);
  const double expected = ErfaLocalSiderealSeconds(2004, 7, 3, 20.0, 21.0);
  EXPECT_LE(std::abs(DayDifference(lst, expected)), 1.0) << lst << " vs " << expected;
  // Greenwich stands at about 14:48:43, and 21 degrees east add 1 h 24 min, giving 16:12:43. These
  // two boxes are fixed numbers, independent of the ERFA call above.
  EXPECT_EQ(c.Text1.text(), "16");
  EXPECT_EQ(c.Text2.text(), "12");

  // Hour angle boxes: the sidereal time less the right ascension, within a day.
  const double ha = BoxesToSeconds(c.Text6, c.Text7, c.Text8);
  // The right side is negative here, 58363 - 67016 = -8653, while boxes that show 21:35:47 give
  // 77747. DayDifference treats the two as equal.
  EXPECT_LE(std::abs(DayDifference(ha, lst - (18 * 3600 + 36 * 60 + 56))), 1.0);

  // Altitude and azimuth agree with ERFA for the hour angle the state holds.
  const auto& s = f.controller.state().sky;
  double az, el;
  eraHd2ae(s.hourAngle.value(), s.declination.value(), s.latitude.value(), &az, &el);
  EXPECT_NEAR(s.targetAltitude.value(), el, 0.5 / 206265.0);
  // 206265 is the number of arcseconds in a radian. The cosine turns the azimuth error into a
  // distance on the sky, as a degree of azimuth shrinks with altitude. No wrap is needed because
  // the object stands near azimuth 104 degrees, far from the jump at north.
  EXPECT_NEAR((s.targetAzimuth.value() - az) * std::cos(el), 0.0, 3.0 / 206265.0);
  // AZ1 shows the altitude and WY1 the azimuth, both as whole degrees rounded down.
  EXPECT_EQ(c.AZ1.text().toInt(), static_cast<int>(std::floor(el * 180 / M_PI)));
  EXPECT_EQ(c.WY1.text().toInt(), static_cast<int>(std::floor(az * 180 / M_PI)));
}

TEST(Recalculate, PolishSeparatorReadsAndShows) {
  ControllerFixture f(QLocale(QLocale::Polish, QLocale::Poland));
  f.controller.StartUp();
  auto& c = f.controller.controls();
  EnterWorkedExample(c);
  c.L1.TypeText("12,5");
  f.controller.Recalculate();
  EXPECT_FALSE(c.L1.marked());
  EXPECT_FALSE(f.controller.inputsUnreadable());
  // One degree is 86400 / 360 = 240 seconds of time, so 12.5 degrees are 3000. The minute and
  // second boxes still hold zeros from the worked example.
  EXPECT_DOUBLE_EQ(f.controller.state().sky.longitudeSeconds.value(), 12.5 * 240);
  c.L1.TypeText("12.5");  // the point is not this locale's separator
  f.controller.Recalculate();
  EXPECT_TRUE(c.L1.marked());
}

TEST(Recalculate, ABadDeclinationStopsOnlyAltitudeAndAzimuth) {
  ControllerFixture f;
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  f.controller.StartUp();
  auto& c = f.controller.controls();
  EnterWorkedExample(c);
  f.controller.ControlTick();
  const QString altitude = c.AZ1.text();
  const double targetAltitude = f.controller.state().sky.targetAltitude.value();

  // The last two are readable numbers, but with 47 and 1 in the other boxes they lie beyond a
  // pole. The comma fails because this fixture keeps its default locale.
  for (const char* bad : {"", "abc", "1 2", "--3", "1,5", "90", "-90"}) {
    c.De1.TypeText(bad);
    const QString sidereal = c.Text3.text();
    const double hourAngle = f.controller.state().sky.hourAngle.value();
    f.clock.Advance(3600);  // the sky moves on; only what needs the declination stays
    f.controller.ControlTick();
    EXPECT_TRUE(c.De1.marked()) << bad;
    EXPECT_FALSE(c.RA1.marked());
    EXPECT_TRUE(f.controller.inputsUnreadable());
    EXPECT_TRUE(message.contains("De1")) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8("wstrzymane: wysokość i azymut"))) << message.toStdString();
    // Text3 holds only the seconds. It still changes after a whole hour, because 3600 solar
    // seconds are about 3609.9 sidereal ones.
    EXPECT_NE(c.Text3.text(), sidereal) << "the sidereal time runs on";
    EXPECT_NE(f.controller.state().sky.hourAngle.value(), hourAngle) << "the hour angle runs on";
    EXPECT_EQ(f.controller.state().sky.targetAltitude.value(), targetAltitude);
    EXPECT_EQ(c.AZ1.text(), altitude);
  }
  c.De1.TypeText(" 38 ");  // blanks around a number are fine
  f.controller.ControlTick();
  EXPECT_FALSE(c.De1.marked());
  EXPECT_FALSE(f.controller.inputsUnreadable());
  EXPECT_FALSE(message.contains("De1")) << message.toStdString();
  // The loop moved the clock on by seven hours, so the first readable tick has to give a clearly
  // different altitude.
  EXPECT_NE(f.controller.state().sky.targetAltitude.value(), targetAltitude);
}

TEST(Recalculate, RatioBoxesFollowTheBars) {
  ControllerFixture f;
  f.controller.StartUp();
  auto& c = f.controller.controls();
  c.VScroll13.SetValue(100);
  EXPECT_EQ(c.Text4.text(), "100");          // at once
  EXPECT_EQ(c.Text11.text(), "460800");  // the stored 144 x 3200 until recomputed
  c.VScroll14.SetValue(200);
  c.VScroll16.SetValue(100);
  EXPECT_EQ(c.Text14.text(), "144");  // no handler: only the recomputation rewrites it
  c.VScroll17.SetValue(200);
  f.controller.Recalculate();
  EXPECT_EQ(c.Text14.text(), "100");
  EXPECT_EQ(c.Text15.text(), "200");
  EXPECT_EQ(c.Text11.text(), "20000");
  EXPECT_EQ(c.Text16.text(), "20000");
  EXPECT_EQ(c.Text12.text(), "64.8");
  EXPECT_EQ(c.Text17.text(), "64.8");
  // This is pi cut after fourteen decimals, divided by 10000, or a full turn over 20000 steps. The
  // full pi would land about six units in the last place higher, and EXPECT_DOUBLE_EQ allows four,
  // so a more exact constant in the geometry fails here.
  EXPECT_DOUBLE_EQ(f.controller.state().geometry.radPerStepRaAz, 0.000314159265358979);
}

TEST(Recalculate, TheTickFollowsTheClock) {
  ControllerFixture f;
  f.controller.StartUp();
  auto& c = f.controller.controls();
  EnterWorkedExample(c);
  f.controller.ControlTick();
  const double before = BoxesToSeconds(c.Text1, c.Text2, c.Text3);
  f.clock.Advance(600);
  f.controller.ControlTick();
  // Both readings fall between 16:12 and 16:23, so a plain difference serves without
  // DayDifference.
  const double after = BoxesToSeconds(c.Text1, c.Text2, c.Text3);
  // Ten solar minutes are 601.6 sidereal seconds.
  EXPECT_NEAR(after - before, 601.6, 1.0);
}

}  // namespace
