// Clients no one here wrote: INDI's LX200 drivers (indiserver with
// indi_lx200basic, and indi_lx200generic, the "Standard LX200" KStars offers,
// from Debian's indi-bin) connect over TCP to the LX200 server, set
// coordinates through indi_setprop and read the position back through
// indi_getprop. The INDI programs run with a home folder of their own.

#include "app/servers/remote_server.h"
#include "drive_fixture.h"
#include "loopback_client.h"
#include "sky/conversions.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <optional>

namespace {

struct IndiDriver {
  const char* program;
  const char* device;
};

void PrintTo(const IndiDriver& d, std::ostream* os) { *os << d.program; }

class IndiLx200 : public ::testing::TestWithParam<IndiDriver> {
 protected:
  void SetUp() override {
    for (const char* program : {"indiserver", GetParam().program, "indi_setprop", "indi_getprop"}) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
        GTEST_SKIP() << program << " is not installed (scripts/install-deps installs indi-bin)";
      }
    }
    ASSERT_TRUE(home_.isValid());
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("HOME"), home_.path());
    ASSERT_TRUE(lx200_.Listen(QHostAddress::LocalHost, 0, nullptr));

    QTcpServer probe;  // a free port for indiserver
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    indiPort_ = QString::number(probe.serverPort());
    probe.close();
    indiserver_.setProcessEnvironment(environment_);
    indiserver_.setWorkingDirectory(home_.path());
    // Its local socket of its own too: several may run at once.
    indiserver_.start(QStringLiteral("indiserver"),
                      {QStringLiteral("-p"), indiPort_, QStringLiteral("-u"), home_.filePath(QStringLiteral("indiserver")),
                       QString::fromLatin1(GetParam().program)});
    ASSERT_TRUE(indiserver_.waitForStarted(5000));
    ASSERT_TRUE(Pump([this] { return Get("CONNECTION.CONNECT").has_value(); }, 10000)) << "indiserver did not answer";
  }

  void TearDown() override {
    if (indiserver_.state() != QProcess::NotRunning) {
      indiserver_.terminate();
      if (!indiserver_.waitForFinished(3000)) {
        indiserver_.kill();
        indiserver_.waitForFinished(3000);
      }
    }
  }

  // Runs an INDI tool while the event loop turns, so that the LX200 server
  // can answer the driver meanwhile; its standard output, or nullopt.
  std::optional<QString> Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(environment_);
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) return std::nullopt;
    if (!Pump([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
      process.kill();
      process.waitForFinished(1000);
      return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
  }
  bool Set(const QString& property) {
    return Run(QStringLiteral("indi_setprop"), {QStringLiteral("-p"), indiPort_, QString::fromLatin1(GetParam().device) + "." + property})
        .has_value();
  }
  std::optional<QString> Get(const QString& property) {
    return Run(QStringLiteral("indi_getprop"),
               {QStringLiteral("-1"), QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-p"), indiPort_,
                QString::fromLatin1(GetParam().device) + "." + property});
  }
  std::optional<double> GetNumber(const QString& property) {
    const std::optional<QString> text = Get(property);
    if (!text) return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
  }

  DriveFixture f;
  app::RemoteServer lx200_{app::Protocol::Lx200, f.controller};
  QTemporaryDir home_;
  QProcessEnvironment environment_;
  QProcess indiserver_;
  QString indiPort_;
};

TEST_P(IndiLx200, SetsCoordinatesThatTheTelescopeSlewsToAndReadsThePositionBack) {
  f.SetObject(5, 35, 17, 22, 0, 0);
  f.controller.ControlTick();  // holding on that object
  f.Drive(true);
  f.controller.ControlTick();

  ASSERT_TRUE(Set(QStringLiteral("CONNECTION_MODE.CONNECTION_SERIAL;CONNECTION_TCP=Off;On")));
  ASSERT_TRUE(Set(QStringLiteral("DEVICE_ADDRESS.ADDRESS;PORT=127.0.0.1;%1").arg(lx200_.port())));
  ASSERT_TRUE(Set(QStringLiteral("CONNECTION.CONNECT;DISCONNECT=On;Off")));
  ASSERT_TRUE(Pump([this] { return Get(QStringLiteral("CONNECTION.CONNECT")) == QStringLiteral("On"); }, 10000));
  EXPECT_EQ(lx200_.clientCount(), 1);

  // Two hours east of the meridian at +40°: well up from 52° N.
  const int ra = (static_cast<int>(f.s.sky.localSiderealTime.value()) + 7200) % 86400;
  const int dec = 40 * 3600 + 30 * 60 + 15;
  ASSERT_TRUE(Set(QStringLiteral("EQUATORIAL_EOD_COORD.RA;DEC=%1;%2")
                      .arg(ra / 3600.0, 0, 'f', 8)
                      .arg(dec / 3600.0, 0, 'f', 8)));
  ASSERT_TRUE(Pump([&] {
    return f.c.RA1.text().toInt() == ra / 3600 && f.c.RA2.text().toInt() == (ra / 60) % 60 &&
           f.c.RA3.text().toInt() == ra % 60 && f.c.De1.text() == "40" && f.c.De2.text() == "30" &&
           f.c.De3.text() == "15";
  }, 10000)) << "the go-to did not reach the boxes: " << f.c.RA1.text().toStdString() << " "
             << f.c.De1.text().toStdString();

  const int64_t before = std::abs(f.sim->StepsRaAz()) + std::abs(f.sim->StepsDecAlt());
  f.controller.ControlTick();  // the first tracking tick slews
  EXPECT_GT(std::abs(f.sim->StepsRaAz()) + std::abs(f.sim->StepsDecAlt()) - before, 10000);
  const double altSteps = (f.s.model.modelAltitude.value() - f.s.sky.targetAltitude.value()) / f.radDecAlt();
  const double azSteps =
      std::remainder(f.s.model.modelAzimuth.value() - f.s.sky.targetAzimuth.value(), 2 * sky::kPi) / f.radRaAz();
  EXPECT_GE(altSteps, 0.0);
  EXPECT_LT(altSteps, 1.0);
  EXPECT_GE(azSteps, 0.0);
  EXPECT_LT(azSteps, 1.0);

  // The driver polls once a second; its position comes to the target.
  double raRead = -1, decRead = -100;
  const bool arrived = Pump([&] {
    const std::optional<double> r = GetNumber(QStringLiteral("EQUATORIAL_EOD_COORD.RA"));
    const std::optional<double> d = GetNumber(QStringLiteral("EQUATORIAL_EOD_COORD.DEC"));
    if (!r || !d) return false;
    raRead = *r * 3600, decRead = *d * 3600;
    return std::fabs(std::remainder(raRead - ra, 86400)) <= 1.0 && std::fabs(decRead - dec) <= 3.0;
  }, 15000);
  EXPECT_TRUE(arrived) << "INDI reads RA " << raRead << " s, Dec " << decRead << "\" for " << ra << " s, " << dec
                       << "\"";
}

INSTANTIATE_TEST_SUITE_P(Drivers, IndiLx200,
                         ::testing::Values(IndiDriver{"indi_lx200basic", "LX200 Basic"},
                                           IndiDriver{"indi_lx200generic", "Standard LX200"}),
                         [](const auto& info) { return std::string(info.param.program); });

// The long slew with one driver: its position and coordinate states are
// those the other driver reads too.
class IndiLx200Slew : public IndiLx200 {};

// A slew of over 30 s in the background: the driver stays connected, its
// position moves, and its coordinates go Busy during the slew, then Ok.
TEST_P(IndiLx200Slew, StaysConnectedThroughALongSlewAndSeesItEnd) {
  f.PassesRunInBackground();
  f.c.VScroll18.SetValue(2500);  // 0.4 ms a step at cruise
  f.SetObjectOnMeridian(22, 0, 0);
  f.controller.ControlTick();  // holding on that object
  f.Drive(true);
  QTimer ticks;  // the window's timer
  QObject::connect(&ticks, &QTimer::timeout, [&] { f.controller.ControlTick(); });
  ticks.start(50);

  ASSERT_TRUE(Set(QStringLiteral("CONNECTION_MODE.CONNECTION_SERIAL;CONNECTION_TCP=Off;On")));
  ASSERT_TRUE(Set(QStringLiteral("DEVICE_ADDRESS.ADDRESS;PORT=127.0.0.1;%1").arg(lx200_.port())));
  ASSERT_TRUE(Set(QStringLiteral("CONNECTION.CONNECT;DISCONNECT=On;Off")));
  ASSERT_TRUE(Pump([this] { return Get(QStringLiteral("CONNECTION.CONNECT")) == QStringLiteral("On"); }, 10000));

  // Three hours east of the meridian at +50°: some 50,000 steps away.
  const int ra = (static_cast<int>(f.s.sky.localSiderealTime.value()) + 3 * 3600) % 86400;
  const int dec = 50 * 3600;
  ASSERT_TRUE(Set(QStringLiteral("EQUATORIAL_EOD_COORD.RA;DEC=%1;%2")
                      .arg(ra / 3600.0, 0, 'f', 8)
                      .arg(dec / 3600.0, 0, 'f', 8)));
  ASSERT_TRUE(Pump([&] { return f.controller.drive().slewing(); }, 10000)) << "no slew began";
  QElapsedTimer slew;
  slew.start();
  bool busy = false, connected = true;
  std::optional<double> firstRa, lastRa;
  while (f.controller.drive().slewing()) {
    busy = busy || Get(QStringLiteral("EQUATORIAL_EOD_COORD._STATE")) == QStringLiteral("Busy");
    connected = connected && Get(QStringLiteral("CONNECTION.CONNECT")) == QStringLiteral("On");
    const std::optional<double> r = GetNumber(QStringLiteral("EQUATORIAL_EOD_COORD.RA"));
    if (r && !firstRa) firstRa = r;
    if (r) lastRa = r;
    Pump([] { return false; }, 500);
  }
  const qint64 slewMs = slew.elapsed();
  ASSERT_GT(slewMs, 30000) << "the slew was meant to last over 30 s";
  EXPECT_TRUE(busy);
  EXPECT_TRUE(connected);
  ASSERT_TRUE(firstRa && lastRa);
  EXPECT_NE(*firstRa, *lastRa) << "the driver saw no movement";
  EXPECT_TRUE(Pump([this] { return Get(QStringLiteral("EQUATORIAL_EOD_COORD._STATE")) == QStringLiteral("Ok"); },
                   15000));
  EXPECT_EQ(Get(QStringLiteral("CONNECTION.CONNECT")), QStringLiteral("On"));
  ticks.stop();
}

INSTANTIATE_TEST_SUITE_P(Basic, IndiLx200Slew, ::testing::Values(IndiDriver{"indi_lx200basic", "LX200 Basic"}),
                         [](const auto& info) { return std::string(info.param.program); });

// Standard LX200 parks the mount (TELESCOPE_PARK sends :hP#, then waits for
// the slew's end) and guides it with timed pulses (:Mgn####, its pulse-guide
// switch on).
class IndiLx200Mount : public IndiLx200 {};

TEST_P(IndiLx200Mount, ParksAndGuides) {
  f.SetVega();
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  QTimer ticks;  // the window's timer
  QObject::connect(&ticks, &QTimer::timeout, [&] { f.controller.ControlTick(); });
  ticks.start(50);
  ASSERT_TRUE(Set(QStringLiteral("CONNECTION_MODE.CONNECTION_SERIAL;CONNECTION_TCP=Off;On")));
  ASSERT_TRUE(Set(QStringLiteral("DEVICE_ADDRESS.ADDRESS;PORT=127.0.0.1;%1").arg(lx200_.port())));
  ASSERT_TRUE(Set(QStringLiteral("CONNECTION.CONNECT;DISCONNECT=On;Off")));
  ASSERT_TRUE(Pump([this] { return Get(QStringLiteral("CONNECTION.CONNECT")) == QStringLiteral("On"); }, 10000));

  ASSERT_TRUE(Set(QStringLiteral("Use Pulse Cmd.Off;On=Off;On")));
  ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_TIMED_GUIDE_NS.TIMED_GUIDE_N;TIMED_GUIDE_S=1000;0")));
  const double pulse = 1.0 * 0.5 * 2 * M_PI / 86164.0905;
  EXPECT_TRUE(Pump([&] { return std::abs(f.controller.mount().guideOffset().declinationRad - pulse) < 1e-12; }, 10000))
      << f.controller.mount().guideOffset().declinationRad;

  ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_PARK.PARK;UNPARK=On;Off")));
  ASSERT_TRUE(Pump([&] { return f.controller.mount().parkState() == app::ParkUnit::State::Parked; }, 20000));
  EXPECT_TRUE(Pump(
      [this] {
        return Get(QStringLiteral("TELESCOPE_PARK.PARK")) == QStringLiteral("On") &&
               Get(QStringLiteral("TELESCOPE_PARK._STATE")) == QStringLiteral("Ok");
      },
      15000));
  ticks.stop();
}

INSTANTIATE_TEST_SUITE_P(Generic, IndiLx200Mount, ::testing::Values(IndiDriver{"indi_lx200generic", "Standard LX200"}),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
