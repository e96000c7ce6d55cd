/*
 * Brings the bar and the box under one rule: a typed value is checked, then handed to the bar as
 * an operator's change, where the guard set in Wire may hold it. A held value waits in asked_
 * until Answer applies or drops it.
 */
#include "app/controller/step_delay.h"

#include "sky/numeric.h"

#include <cmath>
#include <cstdlib>

namespace app {

// Exactly half passes: from 1000, the values 500 to 1500 go through at once, while 499 and 1501
// ask.
bool StepDelayInput::AsksFirst(int from, int to) { return 2 * std::abs(static_cast<long>(to) - from) > from; }

StepDelayInput::Question StepDelayInput::QuestionFor(int from, int to) const {
  const bool faster = to < from;
  // The larger value is divided by the smaller, so the ratio is never below 1: from 1000 to 300
  // reads 3.3 times faster. Both values must be above zero.
  const double times = faster ? static_cast<double>(from) / to : static_cast<double>(to) / from;
  const QString ratio = QString::fromStdString(sky::ShowDouble(std::round(times * 10.0) / 10.0, decimalSeparator_));
  return {QStringLiteral("Zmienić „Delta” z %1 na %2?").arg(from).arg(to),
          QStringLiteral("Napęd jest włączony: kroki od razu pójdą %1 razy %2. Silniki mogą zgubić kroki albo "
                         "stanąć. Bez potwierdzenia zostaje %3.")
              .arg(ratio, faster ? QStringLiteral("szybciej") : QStringLiteral("wolniej"))
              .arg(from)};
}

void StepDelayInput::Wire() {
  controls_.stepDelayBar().SetOperatorGuard([this](int to) { return Allow(to); });
  TextBox& box = controls_.stepDelay();
  box.SetLocked(false);
  box.SetEditingFinishedHandler([this] { EditingFinished(); });
}

bool StepDelayInput::Allow(int to) {
  if (asked_) return false;  // one question at a time; the bar stays meanwhile
  const int from = controls_.stepDelayBar().value();
  const bool driveOn = switchRead_ && state_.port.driveDisabled == 0;
  if (!driveOn || !AsksFirst(from, to)) return true;
  // Stored before the hook is called, so that an answer given from within the hook finds its
  // question.
  asked_ = to;
  if (questionHook_) questionHook_(from, to);
  return false;
}

void StepDelayInput::Answer(bool change) {
  if (!asked_) return;
  const int to = *asked_;
  // Cleared before the bar moves, so the question is already closed when the bar's handler runs.
  // If the change is declined or SetValue returns false, the box goes back to the bar's value.
  asked_.reset();
  ScrollBar& bar = controls_.stepDelayBar();
  if (change && bar.SetValue(to)) return;  // the bar's handler shows it
  controls_.stepDelay().SetText(QString::number(bar.value()));
  Shown();
}

void StepDelayInput::Shown() {
  controls_.stepDelay().SetMarked(false);
  if (status_.Text(Cause::StepDelay).isEmpty()) return;
  status_.Clear(Cause::StepDelay);
  status_.Publish();
}

void StepDelayInput::Refuse(const QString& note, const QString& why) {
  controls_.stepDelay().SetMarked(true, note);
  status_.Set(
      Cause::StepDelay,
      QStringLiteral("„Delta”: %1, dozwolone 1..5000; obowiązuje %2").arg(why).arg(controls_.stepDelayBar().value()));
  status_.Publish();
}

void StepDelayInput::EditingFinished() {
  TextBox& box = controls_.stepDelay();
  ScrollBar& bar = controls_.stepDelayBar();
  const QString typed = box.text().trimmed();
  const std::optional<double> number = sky::ReadNumber(typed.toStdString(), decimalSeparator_);
  // A NaN is refused here too, since it is unequal to itself.
  if (!number || *number != std::floor(*number)) {
    Refuse(QStringLiteral("Nie jest liczbą całkowitą"), QStringLiteral("„%1” nie jest liczbą całkowitą").arg(typed));
    return;
  }
  // Limited before the cast, because converting a double beyond the integer's range is undefined;
  // 1e300 becomes 1e9 and is still out of range.
  if (!bar.InRange(static_cast<long long>(std::fmax(std::fmin(*number, 1e9), -1e9)))) {
    Refuse(QStringLiteral("Poza zakresem: dozwolone 1..5000"), QStringLiteral("%1 poza zakresem").arg(typed));
    return;
  }
  const int value = static_cast<int>(*number);
  if (value == bar.value()) {
    box.SetText(QString::number(value));  // "05000" is 5000, as the bar shows it
    Shown();
    return;
  }
  // Held for the question, the typed value stays in the box until the word.
  if (!bar.OperatorSetValue(value) && !asked_) {
    // The bar did not take the value and no question holds it, so the box must not go on showing
    // it.
    box.SetText(QString::number(bar.value()));
    Shown();
  }
}

}  // namespace app
