/*
 * Measures how well a fitted pointing model sends a simulated mount to the stars. RunSurvey builds
 * the mount, AlignOn collects alignment points from it, the fit turns them into a model, and
 * GoToError tries that model at random places. The program's side sees targets and axis angles,
 * while the simulated mount alone holds the true errors. One random generator passes through
 * alignment and then validation, so the order of its draws decides the result.
 */
#include "align/sky_survey.h"

#include "align/pier_side.h"
#include "align/simulated_mount.h"
#include "sky/refraction.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace align {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadPerDeg = kPi / 180.0;
constexpr double kArcsecPerRad = 1.0 / kRadPerArcsec;

double Arcsec(double v) { return v * kRadPerArcsec; }
double Degrees(double v) { return v * kRadPerDeg; }

// The same refraction constants serve the simulated sky and the program's targets, so with
// refraction on in the survey the two sides agree on the air and the errors left come from the
// model, the centring and the steps.
struct Rig {
  MountKind kind;
  double latitudeRad;
  sky::RefractionConstants refraction;
  SimulatedMount mount;
};

// A star's true place (azimuth, altitude) in the mount's pair, refracted
// by the simulated sky, or as the program targets it.
SkyPlace InMountPair(const Rig& rig, double azimuthRad, double altitudeRad, bool refract) {
  const double altitude = refract ? sky::ApparentAltitude(rig.refraction, altitudeRad) : altitudeRad;
  const SkyPlace horizontal{azimuthRad, altitude};
  return rig.kind == MountKind::AltAzimuth ? horizontal : EquatorialOf(rig.latitudeRad, horizontal);
}

// The program's target of the place: the equatorial path refracts through
// hour angle and declination, as the program does.
SkyPlace ProgramTarget(const Rig& rig, double azimuthRad, double altitudeRad, bool refract) {
  // An alt-azimuth target, or one without refraction, needs no detour through hour angle and
  // declination, so the direct conversion serves.
  if (rig.kind == MountKind::AltAzimuth || !refract) return InMountPair(rig, azimuthRad, altitudeRad, refract);
  const SkyPlace trueEquatorial = EquatorialOf(rig.latitudeRad, {azimuthRad, altitudeRad});
  const sky::EquatorialPlace apparent =
      sky::ApparentEquatorial(rig.refraction, rig.latitudeRad, {trueEquatorial.raAzRad, trueEquatorial.decAltRad});
  return {apparent.hourAngleRad, apparent.declinationRad};
}

// The side a German mount takes for a place: the one its hour angle
// chooses; a fork's is always East.
PierSide SideOf(const SkyPlace& place, const SurveyCase& survey) {
  return survey.german ? SideForHourAngle(place.raAzRad) : PierSide::East;
}

// The side comes from the place's own hour angle, so callers must pass SideOf of that same place
// along with the result; a side taken from another place could differ close to the meridian.
SkyPlace TubeInBranch(const SkyPlace& place, const SurveyCase& survey) {
  return survey.german ? InBranch(place, SideOf(place, survey)) : place;
}

// May return fewer points than survey.stars, since a star the tube cannot reach is skipped and not
// replaced.
std::vector<FitPoint> AlignOn(const Rig& rig, const SurveyCase& survey, std::mt19937_64& random) {
  std::uniform_real_distribution<double> jitter(-1.0, 1.0);
  // Two independent misses add in squares, so each takes the noise over the root of 2: 10
  // arc-seconds in all is about 7.07 in each direction.
  std::normal_distribution<double> centring(0.0, Arcsec(survey.noiseArcsec) / std::sqrt(2.0));
  const double altitudesDeg[] = {30, 65, 45, 25, 75, 55};
  std::vector<FitPoint> points;
  for (int k = 0; k < survey.stars; ++k) {
    const double spanDeg = survey.german && survey.eastSideOnly ? 180.0 : 360.0;
    // Each star sits in the middle of an equal slice of azimuth, then moves by up to 10 degrees.
    // Six stars over the full circle start from 30, 90, 150 and so on; with a span of 180 they
    // start from 195, 225 and on up to 345, the western half.
    const double azimuth = Degrees(360.0 - spanDeg + (k + 0.5) * spanDeg / survey.stars + 10 * jitter(random));
    const double altitude = Degrees(altitudesDeg[k % 6] + 5 * jitter(random));
    // The operator centres the apparent star, missing by the centring error.
    const double missAlong = centring(random), missUp = centring(random);
    const double apparent = sky::ApparentAltitude(rig.refraction, altitude);
    const double tubeAltitude = apparent + missUp;
    // A step in azimuth shrinks on the sky by the cosine of the altitude, so the miss is divided
    // by it: at 60 degrees, 10 arc-seconds on the sky take 20 in azimuth.
    const double tubeAzimuth = azimuth + missAlong / std::cos(tubeAltitude);
    // No refraction here, because tubeAltitude already starts from the apparent altitude and would
    // otherwise be raised twice.
    const SkyPlace tube = InMountPair(rig, tubeAzimuth, tubeAltitude, false);
    const std::optional<StepCounts> counts =
        rig.mount.CountsPointingAt(TubeInBranch(tube, survey), SideOf(tube, survey));
    if (!counts) continue;
    // The target is the star's place without the miss, while the axes carry the miss and the
    // rounding to whole steps. The fit therefore sees the centring error as a residual, as it
    // would at a real telescope.
    points.push_back({ProgramTarget(rig, azimuth, altitude, survey.refraction), rig.mount.AxesAt(*counts)});
  }
  return points;
}

// Error of a go-to to the true place, arc-seconds; nothing when the model
// could not point there.
std::optional<double> GoToError(const Rig& rig, const PointingFit& fit, const SurveyCase& survey, double azimuthRad,
                                double altitudeRad, double radPerStep) {
  const SkyPlace target = ProgramTarget(rig, azimuthRad, altitudeRad, survey.refraction);
  const std::optional<AxisAngles> axes = AxesForTarget(fit, TubeInBranch(target, survey), SideOf(target, survey));
  if (!axes) return std::nullopt;
  // The drive leaves each axis within a step above its target.
  const StepCounts counts{static_cast<int64_t>(std::ceil(axes->raAzRad / radPerStep)),
                          static_cast<int64_t>(std::ceil(axes->decAltRad / radPerStep))};
  // The star is refracted whatever the survey asks of the program, so with refraction off there
  // the error includes whatever refraction the fitted terms did not absorb.
  const SkyPlace star = InMountPair(rig, azimuthRad, altitudeRad, true);
  return SeparationRad(rig.mount.TruePointingAt(counts), star) * kArcsecPerRad;
}

}  // namespace

SurveyProfile TypicalProfile() {
  SurveyProfile p{"typical", MountKind::Equatorial, {}};
  p.terms[Term::IH] = Arcsec(-86);
  p.terms[Term::ID] = Arcsec(287);
  p.terms[Term::NP] = Arcsec(22);
  p.terms[Term::CH] = Arcsec(88);
  p.terms[Term::ME] = Arcsec(-128);
  p.terms[Term::MA] = Arcsec(233);
  p.terms[Term::TF] = Arcsec(-42);
  p.terms[Term::FO] = Arcsec(59);
  return p;
}

SurveyProfile RoughProfile() {
  SurveyProfile p{"rough", MountKind::Equatorial, {}};
  p.terms[Term::MA] = Degrees(2);
  p.terms[Term::ME] = Degrees(-1);
  p.terms[Term::CH] = Degrees(1);
  p.terms[Term::NP] = Arcsec(600);
  p.terms[Term::IH] = Degrees(3);
  p.terms[Term::ID] = Degrees(-2);
  return p;
}

SurveyProfile AltAzimuthProfile() {
  SurveyProfile p{"alt-az", MountKind::AltAzimuth, {}};
  p.terms[Term::IA] = Degrees(3);
  p.terms[Term::IE] = Degrees(-2);
  p.terms[Term::CA] = Arcsec(1200);
  p.terms[Term::NPAE] = Arcsec(300);
  p.terms[Term::AN] = Arcsec(1800);
  p.terms[Term::AW] = Arcsec(-1200);
  p.terms[Term::TF] = Arcsec(60);
  return p;
}

SurveyResult RunSurvey(const SurveyProfile& profile, const SurveyCase& survey) {
  const double latitude = Degrees(kSurveyLatitudeDeg);
  const double radPerStep = 2 * kPi / kSurveyStepsPerTurn;
  MountErrors errors;
  errors.terms = profile.terms;
  const Rig rig{profile.kind, latitude,
                sky::RefractionConstantsFor(sky::kDefaultPressureHpa, sky::kDefaultTemperatureC),
                SimulatedMount(profile.kind, latitude, errors, radPerStep, radPerStep)};
  // Changing the number of stars changes how many draws alignment takes, and so moves the
  // validation places too, even with the same seed.
  std::mt19937_64 random(survey.seed);

  SurveyResult result;
  // No earlier model is passed, so the fit starts from the ideal mount.
  result.fit = FitPointingModel(profile.kind, latitude, AlignOn(rig, survey, random));

  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  std::vector<double> errorsArcsec;
  double squaresEast = 0, squaresWest = 0;
  int countEast = 0, countWest = 0;
  const double lowestSine = std::sin(Degrees(15));
  for (int i = 0; i < kSurveyValidationPlaces; ++i) {
    const double azimuth = 2 * kPi * uniform(random);
    // Equal areas of sky need a uniform sine of the altitude; a uniform altitude would crowd
    // places around the zenith. A draw of 0.5 gives a sine of about 0.629, or 39 degrees.
    const double altitude = std::asin(lowestSine + (1 - lowestSine) * uniform(random));
    const std::optional<double> e = GoToError(rig, result.fit, survey, azimuth, altitude, radPerStep);
    if (e) {
      errorsArcsec.push_back(*e);
      // Without a German mount the side is always East, so the East figure covers every place
      // reached and the West one stays 0.
      const bool west = SideOf(EquatorialOf(latitude, {azimuth, altitude}), survey) == PierSide::West;
      (west ? squaresWest : squaresEast) += *e * *e;
      ++(west ? countWest : countEast);
    } else {
      ++result.unreachable;
    }
  }
  if (countEast > 0) result.rmsEastArcsec = std::sqrt(squaresEast / countEast);
  if (countWest > 0) result.rmsWestArcsec = std::sqrt(squaresWest / countWest);
  std::sort(errorsArcsec.begin(), errorsArcsec.end());
  double squares = 0;
  for (double e : errorsArcsec) squares += e * e;
  if (!errorsArcsec.empty()) {
    result.rmsArcsec = std::sqrt(squares / static_cast<double>(errorsArcsec.size()));
    // The smallest error that at least 95% of the places do not exceed: with 500 errors the rank
    // is 475, so index 474. The subtraction needs a list that is not empty, which the check above
    // ensures.
    const std::size_t p95 = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(errorsArcsec.size()))) - 1;
    result.p95Arcsec = errorsArcsec[p95];
    result.maxArcsec = errorsArcsec.back();
  }
  double sumAt10 = 0;
  int at10 = 0;
  for (int k = 0; k < 36; ++k) {
    // Azimuths 5, 15 and so on to 355, at an altitude below the validation floor of 15 degrees.
    // Places the model cannot reach are left out of the mean and are not added to unreachable.
    if (const std::optional<double> e = GoToError(rig, result.fit, survey, Degrees(10.0 * k + 5), Degrees(10), radPerStep)) {
      sumAt10 += *e;
      ++at10;
    }
  }
  result.meanAt10DegArcsec = at10 > 0 ? sumAt10 / at10 : 0.0;
  return result;
}

}  // namespace align
