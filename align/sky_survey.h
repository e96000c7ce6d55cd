#pragma once
// Pointing accuracy over the sky, measured against a simulated mount whose
// errors are known: alignment stars are centred on the simulated mount
// (with the operator's centring error), the model is fitted to them, and
// then the mount is sent to validation places it was not aligned on; each
// error is the angle between where the simulated tube truly points and
// where the star is. The simulated sky always refracts; the program's side
// applies refraction only when asked.
//
// The set-up: latitude 52.2 degrees north, gear 144 x 3200 on both axes
// (2.8125" a step), the axes driven to whole steps the way the drive leaves
// them (up to one step above the target); alignment stars spread in azimuth
// between 20 and 80 degrees altitude (a German mount's, with eastSideOnly,
// in the western half of the sky); 500 validation places uniform over
// the sky above 15 degrees; refraction for 1010 hPa and 10 degrees C.

#include "align/mount_terms.h"
#include "align/pointing_fit.h"

#include <cstdint>
#include <string>
#include <vector>

namespace align {

struct SurveyProfile {
  std::string name;
  MountKind kind = MountKind::Equatorial;
  TermValues terms;
};

// "typical": IH -86", ID +287", NP +22", CH +88", ME -128", MA +233",
// TF -42", FO +59".
SurveyProfile TypicalProfile();
// "rough": MA 2 deg, ME -1 deg, CH 1 deg, NP 10', IH 3 deg, ID -2 deg.
SurveyProfile RoughProfile();
// "alt-az": IA 3 deg, IE -2 deg, CA 20', NPAE 5', AN 30', AW -20', TF 1'.
SurveyProfile AltAzimuthProfile();

struct SurveyCase {
  int stars = 6;
  // RMS of the centring error on the sky, arc-seconds (Gaussian, each of
  // the two directions taking noise / sqrt 2).
  double noiseArcsec = 0.0;
  bool refraction = true;  // the program's side refracts the targets
  uint64_t seed = 1;
  // A German mount (equatorial profiles): every star and go-to on the side
  // its hour angle chooses (pier_side.h); with eastSideOnly the stars are
  // all taken west of the meridian, on the East side, as many as `stars`.
  bool german = false;
  bool eastSideOnly = false;
};

inline constexpr double kSurveyLatitudeDeg = 52.2;
inline constexpr int kSurveyStepsPerTurn = 144 * 3200;
inline constexpr int kSurveyValidationPlaces = 500;

struct SurveyResult {
  PointingFit fit;
  double rmsArcsec = 0.0;  // over the validation places
  double p95Arcsec = 0.0;
  double maxArcsec = 0.0;
  double meanAt10DegArcsec = 0.0;  // mean error at 10 degrees altitude, 36 azimuths
  int unreachable = 0;             // validation places the model could not point at
  // A German mount's: the RMS of the go-tos the East side took, and the
  // West side's.
  double rmsEastArcsec = 0.0;
  double rmsWestArcsec = 0.0;
};

SurveyResult RunSurvey(const SurveyProfile& profile, const SurveyCase& survey);

}  // namespace align
