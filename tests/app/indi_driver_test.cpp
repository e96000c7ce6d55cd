// The program's own INDI driver end to end: indiserver (its own port and
// local socket) runs indi_orbitrak_telescope, which reaches the controller
// on the simulated drive through the control channel's server. The test is
// a client of indiserver twice: through indi_setprop / indi_getprop, and
// through a socket of its own that records every message and state the
// driver sends.

#include "align/pier_side.h"
#include "app/servers/control_server.h"
#include "drive_fixture.h"
#include "loopback_client.h"
#include "sky/conversions.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <memory>
#include <optional>

#ifdef ORBITRAK_INDI_DRIVER

namespace {

constexpr double kArcSecondsPerRadian = 180.0 * 3600.0 / sky::kPi;
// INDI's sidereal rate, arc-seconds a second: a mount rate of it follows the stars.
constexpr double kIndiSiderealRate = 360.0 * 3600.0 / 86164.098903691;

class IndiDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"indiserver", "indi_setprop", "indi_getprop"}) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
        GTEST_SKIP() << program << " is not installed (scripts/install-deps installs indi-bin)";
      }
    }
    ASSERT_TRUE(home_.isValid());
    socketPath_ = home_.filePath(QStringLiteral("orbitrak-control.sock"));
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("HOME"), home_.path());
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());

    QTcpServer probe;  // a free port for indiserver
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    indiPort_ = probe.serverPort();
    probe.close();
    indiserver_.setProcessEnvironment(environment_);
    indiserver_.setWorkingDirectory(home_.path());
    indiserver_.start(QStringLiteral("indiserver"),
                      {QStringLiteral("-p"), QString::number(indiPort_), QStringLiteral("-u"),
                       home_.filePath(QStringLiteral("indiserver")), QStringLiteral(ORBITRAK_INDI_DRIVER)});
    ASSERT_TRUE(indiserver_.waitForStarted(5000));
    ASSERT_TRUE(Pump([this] { return Get(QStringLiteral("CONNECTION.CONNECT")).has_value(); }, 10000))
        << "indiserver did not answer";
    watcher_.connectToHost(QHostAddress::LocalHost, indiPort_);
    ASSERT_TRUE(Pump([this] { return watcher_.state() == QAbstractSocket::ConnectedState; }));
    QObject::connect(&watcher_, &QTcpSocket::readyRead, [this] { seen_ += watcher_.readAll(); });
    watcher_.write("<getProperties version='1.7'/>\n");

    f.PassesRunInBackground();
    QObject::connect(&ticks_, &QTimer::timeout, [this] { f.controller.ControlTick(); });
    ticks_.start(50);
  }

  void TearDown() override {
    ticks_.stop();
    watcher_.abort();
    if (indiserver_.state() != QProcess::NotRunning) {
      indiserver_.terminate();
      if (!indiserver_.waitForFinished(3000)) {
        indiserver_.kill();
        indiserver_.waitForFinished(3000);
      }
    }
    f.controller.ShutDown();
  }

  void StartProgram() {
    server_ = std::make_unique<app::ControlServer>(f.controller);
    QString error;
    ASSERT_TRUE(server_->ListenLocal(socketPath_, &error)) << error.toStdString();
  }
  // The program with the control channel on a TCP port of the loopback
  // address only (any free one); the driver's address is then host:port.
  void StartProgramOnTcp() {
    server_ = std::make_unique<app::ControlServer>(f.controller);
    QString error;
    ASSERT_TRUE(server_->ListenTcp(QHostAddress::LocalHost, 0, &error)) << error.toStdString();
    ASSERT_NE(server_->tcpPort(), 0);
    ASSERT_TRUE(server_->socketPath().isEmpty());
    address_ = QStringLiteral("127.0.0.1:%1").arg(server_->tcpPort());
  }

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
    return Run(QStringLiteral("indi_setprop"),
               {QStringLiteral("-p"), QString::number(indiPort_), QStringLiteral("ORBITRAK.") + property})
        .has_value();
  }
  std::optional<QString> Get(const QString& property) {
    return Run(QStringLiteral("indi_getprop"),
               {QStringLiteral("-1"), QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-p"),
                QString::number(indiPort_), QStringLiteral("ORBITRAK.") + property});
  }
  std::optional<double> GetNumber(const QString& property) {
    const std::optional<QString> text = Get(property);
    bool ok = false;
    const double value = text ? text->toDouble(&ok) : 0.0;
    return ok ? std::optional<double>(value) : std::nullopt;
  }
  bool Connect() {
    return Set(QStringLiteral("ORBITRAK_CONTROL.ADDRESS=%1").arg(address_.isEmpty() ? socketPath_ : address_)) &&
           Set(QStringLiteral("CONNECTION.CONNECT;DISCONNECT=On;Off"));
  }
  bool Connected() { return Get(QStringLiteral("CONNECTION.CONNECT")) == QStringLiteral("On"); }

  // The states of a property the driver sent since `from` (an offset into
  // what the watcher has seen), each change once.
  QStringList States(const char* property, qsizetype from) const {
    const QRegularExpression state(
        QStringLiteral("<set\\w+Vector[^>]*name=\"%1\"[^>]*state=\"(\\w+)\"").arg(QLatin1String(property)));
    QStringList states;
    for (auto m = state.globalMatch(QString::fromUtf8(seen_.mid(from))); m.hasNext();) {
      const QString s = m.next().captured(1);
      if (states.isEmpty() || states.back() != s) states << s;
    }
    return states;
  }
  bool ReachesOk(qsizetype from) const {
    return CoordinateStates(from).endsWith(QStringLiteral("Ok")) &&
           CoordinateStates(from).contains(QStringLiteral("Busy"));
  }
  QStringList CoordinateStates(qsizetype from) const {
    static const QRegularExpression state(
        QStringLiteral("<setNumberVector[^>]*name=\"EQUATORIAL_EOD_COORD\"[^>]*state=\"(\\w+)\""));
    QStringList states;
    for (auto m = state.globalMatch(QString::fromUtf8(seen_.mid(from))); m.hasNext();) {
      const QString s = m.next().captured(1);
      if (states.isEmpty() || states.back() != s) states << s;
    }
    return states;
  }

  // A place two hours east of the meridian at +40°, given to 0.01 s.
  std::pair<double, double> EastPlace(double hours, double declinationDegrees) const {
    const double ra = std::fmod(std::floor(f.s.sky.localSiderealTime.value()) + hours * 3600.0 + 0.37, 86400.0);
    return {ra, declinationDegrees + 13.21 / 3600.0};
  }
  bool GoTo(double raSeconds, double decDegrees) {
    return Set(QStringLiteral("EQUATORIAL_EOD_COORD.RA;DEC=%1;%2")
                   .arg(raSeconds / 3600.0, 0, 'f', 10)
                   .arg(decDegrees, 0, 'f', 10));
  }

  DriveFixture f;
  QTemporaryDir home_;
  QString socketPath_;
  QString address_;  // the driver's address when not the socket
  QProcessEnvironment environment_;
  QProcess indiserver_;
  quint16 indiPort_ = 0;
  QTcpSocket watcher_;
  QByteArray seen_;
  QTimer ticks_;
  std::unique_ptr<app::ControlServer> server_;
};

TEST_F(IndiDriver, WithoutTheProgramSaysSoAndStaysDisconnected) {
  ASSERT_TRUE(Connect());
  EXPECT_TRUE(Pump([this] { return seen_.contains("program ORBITRAK nie działa"); }, 10000))
      << seen_.right(2000).data();
  EXPECT_EQ(Get(QStringLiteral("CONNECTION.CONNECT")), QStringLiteral("Off"));
  EXPECT_EQ(indiserver_.state(), QProcess::Running);
  // Once the program runs, the same switch connects.
  StartProgram();
  ASSERT_TRUE(Set(QStringLiteral("CONNECTION.CONNECT;DISCONNECT=On;Off")));
  EXPECT_TRUE(Pump([this] { return Connected(); }, 10000));
}

TEST_F(IndiDriver, GoesToAnExactTargetSyncsAbortsMovesAndOutlivesARestart) {
  f.SetObjectOnMeridian(30, 0, 0);
  f.Drive(true);
  StartProgram();
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Pump([this] { return Connected(); }, 10000));
  EXPECT_TRUE(Get(QStringLiteral("HORIZONTAL_COORD.ALT")).has_value());
  EXPECT_FALSE(Get(QStringLiteral("TELESCOPE_PIER_SIDE.PIER_EAST")).has_value())
      << "an alt-azimuth mount has no pier side";

  // Go-to with TRACK: Busy, then Ok on the target given to 0.01 s.
  {
    const auto [ra, dec] = EastPlace(2, 40);
    const qsizetype from = seen_.size();
    ASSERT_TRUE(GoTo(ra, dec));
    ASSERT_TRUE(Pump(
        [&] {
          return CoordinateStates(from).endsWith(QStringLiteral("Ok")) &&
                 CoordinateStates(from).contains(QStringLiteral("Busy"));
        },
        60000))
        << CoordinateStates(from).join(' ').toStdString();
    EXPECT_EQ(CoordinateStates(from).front(), QStringLiteral("Busy"));
    EXPECT_NEAR(f.s.sky.rightAscension.value(), ra, 1e-6);  // not rounded to the second
    EXPECT_NEAR(f.s.sky.declination.value() * kArcSecondsPerRadian, dec * 3600.0, 1e-4);
    EXPECT_EQ(f.c.RA3.text().toInt(), static_cast<int>(std::lround(ra)) % 60);  // the box: whole seconds
    const auto [decAlt, raAz] = f.OffsetSteps();
    EXPECT_LT(std::fabs(decAlt), 1.0);
    EXPECT_LT(std::fabs(raAz), 1.0);
  }

  // Sync with the drive on: an alignment point at the exact place.
  {
    const auto [ra, dec] = EastPlace(2, 40);
    ASSERT_TRUE(Set(QStringLiteral("ON_COORD_SET.TRACK;SLEW;SYNC=Off;Off;On")));
    ASSERT_TRUE(GoTo(ra + 0.25, dec));
    ASSERT_TRUE(Pump([&] { return f.controller.alignment().Points().size() == 1; }, 10000));
    EXPECT_NEAR(f.controller.alignment().Points()[0].rightAscensionSeconds, ra + 0.25, 1e-6);
    ASSERT_TRUE(Set(QStringLiteral("ON_COORD_SET.TRACK;SLEW;SYNC=On;Off;Off")));
  }

  // Abort during a slew: the slew ends short of the target.
  {
    f.c.VScroll18.SetValue(2500);  // 0.4 ms a step at cruise: a slew of many seconds
    const auto [ra, dec] = EastPlace(-3, 60);
    ASSERT_TRUE(GoTo(ra, dec));
    ASSERT_TRUE(Pump([&] { return f.controller.drive().slewing(); }, 10000)) << "no slew began";
    ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_ABORT_MOTION.ABORT=On")));
    ASSERT_TRUE(Pump([&] { return !f.controller.drive().slewing(); }, 10000)) << "the slew went on";
    // The target is now where the mount stopped, far from the go-to's.
    EXPECT_GT(std::fabs(std::remainder(f.s.sky.rightAscension.value() - ra, 86400.0)) +
                  std::fabs(f.s.sky.declination.value() * kArcSecondsPerRadian - dec * 3600.0) / 15.0,
              60.0)
        << "the slew was not cut short";
    const auto [decAlt, raAz] = f.OffsetSteps();
    EXPECT_LT(std::fabs(decAlt) + std::fabs(raAz), 10.0) << "the target is not where the mount stopped";
    f.c.VScroll18.SetValue(1);
  }

  // Motion north for 2 s at the centre rate (8x sidereal).
  {
    ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_SLEW_RATE.SLEW_GUIDE;SLEW_CENTERING;SLEW_FIND;SLEW_MAX=Off;On;Off;Off")));
    const double altitude = f.s.model.modelAltitude.value();
    QElapsedTimer held;
    ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_MOTION_NS.MOTION_NORTH;MOTION_SOUTH=On;Off")));
    held.start();
    Pump([&] { return held.elapsed() >= 2000; }, 10000);
    ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_MOTION_NS.MOTION_NORTH;MOTION_SOUTH=Off;Off")));
    const double seconds = held.elapsed() / 1000.0;
    Pump([&] { return !f.controller.drive().slewing(); }, 5000);
    const double moved = (f.s.model.modelAltitude.value() - altitude) * kArcSecondsPerRadian;
    const double expected = 8 * 15.041 * seconds;
    EXPECT_GT(moved, 0.5 * 8 * 15.041 * 2.0) << "held " << seconds << " s";
    EXPECT_LT(moved, 2.0 * expected) << "held " << seconds << " s";
  }

  // The program exits mid-slew: Alert; it comes back: the driver
  // reconnects by itself, and a go-to needs no hand aiming.
  {
    f.c.VScroll18.SetValue(2500);
    const auto [far, farDec] = EastPlace(3, 60);
    ASSERT_TRUE(GoTo(far, farDec));
    ASSERT_TRUE(Pump([&] { return f.controller.drive().slewing(); }, 10000)) << "no slew began";
    const qsizetype from = seen_.size();
    server_.reset();
    ASSERT_TRUE(Pump([&] { return CoordinateStates(from).contains(QStringLiteral("Alert")); }, 10000));
    EXPECT_TRUE(seen_.mid(from).contains("połączenie zerwane"));
    const qsizetype back = seen_.size();
    StartProgram();
    ASSERT_TRUE(Pump([&] { return seen_.mid(back).contains("znów działa"); }, 10000));
    EXPECT_TRUE(Connected());
    ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_ABORT_MOTION.ABORT=On")));
    ASSERT_TRUE(Pump([&] { return !f.controller.drive().slewing(); }, 10000));
    f.c.VScroll18.SetValue(1);
    const auto [ra, dec] = EastPlace(1, 50);
    const qsizetype goTo = seen_.size();
    ASSERT_TRUE(GoTo(ra, dec));
    ASSERT_TRUE(Pump(
        [&] {
          return CoordinateStates(goTo).endsWith(QStringLiteral("Ok")) &&
                 CoordinateStates(goTo).contains(QStringLiteral("Busy"));
        },
        60000));
    EXPECT_NEAR(f.s.sky.rightAscension.value(), ra, 1e-6);
  }

  // A go-to below the horizon: Alert with the program's reason.
  {
    const auto [ra, dec] = EastPlace(12, -70);
    const qsizetype from = seen_.size();
    EXPECT_TRUE(GoTo(ra, dec));
    ASSERT_TRUE(Pump([&] { return CoordinateStates(from).contains(QStringLiteral("Alert")); }, 10000));
    EXPECT_TRUE(seen_.mid(from).contains("obiekt pod horyzontem"));
  }
}

// A client's place clears the alignment points when taken: only with the
// driver's option on; off, the program's place stays and is reported back.
TEST_F(IndiDriver, TakesAClientsPlaceOnlyWhenTheOptionAllowsIt) {
  StartProgram();
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Pump([this] { return Connected(); }, 10000));
  const QString latitude = f.c.W1.text();
  ASSERT_TRUE(Set(QStringLiteral("GEOGRAPHIC_COORD.LAT;LONG;ELEV=10.5;20.25;100")));
  ASSERT_TRUE(Pump(
      [&] {
        const std::optional<double> lat = GetNumber(QStringLiteral("GEOGRAPHIC_COORD.LAT"));
        return lat && std::fabs(*lat - (52.0 + 14.0 / 60.0)) < 1e-6;
      },
      10000))
      << "the driver does not report the program's place back";
  EXPECT_EQ(f.c.W1.text(), latitude);

  ASSERT_TRUE(Set(QStringLiteral("ORBITRAK_CLIENT_LOCATION.ALLOW;DENY=On;Off")));
  ASSERT_TRUE(Set(QStringLiteral("GEOGRAPHIC_COORD.LAT;LONG;ELEV=10.5;20.25;100")));
  ASSERT_TRUE(
      Pump([&] { return f.c.W1.text() == QStringLiteral("10") && f.c.W2.text() == QStringLiteral("30"); }, 10000))
      << f.c.W1.text().toStdString() << " " << f.c.W2.text().toStdString();
  EXPECT_EQ(f.c.L1.text(), QStringLiteral("20"));
  EXPECT_EQ(f.c.L2.text(), QStringLiteral("15"));
}

// Another client's go-to replaces the driver's: the driver does not wait
// for ever, it says so.
TEST_F(IndiDriver, AGoToReplacedByAnotherClientsEndsInAlert) {
  f.SetObjectOnMeridian(30, 0, 0);
  f.Drive(true);
  StartProgram();
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Pump([this] { return Connected(); }, 10000));
  const auto [ra, dec] = EastPlace(2, 40);
  const qsizetype from = seen_.size();
  // No tick between the two: the program never holds the driver's place.
  ticks_.stop();
  ASSERT_TRUE(GoTo(ra, dec));
  const remote::ObjectTexts driver =
      remote::ObjectTextsOf(remote::RoundTarget(ra, dec * 3600.0 / kArcSecondsPerRadian));
  ASSERT_TRUE(Pump([&] { return f.c.RA2.text().toStdString() == driver.minutes && f.c.De1.text() == "40"; }, 10000));
  const auto [otherRa, otherDec] = EastPlace(-1, 50);
  f.controller.ApplyRemoteRequest(
      remote::GoToRequest{remote::RoundTarget(otherRa, otherDec * 3600.0 / kArcSecondsPerRadian), "LX200"});
  ticks_.start();
  ASSERT_TRUE(Pump([&] { return CoordinateStates(from).contains(QStringLiteral("Alert")); }, 30000))
      << CoordinateStates(from).join(' ').toStdString();
  EXPECT_TRUE(seen_.mid(from).contains("innego celu"));
}

// On an equatorial mount the pier side follows the hour angle: the tube
// west of the meridian stands on the pier's east side.
TEST_F(IndiDriver, ReportsThePierSideOfAnEquatorialMount) {
  f.c.Option2.Click();
  f.SetObjectOnMeridian(30, 0, 0);
  f.Drive(true);
  StartProgram();
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Pump([this] { return Connected(); }, 10000));
  struct Side {
    double hoursEast;
    const char* on;
  };
  for (const Side side : {Side{2, "PIER_WEST"}, Side{-2, "PIER_EAST"}}) {
    const auto [ra, dec] = EastPlace(side.hoursEast, 40);
    const qsizetype from = seen_.size();
    ASSERT_TRUE(GoTo(ra, dec));
    ASSERT_TRUE(Pump(
        [&] {
          return CoordinateStates(from).endsWith(QStringLiteral("Ok")) &&
                 CoordinateStates(from).contains(QStringLiteral("Busy"));
        },
        60000));
    EXPECT_TRUE(
        Pump([&] { return Get(QStringLiteral("TELESCOPE_PIER_SIDE.") + side.on) == QStringLiteral("On"); }, 10000))
        << side.on;
  }
}

// What an autoguider uses: timed pulses each way move the target by the
// guide rate for their length; tracking off and on; the Moon's rate.
TEST_F(IndiDriver, GuidesWithTimedPulsesAndSwitchesTracking) {
  f.c.Option2.Click();
  f.SetObjectOnMeridian(30, 0, 0);
  f.Drive(true);
  StartProgram();
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Pump([this] { return Connected(); }, 10000));

  struct Pulse {
    const char* property;
    const char* values;  // the two switches' numbers, ms
    double north, east;  // the sign of the move on each axis
  };
  const Pulse pulses[] = {
      {"TELESCOPE_TIMED_GUIDE_NS", "TIMED_GUIDE_N;TIMED_GUIDE_S=1000;0", 1, 0},
      {"TELESCOPE_TIMED_GUIDE_NS", "TIMED_GUIDE_N;TIMED_GUIDE_S=0;1000", -1, 0},
      {"TELESCOPE_TIMED_GUIDE_WE", "TIMED_GUIDE_W;TIMED_GUIDE_E=0;1000", 0, 1},
      {"TELESCOPE_TIMED_GUIDE_WE", "TIMED_GUIDE_W;TIMED_GUIDE_E=1000;0", 0, -1},
  };
  const double step = f.controller.mount().guideRate() * 15.041;  // arc-seconds in one second
  // Pulses are taken while the mount tracks: after the drive's first slew
  // (from where the model stood to the object), reported as tracking.
  ASSERT_TRUE(Pump(
      [&] { return !f.controller.drive().slewing() && CoordinateStates(0).endsWith(QStringLiteral("Ok")); }, 60000))
      << CoordinateStates(0).join(' ').toStdString();
  for (const Pulse& p : pulses) {
    const auto before = f.controller.mount().guideOffset();
    const qsizetype from = seen_.size();
    const QRegularExpression done(
        QStringLiteral("<setNumberVector[^>]*name=\"%1\"[^>]*state=\"(Ok|Idle)\"").arg(p.property));
    ASSERT_TRUE(Set(QStringLiteral("%1.%2").arg(p.property, p.values))) << p.values;
    ASSERT_TRUE(Pump([&] { return QString::fromUtf8(seen_.mid(from)).contains(done); }, 10000))
        << p.values << ": the pulse was not reported done";
    const auto moved = [&] {
      const auto now = f.controller.mount().guideOffset();
      return std::pair{(now.declinationRad - before.declinationRad) * kArcSecondsPerRadian,
                       (now.rightAscensionRad - before.rightAscensionRad) * kArcSecondsPerRadian};
    };
    EXPECT_TRUE(Pump(
        [&] {
          const auto [north, east] = moved();
          return std::fabs(north - p.north * step) < 0.2 && std::fabs(east - p.east * step) < 0.2;
        },
        5000))
        << p.values << ": moved " << moved().first << "\" N, " << moved().second << "\" E, not " << step;
  }

  ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_TRACK_STATE.TRACK_ON;TRACK_OFF=Off;On")));
  ASSERT_TRUE(Pump([&] { return !f.controller.mount().trackingOn(); }, 10000)) << "tracking stayed on";
  EXPECT_TRUE(
      Pump([&] { return Get(QStringLiteral("TELESCOPE_TRACK_STATE.TRACK_OFF")) == QStringLiteral("On"); }, 10000));
  ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_TRACK_STATE.TRACK_ON;TRACK_OFF=On;Off")));
  ASSERT_TRUE(Pump([&] { return f.controller.mount().trackingOn(); }, 10000)) << "tracking stayed off";
  ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_TRACK_MODE.TRACK_SIDEREAL;TRACK_SOLAR;TRACK_LUNAR=Off;Off;On")));
  EXPECT_TRUE(Pump([&] { return f.controller.mount().trackingRate() == drive::TrackingRate::Lunar; }, 10000));
}

// Park: Busy during the park slew, Ok parked; the program restarts and the
// driver, reconnected by itself, reports it parked; unpark, and a go-to
// needs no hand aiming.
TEST_F(IndiDriver, ParksOutlivesARestartAndUnparks) {
  f.SetObjectOnMeridian(30, 0, 0);
  f.Drive(true);
  StartProgram();
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Pump([this] { return Connected(); }, 10000));
  static const QRegularExpression parkState(
      QStringLiteral("<setSwitchVector[^>]*name=\"TELESCOPE_PARK\"[^>]*state=\"(\\w+)\""));
  const auto parkStates = [&](qsizetype from) {
    QStringList states;
    for (auto m = parkState.globalMatch(QString::fromUtf8(seen_.mid(from))); m.hasNext();) {
      const QString st = m.next().captured(1);
      if (states.isEmpty() || states.back() != st) states << st;
    }
    return states;
  };
  const qsizetype from = seen_.size();
  ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_PARK.PARK;UNPARK=On;Off")));
  ASSERT_TRUE(Pump([&] { return f.controller.mount().parkState() == app::Controller::ParkState::Parked; }, 60000))
      << "the mount did not park";
  ASSERT_TRUE(Pump([&] { return Get(QStringLiteral("TELESCOPE_PARK.PARK")) == QStringLiteral("On"); }, 10000));
  EXPECT_TRUE(Pump([&] { return parkStates(from).back() == QStringLiteral("Ok"); }, 10000))
      << parkStates(from).join(' ').toStdString();
  // Parked, the park position stays: park.dat holds the axes the mount
  // stands at.
  {
    const app::ParkAxes park = f.controller.mount().ParkPosition();
    const qsizetype option = seen_.size();
    ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_PARK_OPTION.PARK_CURRENT=On")));
    ASSERT_TRUE(Pump([&] { return States("TELESCOPE_PARK_OPTION", option).contains(QStringLiteral("Alert")); }, 10000));
    EXPECT_TRUE(seen_.mid(option).contains("najpierw odparkuj"));
    EXPECT_EQ(f.controller.mount().ParkPosition().raAzRad, park.raAzRad);
    EXPECT_EQ(f.controller.mount().ParkPosition().decAltRad, park.decAltRad);
  }

  server_.reset();
  ASSERT_TRUE(Pump([&] { return seen_.mid(from).contains("połączenie zerwane"); }, 10000));
  const qsizetype back = seen_.size();
  StartProgram();
  ASSERT_TRUE(Pump([&] { return seen_.mid(back).contains("znów działa"); }, 10000));
  EXPECT_EQ(Get(QStringLiteral("TELESCOPE_PARK.PARK")), QStringLiteral("On"));

  ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_PARK.PARK;UNPARK=Off;On")));
  ASSERT_TRUE(Pump([&] { return f.controller.mount().parkState() == app::Controller::ParkState::Unparked; }, 10000));
  EXPECT_TRUE(Pump([&] { return Get(QStringLiteral("TELESCOPE_PARK.UNPARK")) == QStringLiteral("On"); }, 10000));
  ASSERT_TRUE(Pump([&] { return !f.controller.drive().slewing(); }, 60000));
  const auto [ra, dec] = EastPlace(1, 50);
  const qsizetype goTo = seen_.size();
  ASSERT_TRUE(GoTo(ra, dec));
  ASSERT_TRUE(Pump(
      [&] {
        return CoordinateStates(goTo).endsWith(QStringLiteral("Ok")) &&
               CoordinateStates(goTo).contains(QStringLiteral("Busy"));
      },
      60000))
      << CoordinateStates(goTo).join(' ').toStdString();
  EXPECT_NEAR(f.s.sky.rightAscension.value(), ra, 1e-6);
  // The park state is the program's alone: INDI's own park file is never
  // written.
  EXPECT_FALSE(QFile::exists(home_.filePath(QStringLiteral(".indi/ParkData.xml"))));
}

// The park position as the program keeps it: read in hours and degrees of
// the axes, written as numbers, set to where the mount stands (current) or
// to the settings' default; the program refuses what its settings do not
// hold. A change in the window is reported.
TEST_F(IndiDriver, SetsTheParkPositionAsTheProgramKeepsIt) {
  f.c.Option2.Click();
  f.SetObjectOnMeridian(30, 0, 0);
  f.Drive(true);
  StartProgram();
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Pump([this] { return Connected(); }, 10000));
  constexpr double kRadPerHour = sky::kPi / 12.0;
  constexpr double kRadPerDegree = sky::kPi / 180.0;
  const auto parkIs = [&](double hours, double degrees) {
    const app::ParkAxes p = f.controller.mount().ParkPosition();
    return std::fabs(p.raAzRad - hours * kRadPerHour) * kArcSecondsPerRadian < 0.51 &&
           std::fabs(p.decAltRad - degrees * kRadPerDegree) * kArcSecondsPerRadian < 0.51;
  };
  const auto shown = [&](double hours, double degrees) {
    const std::optional<double> ha = GetNumber(QStringLiteral("TELESCOPE_PARK_POSITION.PARK_HA"));
    const std::optional<double> dec = GetNumber(QStringLiteral("TELESCOPE_PARK_POSITION.PARK_DEC"));
    return ha && dec && std::fabs(*ha - hours) < 1e-4 && std::fabs(*dec - degrees) < 1e-3;
  };
  // The default: the tube at the pole over the meridian.
  ASSERT_TRUE(parkIs(0, 90));
  EXPECT_TRUE(Pump([&] { return shown(0, 90); }, 10000));

  struct Written {
    double hours, degrees;
    bool taken;
  };
  for (const Written w : {Written{-1.5, 60.25, true}, Written{2.0, 100.0, false}, Written{40.0, 0.0, false}}) {
    const qsizetype from = seen_.size();
    Set(QStringLiteral("TELESCOPE_PARK_POSITION.PARK_HA;PARK_DEC=%1;%2").arg(w.hours).arg(w.degrees));
    ASSERT_TRUE(Pump([&] { return !States("TELESCOPE_PARK_POSITION", from).isEmpty(); }, 10000)) << w.hours;
    EXPECT_EQ(States("TELESCOPE_PARK_POSITION", from).back(), w.taken ? "Ok" : "Alert") << w.hours;
    EXPECT_TRUE(parkIs(-1.5, 60.25)) << w.hours << " " << w.degrees;
    EXPECT_TRUE(Pump([&] { return shown(-1.5, 60.25); }, 10000)) << "not the program's position";
    if (!w.taken && w.hours < 24) {
      EXPECT_TRUE(seen_.mid(from).contains("poza zakresem")) << w.hours;
    }
  }

  // Tracking off, the mount stands: where it stands becomes the park position.
  ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_TRACK_STATE.TRACK_ON;TRACK_OFF=Off;On")));
  ASSERT_TRUE(Pump([&] { return !f.controller.mount().trackingOn() && !f.controller.drive().running(); }, 10000));
  const double hourAngle = f.s.model.modelHourAngle / kRadPerHour;
  const double declination = f.s.model.modelDeclination.value() / kRadPerDegree;
  ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_PARK_OPTION.PARK_CURRENT=On")));
  EXPECT_TRUE(Pump([&] { return parkIs(hourAngle, declination); }, 10000));
  EXPECT_TRUE(Pump([&] { return shown(hourAngle, declination); }, 10000));

  ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_PARK_OPTION.PARK_DEFAULT=On")));
  EXPECT_TRUE(Pump([&] { return parkIs(0, 90); }, 10000));
  EXPECT_TRUE(Pump([&] { return shown(0, 90); }, 10000));

  // Set in the window: reported; "write" gives the program what it shows.
  ASSERT_TRUE(f.controller.mount().SetParkPosition({-0.5 * kRadPerHour, 45 * kRadPerDegree}));
  EXPECT_TRUE(Pump([&] { return shown(-0.5, 45); }, 10000));
  const qsizetype write = seen_.size();
  ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_PARK_OPTION.PARK_WRITE_DATA=On")));
  ASSERT_TRUE(Pump([&] { return States("TELESCOPE_PARK_OPTION", write).contains(QStringLiteral("Ok")); }, 10000));
  EXPECT_TRUE(parkIs(-0.5, 45));
  // Only current, default and write: INDI's own park file is not offered.
  EXPECT_FALSE(Get(QStringLiteral("TELESCOPE_PARK_OPTION.PARK_PURGE_DATA")).has_value());
  EXPECT_FALSE(QFile::exists(home_.filePath(QStringLiteral(".indi/ParkData.xml"))));
}

// The custom rate: INDI's mount rate in, the object's motion among the
// stars in the program; the custom mode then moves the target by it as the
// night goes on (ten seconds of the clock a tick).
TEST_F(IndiDriver, TracksAtACustomRate) {
  f.c.Option2.Click();
  f.SetObjectOnMeridian(30, 0, 0);
  StartProgram();
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Pump([this] { return Connected(); }, 10000));
  // With the drive off the mode still reaches the program, for when it
  // tracks.
  ASSERT_TRUE(
      Set(QStringLiteral("TELESCOPE_TRACK_MODE.TRACK_SIDEREAL;TRACK_SOLAR;TRACK_LUNAR;TRACK_CUSTOM=Off;On;Off;Off")));
  EXPECT_TRUE(Pump([&] { return f.controller.mount().trackingRate() == drive::TrackingRate::Solar; }, 10000));
  // Chosen in the window: reported.
  f.controller.mount().SetTrackingRate(drive::TrackingRate::Lunar);
  EXPECT_TRUE(
      Pump([&] { return Get(QStringLiteral("TELESCOPE_TRACK_MODE.TRACK_LUNAR")) == QStringLiteral("On"); }, 10000));
  f.Drive(true);
  // The program's rate reported: none yet, the mount at the sidereal rate.
  EXPECT_TRUE(Pump(
      [&] {
        const std::optional<double> ra = GetNumber(QStringLiteral("TELESCOPE_TRACK_RATE.TRACK_RATE_RA"));
        return ra && std::fabs(*ra - kIndiSiderealRate) < 1e-5;
      },
      10000));
  const qsizetype refused = seen_.size();
  Set(QStringLiteral("TELESCOPE_TRACK_RATE.TRACK_RATE_RA;TRACK_RATE_DE=15.041067;300.5"));
  ASSERT_TRUE(Pump([&] { return States("TELESCOPE_TRACK_RATE", refused).contains(QStringLiteral("Alert")); }, 10000));
  EXPECT_TRUE(seen_.mid(refused).contains("poza zakresem"));
  EXPECT_EQ(f.controller.mount().customTrackingRate().declinationArcsecPerSecond, 0.0);

  // 2"/s slower than the stars in right ascension: the object moves east.
  const double mountRate = kIndiSiderealRate - 2.0;
  ASSERT_TRUE(Set(QStringLiteral("TELESCOPE_TRACK_RATE.TRACK_RATE_RA;TRACK_RATE_DE=%1;5").arg(mountRate, 0, 'f', 9)));
  ASSERT_TRUE(Pump([&] { return f.controller.mount().customTrackingRate().declinationArcsecPerSecond == 5.0; }, 10000));
  EXPECT_NEAR(f.controller.mount().customTrackingRate().rightAscensionArcsecPerSecond, 2.0, 1e-6);
  ASSERT_TRUE(
      Set(QStringLiteral("TELESCOPE_TRACK_MODE.TRACK_SIDEREAL;TRACK_SOLAR;TRACK_LUNAR;TRACK_CUSTOM=Off;Off;Off;On")));
  ASSERT_TRUE(Pump([&] { return f.controller.mount().trackingRate() == drive::TrackingRate::Custom; }, 10000));

  const auto seconds = [&] { return static_cast<double>(sky::SecondsFromDayZero(f.clock.Now())); };
  const double start = seconds();
  QMetaObject::Connection night = QObject::connect(&ticks_, &QTimer::timeout, [this] { f.clock.Advance(10); });
  ASSERT_TRUE(Pump([&] { return seconds() - start >= 300; }, 30000));
  QObject::disconnect(night);
  ASSERT_TRUE(Pump([&] { return !f.controller.drive().running(); }, 10000));
  const double elapsed = seconds() - start;
  ASSERT_TRUE(Pump(
      [&] {
        const remote::TelescopeSnapshot now = f.controller.RemoteSnapshot();
        const double ra = std::remainder(now.rightAscension - f.s.sky.rightAscension.value(), 86400.0) * 15.0;
        const double dec = (now.declination - f.s.sky.declination.value()) * kArcSecondsPerRadian;
        return std::fabs(ra - 2.0 * elapsed) < 6.0 && std::fabs(dec - 5.0 * elapsed) < 6.0;
      },
      10000))
      << "after " << elapsed << " s";
  EXPECT_EQ(Get(QStringLiteral("TELESCOPE_TRACK_MODE.TRACK_CUSTOM")), QStringLiteral("On"));
}

// The driver on a TCP port (a remote indiserver): the guide rate read from
// the program, set by the client for both axes, and a change in the window
// reported.
TEST_F(IndiDriver, ReachesTheProgramOverTcpAndSetsTheGuideRate) {
  StartProgramOnTcp();
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Pump([this] { return Connected(); }, 10000));
  EXPECT_EQ(server_->clientCount(), 1);
  const auto shown = [&](double rate) {
    const std::optional<double> we = GetNumber(QStringLiteral("GUIDE_RATE.GUIDE_RATE_WE"));
    const std::optional<double> ns = GetNumber(QStringLiteral("GUIDE_RATE.GUIDE_RATE_NS"));
    return we && ns && std::fabs(*we - rate) < 1e-9 && std::fabs(*ns - rate) < 1e-9;
  };
  EXPECT_TRUE(Pump([&] { return shown(0.5); }, 10000));
  ASSERT_TRUE(Set(QStringLiteral("GUIDE_RATE.GUIDE_RATE_WE;GUIDE_RATE_NS=0.8;0.8")));
  ASSERT_TRUE(Pump([&] { return f.controller.mount().guideRate() == 0.8; }, 10000));
  // One rate for both axes: the one changed gives it.
  ASSERT_TRUE(Set(QStringLiteral("GUIDE_RATE.GUIDE_RATE_NS=0.25")));
  ASSERT_TRUE(Pump([&] { return f.controller.mount().guideRate() == 0.25; }, 10000));
  EXPECT_TRUE(Pump([&] { return shown(0.25); }, 10000));
  const qsizetype from = seen_.size();
  Set(QStringLiteral("GUIDE_RATE.GUIDE_RATE_WE;GUIDE_RATE_NS=0.3;0.6"));
  ASSERT_TRUE(Pump([&] { return States("GUIDE_RATE", from).contains(QStringLiteral("Alert")); }, 10000));
  EXPECT_EQ(f.controller.mount().guideRate(), 0.25);
  f.controller.mount().SetGuideRate(0.7);
  EXPECT_TRUE(Pump([&] { return shown(0.7); }, 10000));
  // The program goes: Alert; back on the same port, the driver reconnects.
  const quint16 port = server_->tcpPort();
  const qsizetype gone = seen_.size();
  server_.reset();
  ASSERT_TRUE(Pump([&] { return seen_.mid(gone).contains("połączenie zerwane"); }, 10000));
  server_ = std::make_unique<app::ControlServer>(f.controller);
  QString error;
  ASSERT_TRUE(server_->ListenTcp(QHostAddress::LocalHost, port, &error)) << error.toStdString();
  EXPECT_TRUE(Pump([&] { return seen_.mid(gone).contains("znów działa"); }, 10000));
}

// A German mount: the tube west of the pier for a star east of the
// meridian; the night goes on (ten seconds of the clock a tick), the mount
// flips ten minutes past the meridian, and the pier side follows.
TEST_F(IndiDriver, ReportsThePierSideAfterAMeridianFlip) {
  f.c.Option2.Click();
  app::GermanMountSettings settings;
  settings.german = true;
  f.controller.germanMount().Configure(settings);
  f.SetObjectOnMeridian(30, 0, 0);
  f.Drive(true);
  StartProgram();
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(Pump([this] { return Connected(); }, 10000));
  const auto [ra, dec] = EastPlace(2.0 / 60.0, 40);
  const qsizetype from = seen_.size();
  ASSERT_TRUE(GoTo(ra, dec));
  ASSERT_TRUE(Pump([&] { return ReachesOk(from); }, 60000)) << CoordinateStates(from).join(' ').toStdString();
  ASSERT_EQ(f.controller.PierSideNow(), align::PierSide::West);
  EXPECT_TRUE(
      Pump([&] { return Get(QStringLiteral("TELESCOPE_PIER_SIDE.PIER_WEST")) == QStringLiteral("On"); }, 10000));

  bool flipped = false;
  QMetaObject::Connection night = QObject::connect(&ticks_, &QTimer::timeout, [&] {
    flipped = flipped || f.controller.germanMount().flipping();
    if (!f.controller.drive().running()) f.clock.Advance(10);
  });
  ASSERT_TRUE(Pump(
      [&] {
        return flipped && !f.controller.germanMount().flipping() && f.controller.PierSideNow() == align::PierSide::East;
      },
      60000))
      << "no flip";
  QObject::disconnect(night);
  const double hourAngle = std::remainder(f.s.sky.hourAngle.value(), 2 * sky::kPi) * 12.0 / sky::kPi * 60.0;
  EXPECT_GT(hourAngle, 10.0) << "minutes past the meridian";
  EXPECT_LT(hourAngle, 15.0);
  EXPECT_TRUE(
      Pump([&] { return Get(QStringLiteral("TELESCOPE_PIER_SIDE.PIER_EAST")) == QStringLiteral("On"); }, 10000));
}

}  // namespace

#endif  // ORBITRAK_INDI_DRIVER
