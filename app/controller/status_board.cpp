/*
 * Keeps one text per cause and joins those that stand into a single line. Set, Clear and Renew
 * change only the stored state, so their effect is seen at the next Publish. That call dates new
 * texts, drops answers past their time, sorts the rest and calls the hook only if the joined line
 * has changed.
 */
#include "app/controller/status_board.h"

#include <algorithm>
#include <vector>

namespace app {

StatusBoard::Severity StatusBoard::SeverityOf(Cause cause) {
  switch (cause) {
    case Cause::Port:
    case Cause::PortError:
    case Cause::Step:
    case Cause::SettingsSave:
    case Cause::CatalogueSave:
    case Cause::ConfigSave:
    case Cause::AlignSave:
      return Severity::Fault;
    case Cause::PierSide:
    case Cause::MountState:
      return Severity::Note;
    default:
      return Severity::Warning;
  }
}

bool StatusBoard::AnswersAnAction(Cause cause) {
  return cause == Cause::CatalogueEdit || cause == Cause::Remote || cause == Cause::Align || cause == Cause::Mount ||
         cause == Cause::SunAnswer;
}

void StatusBoard::Renew(Cause cause, const QString& text) {
  Set(cause, text);
  // Publish takes a text not marked as shown for a new one, so the same words get a fresh lifetime
  // and move ahead of older messages of their severity.
  standing_[Index(cause)].shown = false;
}

void StatusBoard::Publish() {
  const auto now = time_();
  bool arrived = false;
  struct Shown {
    std::size_t cause;
    Severity severity;
    uint64_t arrival;
  };
  std::vector<Shown> shown;
  for (std::size_t i = 0; i < kCauseCount; ++i) {
    const auto cause = static_cast<Cause>(i);
    Standing& standing = standing_[i];
    if (texts_[i].isEmpty()) {
      standing.shown = false;
      continue;
    }
    if (!standing.shown || standing.text != texts_[i]) {
      // Texts that arrive in the same Publish share one arrival number, which leaves their order
      // to the enum.
      if (!arrived) ++arrivals_;
      arrived = true;
      standing = Standing{true, texts_[i], arrivals_, now};
    } else if (AnswersAnAction(cause) && now - standing.since >= kAnswerLifetime) {
      texts_[i].clear();  // read long enough: the action is over
      standing.shown = false;
      continue;
    }
    shown.push_back({i, SeverityOf(cause), standing.arrival});
  }
  std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
    if (a.severity != b.severity) return a.severity > b.severity;
    if (a.arrival != b.arrival) return a.arrival > b.arrival;
    return a.cause < b.cause;
  });
  messages_.clear();
  for (const Shown& s : shown) messages_ << texts_[s.cause];
  const QString text = messages_.join(QStringLiteral("; "));
  // Callers may publish at every tick: an unchanged line ends here.
  if (text == lastText_) return;
  lastText_ = text;
  if (hook_) hook_(text);
}

void StatusBoard::OperatorActed() {
  Clear(Cause::CatalogueEdit);
  Publish();
}

}  // namespace app
