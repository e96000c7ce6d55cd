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
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const std::size_t piece = 1 + static_cast<uint8_t>(rest.front()) % 64;
    const std::string_view chunk = rest.substr(0, piece);
    rest.remove_prefix(chunk.size());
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
    if (out.close) break;
  }
  return 0;
}
