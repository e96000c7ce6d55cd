// The planetarium servers through real loopback sockets, on the simulated
// port with the accelerated clock: a go-to of either protocol is slewed by
// the first tracking tick and reported back; one below the horizon moves
// nothing; a sync moves the model, not the mount; a stop keeps the mount
// where it stands.

#include "loopback_client.h"
#include "server_fixture.h"
#include "remote/stellarium_session.h"
#include "sky/horizontal.h"
#include "sky/precession.h"
#include "sky/sidereal.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace {

constexpr double kArcsecPerRadian = 180.0 * 3600.0 / sky::kPi;
// One minute of sky per second of test.
constexpr double kClockSpeed = 60.0;

struct ServerFixture : BasicServerFixture<sky::AcceleratedClock> {
  ServerFixture() : BasicServerFixture({2026, 12, 22, 22, 0, 0}, kClockSpeed) {}

  void SetUp() override {
    BasicServerFixture::SetUp();
    f.Drive(true);  // tracking that object
    f.controller.ControlTick();
  }

  // A place the given hours east of the meridian now, in the equinox of date.
  remote::Target EastOfMeridian(double hours, int declinationDegrees) {
    const double ra = f.s.sky.localSiderealTime.value() + hours * 3600;
    return remote::RoundTarget(ra, declinationDegrees * sky::kPi / 180);
  }

  std::string BoxTexts() {
    std::string t;
    for (const app::TextBox* box : {&f.c.RA1, &f.c.RA2, &f.c.RA3, &f.c.De1, &f.c.De2, &f.c.De3})
      t += box->text().toStdString() + " ";
    return t;
  }
  std::string BarValues() {
    std::string t;
    for (const app::ScrollBar* bar :
         {&f.c.VScroll7, &f.c.VScroll8, &f.c.VScroll9, &f.c.VScroll10, &f.c.VScroll11, &f.c.VScroll12})
      t += std::to_string(bar->value()) + " ";
    return t;
  }

  // Model minus target in steps on both axes after a tick (alt-azimuth mount).
  std::pair<double, double> ModelOffsetSteps() {
    const auto& m = f.s.model;
    const auto& p = f.s.sky;
    const double decAlt = m.modelAltitude.value() - p.targetAltitude.value();
    const double raAz = std::remainder(m.modelAzimuth.value() - p.targetAzimuth.value(), 2 * sky::kPi);
    return {decAlt / f.radDecAlt(), raAz / f.radRaAz()};
  }

  // The position the servers report, turned back into altitude and azimuth
  // with the last tick's sidereal time, against the tick's target, in steps.
  std::pair<double, double> ReportedOffsetSteps() {
    const remote::TelescopeSnapshot now = f.controller.RemoteSnapshot();
    const double hourAngle = sky::HourAngleRadians(
        sky::HourAngleSeconds(f.s.sky.localSiderealTime, now.rightAscension, 86400), 86400);
    const sky::HorizontalPosition p = sky::ComputeHorizontal(now.latitude, now.declination, hourAngle);
    const double alt = p.targetAltitude - f.s.sky.targetAltitude.value();
    const double az = std::remainder(p.targetAzimuth - f.s.sky.targetAzimuth.value(), 2 * sky::kPi);
    return {alt / f.radDecAlt(), az * std::cos(p.targetAltitude) / f.radRaAz()};
  }
};

QByteArray Lx200Target(const remote::Target& t) {
  const int ra = t.rightAscensionSeconds, dec = std::abs(t.declinationArcSeconds);
  char text[64];
  std::snprintf(text, sizeof text, ":Sr %02d:%02d:%02d#:Sd %c%02d*%02d:%02d#", ra / 3600, (ra / 60) % 60, ra % 60,
                t.declinationArcSeconds < 0 ? '-' : '+', dec / 3600, (dec / 60) % 60, dec % 60);
  return text;
}

// "HH:MM:SS#" and "sDD\xDFMM'SS#" as seconds and arc-seconds.
int ParseRa(const QByteArray& r) { return r.mid(0, 2).toInt() * 3600 + r.mid(3, 2).toInt() * 60 + r.mid(6, 2).toInt(); }
int ParseDec(const QByteArray& r) {
  const int magnitude = r.mid(1, 2).toInt() * 3600 + r.mid(4, 2).toInt() * 60 + r.mid(7, 2).toInt();
  return r[0] == '-' ? -magnitude : magnitude;
}

TEST_F(ServerFixture, Lx200GoToIsSlewedByTheFirstTrackingTickAndReportedBack) {
  LoopbackClient client(lx200.port());
  ASSERT_TRUE(client.connected());
  const remote::Target target = EastOfMeridian(3, 45);
  EXPECT_EQ(client.Ask(Lx200Target(target) + ":MS#", 3), "110");
  const remote::ObjectTexts t = remote::ObjectTextsOf(target);
  const std::string expected = t.hours + " " + t.minutes + " " + t.seconds + " " + t.degrees + " " + t.arcMinutes +
                               " " + t.arcSeconds + " ";
  EXPECT_EQ(BoxTexts(), expected);
  EXPECT_EQ(BarValues(), expected);

  const int64_t before = std::abs(f.sim->StepsRaAz()) + std::abs(f.sim->StepsDecAlt());
  f.controller.ControlTick();
  EXPECT_GT(std::abs(f.sim->StepsRaAz()) + std::abs(f.sim->StepsDecAlt()) - before, 10000);  // a real slew
  const auto [decAlt, raAz] = ModelOffsetSteps();
  EXPECT_GE(decAlt, 0.0);
  EXPECT_LT(decAlt, 1.0);
  EXPECT_GE(raAz, 0.0);
  EXPECT_LT(raAz, 1.0);
  const auto [reportedAlt, reportedAz] = ReportedOffsetSteps();
  EXPECT_LE(std::fabs(reportedAlt), 1.0);
  EXPECT_LE(std::fabs(reportedAz), 1.0);

  // On the wire, to the whole second and arc-second of the protocol.
  const QByteArray ra = client.Ask(":GR#", 9);
  const QByteArray dec = client.Ask(":GD#", 10);
  EXPECT_LE(std::abs(ParseRa(ra) - target.rightAscensionSeconds), 1) << ra.toStdString();
  EXPECT_LE(std::abs(ParseDec(dec) - target.declinationArcSeconds), 3) << dec.toStdString();
}

TEST_F(ServerFixture, StellariumGoToIsSlewedAndReportedBackInJ2000) {
  LoopbackClient client(stellarium.port());
  ASSERT_TRUE(client.connected());
  const remote::Target ofDate = EastOfMeridian(2, -5);
  const sky::JulianDate tt = sky::TerrestrialTimeAt(f.controller.RemoteSnapshot().UniversalSeconds());
  const sky::EquatorialPosition sent =
      sky::ApparentToJ2000({remote::TargetRightAscension(ofDate), remote::TargetDeclination(ofDate)}, tt);
  remote::stellarium::Coordinates c;
  c.rightAscension = remote::stellarium::RightAscensionField(sent.rightAscension);
  c.declination = remote::stellarium::DeclinationField(sent.declination);
  const std::string message = remote::stellarium::EncodeGoTo(c);
  client.Send(QByteArray(message.data(), static_cast<qsizetype>(message.size())));
  ASSERT_TRUE(Pump([&] { return f.c.RA1.text().toInt() == ofDate.rightAscensionSeconds / 3600 &&
                                f.c.RA3.text().toInt() == ofDate.rightAscensionSeconds % 60; }));
  f.controller.ControlTick();
  const auto [decAlt, raAz] = ModelOffsetSteps();
  EXPECT_GE(decAlt, 0.0);
  EXPECT_LT(decAlt, 1.0);
  EXPECT_GE(raAz, 0.0);
  EXPECT_LT(raAz, 1.0);

  const auto [reportedAlt, reportedAz] = ReportedOffsetSteps();
  EXPECT_LE(std::fabs(reportedAlt), 1.0);
  EXPECT_LE(std::fabs(reportedAz), 1.0);

  client.Drain();
  const QByteArray position = client.Receive(24, 3000);
  ASSERT_EQ(position.size(), 24);
  const remote::stellarium::Coordinates back =
      remote::stellarium::DecodeGoToBody(std::string_view(position.constData() + 4, 16));
  const double raError =
      std::remainder(remote::stellarium::RightAscensionSeconds(back.rightAscension) - sent.rightAscension, 86400);
  EXPECT_LE(std::fabs(raError), 1.0);
  const double decError =
      (remote::stellarium::DeclinationRadians(back.declination) - sent.declination) * kArcsecPerRadian;
  EXPECT_LE(std::fabs(decError), 3.0);
}

TEST_F(ServerFixture, AnEquatorialMountReportsItsHourAngleAndDeclination) {
  f.c.Option2.Click();  // Ra/Dec
  f.Drive(false);
  f.controller.ControlTick();
  f.Drive(true);
  LoopbackClient client(lx200.port());
  EXPECT_EQ(client.Ask(QByteArray("\x06"), 1), "P");
  const remote::Target target = EastOfMeridian(-2, 10);  // two hours west
  EXPECT_EQ(client.Ask(Lx200Target(target) + ":MS#", 3), "110");
  f.controller.ControlTick();
  const double decSteps = (f.s.model.modelDeclination.value() - f.s.sky.declination.value()) / f.radDecAlt();
  const double haSteps =
      std::remainder(f.s.model.modelHourAngle - f.s.sky.hourAngle.value(), 2 * sky::kPi) / f.radRaAz();
  EXPECT_GE(decSteps, 0.0);
  EXPECT_LT(decSteps, 1.0);
  EXPECT_GE(haSteps, -0.1);  // the 32-bit hour angle rounds by up to 0.1 step
  EXPECT_LT(haSteps, 1.1);
  const remote::TelescopeSnapshot now = f.controller.RemoteSnapshot();
  EXPECT_FALSE(now.altAzimuthMount);
  // The right ascension is the sidereal time less the model's hour angle.
  const double raError = std::remainder(now.rightAscension - target.rightAscensionSeconds, 86400) * 15 *
                         std::cos(now.declination);
  EXPECT_LE(std::fabs(raError), 1.2 * f.radRaAz() * kArcsecPerRadian);
  EXPECT_LE(std::fabs(now.declination * kArcsecPerRadian - target.declinationArcSeconds),
            f.radDecAlt() * kArcsecPerRadian);
  EXPECT_LE(std::abs(ParseRa(client.Ask(":GR#", 9)) - target.rightAscensionSeconds), 1);
}

// The refusal names the object with one sign for the whole declination, as
// the object boxes' owner would write it.
TEST_F(ServerFixture, ABelowHorizonMessageSignsTheWholeDeclination) {
  struct Case {
    int32_t declinationArcSeconds;
    const char* shown;
  };
  const Case cases[] = {{-(16 * 3600 + 42 * 60 + 58), "-16° 42′ 58″"}, {-(30 * 60), "-0° 30′ 0″"}, {-59, "-0° 0′ 59″"}};
  for (const Case& c : cases) {
    QString message;
    f.controller.status().SetHook([&](const QString& m) { message = m; });
    LoopbackClient lx(lx200.port());
    remote::Target below = EastOfMeridian(12, 0);
    below.declinationArcSeconds = c.declinationArcSeconds;
    ASSERT_EQ(lx.Ask(Lx200Target(below) + ":MS#", 2 + 48), "111Obiekt jest teraz pod horyzontem, wybierz inny#");
    const int32_t ra = below.rightAscensionSeconds;
    const QString expected = QStringLiteral("obiekt %1h %2m %3s, %4 jest")
                                 .arg(ra / 3600)
                                 .arg((ra / 60) % 60)
                                 .arg(ra % 60)
                                 .arg(QString::fromUtf8(c.shown));
    EXPECT_TRUE(message.contains(expected)) << message.toStdString() << " / " << expected.toStdString();
  }
}

TEST_F(ServerFixture, GoToBelowTheHorizonIsRefusedAndMovesNothing) {
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  const std::string boxes = BoxTexts();
  LoopbackClient lx(lx200.port());
  const remote::Target below = EastOfMeridian(12, -60);
  const QByteArray reply = lx.Ask(Lx200Target(below) + ":MS#", 2 + 48);
  EXPECT_EQ(reply, "111Obiekt jest teraz pod horyzontem, wybierz inny#");
  EXPECT_TRUE(message.contains(QStringLiteral("pod horyzontem"))) << message.toStdString();

  LoopbackClient st(stellarium.port());
  remote::stellarium::Coordinates c;
  c.declination = remote::stellarium::DeclinationField(-85 * sky::kPi / 180);
  const std::string goTo = remote::stellarium::EncodeGoTo(c);
  st.Send(QByteArray(goTo.data(), static_cast<qsizetype>(goTo.size())));
  Pump([] { return false; }, 200);
  EXPECT_EQ(BoxTexts(), boxes);

  const int64_t steps = std::abs(f.sim->StepsRaAz()) + std::abs(f.sim->StepsDecAlt());
  f.controller.ControlTick();
  EXPECT_FALSE(f.c.Text21.visible());
  // Only the sky's motion since the last tick: a few steps at most.
  EXPECT_LE(std::abs(f.sim->StepsRaAz()) + std::abs(f.sim->StepsDecAlt()) - steps, 400);
}

TEST_F(ServerFixture, SyncWithTheDriveOnIsAnAlignmentPointAndMovesNothing) {
  LoopbackClient client(lx200.port());
  const remote::Target other = EastOfMeridian(4, 60);  // far from the object tracked
  const drive::PointingModel before = f.s.model;
  EXPECT_EQ(client.Ask(Lx200Target(other) + ":CM#", 2 + 17), "11Zsynchronizowano#");
  EXPECT_EQ(f.c.RA1.text().toInt(), other.rightAscensionSeconds / 3600);
  // The axes stay where they stand; the point pairs them with the object.
  EXPECT_EQ(f.s.model.modelAltitude, before.modelAltitude);
  EXPECT_EQ(f.s.model.modelAzimuth, before.modelAzimuth);
  ASSERT_EQ(f.controller.alignment().Points().size(), 1u);
  EXPECT_EQ(f.controller.alignment().Points()[0].name, "LX200");

  // The next tick owes only the sky's motion.
  const auto moved = [this, steps = std::abs(f.sim->StepsRaAz()) + std::abs(f.sim->StepsDecAlt())] {
    return std::abs(f.sim->StepsRaAz()) + std::abs(f.sim->StepsDecAlt()) - steps;
  };
  f.controller.ControlTick();
  EXPECT_LT(moved(), 400);  // a slew to the other place would be some 100 000
  // The planetarium is told the mount is on the object.
  const auto [alt, az] = ReportedOffsetSteps();
  EXPECT_LT(std::fabs(alt), 2.0);
  EXPECT_LT(std::fabs(az), 2.0);
}

TEST_F(ServerFixture, SyncWithTheDriveOffMovesTheModelNotTheMount) {
  LoopbackClient client(lx200.port());
  f.Drive(false);
  f.controller.ControlTick();
  const remote::Target other = EastOfMeridian(4, 60);  // far from the object held
  EXPECT_EQ(client.Ask(Lx200Target(other) + ":CM#", 2 + 17), "11Zsynchronizowano#");
  EXPECT_EQ(f.c.RA1.text().toInt(), other.rightAscensionSeconds / 3600);
  EXPECT_EQ(f.s.model.modelAltitude, f.s.sky.targetAltitude);
  EXPECT_EQ(f.s.model.modelAzimuth, f.s.sky.targetAzimuth);
  EXPECT_TRUE(f.controller.alignment().Points().empty());
  f.Drive(true);

  // The drive stays on: the next tick owes only the sky's motion.
  const auto moved = [this, steps = std::abs(f.sim->StepsRaAz()) + std::abs(f.sim->StepsDecAlt())] {
    return std::abs(f.sim->StepsRaAz()) + std::abs(f.sim->StepsDecAlt()) - steps;
  };
  f.controller.ControlTick();
  EXPECT_LT(moved(), 400);  // a slew to the other place would be some 100 000

  // And switched off and on again, some seconds of sky later: the same.
  f.Drive(false);
  f.controller.ControlTick();
  f.Drive(true);
  Pump([] { return false; }, 100);
  f.controller.ControlTick();
  EXPECT_GT(moved(), 0);
  EXPECT_LT(moved(), 800);
}

TEST_F(ServerFixture, StopKeepsTheMountWhereItStands) {
  LoopbackClient client(lx200.port());
  const remote::Target far = EastOfMeridian(5, 50);
  EXPECT_EQ(client.Ask(Lx200Target(far) + ":MS#", 3), "110");
  client.Send(":Q#");
  ASSERT_TRUE(Pump([&] { return f.c.RA1.text().toInt() != far.rightAscensionSeconds / 3600; }));
  const int64_t raAz = f.sim->StepsRaAz(), decAlt = f.sim->StepsDecAlt();
  f.controller.ControlTick();
  // Half a second of right ascension and half an arc-second of rounding at
  // most, and the sky's motion since: a few steps, then on the target.
  EXPECT_LE(std::abs(f.sim->StepsRaAz() - raAz), 10);
  EXPECT_LE(std::abs(f.sim->StepsDecAlt() - decAlt), 10);
  const auto [offDecAlt, offRaAz] = f.OffsetSteps();
  EXPECT_LT(std::abs(offDecAlt), 1.0);
  EXPECT_LT(std::abs(offRaAz), 1.0);
}

TEST_F(ServerFixture, SiteCommandsSetThePlaceBoxesAndBars) {
  LoopbackClient client(lx200.port());
  EXPECT_EQ(client.Ask(":St-33*52:04#:Sg-151*12:30#", 2), "11");
  EXPECT_EQ(f.c.W1.text() + " " + f.c.W2.text() + " " + f.c.W3.text(), "-33 -52 -4");
  EXPECT_EQ(f.c.VScroll4.value(), -33);
  EXPECT_EQ(f.c.VScroll6.value(), -4);
  EXPECT_EQ(f.c.L1.text() + " " + f.c.L2.text() + " " + f.c.L3.text(), "151 12 30");
  EXPECT_EQ(f.c.VScroll1.value(), 151);
  EXPECT_EQ(client.Ask(":Gt#:Gg#", 7 + 8), "-33\xDF" "52#-151\xDF" "12#");
}

TEST_F(ServerFixture, AClientClockOffByMinutesIsReported) {
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  LoopbackClient client(lx200.port());
  const sky::ClockReading now = f.clock.Now();
  const int minute = now.minute < 50 ? now.minute + 10 : now.minute - 10;
  char command[32];
  std::snprintf(command, sizeof command, ":SL%02d:%02d:%02d#", now.hour, minute, now.second);
  EXPECT_EQ(client.Ask(command, 1), "1");
  // Ten minutes, less the few seconds the accelerated clock ran meanwhile.
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("o ([+-])(\\d+) s")).match(message);
  ASSERT_TRUE(m.hasMatch()) << message.toStdString();
  EXPECT_EQ(m.captured(1), now.minute < 50 ? QStringLiteral("+") : QStringLiteral("-"));
  EXPECT_GE(m.captured(2).toInt(), 540);
  EXPECT_LE(m.captured(2).toInt(), 660);
}

}  // namespace
