#pragma once
// The Sun's rule: no target within 15 degrees of the risen Sun, and no slew
// whose path passes that close, without the operator's word that a solar
// filter is fitted ("Filtr słoneczny założony?"). The question opens when
// such a target is chosen and stands until it is answered, the target goes,
// or kAnswerTime passes; "Nie" or no answer refuses the target, which then
// stays refused until another is chosen. The controller owns it and asks it
// at each tick; what it needs of the rest of the window comes through Host.

#include "app/controller/controller_state.h"
#include "app/controller/solar_target.h"
#include "app/controller/status_board.h"
#include "drive/slew_path.h"
#include "remote/telescope_link.h"
#include "sky/solar_system.h"

#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

namespace app {

class SunGuard {
 public:
  using Time = std::chrono::steady_clock::time_point;
  struct Host {
    std::function<const sky::SunWatch&()> sunNow;         // the Sun from the site, this second
    std::function<std::array<QString, 6>()> objectTexts;  // what the object boxes hold
    std::function<bool()> pathCheck;                      // the settings check the Sun on the path
    // The target is refused: a followed body is followed no more, and the
    // mount stays where it stands.
    std::function<void()> refuseTarget;
  };

  // The model and the board outlive the unit.
  SunGuard(const ControllerState& state, StatusBoard& status, char decimalSeparator, Host host);

  // ---- What the window calls ----
  // Open while a target near the risen Sun waits for the operator; the hook
  // is told when it opens (true) and closes.
  bool questionOpen() const { return word_.asking(); }
  void SetQuestionHook(std::function<void(bool open)> hook) { questionHook_ = std::move(hook); }
  void Answer(bool filterFitted);
  // The monotonic time the question's limit runs on (tests give their own).
  void SetTimeSource(std::function<Time()> source) { time_ = std::move(source); }

  // ---- What the controller calls ----
  // After the sky is computed: true while the target lies near the risen
  // Sun without the operator's word (asked for), or was refused there.
  bool SunHoldsTheMount();
  // A client's go-to near the Sun was refused: the operator is asked, and
  // told that the client may repeat it once the filter is confirmed.
  void AskForClient() { Ask(true); }
  // Every tick: an unanswered question past its time refuses the target.
  void CheckAnswerTime();
  // Another target was chosen: a refusal is forgotten.
  void NewTarget() { refusal_ = false; }
  // The path limit of the risen Sun's neighbourhood, while no filter is
  // confirmed and the settings check it.
  std::optional<drive::LimitBreach> NearTheSunOnThePath(const drive::SkyPoint& point);
  // The Sun's place and whether it guards targets, for the clients.
  void GuardTheSunInSnapshot(remote::TelescopeSnapshot& snapshot);

 private:
  void Ask(bool byClient);
  void Refuse(const QString& why);
  void CloseQuestion();
  void Told(bool open) {
    if (questionHook_) questionHook_(open);
  }

  const ControllerState& state_;
  StatusBoard& status_;
  char decimalSeparator_;
  Host host_;
  SunConfirmation word_;
  std::function<Time()> time_ = &std::chrono::steady_clock::now;
  std::function<void(bool)> questionHook_;
  std::array<QString, 6> refusedTexts_;  // the target refused near the Sun, while it stays
  bool refusal_ = false;
  bool askedByClient_ = false;
};

}  // namespace app
