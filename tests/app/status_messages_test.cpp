// The status messages: each stands while its cause lasts, the answer to an
// action for ten seconds or until the next action, a client's clock until
// the client leaves; faults first, then the newest. And the system's time
// zone against the Polish time the program takes the clock for.

#include "app/servers/remote_server.h"
#include "loopback_client.h"
#include "server_fixture.h"
#include "window_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Raises status messages by every route the tests have (a refused click, a port fault, an
// unreadable box, a client's clock, the zone check) and looks at which stand, in what order, and
// what ends them. Most tests build a MessageFixture, whose Wait moves a time held in the fixture
// and then runs one control tick, so ten seconds pass without sleeping. Results are read from the
// list in status().messages() and from the joined text given to the hook. The client test uses a
// loopback connection, the window test real mouse and key events, and the table at the end one
// fresh fixture for each zone.
const QString kEnterRefused = QString::fromUtf8("Wprowadź do sterowania: najpierw wybierz obiekt z listy");
// Stands for both mismatches: summer time in force with the box clear, and the box ticked with no
// summer time in force.
const QString kSummerTime = QString::fromUtf8("Czas Letni nie zgadza się z zegarem systemu");

// A controller whose messages are timed by a hand-moved clock.
struct MessageFixture : ControllerFixture {
  MessageFixture() {
    // The function reads the member at each call, so a later change to it is what the controller
    // sees. Both functions hold this fixture's address, so the fixture must stay where it was
    // built.
    controller.SetMessageTimeSource([this] { return now; });
    controller.status().SetHook([this](const QString& m) { message = m; });
    // Time source and hook are set before the start, so messages raised while starting are timed
    // and caught as well. The first test relies on nothing standing after this start and one tick.
    controller.StartUp();
    controller.ControlTick();
  }
  // The time moves before the tick, so that tick already judges messages by the new time. A long
  // span is one jump with a single tick at its end, not a run of ticks.
  void Wait(std::chrono::milliseconds span) {
    now += span;
    controller.ControlTick();
  }
  // Begins at the clock's epoch; the tests add spans to it and do not depend on the start value.
  std::chrono::steady_clock::time_point now{};
  QString message;
};

TEST(StatusMessages, ARefusedClickStandsTenSecondsThenEnds) {
  MessageFixture f;
  EXPECT_TRUE(f.message.isEmpty()) << f.message.toStdString();
  f.controller.controls().Command3.Click();  // nothing selected
  EXPECT_EQ(f.message, kEnterRefused);
  f.Wait(9900ms);
  EXPECT_EQ(f.message, kEnterRefused);
  // 9900 ms + 100 ms is exactly ten seconds after the click, so the limit itself already ends the
  // message.
  f.Wait(100ms);
  EXPECT_TRUE(f.message.isEmpty()) << f.message.toStdString();
  // The hook's text and the list are both checked: the message has to leave the list and the hook
  // has to be told.
  EXPECT_TRUE(f.controller.status().messages().isEmpty());
}

TEST(StatusMessages, TheSameRefusalAgainStandsAnewAndTheNextActionEndsIt) {
  MessageFixture f;
  f.controller.controls().Command3.Click();
  f.Wait(8s);
  f.controller.controls().Command3.Click();
  // Now 16 s after the first click but 8 s after the second. Had the repeated refusal kept its
  // first time, it would have ended at 10 s.
  f.Wait(8s);
  EXPECT_EQ(f.message, kEnterRefused) << "ten seconds from the second click";
  // Ends the refusal with 2 s still to run, and the hook hears of it at once, without a tick.
  f.controller.status().OperatorActed();
  EXPECT_TRUE(f.message.isEmpty()) << f.message.toStdString();
}

TEST(StatusMessages, AFaultComesFirstThenTheNewestAndALastingCauseStays) {
  MessageFixture f;
  auto& c = f.controller.controls();
  f.clock.SetSummerTimeInForce(true);  // the box is clear: a warning that lasts
  // The clock is compared during a tick, so the warning is not in the list until one has run.
  f.Wait(50ms);
  ASSERT_EQ(f.controller.status().messages(), QStringList{kSummerTime});
  // This click raises a refusal but does not take away the summer-time warning, whose cause is
  // still there.
  c.Command3.Click();
  EXPECT_EQ(f.controller.status().messages(), (QStringList{kEnterRefused, kSummerTime})) << "the newest first";
  EXPECT_EQ(f.message, kEnterRefused + "; " + kSummerTime);
  f.controller.ReportPortError(QStringLiteral("/dev/parport0: urządzenie zniknęło"));
  EXPECT_EQ(f.controller.status().messages(),
            (QStringList{QStringLiteral("/dev/parport0: urządzenie zniknęło"), kEnterRefused, kSummerTime}))
      << "a fault before any warning";
  // The refusal was raised at this same fixture time, so ten seconds bring it just to its limit.
  f.Wait(10s);
  EXPECT_EQ(f.controller.status().messages(), (QStringList{QStringLiteral("/dev/parport0: urządzenie zniknęło"), kSummerTime}))
      << "the refusal has ended, its cause has not";
  // An empty text withdraws the port fault; the hook gets the shortened list without waiting for a
  // tick.
  f.controller.ReportPortError({});
  EXPECT_EQ(f.message, kSummerTime);
  // A message that stood before keeps its place behind a newer one.
  c.De1.TypeText("x");
  // The box's text is judged at the tick, so typing alone does not yet bring the message.
  f.Wait(50ms);
  // Stops the test here if the count is wrong, since the next lines index entries 0 and 1.
  ASSERT_EQ(f.controller.status().messages().size(), 2);
  EXPECT_TRUE(f.controller.status().messages()[0].startsWith(QString::fromUtf8("Nie jest liczbą: deklinacja")));
  EXPECT_EQ(f.controller.status().messages()[1], kSummerTime);
  f.Wait(60s);
  EXPECT_EQ(f.controller.status().messages().size(), 2) << "causes that last are not timed";
}

TEST(StatusMessages, AClientsClockMessageEndsWhenThatClientLeaves) {
  MessageFixture f;
  // The last argument tells the clients apart: 7 and 8 each have a message of their own, and both
  // stand together. The difference is in seconds and is shown with its sign, +1222 or -90.
  f.controller.ApplyRemoteRequest(remote::ClockDifferenceRequest{1222}, 7);
  f.controller.ApplyRemoteRequest(remote::ClockDifferenceRequest{-90}, 8);
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("o +1222 s"))) << f.message.toStdString();
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("o -90 s"))) << f.message.toStdString();
  f.Wait(60s);
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("o +1222 s"))) << "stands while the client is there";
  // Takes effect without a tick and touches client 7 only; the message of client 8 has to remain.
  f.controller.RemoteClientLeft(7);
  EXPECT_FALSE(f.message.contains(QString::fromUtf8("1222"))) << f.message.toStdString();
  EXPECT_TRUE(f.message.contains(QString::fromUtf8("o -90 s")));
  f.controller.RemoteClientLeft(8);
  EXPECT_TRUE(f.message.isEmpty()) << f.message.toStdString();
}

using ClientClock = BasicServerFixture<>;

TEST_F(ClientClock, ItsMessageGoesWhenTheClientDisconnects) {
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  {
    LoopbackClient client(lx200.port());
    const sky::ClockReading now = f.clock.Now();
    char command[32];
    // One hour ahead of the fixture's own clock, so the difference is there whatever time that
    // clock holds. The remainder keeps the hour valid: 23:10:05 is sent as 00:10:05.
    std::snprintf(command, sizeof command, ":SL%02d:%02d:%02d#", (now.hour + 1) % 24, now.minute, now.second);
    ASSERT_EQ(client.Ask(command, 1), "1");
    ASSERT_TRUE(message.contains(QString::fromUtf8("Zegar klienta"))) << message.toStdString();
    LoopbackClient other(lx200.port());
    other.socket().disconnectFromHost();
    // The server learns of a disconnect through the event loop, so the test pumps events before it
    // looks at the message.
    Pump([&] { return lx200.clientCount() == 1; });
    EXPECT_TRUE(message.contains(QString::fromUtf8("Zegar klienta"))) << "another client's leaving changes nothing";
    client.socket().disconnectFromHost();
    // The message is checked only once the server counts no clients; looked at sooner, it could
    // still be standing.
    ASSERT_TRUE(Pump([&] { return lx200.clientCount() == 0; }));
  }
  EXPECT_FALSE(message.contains(QString::fromUtf8("Zegar klienta"))) << message.toStdString();
}

// The window: the tooltip keeps the whole list, a press ends a refusal.
TEST(StatusMessages, TheTooltipListsEveryMessageAndAClickElsewhereEndsTheRefusal) {
  WindowFixture f;
  f.controller.StartUp();
  f.window.show();
  f.clock.SetSummerTimeInForce(true);
  f.controller.ControlTick();
  auto* enter = qobject_cast<QPushButton*>(f.window.widgetFor(QStringLiteral("Command3")));
  auto* message = f.window.findChild<QLabel*>(QStringLiteral("message"));
  ASSERT_NE(enter, nullptr);
  ASSERT_NE(message, nullptr);
  QTest::mouseClick(enter, Qt::LeftButton);
  // The tooltip puts each message on its own line, where the hook's text joins them with "; ".
  EXPECT_EQ(message->toolTip(), kEnterRefused + "\n" + kSummerTime);
  EXPECT_EQ(message->accessibleName(), message->toolTip());
  // Compares just the first 20 characters, so the label may shorten the text while the tooltip
  // keeps it whole.
  EXPECT_TRUE(message->text().startsWith(kEnterRefused.left(20)));

  // A press on the label is not taken as an action, or the refusal would vanish under the
  // operator's pointer.
  QTest::mouseClick(message, Qt::LeftButton);  // pressing on the message to read it
  EXPECT_EQ(message->toolTip(), kEnterRefused + "\n" + kSummerTime);
  QTest::mouseClick(enter, Qt::LeftButton);  // the same click again: answered again
  EXPECT_EQ(f.controller.status().messages().first(), kEnterRefused);
  // A press on an unrelated box ends the refusal, while the lasting warning stays.
  QTest::mouseClick(f.window.widgetFor(QStringLiteral("L1")), Qt::LeftButton);
  EXPECT_EQ(message->toolTip(), kSummerTime);
  // Raises the refusal afresh, so that the key press below has something to end.
  QTest::mouseClick(enter, Qt::LeftButton);
  QTest::keyClick(f.window.widgetFor(QStringLiteral("L1")), Qt::Key_5);
  EXPECT_EQ(f.controller.status().messages(), QStringList{kSummerTime}) << "a key is an action too";
  f.controller.ShutDown();
}

// ---------------------------------------------------------------------------
// The system's time zone against UT + 1 h (+ 1 h more with "Czas Letni").

struct ZoneCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters and digits.
  const char* name;
  std::optional<int> offsetSeconds;   // the system zone's offset from UT now
  std::optional<bool> summerInForce;  // what the zone says of summer time now
  int box;                            // Check1
  const char* zoneMessage;            // empty: none
  bool summerMessage;
};

class TimeZone : public ::testing::TestWithParam<ZoneCase> {};

// The summer-time flag decides which message explains a mismatch. With offset 3600 and the box
// ticked the program takes 7200: if the zone reports no summer time, the box is blamed
// (PolishWinterBoxTicked); if it reports summer time, the zone is named with 3600 - 7200 = -3600
// s, that is −1 h (LondonSummerBoxTicked). Kolkata gives 19800 - 3600 = 16200 s, +4.5 h. With the
// offset unknown, no zone message comes.
TEST_P(TimeZone, IsNamedWithTheDifferenceWhenItIsNotTheOneTheProgramTakes) {
  const ZoneCase& z = GetParam();
  MessageFixture f;
  f.clock.SetUtcOffsetSeconds(z.offsetSeconds);
  f.clock.SetSummerTimeInForce(z.summerInForce);
  f.controller.controls().Check1.SetValue(z.box);
  // The fixture has already ticked once with its default clock; this second tick judges the row's
  // values.
  f.Wait(50ms);
  const QString zone = QString::fromUtf8(z.zoneMessage);
  QStringList expected;
  if (!zone.isEmpty()) expected << zone;
  if (z.summerMessage) expected << kSummerTime;
  // Compares the whole list, so an unexpected extra message fails too. No row of the table expects
  // both messages.
  EXPECT_EQ(f.controller.status().messages(), expected);
}

// Negative hours are written with the minus sign U+2212, not the hyphen found in the client's
// clock message; a row with a plain hyphen would not match.
INSTANTIATE_TEST_SUITE_P(
    Zones, TimeZone,
    ::testing::Values(
        ZoneCase{"PolishWinter", 3600, false, 0, "", false}, ZoneCase{"PolishSummer", 7200, true, 1, "", false},
        ZoneCase{"PolishSummerBoxClear", 7200, true, 0, "", true},
        ZoneCase{"PolishWinterBoxTicked", 3600, false, 1, "", true},
        ZoneCase{"Utc", 0, std::nullopt, 0,
                 "Strefa czasowa systemu to UT+0 h, a program przyjmuje UT+1 h (czas polski): zegar różni się o "
                 "\u22121 h; ustaw strefę Europe/Warsaw",
                 false},
        ZoneCase{"UtcBoxTicked", 0, std::nullopt, 1,
                 "Strefa czasowa systemu to UT+0 h, a program przyjmuje UT+2 h (czas polski letni): zegar różni się o "
                 "\u22122 h; ustaw strefę Europe/Warsaw",
                 false},
        // London in summer is UT + 1 h: right with the box clear, and the
        // summer-time message would only mislead.
        ZoneCase{"LondonSummer", 3600, true, 0, "", false},
        ZoneCase{"LondonSummerBoxTicked", 3600, true, 1,
                 "Strefa czasowa systemu to UT+1 h, a program przyjmuje UT+2 h (czas polski letni): zegar różni się o "
                 "\u22121 h; ustaw strefę Europe/Warsaw",
                 false},
        ZoneCase{"Kolkata", 19800, std::nullopt, 0,
                 "Strefa czasowa systemu to UT+5.5 h, a program przyjmuje UT+1 h (czas polski): zegar różni się o "
                 "+4.5 h; ustaw strefę Europe/Warsaw",
                 false},
        ZoneCase{"NewYorkWinter", -18000, false, 0,
                 "Strefa czasowa systemu to UT\u22125 h, a program przyjmuje UT+1 h (czas polski): zegar różni się o "
                 "\u22126 h; ustaw strefę Europe/Warsaw",
                 false},
        ZoneCase{"UnknownOffset", std::nullopt, true, 0, "", true}),
    [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

}  // namespace
