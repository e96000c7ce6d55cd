// Feeds arbitrary bytes in arbitrary pieces to the program's side of one
// control connection and to the client's reader: every request is a place
// or a value in range and comes of a whole line, a closed connection takes
// nothing more, the replies are lines the reader takes whole, and the state
// line of any snapshot reads back to the same state.

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "fuzz_snapshot.h"
#include "remote/control_channel.h"

namespace {

// Aborts instead of asserting, so a broken rule still stops the run where NDEBUG turns assert off.
void Check(bool condition) {
  if (!condition) std::abort();
}

// Right ascension is in seconds of a half-open day: 86399 passes, while 86400 must already have
// wrapped to 0. Declination may stand exactly on either limit.
void CheckTarget(const remote::Target& t) {
  Check(t.rightAscensionSeconds >= 0 && t.rightAscensionSeconds < 86400);
  Check(std::abs(t.declinationArcSeconds) <= remote::kMaxDeclinationArcSeconds);
}

}  // namespace

// The snapshot and the settings below are drawn from the front of the input, each TakeDouble
// moving data and size on by up to four bytes; what remains becomes the conversation. Adding or
// reordering a draw changes what stored inputs mean. Once the input runs out, a draw gives its low
// bound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  remote::TelescopeSnapshot now = fuzz::TakeSnapshot(data, size);
  // The mount's settings, and a park range that may be empty.
  now.driveOn = fuzz::TakeDouble(data, size, 0.0, 1.0) < 0.5;
  now.parked = fuzz::TakeDouble(data, size, 0.0, 1.0) < 0.25;
  // Drawn apart from parked, so both flags may hold at once.
  now.parking = fuzz::TakeDouble(data, size, 0.0, 1.0) < 0.25;
  now.slewing = fuzz::TakeDouble(data, size, 0.0, 1.0) < 0.25;
  now.tubeWestOfPier = fuzz::TakeDouble(data, size, 0.0, 1.0) < 0.5;
  // Truncation turns 0..3.99 into 0..3. The high bound itself can be drawn, so 4.0 would let a 4
  // through.
  now.trackingRate = static_cast<remote::TrackingRateChoice>(static_cast<int>(fuzz::TakeDouble(data, size, 0.0, 3.99)));
  now.customRightAscensionRate = fuzz::TakeDouble(data, size, -300.0, 300.0);
  now.customDeclinationRate = fuzz::TakeDouble(data, size, -300.0, 300.0);
  now.guideRate = fuzz::TakeDouble(data, size, 0.1, 1.0);
  now.parkPosition = {fuzz::TakeDouble(data, size, -10.0, 10.0), fuzz::TakeDouble(data, size, -2.0, 5.0)};
  now.parkLowest = {fuzz::TakeDouble(data, size, -10.0, 0.0), fuzz::TakeDouble(data, size, -2.0, 0.0)};
  // A lowest of 0 with a highest of -1 makes the range empty, and the checks on
  // ParkPositionRequest then let no such request pass.
  now.parkHighest = {fuzz::TakeDouble(data, size, -1.0, 10.0), fuzz::TakeDouble(data, size, -1.0, 5.0)};
  const remote::control::State state = remote::control::StateOf(now);
  const std::string line = remote::control::EncodeState(state);
  const std::optional<remote::control::State> back =
      remote::control::DecodeState(std::string_view(line).substr(0, line.size() - 1));
  Check(back.has_value() && *back == state);

  remote::ControlSession session;
  remote::control::Reader reader;
  remote::control::Reader raw;  // the same bytes, as if the program had sent them
  bool closed = false;
  fuzz::FeedInPieces(data, size, [&](std::string_view chunk) {
    // No result is checked here: this reader is run for crashes alone.
    raw.Feed(chunk);
    Check(!closed);
    const remote::SessionOutput out = session.Feed(chunk, now);
    // One command may give two requests, but a piece that completes no command may give none.
    Check(out.requests.size() <= 2 * static_cast<std::size_t>(out.commands));
    for (const auto& request : out.requests) {
      if (const auto* r = std::get_if<remote::GoToRequest>(&request)) {
        CheckTarget(r->target);
        Check(r->exact && std::isfinite(r->exact->rightAscensionSeconds) && r->exact->rightAscensionSeconds >= 0 &&
              r->exact->rightAscensionSeconds < 86400);
      } else if (const auto* r = std::get_if<remote::SyncRequest>(&request)) {
        CheckTarget(r->target);
      } else if (const auto* r = std::get_if<remote::BelowHorizonRequest>(&request)) {
        CheckTarget(r->target);
      } else if (const auto* r = std::get_if<remote::LatitudeRequest>(&request)) {
        Check(std::abs(r->arcSeconds) <= remote::kMaxDeclinationArcSeconds);
      } else if (const auto* r = std::get_if<remote::GuidePulseRequest>(&request)) {
        Check(r->durationMs >= 1 && r->durationMs <= 9999);
      } else if (const auto* r = std::get_if<remote::LongitudeRequest>(&request)) {
        // 1296000 is 360 * 3600, the full circle in arc seconds, itself excluded.
        Check(r->arcSeconds >= 0 && r->arcSeconds < 1296000);
      } else if (const auto* r = std::get_if<remote::ParkPositionRequest>(&request)) {
        // The snapshot stays the same for the whole input, so a parked or parking one rules this
        // request out in each piece.
        Check(!now.parked && !now.parking);
        Check(r->axes.raAzRad >= now.parkLowest.raAzRad && r->axes.raAzRad <= now.parkHighest.raAzRad);
        Check(r->axes.decAltRad >= now.parkLowest.decAltRad && r->axes.decAltRad <= now.parkHighest.decAltRad);
      } else if (std::holds_alternative<remote::SetParkRequest>(request) ||
                 std::holds_alternative<remote::DefaultParkRequest>(request)) {
        Check(!now.parked && !now.parking);
      } else if (const auto* r = std::get_if<remote::CustomRateRequest>(&request)) {
        Check(std::fabs(r->rightAscensionArcsecPerSecond) <= remote::kLargestCustomRate);
        Check(std::fabs(r->declinationArcsecPerSecond) <= remote::kLargestCustomRate);
      } else if (const auto* r = std::get_if<remote::GuideRateRequest>(&request)) {
        Check(r->timesSidereal >= remote::kSlowestGuideRate && r->timesSidereal <= remote::kFastestGuideRate);
      }
    }
    if (!out.reply.empty()) {
      Check(out.reply.back() == '\n');
      // The same reader takes the replies to all pieces, so its state carries over from one reply
      // to the next.
      reader.Feed(out.reply);
      Check(!reader.broken());
    }
    closed = out.close;
    return !out.close;
  });
  return 0;
}
