/*
 * Checks the text protocol that carries telescope state and commands as newline-ended lines.
 * Numbers and state lines are encoded and decoded again, and the result must equal the input
 * exactly. Commands go as bytes into a session's Feed together with a telescope snapshot, which
 * returns reply text, a list of requests and a close flag. Refused commands get an ERR line and
 * leave the connection open, while malformed ones close it. The last test runs the session's
 * replies through the Reader, so both ends are held to the same format.
 */
#include "remote/control_channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "remote_fixture.h"
#include "sky/conversions.h"

namespace remote {
namespace {

using testing::WorkedSnapshot;

// Doubles of every kind go through their text and back bit for bit.
TEST(ControlChannel, NumbersReadBackToTheSameDouble) {
  // The fixed seed gives the same thousand values on each run, so a failure can be reproduced.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> anywhere(-1e6, 1e6);
  // The hand-picked values are the hard ones: negative zero, the smallest subnormal 5e-324, a time
  // just short of 86400 that needs all its digits, and numbers near both ends of the exponent
  // range.
  std::vector<double> values{0.0, -0.0, 1e-300, 5e-324, 86399.99999999999, -1.5707963267948966, 1e300};
  for (int i = 0; i < 1000; ++i) values.push_back(anywhere(random));
  for (const double v : values) {
    const std::optional<double> back = control::ParseNumber(control::FormatNumber(v));
    ASSERT_TRUE(back) << control::FormatNumber(v);
    // 0.0 == -0.0 holds for doubles, so the equality check below would not notice a lost minus
    // sign; the sign bit is compared separately.
    EXPECT_EQ(std::signbit(*back), std::signbit(v));
    EXPECT_EQ(*back, v) << control::FormatNumber(v);
  }
  // Parsing is strict: words for non-finite values, overflow such as 1e999, hexadecimal, a doubled
  // sign, and a space or stray character around a good number all give an empty result.
  for (const char* bad : {"", "nan", "inf", "-inf", "1e999", "1.0x", " 1", "1 ", "0x10", "+-1"}) {
    EXPECT_FALSE(control::ParseNumber(bad)) << bad;
  }
}

TEST(ControlChannel, StateLinesCarryTheSnapshotExactly) {
  TelescopeSnapshot now = WorkedSnapshot();
  now.targetRightAscension = 67016.43;
  now.targetDeclination = 0.6771;
  now.slewing = true;
  now.parking = true;
  now.customRightAscensionRate = 0.5493;
  // A third has no finite binary or decimal form, so it survives only if enough digits are
  // written.
  now.customDeclinationRate = -1.0 / 3.0;
  now.guideRate = 0.35;
  now.parkPosition = {-0.1, 1.5707963267948966};
  now.trackingRate = TrackingRateChoice::Custom;
  now.tubeWestOfPier = true;
  // The tube stays west of the pier in both passes, yet the alt-azimuth pass must report no pier
  // side, because the mount kind takes precedence over the flag.
  for (const bool altAz : {true, false}) {
    now.altAzimuthMount = altAz;
    const control::State state = control::StateOf(now);
    EXPECT_EQ(state.universalTime, 1088884800.0);  // 2004-07-03 20:00:00 UT
    EXPECT_EQ(state.equatorialMount, !altAz);
    EXPECT_TRUE(state.parking);
    EXPECT_EQ(state.pier, altAz ? control::State::Pier::None : control::State::Pier::West);
    EXPECT_EQ(state.trackingRate, TrackingRateChoice::Custom);
    EXPECT_EQ(state.parkDecAlt, 1.5707963267948966);
    const std::string line = control::EncodeState(state);
    ASSERT_EQ(line.back(), '\n');
    // DecodeState takes the line without its newline, so the last byte is cut off here and in the
    // tests below.
    const std::optional<control::State> back = control::DecodeState(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(back) << line;
    EXPECT_EQ(*back, state);
    // Every truncation of the line is no state.
    for (std::size_t n = 0; n + 1 < line.size(); ++n) {
      // n stops one byte short of the complete text. Even the loss of the last character must be
      // noticed, so the line cannot end in a field that still reads as valid when shortened, as a
      // plain number would.
      EXPECT_FALSE(control::DecodeState(std::string_view(line).substr(0, n))) << n;
    }
  }
}

// Every side of the pier and every tracking rate reads back; a word of
// neither is no state.
TEST(ControlChannel, StateLinesCarryThePierSideAndTheRate) {
  TelescopeSnapshot now = WorkedSnapshot();
  // With an equatorial mount the pier side is reported, so the flag below decides between East and
  // West.
  now.altAzimuthMount = false;
  for (const bool west : {false, true}) {
    for (const TrackingRateChoice rate : {TrackingRateChoice::Sidereal, TrackingRateChoice::Lunar,
                                          TrackingRateChoice::Solar, TrackingRateChoice::Custom}) {
      now.tubeWestOfPier = west;
      now.trackingRate = rate;
      const control::State state = control::StateOf(now);
      EXPECT_EQ(state.pier, west ? control::State::Pier::West : control::State::Pier::East);
      const std::string line = control::EncodeState(state);
      // An optional compared with a state is unequal when empty, so a failed decode fails this
      // check too.
      EXPECT_EQ(control::DecodeState(std::string_view(line).substr(0, line.size() - 1)), state) << line;
    }
  }
  // The loops leave the snapshot at their last values, west of the pier at the custom rate, and
  // this line is the good one that gets damaged below.
  const std::string line = control::EncodeState(control::StateOf(now));
  const std::size_t pier = line.find(" pier=");
  ASSERT_NE(pier, std::string::npos);
  for (const char* bad : {"X", "", "EW", "e"}) {
    std::string changed = line.substr(0, line.size() - 1);
    // " pier=" is six characters long, so the replacement hits just the one-letter value. The
    // cases are an unknown letter, no letter, two letters and a lower-case one.
    changed.replace(pier + 6, 1, bad);
    EXPECT_FALSE(control::DecodeState(changed)) << changed;
  }
  std::string rate = line.substr(0, line.size() - 1);
  // Everything after "trate=" is replaced up to the end of the text, so the unknown rate word is
  // the sole fault as long as this field stays last on the line.
  rate.replace(rate.find("trate=") + 6, std::string::npos, "KING");
  EXPECT_FALSE(control::DecodeState(rate));
}

// One table row: the line sent, the exact reply and requests expected, and the snapshot's
// condition. Rows fill the members by position, so a row ending in true, false, true means drive
// on, no Sun, parked; reordering the flags would silently change the rows' meaning.
struct CommandCase {
  // Becomes the suffix of the generated test's name, so it must be unique in the table and hold no
  // spaces or punctuation.
  const char* name;
  std::string line;
  std::string reply;
  std::string requests;  // as Describe writes them, "; " between
  bool driveOn = true;
  bool sunAtTheTarget = false;  // the guarded Sun stands on the worked object
  bool parked = false;
  bool slewing = false;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandCase; failures then show the row's name instead of a dump of its bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// Joins the requests in the order they were made. No requests give an empty string, which is what
// rows expecting no action compare against.
std::string Described(const SessionOutput& out) {
  std::string text;
  for (const Request& r : out.requests) text += (text.empty() ? "" : "; ") + testing::Describe(r);
  return text;
}

class ControlCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ControlCommands, AreAnsweredAndBecomeRequests) {
  TelescopeSnapshot now = WorkedSnapshot();
  // One flag drives both fields, so a row with the drive off is also not tracking: a go-to is then
  // refused for the drive, a pulse for the tracking.
  now.tracking = now.driveOn = GetParam().driveOn;
  now.parked = GetParam().parked;
  now.slewing = GetParam().slewing;
  if (GetParam().sunAtTheTarget) {
    // The Sun gets the same coordinates as the go-to's target, so their separation is zero.
    now.sunGuarded = true;
    now.sunRightAscension = 67016.4;
    now.sunDeclination = sky::DmsToRadians(38, 47, 1.25);
  }
  ControlSession session;
  const SessionOutput out = session.Feed(GetParam().line, now);
  // Holds for refused rows too: an ERR reply does not end the connection.
  EXPECT_FALSE(out.close);
  EXPECT_EQ(out.reply, GetParam().reply);
  EXPECT_EQ(Described(out), GetParam().requests);
}

// The worked object (18h36m56.4s +38° 47′ 01″) stands high; the one at its
// right ascension plus 12 h and -60° does not rise at 52° N.
const double kDec = sky::DmsToRadians(38, 47, 1.25);
// At 52° N, declinations below 52 - 90 = -38° stay under the horizon, so -60° is refused whatever
// the right ascension.
const double kSouth = sky::DmsToRadians(-60, 0, 0);
// Expected requests are in whole seconds: 38° 47′ 1.25″ is 139621.25, written 139621, and a right
// ascension of 67016.4 - 86400 wraps back to 67016. Longitude -70.25° becomes 289.75 × 3600 =
// 1043100. A clock 59.5 s off is accepted without a request, one 3600 s off makes one. Park limits
// are a quarter turn (1.6 is past 1.571) and one and a half turns (-9.5 is past -9.425). A refusal
// may still carry a request, as the horizon and Sun rows do.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlCommands,
    ::testing::Values(
        CommandCase{"GoTo", control::EncodeGoTo(67016.4, kDec), "OK\n", "goto 67016 139621"},
        CommandCase{"GoToWrapsTheDay", control::EncodeGoTo(67016.4 - 86400.0, kDec), "OK\n", "goto 67016 139621"},
        CommandCase{"GoToWithTheDriveOff", control::EncodeGoTo(67016.4, kDec),
                    "ERR napęd wyłączony: włącz napęd w oknie programu\n", "", false},
        CommandCase{"GoToBelowTheHorizon", control::EncodeGoTo(67016.4 - 43200.0, kSouth),
                    "ERR obiekt pod horyzontem\n", "below 23816 -216000"},
        CommandCase{"GoToThePole", control::EncodeGoTo(0, sky::kPi / 2),
                    "ERR deklinacja poza zakresem programu (±89° 59′ 59″)\n", ""},
        CommandCase{"SyncWithTheDriveOff", control::EncodeSync(67016.4, kDec), "OK\n", "sync 67016 139621", false},
        CommandCase{"Abort", "ABORT\n", "OK\n", "stop"},
        CommandCase{"Move", control::EncodeMove(Direction::West, MoveRate::Find), "OK\n", "move w find"},
        CommandCase{"Halt", control::EncodeHalt(Direction::South), "OK\n", "halt s"},
        CommandCase{"Site", control::EncodeSite(-33.5, -70.25), "OK\n", "latitude -120600; longitude 1043100"},
        CommandCase{"ClockWithinAMinute", control::EncodeClock(1088884800.0 + 59.5), "OK\n", ""},
        CommandCase{"ClockOff", control::EncodeClock(1088884800.0 - 3600.0), "OK\n", "clock -3600"},
        CommandCase{"Watch", "WATCH\n", "", ""},
        CommandCase{"PulseEast", control::EncodePulse(Direction::East, 1000), "OK\n", "guide e 1000"},
        CommandCase{"PulseLongest", control::EncodePulse(Direction::South, 9999), "OK\n", "guide s 9999"},
        CommandCase{"PulseTooLong", control::EncodePulse(Direction::North, 10000),
                    "ERR impuls prowadzenia poza zakresem (1–9999 ms)\n", ""},
        CommandCase{"PulseOfNothing", control::EncodePulse(Direction::West, 0),
                    "ERR impuls prowadzenia poza zakresem (1–9999 ms)\n", ""},
        CommandCase{"PulseDuringASlew", control::EncodePulse(Direction::East, 1000),
                    "ERR impuls prowadzenia odrzucony: trwa przestawianie\n", "", true, false, false, true},
        CommandCase{"PulseWhileParked", control::EncodePulse(Direction::East, 1000),
                    "ERR impuls prowadzenia odrzucony: montaż zaparkowany\n", "", true, false, true},
        CommandCase{"PulseNotTracking", control::EncodePulse(Direction::East, 1000),
                    "ERR impuls prowadzenia odrzucony: śledzenie wyłączone\n", "", false},
        CommandCase{"PulseOfAFraction", "PULSE N 2.5\n", "ERR impuls prowadzenia poza zakresem (1–9999 ms)\n", ""},
        CommandCase{"TrackingOff", control::EncodeTracking(false), "OK\n", "tracking off"},
        CommandCase{"TrackingOn", control::EncodeTracking(true), "OK\n", "tracking on"},
        CommandCase{"LunarRate", control::EncodeTrackingRate(TrackingRateChoice::Lunar), "OK\n", "rate lunar"},
        CommandCase{"CustomRate", control::EncodeTrackingRate(TrackingRateChoice::Custom), "OK\n", "rate custom"},
        CommandCase{"Park", control::EncodePark(), "OK\n", "park"},
        CommandCase{"Unpark", control::EncodeUnpark(), "OK\n", "unpark"},
        CommandCase{"SetPark", control::EncodeSetPark(), "OK\n", "set park"},
        CommandCase{"SetParkWithTheDriveOff", control::EncodeSetPark(), "ERR napęd wyłączony, położenie osi nieznane\n",
                    "", false},
        CommandCase{"SetParkWhileParked", control::EncodeSetPark(), "ERR montaż zaparkowany: najpierw odparkuj\n", "",
                    true, false, true},
        CommandCase{"SetParkDuringASlew", control::EncodeSetPark(), "ERR montaż jest w ruchu\n", "", true, false, false,
                    true},
        CommandCase{"ParkPosition", control::EncodeParkPosition(-0.25, 1.5), "OK\n", "park at -0.25 1.5"},
        CommandCase{"ParkPositionWithTheDriveOff", control::EncodeParkPosition(0.5, 0.125), "OK\n", "park at 0.5 0.125",
                    false},
        CommandCase{"ParkPositionPastThePole", control::EncodeParkPosition(0, 1.6),
                    "ERR pozycja parkowania poza zakresem osi\n", ""},
        CommandCase{"ParkPositionPastOneAndAHalfTurns", control::EncodeParkPosition(-9.5, 0),
                    "ERR pozycja parkowania poza zakresem osi\n", ""},
        CommandCase{"ParkPositionWhileParked", control::EncodeParkPosition(0, 0),
                    "ERR montaż zaparkowany: najpierw odparkuj\n", "", true, false, true},
        CommandCase{"DefaultPark", control::EncodeDefaultPark(), "OK\n", "default park", false},
        CommandCase{"DefaultParkWhileParked", control::EncodeDefaultPark(),
                    "ERR montaż zaparkowany: najpierw odparkuj\n", "", true, false, true},
        CommandCase{"CustomRateValues", control::EncodeCustomRate(0.5493, -0.125), "OK\n", "custom rate 0.5493 -0.125"},
        CommandCase{"CustomRateAtItsLimit", control::EncodeCustomRate(-300, 300), "OK\n", "custom rate -300 300"},
        CommandCase{"CustomRateTooFast", control::EncodeCustomRate(0, -300.5),
                    "ERR prędkość własna poza zakresem (±300″/s na każdej osi)\n", ""},
        CommandCase{"GuideRate", control::EncodeGuideRate(0.75), "OK\n", "guide rate 0.75"},
        CommandCase{"GuideRateToTheHundredth", control::EncodeGuideRate(0.333), "OK\n", "guide rate 0.33"},
        CommandCase{"GuideRateSlowest", control::EncodeGuideRate(0.1), "OK\n", "guide rate 0.1"},
        CommandCase{"GuideRateTooSlow", control::EncodeGuideRate(0.09),
                    "ERR prędkość prowadzenia poza zakresem (0,1–1,0 gwiazdowej)\n", ""},
        CommandCase{"GuideRateTooFast", control::EncodeGuideRate(1.2),
                    "ERR prędkość prowadzenia poza zakresem (0,1–1,0 gwiazdowej)\n", ""},
        CommandCase{"GoToNearTheGuardedSun", control::EncodeGoTo(67016.4, kDec),
                    "ERR cel blisko Słońca: potwierdź filtr słoneczny w oknie programu\n", "sun 67016 139621", true,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

// The exact place travels with the rounded target of a go-to and a sync.
TEST(ControlChannel, GoToAndSyncKeepTheExactPlace) {
  const TelescopeSnapshot now = WorkedSnapshot();
  ControlSession session;
  const SessionOutput out =
      session.Feed(control::EncodeGoTo(67016.43, kDec) + control::EncodeSync(67016.47, kDec), now);
  // Both commands arrive in one Feed, and their requests come out in the order sent. The size is
  // asserted first because the elements are indexed below.
  ASSERT_EQ(out.requests.size(), 2u);
  const auto* go = std::get_if<GoToRequest>(&out.requests[0]);
  const auto* sync = std::get_if<SyncRequest>(&out.requests[1]);
  // Guards the dereferences below: each request must be of the expected kind and have its exact
  // place filled in.
  ASSERT_TRUE(go && sync && go->exact && sync->exact);
  // Exact equality is meant. The two right ascensions share the whole second 67016, so their
  // fractions show that each request kept its own value.
  EXPECT_EQ(go->exact->rightAscensionSeconds, 67016.43);
  EXPECT_EQ(go->exact->declinationRadians, kDec);
  EXPECT_EQ(sync->exact->rightAscensionSeconds, 67016.47);
}

TEST(ControlChannel, StateIsAnsweredAndWatchTurnsTheStreamOn) {
  const TelescopeSnapshot now = WorkedSnapshot();
  ControlSession session;
  EXPECT_FALSE(session.watching());
  const SessionOutput out = session.Feed("STATE\nWATCH\n", now);
  // WATCH adds nothing to the reply, so the text is the single state line that answers STATE.
  EXPECT_EQ(out.reply, control::EncodeState(control::StateOf(now)));
  EXPECT_TRUE(session.watching());
}

// Whatever is not a command closes the connection, and what came before it
// in the same bytes is still answered.
TEST(ControlChannel, BadLinesCloseTheConnection) {
  const TelescopeSnapshot now = WorkedSnapshot();
  // Words are case-sensitive, fields are parted by one space, and a carriage return or control
  // character is not tolerated. An unreadable number closes the connection, whereas a readable one
  // out of range, such as a pulse of 2.5, gets an ERR. The overlong line has no newline, so it
  // must be rejected without waiting for one. The explicit length 6 keeps the text after the
  // embedded zero byte.
  const std::string bad[] = {
      "GOTO 1\n",
      "GOTO 1 2 3\n",
      "GOTO nan 0\n",
      "GOTO 1  2\n",
      "MOVE X GUIDE\n",
      "MOVE N FAST\n",
      "HALT\n",
      "ABORT now\n",
      "goto 1 2\n",
      "\n",
      "STATE\r\n",
      "GOTO 1\x01 2\n",
      "HELLO\n",
      "SITE 1e999 0\n",
      "PULSE X 100\n",
      "PULSE N fast\n",
      "TRACK on\n",
      "RATE KING\n",
      "PARK now\n",
      "PARKPOS 1\n",
      "PARKPOS 1 nan\n",
      "PARKDEFAULT 1\n",
      "SETPARK 1 2\n",
      "CUSTOMRATE 1\n",
      "CUSTOMRATE 1 inf\n",
      "GUIDERATE\n",
      "GUIDERATE half\n",
      std::string(control::kMaxLineBytes + 1, 'A'),
      std::string("AB\0RT\n", 6),
  };
  for (const std::string& line : bad) {
    ControlSession session;
    // The leading ABORT accounts for the one OK and the one request; the bad line must add neither
    // a reply nor a request.
    const SessionOutput out = session.Feed("ABORT\n" + line, now);
    EXPECT_TRUE(out.close) << line;
    EXPECT_EQ(out.reply, "OK\n") << line;
    EXPECT_EQ(out.requests.size(), 1u) << line;
  }
}

TEST(ControlChannel, ALineInPiecesIsOneCommand) {
  const TelescopeSnapshot now = WorkedSnapshot();
  const std::string line = control::EncodeGoTo(67016.4, kDec);
  ControlSession session;
  std::string reply;
  std::size_t requests = 0;
  for (const char c : line) {
    const SessionOutput out = session.Feed(std::string_view(&c, 1), now);
    ASSERT_FALSE(out.close);
    reply += out.reply;
    requests += out.requests.size();
    // True from the first byte until the newline completes the command, then false again.
    EXPECT_EQ(session.midCommand(), c != '\n');
  }
  EXPECT_EQ(reply, "OK\n");
  EXPECT_EQ(requests, 1u);
}

TEST(ControlChannel, TheReaderTakesWhatTheProgramSends) {
  const TelescopeSnapshot now = WorkedSnapshot();
  ControlSession session;
  // Yields three replies of different kinds in one run of text: a state, a refusal for the target
  // that never rises, and an OK.
  const SessionOutput out =
      session.Feed("STATE\n" + control::EncodeGoTo(0, kSouth) + control::EncodeGoTo(67016.4, kDec), now);
  control::Reader reader;
  std::vector<control::Message> messages;
  // One byte at a time makes the reader assemble messages across calls, as a network may deliver
  // them.
  for (const char c : out.reply) {
    for (control::Message& m : reader.Feed(std::string_view(&c, 1))) messages.push_back(std::move(m));
  }
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(std::get<control::State>(messages[0]), control::StateOf(now));
  // The reason is the bare text, without the ERR word in front or the newline behind.
  EXPECT_EQ(std::get<control::Refused>(messages[1]).reason, "obiekt pod horyzontem");
  EXPECT_TRUE(std::holds_alternative<control::Ok>(messages[2]));
  EXPECT_FALSE(reader.broken());
  // A state lacking most fields, an unknown word that begins like OK, a control character, and a
  // line over the limit that has no newline yet.
  for (const std::string& bad :
       std::vector<std::string>{"STATE ra=1\n", "OKAY\n", "x\x01\n", std::string(control::kMaxLineBytes + 1, 'E')}) {
    // A new reader for each case, so one broken input cannot make the next check pass.
    control::Reader r;
    r.Feed(bad);
    EXPECT_TRUE(r.broken()) << bad;
  }
}

}  // namespace
}  // namespace remote
