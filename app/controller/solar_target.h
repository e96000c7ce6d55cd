#pragma once
// The Sun, the Moon and the planets as targets: which one the mount follows,
// its place from the site at each clock second, the texts the object boxes
// show for it and the note of its place, distance and phase; and the
// operator's word that a solar filter is fitted, which a target near the
// risen Sun needs.

#include "sky/solar_system.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace app {

class SolarTarget {
 public:
  // The nine bodies stand at the head of the object list, before the
  // catalogue: list index i < kListed is body i.
  static constexpr int kListed = sky::kSolarSystemBodyCount;

  void Follow(sky::SolarSystemBody body) { followed_ = body; }
  void StopFollowing() { followed_.reset(); }
  std::optional<sky::SolarSystemBody> followed() const { return followed_; }

  // The followed body's place from the site at a UTC second (seconds from
  // 1899-12-30 00:00:00), computed once a second and site. Only while one is
  // followed.
  const sky::BodyPlace& PlaceAt(int64_t utcSecond, const sky::ObservingSite& site);
  // The Sun, once a second and site.
  const sky::SunWatch& SunAt(int64_t utcSecond, const sky::ObservingSite& site);

  // The object boxes' texts of a place: whole hours and minutes, seconds to
  // a hundredth; whole degrees and arc-minutes, arc-seconds to a tenth, each
  // declination component that is not zero carrying the minus sign of a
  // southern place. `decimalSeparator` as the user's number format has it.
  struct BoxTexts {
    QString hours, minutes, seconds;
    QString degrees, arcMinutes, arcSeconds;
  };
  static BoxTexts TextsOf(double rightAscensionRad, double declinationRad, char decimalSeparator);

  // "KSIĘŻYC 381 234 km, 87%" for the status row, and its tooltip with the
  // place, the distance, the lit fraction and a planet's magnitude; empty
  // while none is followed.
  QString Summary() const;
  QString Note(char decimalSeparator) const;

 private:
  std::optional<sky::SolarSystemBody> followed_;
  struct Cached {
    int64_t utcSecond = 0;
    sky::ObservingSite site;
    bool valid = false;
  };
  static bool Fresh(const Cached& c, int64_t utcSecond, const sky::ObservingSite& site);
  Cached placeCache_;
  sky::SolarSystemBody placeBody_ = sky::SolarSystemBody::Sun;
  sky::BodyPlace place_;
  Cached sunCache_;
  sky::SunWatch sun_;
};

// The operator's word on the solar filter. Asked in the window; "Tak"
// confirms it until the Sun sets, "Nie" or no answer within kAnswerTime
// refuses the target that asked.
class SunConfirmation {
 public:
  using Time = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::seconds kAnswerTime{30};

  bool confirmed() const { return confirmed_; }
  bool asking() const { return asking_; }
  // Opens the question unless it is open or the word is given; true when
  // it opened now.
  bool Ask(Time now);
  // The operator's answer; nothing while no question is open.
  void Answer(bool fitted);
  // True once, when the open question has gone unanswered for kAnswerTime:
  // it closes as a refusal.
  bool TimedOut(Time now);
  // The target that asked has gone (another one, far from the Sun): an
  // open question closes unanswered, a word given stands.
  void Withdraw() { asking_ = false; }
  // The Sun has set: the word lapses, an open question closes.
  void SunSet();

 private:
  bool confirmed_ = false;
  bool asking_ = false;
  Time asked_{};
};

}  // namespace app
