#pragma once
// "Delta" as the operator sets it: its scroll bar, and its box, typed into
// as the place boxes are (Enter, Tab or leaving the box ends the edit; a
// whole number 1..5000 moves the bar there, anything else is marked and
// named, and the value in force stays). With the drive on, a change of more
// than half the value at once waits for the operator's word: the step rate
// changes at once by that much, and motors pushed several times faster than
// they ran may stall mid-slew. Until the word, the old value stays and
// nothing moves differently.

#include "app/controller/controller_state.h"
#include "app/controller/status_board.h"
#include "app/controls/controls.h"

#include <QString>

#include <functional>
#include <optional>

namespace app {

class StepDelayInput {
 public:
  StepDelayInput(Controls& controls, const ControllerState& state, StatusBoard& status, char decimalSeparator)
      : controls_(controls), state_(state), status_(status), decimalSeparator_(decimalSeparator) {}

  // Holds the bar's large changes for the question and lets the box take typing.
  void Wire();
  // A change from `from` to `to` that asks first while the drive is on.
  static bool AsksFirst(int from, int to);

  // The question, in the operator's words, and what it adds.
  struct Question {
    QString text, detail;
  };
  Question QuestionFor(int from, int to) const;
  // Told when a change waits for the operator's word.
  void SetQuestionHook(std::function<void(int from, int to)> hook) { questionHook_ = std::move(hook); }
  // The value waiting for the word, if any.
  std::optional<int> asked() const { return asked_; }
  // The operator's word: the change goes ahead, or the value in force stays.
  void Answer(bool change);

  // The bar's handler has written its value into the box: the box is good.
  void Shown();
  // The tick has read the drive switch: from now on its state counts (before
  // the first reading nothing is known to be on).
  void SwitchRead() { switchRead_ = true; }

 private:
  bool Allow(int to);
  void EditingFinished();
  void Refuse(const QString& note, const QString& why);

  Controls& controls_;
  const ControllerState& state_;
  StatusBoard& status_;
  char decimalSeparator_;
  std::optional<int> asked_;
  bool switchRead_ = false;
  std::function<void(int, int)> questionHook_;
};

}  // namespace app
