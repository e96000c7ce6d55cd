/*
 * Drives LX200 sessions with raw client bytes and compares the reply text and the list of requests
 * that come out. A session keeps state between reads, such as the unfinished command, the target
 * set by Sr and Sd and the chosen precision, while the telescope's own state is passed in with
 * each Feed as a snapshot. A table of commands is run twice, whole and byte by byte, and the
 * single tests cover other snapshots, split reads and the length limit.
 */
#include "remote/lx200_session.h"

#include <gtest/gtest.h>

#include <ostream>

#include "remote_fixture.h"

namespace remote {
namespace {

using testing::Describe;
using testing::WorkedSnapshot;
using Requests = std::vector<std::string>;

// One run of a session: the input may hold several commands, and reply is their answers joined
// with nothing between. For ":Sr18:36.9#:Sd+38*47#:MS#" the reply 110 is a 1 for each half of the
// target and a 0 for the accepted go-to, whose numbers are 18*3600 + 36*60 + 54 = 67014 s and
// 38*3600 + 47*60 = 139620 arc-seconds.
struct Lx200Case {
  const char* name;
  std::string input;
  std::string reply;
  Requests requests;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Lx200Case; failures then show the case name instead of a dump of the struct.
void PrintTo(const Lx200Case& c, std::ostream* os) { *os << c.name; }

// The leading 1 is the refusal digit of MS, with the reason up to the hash; after an accepted Sr
// and Sd the whole reply therefore begins 111.
const std::string kBelow = "1Obiekt jest teraz pod horyzontem, wybierz inny#";
// An accepted SC is answered by a 1 and two texts, each with its own hash. The second is all
// spaces, and they are part of the reply.
const std::string kDateOk = "1Updating Planetary Data#                                #";

// Every command with a good, a malformed and an out-of-range argument where
// it takes one, each in a new session against the worked snapshot.
const Lx200Case kCases[] = {
    // Position, in the high precision a session starts with, then low.
    {"GR high", ":GR#", "18:36:56#", {}},
    {"GR low", ":U#:GR#", "18:36.9#", {}},
    {"GD high",
     ":GD#",
     "+38\xDF"
     "47'01#",
     {}},
    {"GD low",
     ":U#:GD#",
     "+38\xDF"
     "47#",
     {}},
    {"GA high",
     ":GA#",
     "+54\xDF"
     "16'44#",
     {}},
    {"GA low",
     ":U#:GA#",
     "+54\xDF"
     "17#",
     {}},
    {"GZ high",
     ":GZ#",
     "092\xDF"
     "28'12#",
     {}},
    {"GZ low",
     ":U#:GZ#",
     "092\xDF"
     "28#",
     {}},
    {"U twice is high again", ":U#:U#:GR#", "18:36:56#", {}},
    {"ACK alt-az", "\x06", "A", {}},
    {"Stellarium's leading hash",
     "#:GR##:GD#",
     "18:36:56#+38\xDF"
     "47'01#",
     {}},
    // Target.
    {"Sr high", ":Sr 12:34:56#", "1", {}},
    {"Sr without space", ":Sr12:34:56#", "1", {}},
    {"Sr low", ":Sr12:34.5#", "1", {}},
    {"Sr fractional seconds", ":Sr12:34:56.50#", "1", {}},
    {"Sr tenths of a second to the nearest second", ":Sr 12:34:56.4#:Sd+10*00:00.6#:MS#", "110", {"goto 45296 36001"}},
    {"Sd fractional seconds", ":Sd-12*34:56.5#:Sr18:36:56#:MS#", "110", {"goto 67016 -45296"}},
    {"Sd fraction without digits", ":Sd+12*34:56.#", "0", {}},
    {"Sr malformed", ":Sr 12:3x:56#", "0", {}},
    {"Sr empty", ":Sr#", "0", {}},
    {"Sr hour out of range", ":Sr 24:00:00#", "0", {}},
    {"Sr minute out of range", ":Sr 12:60:00#", "0", {}},
    {"Sd high", ":Sd +45*30:15#", "1", {}},
    {"Sd degree sign and apostrophe",
     ":Sd-12\xDF"
     "34'56#",
     "1",
     {}},
    {"Sd low", ":Sd+45*30#", "1", {}},
    {"Sd malformed", ":Sd +45#", "0", {}},
    {"Sd past the pole", ":Sd +90*00:01#", "0", {}},
    // The degree boxes end at 89: a pole is taken an arc-second short, as a
    // Stellarium go-to to the pole is.
    {"Sd the north pole", ":Sd +90*00:00#:Sr00:00:00#:MS#", "110", {"goto 0 323999"}},
    {"Sd the south pole", ":Sd-90*00:00#:Sr00:00:00#:MS#", "11" + kBelow, {"below 0 -323999"}},
    {"Sd next to the pole", ":Sd+89*59:59#:Sr00:00:00#:MS#", "110", {"goto 0 323999"}},
    {"Sd degrees out of range", ":Sd -91*00#", "0", {}},
    {"Sd seconds out of range", ":Sd +10*00:60#", "0", {}},
    // Slew, sync, stop.
    {"MS above the horizon", ":Sr 18:36:56#:Sd +38*47:01#:MS#", "110", {"goto 67016 139621"}},
    {"MS with low-precision target", ":Sr18:36.9#:Sd+38*47#:MS#", "110", {"goto 67014 139620"}},
    {"MS below the horizon", ":Sr 18:36:56#:Sd -80*00:00#:MS#", "11" + kBelow, {"below 67016 -288000"}},
    {"MS without a target", ":MS#", "1Nie podano celu#", {}},
    {"MS after a refused Sd keeps no target", ":Sr 18:36:56#:Sd +95*00#:MS#", "101Nie podano celu#", {}},
    {"CM", ":Sr 01:02:03#:Sd -01*02:03#:CM#", "11Zsynchronizowano#", {"sync 3723 -3723"}},
    {"CM without a target", ":CM#", "Nie podano celu#", {}},
    {"Q", ":Q#", "", {"stop"}},
    // The direction buttons and their rates, none of them answered.
    {"Mn Ms Me Mw at the centring rate",
     ":Mn#:Ms#:Me#:Mw#",
     "",
     {"move n centre", "move s centre", "move e centre", "move w centre"}},
    {"RG guide", ":RG#:Me#", "", {"move e guide"}},
    {"RC centre", ":RS#:RC#:Mw#", "", {"move w centre"}},
    {"RM find", ":RM#:Mn#", "", {"move n find"}},
    {"RS slew", ":RS#:Ms#", "", {"move s slew"}},
    {"a rate counts from its command on", ":Mn#:RG#:Ms#", "", {"move n centre", "move s guide"}},
    {"Qn Qs Qe Qw", ":Qn#:Qs#:Qe#:Qw#", "", {"halt n", "halt s", "halt e", "halt w"}},
    {"MS is the go-to, Ms south", ":Ms#:MS#", "1Nie podano celu#", {"move s centre"}},
    // Site.
    {"Gt",
     ":Gt#",
     "+52\xDF"
     "14#",
     {}},
    {"Gg counts westward",
     ":Gg#",
     "-021\xDF"
     "00#",
     {}},
    {"St", ":St+52*14#", "1", {"latitude 188040"}},
    {"St with seconds and space", ":St -33*52:04#", "1", {"latitude -121924"}},
    {"St malformed", ":St+52x14#", "0", {}},
    {"St out of range", ":St+91*00#", "0", {}},
    {"St a pole, past the degree box", ":St+90*00#", "0", {}},
    {"Sg west 0..360", ":Sg339*00#", "1", {"longitude 75600"}},
    {"Sg signed east", ":Sg-021*00#", "1", {"longitude 75600"}},
    {"Sg west with seconds", ":Sg +021*30:30#", "1", {"longitude 1218570"}},
    {"Sg Greenwich", ":Sg000*00#", "1", {"longitude 0"}},
    {"Sg full turn is Greenwich", ":Sg360*00#", "1", {"longitude 0"}},
    {"Sg malformed", ":Sgabc#", "0", {}},
    {"Sg out of range", ":Sg361*00#", "0", {}},
    // Time.
    {"GG", ":GG#", "-02.0#", {}},
    {"GL", ":GL#", "22:00:00#", {}},
    {"GC", ":GC#", "07/03/04#", {}},
    {"SG", ":SG-02.0#", "1", {}},
    {"SG malformed", ":SGx#", "0", {}},
    {"SG out of range", ":SG+15.0#", "0", {}},
    {"SL agreeing", ":SL22:00:00#", "1", {}},
    {"SL within a minute", ":SL22:01:00#", "1", {}},
    {"SL five minutes ahead", ":SL22:05:00#", "1", {"clock 300"}},
    {"SL in the client's own zone", ":SG+00.0#:SL22:00:00#", "11", {"clock 7200"}},
    {"SL malformed", ":SL22:00#", "0", {}},
    {"SL out of range", ":SL24:00:00#", "0", {}},
    {"SC agreeing", ":SC07/03/04#", kDateOk, {}},
    {"SC a day ahead", ":SC07/04/04#", kDateOk, {"clock 86400"}},
    {"SC after SL", ":SL21:58:30#:SC07/03/04#", "1" + kDateOk, {"clock -90", "clock -90"}},
    {"SC malformed", ":SC7-3-04#", "0", {}},
    {"SC no such day", ":SC02/30/04#", "0", {}},
    {"SC month out of range", ":SC13/01/04#", "0", {}},
    // Identity and commands the telescope does not have.
    {"GVP", ":GVP#", "ORBITRAK#", {}},
    {"GVN", ":GVN#", "5.01#", {}},
    {"GVD", ":GVD#", "Jan 01 2026#", {}},
    {"GVT", ":GVT#", "00:00:00#", {}},
    // What INDI's Standard LX200 driver asks before it connects.
    {"Gc 24-hour clock", ":Gc#", "24#", {}},
    {"GM GN GO GP the site name",
     ":GM#:GN#:GO#:GP#",
     "N52 14 E021 00#N52 14 E021 00#N52 14 E021 00#N52 14 E021 00#",
     {}},
    {"GT tracking rate", ":GT#", "60.1#", {}},
    {"GS sidereal time", ":GS#", "15:23:10#", {}},
    {"GW alt-az tracking aligned", ":GW#", "AT1#", {}},
    // Park, tracking and guiding, as INDI's LX200 drivers send them.
    {"hP park", ":hP#", "", {"park"}},
    {"hR unpark", ":hR#", "1", {"unpark"}},
    {"hW wake up unparks", ":hW#", "", {"unpark"}},
    {"hQ hS set the park position", ":hQ#:hS#", "1", {"set park", "set park"}},
    {"Te Td tracking", ":Te#:Td#", "11", {"tracking on", "tracking off"}},
    {"TQ TL TS TM rates", ":TQ#:TL#:TS#:TM#", "", {"rate sidereal", "rate lunar", "rate solar", "rate custom"}},
    {"Mg four digits",
     ":Mgn1000#:Mgs0050#:Mge9999#:Mgw0001#",
     "",
     {"guide n 1000", "guide s 50", "guide e 9999", "guide w 1"}},
    {"Mg fewer digits", ":Mgn5#:Mgs250#", "", {"guide n 5", "guide s 250"}},
    {"Mg out of range or malformed", ":Mgn0000#:Mgn10000#:Mgn#:Mgx100#:Mgn12a#:Mgn-100#", "", {}},
    {"GU tracking at rest unparked", ":GU#", "Np#", {}},
    {"unknown command", ":XY123#:Mx#:RX#:Qnn#", "", {}},
    {"bare S", ":S#", "", {}},
    {"garbage before a command", "\r\nxyz:GR#", "18:36:56#", {}},
};

// The leading :: matters: inside namespace remote a plain testing means remote::testing from the
// fixture header, not GoogleTest.
class Lx200Command : public ::testing::TestWithParam<Lx200Case> {};

// The clock cases start from the snapshot's 22:00:00, two hours ahead of UT. SL22:05:00 asks for
// +300 s, while one minute off asks for nothing. After SG+00.0 the same 22:00:00 is UT, two hours
// later than the telescope's 20:00 UT, hence 7200. SL21:58:30 and then SC with the same date give
// -90 twice: the snapshot has not changed between them, and the date is combined with the time
// just sent.
TEST_P(Lx200Command, RepliesAndRequests) {
  const Lx200Case& c = GetParam();
  Lx200Session session("ORBITRAK", "5.01");
  const SessionOutput out = session.Feed(c.input, WorkedSnapshot());
  EXPECT_EQ(out.reply, c.reply);
  EXPECT_EQ(Describe(out.requests), c.requests);
  EXPECT_FALSE(out.close);
}

// The same bytes one at a time give the same replies and requests.
TEST_P(Lx200Command, SameWhenSplitIntoSingleBytes) {
  const Lx200Case& c = GetParam();
  Lx200Session session("ORBITRAK", "5.01");
  std::string reply;
  std::vector<Request> requests;
  // The view covers only the loop's own byte and is dead after this pass, so the session must copy
  // what it keeps of an unfinished command.
  for (const char byte : c.input) {
    SessionOutput out = session.Feed(std::string_view(&byte, 1), WorkedSnapshot());
    reply += out.reply;
    requests.insert(requests.end(), out.requests.begin(), out.requests.end());
  }
  EXPECT_EQ(reply, c.reply);
  EXPECT_EQ(Describe(requests), c.requests);
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so two case names must not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Commands, Lx200Command, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return testing::TestName(info.param.name); });

// The status queries tell parking and parked as they are: a park slew is a
// slew, a parked mount does not track.
TEST(Lx200Session, StatusWhileParkingAndParked) {
  struct Case {
    const char* name;
    bool tracking, slewing, parking, parked;
    std::string gw, d, gu;
  };
  const Case cases[] = {
      {"tracking", true, false, false, false, "AT1#", "#", "Np#"},
      {"slewing", true, true, false, false, "AT1#", "\x7F#", "p#"},
      {"parking", false, true, true, false, "AN1#", "\x7F#", "nI#"},
      {"parked", false, false, false, true, "AN1#", "#", "nNP#"},
      {"tracking off", false, false, false, false, "AN1#", "#", "nNp#"},
  };
  for (const Case& c : cases) {
    TelescopeSnapshot now = WorkedSnapshot();
    now.tracking = c.tracking;
    now.slewing = c.slewing;
    now.parking = c.parking;
    now.parked = c.parked;
    Lx200Session session("ORBITRAK", "5.01");
    EXPECT_EQ(session.Feed(":GW#", now).reply, c.gw) << c.name;
    EXPECT_EQ(session.Feed(":D#", now).reply, c.d) << c.name;
    EXPECT_EQ(session.Feed(":GU#", now).reply, c.gu) << c.name;
  }
}

// A go-to within 15 degrees of the Sun while it is up and unconfirmed is
// answered refused, with the reason, and passed on for the operator; the
// worked object 18h36m56s +38 47' is the Sun's place here.
TEST(Lx200Session, GoToNearTheGuardedSunIsRefused) {
  const std::string kNearSun = "1Cel blisko Slonca: potwierdz w oknie filtr sloneczny#";
  struct Case {
    const char* name;
    bool guarded;
    const char* input;
    std::string reply;
    Requests requests;
  };
  // Right ascension is the Sun's to within half a second, so the distance is simply the difference
  // in declination: 28 47' 01" is 103621 arc-seconds, 36000 or 10 degrees below the Sun, and 58
  // 47' 01" is 211621, 20 degrees above it.
  const Case cases[] = {
      {"on the Sun", true, ":Sr18:36:56#:Sd+38*47:01#:MS#", "11" + kNearSun, {"sun 67016 139621"}},
      {"10 degrees off", true, ":Sr18:36:56#:Sd+28*47:01#:MS#", "11" + kNearSun, {"sun 67016 103621"}},
      {"20 degrees off", true, ":Sr18:36:56#:Sd+58*47:01#:MS#", "110", {"goto 67016 211621"}},
      {"confirmed", false, ":Sr18:36:56#:Sd+38*47:01#:MS#", "110", {"goto 67016 139621"}},
  };
  for (const Case& c : cases) {
    Lx200Session session("ORBITRAK", "5.01");
    const TelescopeSnapshot now = c.guarded ? testing::SunGuardedSnapshot() : WorkedSnapshot();
    const SessionOutput out = session.Feed(c.input, now);
    EXPECT_EQ(out.reply, c.reply) << c.name;
    EXPECT_EQ(Describe(out.requests), c.requests) << c.name;
  }
}

TEST(Lx200Session, AckOfAnEquatorialMount) {
  TelescopeSnapshot now = WorkedSnapshot();
  now.altAzimuthMount = false;
  Lx200Session session("ORBITRAK", "5.01");
  // A lone ACK byte needs neither colon nor hash, and its answer has no hash either.
  EXPECT_EQ(session.Feed("\x06", now).reply, "P");
}

TEST(Lx200Session, StatusOfAnEquatorialMountNotTracking) {
  TelescopeSnapshot now = WorkedSnapshot();
  now.altAzimuthMount = false;
  now.tracking = false;
  Lx200Session session("ORBITRAK", "5.01");
  EXPECT_EQ(session.Feed(":GW#", now).reply, "PN1#");
}

TEST(Lx200Session, SiteNameIsCutAndCannotEndTheReply) {
  TelescopeSnapshot now = WorkedSnapshot();
  now.siteName = "Obserwatorium #1 na dachu";
  Lx200Session session("ORBITRAK", "5.01");
  // The name is cut to 15 characters, and the hash in it becomes a question mark, as a client
  // would take it for the end of the reply. "Obserwatorium " is 14 characters and the replaced
  // hash the fifteenth.
  EXPECT_EQ(session.Feed(":GM#", now).reply, "Obserwatorium ?#");
  // The literal is split because a hex escape takes every hex digit after it, and d is one. Each
  // byte above 0x7F turns into its own question mark.
  now.siteName =
      "\xB3\xF3"
      "d\xBC";  // non-ASCII bytes
  EXPECT_EQ(session.Feed(":GM#", now).reply, "??d?#");
}

TEST(Lx200Session, SiderealTimeWrapsIntoTheDay) {
  Lx200Session session("ORBITRAK", "5.01");
  TelescopeSnapshot now = WorkedSnapshot();
  // Unlike right ascension, sidereal time is cut to the whole second, not rounded: 86399.9 stays
  // 23:59:59 rather than turning into 00:00:00.
  now.localSiderealTime = 86399.9;
  EXPECT_EQ(session.Feed(":GS#", now).reply, "23:59:59#");
  now.localSiderealTime = -1.0;
  EXPECT_EQ(session.Feed(":GS#", now).reply, "23:59:59#");
}

TEST(Lx200Session, CountsWholeCommandsAndKnowsWhenOneIsUnfinished) {
  Lx200Session session("ORBITRAK", "5.01");
  const TelescopeSnapshot now = WorkedSnapshot();
  // Two commands end in a hash and the ACK between them counts as a third by itself; the Sr has no
  // hash yet, so it waits and counts in the read that ends it.
  SessionOutput out = session.Feed(":GR#\x06:GD#:Sr 12:0", now);
  EXPECT_EQ(out.commands, 3);
  EXPECT_TRUE(session.midCommand());
  out = session.Feed("0:00#\r\n", now);
  EXPECT_EQ(out.commands, 1);
  EXPECT_FALSE(session.midCommand());  // line ends between commands are no command
  out = session.Feed("#", now);        // a lone hash is none either
  EXPECT_EQ(out.commands, 0);
}

TEST(Lx200Session, ManyCommandsInOneRead) {
  Lx200Session session("ORBITRAK", "5.01");
  // Replies follow the order of the commands. The ACK adds its A without a hash, Sr and Sd add a 1
  // each, and Q adds nothing to the reply, only a request.
  const SessionOutput out = session.Feed(":GR#:GD#:GA#:GZ#\x06:Sr 00:00:00#:Sd+00*00#:Q#", WorkedSnapshot());
  EXPECT_EQ(out.reply,
            "18:36:56#+38\xDF"
            "47'01#+54\xDF"
            "16'44#092\xDF"
            "28'12#A11");
  EXPECT_EQ(Describe(out.requests), (Requests{"stop"}));
}

TEST(Lx200Session, TargetOutlivesTheRead) {
  Lx200Session session("ORBITRAK", "5.01");
  const TelescopeSnapshot now = WorkedSnapshot();
  // The cuts fall inside commands, so each read answers only the command it completes: first none,
  // then Sr, then Sd.
  EXPECT_EQ(session.Feed(":Sr 18:3", now).reply, "");
  EXPECT_EQ(session.Feed("6:56#:Sd +38*4", now).reply, "1");
  const SessionOutput out = session.Feed("7:01#:MS", now);
  EXPECT_EQ(out.reply, "1");
  EXPECT_TRUE(out.requests.empty());
  // The hash alone completes MS, using the target gathered over the reads before it, and only now
  // is there a go-to.
  EXPECT_EQ(Describe(session.Feed("#", now).requests), (Requests{"goto 67016 139621"}));
}

TEST(Lx200Session, RightAscensionRoundsAndWrapsAtTheEndOfTheDay) {
  Lx200Session session("ORBITRAK", "5.01");
  TelescopeSnapshot now = WorkedSnapshot();
  now.rightAscension = 86399.6;
  EXPECT_EQ(session.Feed(":GR#", now).reply, "00:00:00#");
  now.rightAscension = 86399.4;
  EXPECT_EQ(session.Feed(":GR#", now).reply, "23:59:59#");
  // 86399.4 s is 1439.99 minutes, so in tenths of a minute it rounds to 24:00.0 and wraps, though
  // the high form of the same value does not.
  EXPECT_EQ(session.Feed(":U#:GR#", now).reply, "00:00.0#");
}

TEST(Lx200Session, SouthernDeclinationsAndPoles) {
  Lx200Session session("ORBITRAK", "5.01");
  TelescopeSnapshot now = WorkedSnapshot();
  now.declination = sky::DmsToRadians(-12, -34, -56);
  EXPECT_EQ(session.Feed(":GD#", now).reply,
            "-12\xDF"
            "34'56#");
  // 206264.8 is the number of arc-seconds in a radian, so this is a tenth of an arc-second south.
  // The sign has to be chosen after rounding, or the reply would begin with -00.
  now.declination = -0.1 / 206264.8;  // rounds to zero: no minus on nothing
  EXPECT_EQ(session.Feed(":GD#", now).reply,
            "+00\xDF"
            "00'00#");
  now.declination = -sky::kPi / 2;
  // U switches the precision in the middle of one read, so the first GD is answered high and the
  // second low.
  EXPECT_EQ(session.Feed(":GD#:U#:GD#", now).reply,
            "-90\xDF"
            "00'00#-90\xDF"
            "00#");
}

// A line of the given length, colon included and without a closing hash, and whether the session
// must close on it.
struct LongLine {
  const char* name;
  std::size_t bytes;
  bool closes;
};

class Lx200LongLine : public ::testing::TestWithParam<LongLine> {};

TEST_P(Lx200LongLine, ClosesOnlyPastTheLimit) {
  Lx200Session session("ORBITRAK", "5.01");
  const std::string line = ":" + std::string(GetParam().bytes - 1, 'x');
  const SessionOutput out = session.Feed(line, WorkedSnapshot());
  EXPECT_EQ(out.close, GetParam().closes);
  EXPECT_EQ(out.reply, "");
  // At the limit the hash that comes as byte 257 still ends the command instead of closing the
  // session.
  if (!GetParam().closes) {
    // The line ends as an unknown command and the session goes on.
    EXPECT_EQ(session.Feed("#:GR#", WorkedSnapshot()).reply, "18:36:56#");
  }
}

INSTANTIATE_TEST_SUITE_P(Limit, Lx200LongLine,
                         ::testing::Values(LongLine{"at_256", 256, false}, LongLine{"at_257", 257, true},
                                           LongLine{"far_past", 5000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lx200Session, CommandsAfterAnOverlongLineInTheSameReadAreNotAnswered) {
  Lx200Session session("ORBITRAK", "5.01");
  // The x bytes have no colon before them, yet they count towards the limit too. The GR was whole
  // before them and is answered; the Q behind them is lost, so no stop is requested.
  const SessionOutput out = session.Feed(":GR#" + std::string(300, 'x') + ":Q#", WorkedSnapshot());
  EXPECT_TRUE(out.close);
  EXPECT_EQ(out.reply, "18:36:56#");
  EXPECT_TRUE(out.requests.empty());
}

}  // namespace
}  // namespace remote

namespace remote {
namespace {

TEST(Lx200Session, PierSideAnswersTheSideOfTheTube) {
  for (const bool west : {false, true}) {
    TelescopeSnapshot now = testing::WorkedSnapshot();
    now.tubeWestOfPier = west;
    Lx200Session session("ORBITRAK", "1.0");
    EXPECT_EQ(session.Feed(":pS#", now).reply, west ? "West#" : "East#");
  }
}

}  // namespace
}  // namespace remote
