/*
 * Tests the binary Stellarium protocol from single fields up to whole sessions. A client's go-to
 * carries J2000 coordinates as scaled integers; the session gathers bytes until the length in the
 * header is reached, brings the place to the date and puts out a go-to, a below-horizon or a Sun
 * refusal request. The way back is the position message, which is built from a snapshot alone.
 * Framing is tried with the same bytes in pieces of several sizes, since a network read may end
 * anywhere in a message.
 */
#include "remote/stellarium_session.h"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "remote_fixture.h"
#include "sky/precession.h"

namespace remote {
namespace {

using namespace stellarium;
using testing::Describe;
using testing::WorkedSnapshot;
using Requests = std::vector<std::string>;

// Takes a list of numbers rather than a string literal, as a zero byte would end a literal turned
// into a string.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out += static_cast<char>(v);
  return out;
}

// Low byte first. The length counts these four bytes too: 24 for a position, 20 for a go-to.
std::string Header(uint16_t length, uint16_t type) {
  return Bytes({length & 0xFF, length >> 8, type & 0xFF, type >> 8});
}

TEST(StellariumWire, PositionMessageBytes) {
  Coordinates c;
  c.timeMicroseconds = 0x0102030405060708LL;
  c.rightAscension = 0x80000000u;  // 12 h
  c.declination = -0x20000000;     // -45 degrees
  // After the header come the time, the two coordinates and four zero bytes. -0x20000000 is
  // 0xE0000000 in two's complement, so its last byte on the wire is 0xE0.
  EXPECT_EQ(EncodePosition(c), Bytes({24, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0x80, 0, 0, 0, 0xE0, 0, 0, 0, 0}));
}

TEST(StellariumWire, GoToBodyDecodes) {
  const std::string message = Bytes({20, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x40});
  const Coordinates c = DecodeGoToBody(std::string_view(message).substr(4));
  EXPECT_EQ(c.timeMicroseconds, 0x0102030405060708LL);
  EXPECT_EQ(c.rightAscension, 0xFFFFFFFFu);
  EXPECT_EQ(c.declination, 0x40000000);  // +90 degrees
  EXPECT_EQ(EncodeGoTo(c), message);
}

// Right ascension spreads 24 hours over 2^32 and declination puts 90 degrees at 2^30, so 12 h is
// 2147483648 and 45 degrees is 536870912.
struct FieldCase {
  const char* name;
  double rightAscensionSeconds, declinationDegrees;
  uint32_t raField;
  int32_t decField;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class StellariumFields : public ::testing::TestWithParam<FieldCase> {};

// The raw fields at the edges of their ranges, there and back.
TEST_P(StellariumFields, RoundTrip) {
  const FieldCase& c = GetParam();
  const double dec = c.declinationDegrees * ERFA_DPI / 180;
  EXPECT_EQ(RightAscensionField(c.rightAscensionSeconds), c.raField);
  EXPECT_EQ(DeclinationField(dec), c.decField);
  // One step is 86400 / 2^32, about 0.00002 s, and one of declination is pi / 2^31, about 1.5e-9
  // radians. The declination limit is smaller than a whole step, so a field that was cut instead
  // of rounded could miss it.
  EXPECT_NEAR(RightAscensionSeconds(c.raField), c.rightAscensionSeconds, 1e-4);
  EXPECT_NEAR(DeclinationRadians(c.decField), dec, 1e-9);
}

// 86399 s is 49710.27 steps below 2^32, or 4294917585.73, which rounds up to the field given.
INSTANTIATE_TEST_SUITE_P(Edges, StellariumFields,
                         ::testing::Values(FieldCase{"zero_hours", 0, 0, 0, 0},
                                           FieldCase{"last_second", 86399, 0, 4294917586u, 0},
                                           FieldCase{"south_pole", 0, -90, 0, -1073741824},
                                           FieldCase{"north_pole", 0, 90, 0, 1073741824},
                                           FieldCase{"twelve_hours", 43200, 45, 2147483648u, 536870912}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StellariumFields, WrapAndHold) {
  EXPECT_EQ(RightAscensionField(86400), 0u);
  EXPECT_EQ(RightAscensionField(-3600), RightAscensionField(82800));
  // 2 radians is past the pole and is held at 90 degrees, whereas right ascension wraps.
  EXPECT_EQ(DeclinationField(2.0), 1073741824);
  EXPECT_TRUE(DeclinationInRange(-1073741824));
  EXPECT_FALSE(DeclinationInRange(1073741825));
  // Written as a difference because 2147483648 does not fit an int before the minus is applied.
  EXPECT_FALSE(DeclinationInRange(-2147483647 - 1));
}

// A client's go-to in J2000 comes back from the position message, after
// precession there and back and the rounding to whole seconds, within a
// second of right ascension and an arc-second of declination.
struct RoundTripCase {
  const char* name;
  double rightAscensionSeconds, declinationDegrees;
};

class StellariumRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(StellariumRoundTrip, GoToThenPosition) {
  const RoundTripCase& c = GetParam();
  TelescopeSnapshot now = WorkedSnapshot();
  // At the mirrored latitude a southern object stands as high as its northern twin would at the
  // worked site.
  now.latitude = c.declinationDegrees < 0 ? -now.latitude : now.latitude;  // keep the object up
  Coordinates sent;
  sent.rightAscension = RightAscensionField(c.rightAscensionSeconds);
  sent.declination = DeclinationField(c.declinationDegrees * ERFA_DPI / 180);
  // Put the object on the meridian so that it is above the horizon.
  const sky::EquatorialPosition ofDate = sky::J2000ToApparent(
      {c.rightAscensionSeconds, c.declinationDegrees * ERFA_DPI / 180}, sky::TerrestrialTimeAt(now.UniversalSeconds()));
  // Sidereal time equal to the right ascension of date makes the hour angle zero. With declination
  // 20 at latitude 52 14' the object is then about 58 degrees high; a pole stands at the height of
  // the latitude.
  now.localSiderealTime = ofDate.rightAscension;

  StellariumSession session;
  const SessionOutput out = session.Feed(EncodeGoTo(sent), now);
  ASSERT_EQ(out.requests.size(), 1u);
  const auto* go = std::get_if<GoToRequest>(&out.requests[0]);
  ASSERT_NE(go, nullptr) << Describe(out.requests[0]);
  EXPECT_TRUE(out.reply.empty());

  // The target becomes the telescope's position, as if the slew had ended exactly there.
  now.rightAscension = TargetRightAscension(go->target);
  now.declination = TargetDeclination(go->target);
  const std::string position = StellariumSession::PositionMessage(now);
  ASSERT_EQ(position.size(), 24u);
  EXPECT_EQ(position.substr(0, 4), Header(24, 0));
  EXPECT_EQ(position.substr(20, 4), Bytes({0, 0, 0, 0}));
  // Bytes 4 to 19 have the layout of a go-to body, so the same decoder reads them.
  const Coordinates back = DecodeGoToBody(std::string_view(position).substr(4, 16));
  EXPECT_EQ(back.timeMicroseconds, 1088884800LL * 1000000);  // 2004-07-03 20:00:00 UT
  // Within the rounding to whole arc-seconds; at the poles, the degree boxes
  // end an arc-second short of 90.
  const double decBack = DeclinationRadians(back.declination) * 180 / ERFA_DPI * 3600;
  EXPECT_NEAR(decBack, c.declinationDegrees * 3600, std::fabs(c.declinationDegrees) == 90 ? 1.6 : 1.0);
  // Close to a pole a tiny shift can change right ascension by hours, so there only the
  // declination is compared.
  if (std::fabs(c.declinationDegrees) < 89) {
    // The remainder brings the difference into half a day either way: 86399.5 against 0 counts as
    // -0.5 s, not as almost a day.
    const double raError = std::remainder(RightAscensionSeconds(back.rightAscension) - c.rightAscensionSeconds, 86400);
    EXPECT_LE(std::fabs(raError), 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, StellariumRoundTrip,
                         ::testing::Values(RoundTripCase{"zero_hours", 0, 20}, RoundTripCase{"last_second", 86399, 20},
                                           RoundTripCase{"south_pole", 0, -90}, RoundTripCase{"north_pole", 0, 90},
                                           RoundTripCase{"vega", 67016.4, 38.78}),
                         [](const auto& info) { return std::string(info.param.name); });

// A go-to the tick would track, for the framing tests: Vega in J2000.
std::string VegaGoTo() {
  Coordinates c;
  c.rightAscension = RightAscensionField(67016);
  c.declination = DeclinationField(38.78 * ERFA_DPI / 180);
  return EncodeGoTo(c);
}

// Near the guarded Sun a go-to becomes a refusal for the operator to answer;
// once the filter is confirmed (no guard) the same go-to goes.
TEST(StellariumSession, GoToNearTheGuardedSunIsRefused) {
  StellariumSession guarded, confirmed;
  const SessionOutput refused = guarded.Feed(VegaGoTo(), testing::SunGuardedSnapshot());
  ASSERT_EQ(refused.requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<SunRefusedRequest>(refused.requests[0]));
  const SessionOutput accepted = confirmed.Feed(VegaGoTo(), WorkedSnapshot());
  ASSERT_EQ(accepted.requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<GoToRequest>(accepted.requests[0]));
}

TEST(StellariumSession, MessageSplitAcrossManyReads) {
  StellariumSession session;
  const std::string message = VegaGoTo();
  std::vector<Request> requests;
  for (const char byte : message) {
    const SessionOutput out = session.Feed(std::string_view(&byte, 1), WorkedSnapshot());
    EXPECT_FALSE(out.close);
    requests.insert(requests.end(), out.requests.begin(), out.requests.end());
  }
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<GoToRequest>(requests[0]));
}

TEST(StellariumSession, ManyMessagesInOneRead) {
  StellariumSession session;
  const SessionOutput out = session.Feed(VegaGoTo() + VegaGoTo() + VegaGoTo(), WorkedSnapshot());
  EXPECT_EQ(out.requests.size(), 3u);
}

TEST(StellariumSession, LatestGoToOnlyTurnsTheLastOfAReadIntoARequest) {
  StellariumSession session;
  session.SetLatestGoToOnly(true);
  stellarium::Coordinates first, last;
  first.declination = stellarium::DeclinationField(0.3);
  last.declination = stellarium::DeclinationField(0.6);
  // 2^30 is 6 h. The three go-tos differ, so the comparison below can tell which one was kept.
  last.rightAscension = 1u << 30;
  const std::string bytes = stellarium::EncodeGoTo(first) + VegaGoTo() + stellarium::EncodeGoTo(last);
  const SessionOutput out = session.Feed(bytes, WorkedSnapshot());
  EXPECT_EQ(out.commands, 3);
  StellariumSession every;
  const SessionOutput all = every.Feed(bytes, WorkedSnapshot());
  ASSERT_EQ(all.requests.size(), 3u);
  ASSERT_EQ(out.requests.size(), 1u);
  EXPECT_EQ(Describe(out.requests[0]), Describe(all.requests[2]));
  // Before a length that closes the connection, the last go-to still counts.
  const SessionOutput closing = session.Feed(VegaGoTo() + std::string("\x02\x00\x00\x00", 4), WorkedSnapshot());
  // A length of 2 is less than the header's own four bytes, so the start of the next message
  // cannot be found.
  EXPECT_TRUE(closing.close);
  // Request 1 of the full list is the Vega go-to from the middle of the first read.
  EXPECT_EQ(Describe(closing.requests), Describe(all.requests[1]).empty() ? Requests{} : Requests{Describe(all.requests[1])});
}

TEST(StellariumSession, CountsWholeMessagesAndKnowsWhenOneIsUnfinished) {
  StellariumSession session;
  const std::string two = VegaGoTo() + VegaGoTo();
  // A go-to is 20 bytes, so this is one message and 7 bytes of the next.
  SessionOutput out = session.Feed(two.substr(0, 27), WorkedSnapshot());
  EXPECT_EQ(out.commands, 1);
  EXPECT_TRUE(session.midCommand());
  out = session.Feed(two.substr(27), WorkedSnapshot());
  EXPECT_EQ(out.commands, 1);
  EXPECT_FALSE(session.midCommand());
  ASSERT_EQ(out.requests.size(), 1u);
  EXPECT_STREQ(std::get<GoToRequest>(out.requests[0]).objectName, "Stellarium");
  // A message skipped by its length counts once all of it has gone by.
  out = session.Feed(Header(60, 3) + std::string(10, 'x'), WorkedSnapshot());
  // 14 of the 60 bytes have come, header included; the 46 fed next are the rest.
  EXPECT_EQ(out.commands, 0);
  EXPECT_TRUE(session.midCommand());
  out = session.Feed(std::string(46, 'x'), WorkedSnapshot());
  EXPECT_EQ(out.commands, 1);
  EXPECT_FALSE(session.midCommand());
}

struct FramingCase {
  const char* name;
  std::string bytes;
  std::size_t goTos;
  bool closes;
};

void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }

class StellariumFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(StellariumFraming, SkipsOrCloses) {
  const FramingCase& c = GetParam();
  // Whole, byte by byte, and in sevens, which do not divide 20 and so cut at changing places in
  // header and body.
  for (const std::size_t piece : {c.bytes.size(), std::size_t{1}, std::size_t{7}}) {
    StellariumSession session;
    std::size_t goTos = 0;
    bool closed = false;
    for (std::size_t at = 0; at < c.bytes.size() && !closed; at += piece) {
      const SessionOutput out = session.Feed(std::string_view(c.bytes).substr(at, piece), WorkedSnapshot());
      for (const auto& r : out.requests) goTos += std::holds_alternative<GoToRequest>(r);
      closed = out.close;
    }
    EXPECT_EQ(goTos, c.goTos) << "pieces of " << piece;
    EXPECT_EQ(closed, c.closes) << "pieces of " << piece;
  }
}

// A length of at least four tells how much to skip, so an odd type or size costs only that message
// and the go-to behind it still counts. In length_zero_closes the first go-to is taken before the
// bad length and the one behind it is not reached. In vanishing_mid_message the 13 bytes of a
// second go-to give neither a request nor a close.
INSTANTIATE_TEST_SUITE_P(
    Messages, StellariumFraming,
    ::testing::Values(
        FramingCase{"wrong_length_skipped", Header(24, 0) + std::string(20, '\x11') + VegaGoTo(), 1, false},
        FramingCase{"wrong_type_skipped", Header(20, 7) + std::string(16, '\x22') + VegaGoTo(), 1, false},
        FramingCase{"long_message_skipped", Header(60000, 3) + std::string(59996, 'x') + VegaGoTo(), 1, false},
        FramingCase{"header_only_message_skipped", Header(4, 9) + VegaGoTo(), 1, false},
        FramingCase{"length_below_header_closes", Header(3, 0) + VegaGoTo(), 0, true},
        FramingCase{"length_zero_closes", VegaGoTo() + Header(0, 0) + VegaGoTo(), 1, true},
        FramingCase{"declination_out_of_range_ignored",
                    EncodeGoTo(Coordinates{0, 0, 1073741825}) + VegaGoTo(), 1, false},
        FramingCase{"vanishing_mid_message", VegaGoTo() + VegaGoTo().substr(0, 13), 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StellariumSession, BelowTheHorizonIsNotAGoTo) {
  StellariumSession session;
  Coordinates c;
  // From latitude 52 14' a declination of -80 stays below the horizon at any sidereal time: its
  // highest point is about 90 - 52 - 80 = -42 degrees.
  c.declination = DeclinationField(-80 * ERFA_DPI / 180);
  const SessionOutput out = session.Feed(EncodeGoTo(c), WorkedSnapshot());
  ASSERT_EQ(out.requests.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<BelowHorizonRequest>(out.requests[0]));
}

}  // namespace
}  // namespace remote
