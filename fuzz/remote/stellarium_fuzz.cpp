// Feeds arbitrary bytes to one Stellarium session in arbitrary pieces and
// checks that it never replies (the server alone sends positions), that
// every request is a place in range and comes of a whole message (at most
// one per read when only the latest go-to counts), and that position
// messages of any snapshot have the protocol's length.

#include <cstdlib>
#include <string_view>

#include "fuzz_snapshot.h"
#include "remote/stellarium_session.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const remote::TelescopeSnapshot now = fuzz::TakeSnapshot(data, size);
  Check(remote::StellariumSession::PositionMessage(now).size() == remote::stellarium::kPositionLength);
  // The server's way, only the last go-to of each read, or every one.
  const bool latestOnly = size > 0 && (data[0] & 1) != 0;
  remote::StellariumSession session;
  session.SetLatestGoToOnly(latestOnly);
  fuzz::FeedInPieces(data, size, [&](std::string_view chunk) {
    const remote::SessionOutput out = session.Feed(chunk, now);
    Check(out.reply.empty());
    Check(!latestOnly || out.requests.size() <= 1);
    Check(out.requests.size() <= static_cast<std::size_t>(out.commands));
    for (const auto& request : out.requests) {
      const remote::Target* target = nullptr;
      if (const auto* go = std::get_if<remote::GoToRequest>(&request)) target = &go->target;
      if (const auto* below = std::get_if<remote::BelowHorizonRequest>(&request)) target = &below->target;
      Check(target != nullptr);
      Check(target->rightAscensionSeconds >= 0 && target->rightAscensionSeconds < 86400);
      Check(std::abs(target->declinationArcSeconds) <= remote::kMaxDeclinationArcSeconds);
    }
    return !out.close;
  });
  return 0;
}
