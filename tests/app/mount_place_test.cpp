// Where the mount points, as the status row tells it, and what the "Błąd"
// boxes and the bars show once a stop has ended a slew: the observer reads
// the place a client reads, a slew's seconds to go from its pulses left,
// and after a stop the state the stop left, not the pass's last countdown.

#include "app/controller/pointing_text.h"
#include "app/servers/remote_servers.h"
#include "app/window/main_window.h"
#include "drive/pass_timing.h"
#include "drive_fixture.h"
#include "gate_pauser.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

constexpr double kArcSecond = M_PI / (180.0 * 3600.0);

struct PlaceCase {
  const char* name;
  double rightAscensionSeconds;
  double declinationArcSeconds;
  const char* shown;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceTexts : public testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTexts, AreTheRoundedPlaceWithOneSign) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(app::PlaceText(c.rightAscensionSeconds, c.declinationArcSeconds * kArcSecond).toStdString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    MountPlace, PlaceTexts,
    testing::Values(
        PlaceCase{"Zero", 0.0, 0.0, "Ra 00h 00m 00s, Dec +00° 00′ 00″"},
        PlaceCase{"Vega", 18 * 3600 + 37 * 60 + 41.4, 38 * 3600 + 48 * 60 + 24.4, "Ra 18h 37m 41s, Dec +38° 48′ 24″"},
        PlaceCase{"CarriesIntoTheNextDay", 86399.6, 0.0, "Ra 00h 00m 00s, Dec +00° 00′ 00″"},
        PlaceCase{"SouthHasOneSign", 3600.0, -(16 * 3600 + 42 * 60 + 58.0), "Ra 01h 00m 00s, Dec -16° 42′ 58″"},
        PlaceCase{"JustSouthRoundsToZeroUnsigned", 3600.0, -0.3, "Ra 01h 00m 00s, Dec +00° 00′ 00″"},
        PlaceCase{"SecondsCarryIntoTheDegree", 3600.0, 29 * 3600 + 59 * 60 + 59.6, "Ra 01h 00m 00s, Dec +30° 00′ 00″"}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(MountPlace, TheSlewsSecondsAreCountedUpAndTheLastOneIsOne) {
  const std::pair<double, const char*> cases[] = {{12.2, "przestawianie: 13 s do końca"},
                                                  {12.0, "przestawianie: 12 s do końca"},
                                                  {0.2, "przestawianie: 1 s do końca"},
                                                  {0.0, "przestawianie: 1 s do końca"},
                                                  {125.0, "przestawianie: 125 s do końca"}};
  for (const auto& [seconds, shown] : cases) EXPECT_EQ(app::SlewTimeText(seconds).toStdString(), shown) << seconds;
}

// The drive on and tracking Vega at "Delta" 5000 (0.8 ms a pulse at
// cruise), each pulse of the passes held by the gate.
struct SlewFixture {
  SlewFixture() {
    f.PassesRunInBackground();
    f.controller.drive().SetPauser(&gate);
    f.c.VScroll18.SetValue(5000);
    f.SetVega();
    f.controller.ControlTick();  // holding: the mount stands on Vega
    f.Drive(true);
    f.controller.ControlTick();
    EXPECT_TRUE(f.controller.WaitForPass(std::chrono::seconds(5)));
  }
  // A slew back of `steps` on the altitude axis, stood still at pulse `at`.
  void StartSlew(double steps, int64_t at) {
    gate.Allow(at - 1);
    // A client's go-to to the object tracked: the pass is its slew.
    f.controller.ApplyRemoteRequest(remote::GoToRequest{{18 * 3600 + 37 * 60 + 41, 38 * 3600 + 48 * 60 + 24}});
    f.s.model.modelAltitude = sky::Tagged::Float64(f.s.sky.targetAltitude.value() + steps * f.radDecAlt());
    f.controller.ControlTick();
    ASSERT_TRUE(f.controller.drive().running());
    ASSERT_TRUE(gate.WaitUntilEntered(at));
    f.controller.PollPass();  // the countdown as the window takes it
  }
  DriveFixture f;
  GatePauser gate;
};

TEST(MountPlace, IsThePlaceAClientReadsAndDuringASlewItsSecondsToGo) {
  SlewFixture x;
  const remote::TelescopeSnapshot still = x.f.controller.RemoteSnapshot();
  EXPECT_EQ(app::MountPlaceNow(x.f.controller).place, app::PlaceText(still.rightAscension, still.declination));
  EXPECT_TRUE(app::MountPlaceNow(x.f.controller).slew.isEmpty());

  x.StartSlew(-3000.5, 51);  // 3001 pulses, 50 out, the 51st under way
  const remote::TelescopeSnapshot moving = x.f.controller.RemoteSnapshot();
  ASSERT_TRUE(moving.slewing);
  // 2951 pulses to go: the rest of the ramp up, some 2000 pulses of 0.8 ms,
  // and the ramp down.
  const double secondsLeft =
      static_cast<double>(drive::PauseIterationsLeft(3001, 50, 5000) * drive::kNanosecondsPerIteration) * 1e-9;
  EXPECT_NEAR(secondsLeft, 2.6, 0.05);
  EXPECT_EQ(app::MountPlaceNow(x.f.controller).place, app::PlaceText(moving.rightAscension, moving.declination));
  EXPECT_EQ(app::MountPlaceNow(x.f.controller).slew, app::SlewTimeText(secondsLeft));
  EXPECT_EQ(app::MountPlaceNow(x.f.controller).slew, QStringLiteral("przestawianie: 3 s do końca"));

  // The model moves with the pulses out: the place follows the mount.
  x.gate.Allow(2600);
  ASSERT_TRUE(x.gate.WaitUntilEntered(2601));
  const remote::TelescopeSnapshot later = x.f.controller.RemoteSnapshot();
  EXPECT_NE(later.declination, moving.declination);
  EXPECT_EQ(app::MountPlaceNow(x.f.controller).place, app::PlaceText(later.rightAscension, later.declination));
  EXPECT_EQ(app::MountPlaceNow(x.f.controller).slew, QStringLiteral("przestawianie: 1 s do końca"));

  x.gate.Open();
  ASSERT_TRUE(x.f.controller.WaitForPass(std::chrono::seconds(30)));
  EXPECT_TRUE(app::MountPlaceNow(x.f.controller).slew.isEmpty());
}

enum class Stop { Switch, Escape, Client, PortChange };

struct StopCase {
  const char* name;
  Stop stop;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class AfterAStop : public testing::TestWithParam<StopCase> {};

// A stop by the switch or a port change takes the mount to stand on the
// object, one by the operator or a client holds it where it stopped: either
// way no step is left to go, and the boxes and bars say so at once.
TEST_P(AfterAStop, TheBoxesAndBarsShowNothingLeftToGo) {
  SlewFixture x;
  x.f.c.VScroll18.SetValue(1);
  x.StartSlew(-1234.5, 317);  // 1235 pulses, 316 out: 919 to go, no multiple of ten
  ASSERT_EQ(x.f.c.Text10.text(), "920");
  x.gate.Slow();
  switch (GetParam().stop) {
    case Stop::Switch:
      x.f.Drive(false);
      break;
    case Stop::Escape:
      x.f.controller.StopSlewFromWindow();
      break;
    case Stop::Client:
      x.f.controller.ApplyRemoteRequest(remote::StopRequest{});
      break;
    case Stop::PortChange:
      x.f.c.VScroll15.SetValue(1);
      break;
  }
  ASSERT_TRUE(x.f.controller.WaitForPass(std::chrono::seconds(5)));
  EXPECT_EQ(x.f.c.Text10.text(), "0");
  EXPECT_EQ(x.f.c.Text9.text(), "0");
  EXPECT_FLOAT_EQ(x.f.c.Shape12.exactWidth(), x.f.c.Shape15.exactWidth());
  // The stop's own word stands beside it.
  EXPECT_TRUE(x.f.message.contains(QStringLiteral("z 1235 kroków"))) << x.f.message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(MountPlace, AfterAStop,
                         testing::Values(StopCase{"Switch", Stop::Switch}, StopCase{"Escape", Stop::Escape},
                                         StopCase{"Client", Stop::Client}, StopCase{"PortChange", Stop::PortChange}),
                         [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// A pass that runs to its end keeps the countdown's last value, as always.
TEST(MountPlace, APassThatRanToItsEndKeepsItsLastCountdown) {
  SlewFixture x;
  x.f.c.VScroll18.SetValue(1);
  x.StartSlew(-25.5, 1);
  x.gate.Open();
  ASSERT_TRUE(x.f.controller.WaitForPass(std::chrono::seconds(5)));
  EXPECT_EQ(x.f.c.Text10.text(), "1");
  EXPECT_FLOAT_EQ(x.f.c.Shape12.exactWidth(), drive::ProgressWidth(x.f.c.Shape15.exactWidth(), 10, 26));
}

// The window as the observer sees it, during a slew and after: the entries
// are in the status row, whole, and say what the controller says; the
// slew's entry shows only during the slew. With ORBITRAK_GRAB_DIR set, each
// view is kept as a PNG file there.
TEST(MountPlace, TheWindowShowsTheEntriesWholeDuringASlewAndAfter) {
  SlewFixture x;
  app::MainWindow window(x.f.controller);
  app::RemoteServers servers(x.f.controller, app::RemoteOptions{QHostAddress::LocalHost, 0, 0});
  servers.ShowIn([&window](QWidget* entry) { window.addStatusEntry(entry); });
  window.show();
  x.f.c.Timer1.SetTimerEnabled(false);
  auto* place = window.findChild<QLabel*>(QStringLiteral("mountPlace"));
  auto* slew = window.findChild<QLabel*>(QStringLiteral("slewTime"));
  auto* row = window.findChild<QToolBar*>(QStringLiteral("statusEntries"));
  ASSERT_NE(place, nullptr);
  ASSERT_NE(slew, nullptr);
  ASSERT_NE(row, nullptr);
  auto expectWhole = [&](QLabel* entry, const char* view) {
    EXPECT_TRUE(entry->isVisible()) << view;
    const QRect at(entry->mapTo(row, QPoint(0, 0)), entry->size());
    EXPECT_TRUE(row->contentsRect().contains(at)) << view;
    EXPECT_LE(entry->fontMetrics().horizontalAdvance(entry->text()), entry->contentsRect().width()) << view;
    EXPECT_EQ(entry->accessibleDescription(), entry->text()) << view;
  };
  auto look = [&](const char* view) {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const app::MountPlaceTexts now = app::MountPlaceNow(x.f.controller);
          return place->text() == now.place && slew->text() == now.slew;
        },
        5000))
        << view;
    expectWhole(place, view);
    EXPECT_EQ(place->accessibleName(), QStringLiteral("Miejsce montażu"));
    if (!slew->text().isEmpty()) {
      expectWhole(slew, view);
      EXPECT_EQ(slew->accessibleName(), QStringLiteral("Przestawianie"));
    } else {
      EXPECT_FALSE(slew->isVisible()) << view;
    }
    if (const QByteArray folder = qgetenv("ORBITRAK_GRAB_DIR"); !folder.isEmpty()) {
      window.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("%1.png").arg(view)));
    }
  };
  look("tracking");
  const int placeWidth = place->width();
  x.StartSlew(-3000.5, 401);
  ASSERT_TRUE(QTest::qWaitFor([&] { return slew->isVisible(); }, 5000));
  look("slewing");
  EXPECT_TRUE(slew->text().startsWith(QStringLiteral("przestawianie: "))) << slew->text().toStdString();
  x.gate.Slow();
  x.f.controller.StopSlewFromWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !x.f.controller.drive().running(); }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !slew->isVisible(); }, 5000));
  EXPECT_EQ(qobject_cast<QLineEdit*>(window.widgetFor(QStringLiteral("Text10")))->text(), "0");
  look("stopped");
  EXPECT_EQ(place->width(), placeWidth);  // the place keeps its width as the mount moves
}

}  // namespace
