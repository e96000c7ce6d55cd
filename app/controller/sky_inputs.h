#pragma once
// The operator's input as the computations take it: the twelve place and
// object boxes with their scroll bars, checked against the bars' ranges and
// marked when a computation cannot use them; the bars following a finished
// edit; a text entered into a box as an object or a place is entered; and
// the summer-time box checked against the system's zone.

#include "app/controls/controls.h"
#include "sky/conversions.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace sky {
class Clock;
}

namespace app {

class SkyInputs {
 public:
  // The clock outlives the inputs; the separator is the user's decimal one.
  SkyInputs(Controls& controls, sky::Clock& clock, char decimalSeparator)
      : controls_(controls), clock_(clock), decimalSeparator_(decimalSeparator) {}

  struct Box {
    TextBox* box;
    ScrollBar* bar;
    const char* label;  // the operator's name of the box
  };
  // The place boxes (longitude, latitude), then the object boxes (right
  // ascension, declination), three each, in the window's order.
  std::array<Box, 12> Boxes() const;

  // What each computed group may use.
  struct Read {
    sky::Triple longitude, latitude, rightAscension, declination;
    bool longitudeGood = false, latitudeGood = false, rightAscensionGood = false, declinationGood = false;
    QStringList problems;  // one per marked box, in box order
  };
  // Reads the twelve boxes, marks each one that cannot be used, says why.
  Read ReadAll() const;
  // The place the six place boxes hold, as ReadAll would read it, or none
  // while one of them cannot be used; marks nothing.
  struct Place {
    sky::Triple longitude, latitude;
  };
  std::optional<Place> PlaceNow() const;

  // Puts a text into one of the twelve boxes and its scroll bar, as an
  // object or a place is entered, ending any edit of the box by the
  // operator: the box takes the text, then the bar the number it reads as
  // (its handler rewrites the box when the value changes). A number outside
  // the bar's range leaves the bar quietly at its nearer end and the text as
  // it is; a text that is no number leaves the bar where it stands. The next
  // recomputation marks either.
  void Enter(TextBox& box, ScrollBar& bar, const QString& text) const;

  // Locks every box but the twelve, whose finished edits take their bars.
  void WireEditing() const;
  // Called after a finished edit of an object box, saying whether Enter
  // ended it.
  void SetObjectEditedHook(std::function<void(bool byEnter)> hook) { objectEdited_ = std::move(hook); }

  // The message when Check1 disagrees with the system's time zone, else empty.
  QString SummerTimeProblem() const;
  // The message when the system's zone offset from UT now is not the one the
  // program takes (UT + 1 h, + 1 h more with Check1), else empty.
  QString TimeZoneProblem() const;

 private:
  // One of the twelve boxes, by its index in Boxes(): its number when a
  // computation may use it, else why not.
  enum class Problem { None, NotANumber, OutOfRange };
  struct Reading {
    std::optional<double> value;
    Problem problem = Problem::None;
  };
  Reading ReadBox(std::size_t index) const;

  // A box that holds a whole number inside its bar's range takes the bar
  // there without rewriting the text.
  void EditingFinished(const TextBox& box, ScrollBar& bar) const;

  Controls& controls_;
  sky::Clock& clock_;
  char decimalSeparator_;
  std::function<void(bool)> objectEdited_;
};

}  // namespace app
