// The box texts of a computed place read back as the place, across the
// carries of the sexagesimal digits and the sign of a southern place; the
// operator's word on the solar filter as a small state machine.

#include "app/controller/solar_target.h"

#include "sky/conversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace app {
namespace {

constexpr double kTwoPi = 2.0 * M_PI;

double Read(const QString& text, char separator) {
  QString plain = text;
  plain.replace(QLatin1Char(separator), QLatin1Char('.'));
  bool ok = false;
  const double value = plain.toDouble(&ok);
  EXPECT_TRUE(ok) << text.toStdString();
  return value;
}

TEST(SolarTargetTexts, ReadBackAsThePlace) {
  struct Case {
    double raSeconds;  // of time
    double decArcsec;
    char separator;
    double decToleranceArcsec;  // half the last digit, or the hold at the degree box's end
  };
  const Case cases[] = {
      {45296.784, 36001.23, '.', 0.05},                 // 12h34m56.78s +10 00 01.2
      {3599.996, -12.34, ',', 0.05},                    // rounds up into the next hour; -0 0 12.3
      {86399.998, -3599.96, '.', 0.05},                 // rounds into the next day; -1 00 00.0
      {59.994, 59.96, ',', 0.05},                       // 0h0m59.99s; 0 01 00.0
      {0.0, -(89 * 3600 + 59 * 60 + 59.99), '.', 0.1},  // held at -89 59 59.9
  };
  for (const Case& c : cases) {
    const double ra = c.raSeconds / 86400.0 * kTwoPi;
    const double dec = c.decArcsec / 1296000.0 * kTwoPi;
    const SolarTarget::BoxTexts t = SolarTarget::TextsOf(ra, dec, c.separator);
    const double raBack = sky::HmsToSeconds(t.hours.toInt(), t.minutes.toInt(), Read(t.seconds, c.separator));
    const double decBack = sky::DmsToRadians(t.degrees.toInt(), t.arcMinutes.toInt(), Read(t.arcSeconds, c.separator));
    const double raError = std::remainder(raBack - c.raSeconds, 86400.0);
    EXPECT_LE(std::fabs(raError), 0.005 + 1e-9) << c.raSeconds;
    EXPECT_LE(std::fabs(decBack / kTwoPi * 1296000.0 - c.decArcsec), c.decToleranceArcsec + 1e-6) << c.decArcsec;
    // Every part within its box's range: the seconds below the next whole unit.
    EXPECT_LT(Read(t.seconds, c.separator), 60.0);
    EXPECT_LT(t.minutes.toInt(), 60);
    EXPECT_LT(t.hours.toInt(), 24);
    EXPECT_LT(std::fabs(Read(t.arcSeconds, c.separator)), 60.0);
    EXPECT_LE(std::abs(t.degrees.toInt()), 89);
    // A southern place signs every part that is not zero, and only those.
    for (const QString& part : {t.degrees, t.arcMinutes, t.arcSeconds}) {
      const bool zero = Read(part, c.separator) == 0.0;
      EXPECT_EQ(part.startsWith(QLatin1Char('-')), c.decArcsec < 0 && !zero) << part.toStdString();
    }
  }
}

TEST(SunConfirmation, AskedAnsweredAndTimedOut) {
  using Time = SunConfirmation::Time;
  const Time t0{};
  SunConfirmation word;
  EXPECT_TRUE(word.Ask(t0));
  EXPECT_FALSE(word.Ask(t0 + std::chrono::seconds(1)));  // already open
  EXPECT_FALSE(word.TimedOut(t0 + std::chrono::seconds(29)));
  EXPECT_TRUE(word.TimedOut(t0 + std::chrono::seconds(30)));
  EXPECT_FALSE(word.asking());
  EXPECT_FALSE(word.confirmed());
  word.Answer(true);  // too late: no question is open
  EXPECT_FALSE(word.confirmed());

  EXPECT_TRUE(word.Ask(t0 + std::chrono::seconds(40)));
  word.Answer(false);
  EXPECT_FALSE(word.confirmed());
  EXPECT_TRUE(word.Ask(t0 + std::chrono::seconds(50)));
  word.Answer(true);
  EXPECT_TRUE(word.confirmed());
  EXPECT_FALSE(word.Ask(t0 + std::chrono::seconds(60)));  // given: nothing to ask
  word.SunSet();
  EXPECT_FALSE(word.confirmed());
  EXPECT_TRUE(word.Ask(t0 + std::chrono::seconds(70)));
}

}  // namespace
}  // namespace app
