// Feeds arbitrary bytes to one LX200 session in arbitrary pieces and checks
// what must always hold: every reply byte is printable ASCII, the degree sign
// or a mount letter, no request leaves its range, no more whole commands are
// counted than bytes came, and a closed session stops reading.

#include <cstdlib>
#include <string_view>

#include "fuzz_snapshot.h"
#include "remote/lx200_session.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckRequest(const remote::Request& request) {
  if (const auto* go = std::get_if<remote::GoToRequest>(&request)) {
    Check(go->target.rightAscensionSeconds >= 0 && go->target.rightAscensionSeconds < 86400);
    Check(std::abs(go->target.declinationArcSeconds) <= remote::kMaxDeclinationArcSeconds);
  } else if (const auto* sync = std::get_if<remote::SyncRequest>(&request)) {
    Check(sync->target.rightAscensionSeconds >= 0 && sync->target.rightAscensionSeconds < 86400);
    Check(std::abs(sync->target.declinationArcSeconds) <= remote::kMaxDeclinationArcSeconds);
  } else if (const auto* latitude = std::get_if<remote::LatitudeRequest>(&request)) {
    Check(std::abs(latitude->arcSeconds) <= remote::kMaxDeclinationArcSeconds);
  } else if (const auto* longitude = std::get_if<remote::LongitudeRequest>(&request)) {
    Check(longitude->arcSeconds >= 0 && longitude->arcSeconds < 1296000);
  } else if (const auto* clock = std::get_if<remote::ClockDifferenceRequest>(&request)) {
    Check(std::llabs(clock->seconds) > 60);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const remote::TelescopeSnapshot now = fuzz::TakeSnapshot(data, size);
  remote::Lx200Session session("ORBITRAK", "5.01");
  fuzz::FeedInPieces(data, size, [&](std::string_view chunk) {
    const remote::SessionOutput out = session.Feed(chunk, now);
    for (const char c : out.reply) {
      const auto b = static_cast<unsigned char>(c);
      Check((b >= 0x20 && b < 0x7F) || b == 0xDF);
    }
    for (const auto& request : out.requests) CheckRequest(request);
    Check(out.commands >= 0 && static_cast<std::size_t>(out.commands) <= chunk.size());
    (void)session.midCommand();
    return !out.close;
  });
  return 0;
}
