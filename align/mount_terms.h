#pragma once
// The mechanical error terms of a mount, by their usual pointing-model names,
// and the text form the simulated mount's command-line option takes.
//
// Convention, for every term: the tube truly points at the place its axes
// read plus the term's offset, observed = axes + delta. The first-order
// offsets (h hour angle, positive west; d declination; A azimuth, north 0,
// east +pi/2; E altitude; phi the latitude):
//   IH: dh = IH                ID: dd = ID
//   CH: dh = CH sec d          NP: dh = NP tan d
//   ME: dh = ME sin h tan d,   dd = ME cos h   (ME > 0: polar axis below the pole)
//   MA: dh = -MA cos h tan d,  dd = MA sin h   (MA > 0: polar axis east of the pole)
//   TF: dh = TF cos phi sin h sec d, dd = TF (cos phi cos h sin d - sin phi cos d)
//       (the tube sags towards the horizon by TF sin z)
//   FO: dd = FO cos h
//   IA: dA = -IA               IE: dE = IE
//   CA: dA = -CA sec E         NPAE: dA = -NPAE tan E
//   AN: dA = -AN sin A tan E,  dE = -AN cos A  (vertical axis tilted north)
//   AW: dA = -AW cos A tan E,  dE = AW sin A   (vertical axis tilted west)
//   TF: dE = -TF cos E
// mount_geometry.h applies them exactly, as rotations.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace align {

enum class MountKind { Equatorial, AltAzimuth };

// mountType 0 is alt-azimuth, every other value equatorial.
inline MountKind MountKindOf(int16_t mountType) {
  return mountType == 0 ? MountKind::AltAzimuth : MountKind::Equatorial;
}

enum class Term : int { IH, ID, CH, NP, MA, ME, TF, FO, IA, IE, CA, NPAE, AN, AW };
inline constexpr int kTermCount = 14;

// "IH", "NPAE", ...
const char* TermName(Term term);
std::optional<Term> TermNamed(std::string_view name);

// The terms of a mount kind, in the order the fit takes them up:
// equatorial IH ID MA ME CH NP TF FO, alt-azimuth IA IE AN AW CA NPAE TF.
const std::vector<Term>& TermsOf(MountKind kind);

inline constexpr double kRadPerArcsec = 3.14159265358979323846 / (180.0 * 3600.0);

// Each term's value in radians; 0 for a term that is not there.
struct TermValues {
  std::array<double, kTermCount> rad{};
  double& operator[](Term term) { return rad[static_cast<int>(term)]; }
  double operator[](Term term) const { return rad[static_cast<int>(term)]; }
  bool AllZero() const;
};

// The simulated mount's errors: the terms, and the step counts its axes
// read at their mechanical zero (ZERO1 the Ra/Az axis, ZERO2 the Dec/Alt
// axis).
struct MountErrors {
  TermValues terms;
  int64_t zeroStepsRaAz = 0;
  int64_t zeroStepsDecAlt = 0;
};

// Largest term the option takes: 10 degrees.
inline constexpr double kLargestTermArcsec = 36000.0;
// Largest ZERO1/ZERO2 in size, steps.
inline constexpr int64_t kLargestZeroSteps = 1'000'000'000;

struct MountErrorsRead {
  std::optional<MountErrors> errors;  // set when the whole text was good
  std::string error;                  // else why not, in Polish, for the operator
};

// "NAME=ARCSEC,NAME=ARCSEC,...": terms in arc-seconds (a decimal number with
// a point, |value| <= 36000), ZERO1 and ZERO2 in whole steps. Names in upper
// or lower case; spaces around items are allowed; an empty text is no
// errors. Every name of either mount kind is taken; the mount applies only
// the terms of its own kind.
MountErrorsRead ParseMountErrors(std::string_view text);

// The terms of `values` that the mount kind does not have and that are not 0.
std::vector<Term> TermsForeignTo(MountKind kind, const TermValues& values);

}  // namespace align
