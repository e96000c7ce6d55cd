#pragma once
// A target finer than the object boxes hold it: a control client's go-to or
// sync keeps its fraction of a second of right ascension and of an
// arc-second of declination. The boxes show the place rounded; while they
// still hold exactly that rounding, each recomputation reads the place
// itself. An edit of the boxes (by the operator, a catalogue object, another
// client) shows a different rounding, and the fraction is forgotten.

#include "remote/telescope_link.h"
#include "sky/conversions.h"

#include <optional>

namespace app {

class ExactTarget {
 public:
  // The boxes were just given `rounded`; `place` is the place itself (none:
  // the boxes hold the whole target).
  void Set(const remote::Target& rounded, const std::optional<remote::ExactPlace>& place);

  // A sync's exact place, kept until the sync is carried out (it may wait
  // for the end of a pass).
  void HoldSync(const remote::Target& rounded, const std::optional<remote::ExactPlace>& place);
  // The held place of a sync on `rounded`, once.
  std::optional<remote::ExactPlace> TakeSync(const remote::Target& rounded);

  // Refines the triples read from the boxes to the exact place while they
  // hold its rounding; otherwise forgets the place.
  void Refine(sky::Triple& rightAscension, sky::Triple& declination);

  bool active() const { return place_.has_value(); }

 private:
  remote::Target rounded_;
  std::optional<remote::ExactPlace> place_;
  remote::Target syncRounded_;
  std::optional<remote::ExactPlace> syncPlace_;
};

}  // namespace app
