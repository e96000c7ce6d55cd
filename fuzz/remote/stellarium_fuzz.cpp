// Feeds arbitrary bytes to one Stellarium session in arbitrary pieces and
// checks that it never replies (the server alone sends positions), that
// every request is a place in range, and that position messages of any
// snapshot have the protocol's length.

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
  remote::StellariumSession session;
  fuzz::FeedInPieces(data, size, [&](std::string_view chunk) {
    const remote::SessionOutput out = session.Feed(chunk, now);
    Check(out.reply.empty());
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
