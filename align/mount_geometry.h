#pragma once
// A mount's rigorous geometry: from the angles its two axes read to the
// direction its tube truly points, with the error terms of mount_terms.h
// applied as rotations and exact displacements (not their first-order
// formulas), and back.
//
// Every angle is in radians. A mount's pair of coordinates: equatorial,
// hour angle (positive west of the meridian) and declination; alt-azimuth,
// azimuth (north 0, east +pi/2) and altitude (positive above the horizon).
// The Ra/Az coordinate is the hour angle or the azimuth, the Dec/Alt one
// the declination or the altitude, as in the pointing model.
//
// The chain, axes to sky: the index terms add to the axis readings; the
// tube is set on the declination (altitude) axis, which is tilted by NP
// (NPAE) out of square with the polar (vertical) axis, at CH (CA) out of
// square with that axis; the polar (vertical) axis turns it; fork flexure
// (FO) moves it along its declination circle; the polar axis's misalignment
// (MA, ME, or the base tilt AN, AW) turns the whole mount; tube flexure
// (TF) lowers it towards the horizon by TF times the sine of its zenith
// distance.

#include "align/mount_terms.h"

#include <optional>

namespace align {

// A place on the sky in the mount's pair: hour angle and declination, or
// azimuth and altitude.
struct SkyPlace {
  double raAzRad = 0.0;
  double decAltRad = 0.0;
};

// Where the mount's two axes stand, in the same pair and sense as the sky
// place an ideal mount would point at: the pointing model's coordinates.
struct AxisAngles {
  double raAzRad = 0.0;
  double decAltRad = 0.0;
};

// The side of the pier the tube is on, for a German mount: East, the tube
// east of the pier looking west (the axes read the hour angle and the
// declination themselves); West, the tube over on the other side (the Ra
// axis half a turn on, the Dec axis past the pole: hour angle + pi and
// pi - declination). A fork has only the East setting.
enum class PierSide { East, West };

struct MountModel {
  MountKind kind = MountKind::Equatorial;
  double latitudeRad = 0.0;  // -pi/2..pi/2, north positive (tube flexure only)
  TermValues terms;          // only the terms of `kind` are applied
};

// Where the tube truly points when the axes stand at `axes`. With every term
// 0 it is `axes` itself, exactly; with the index terms alone, `axes` plus
// them. The Ra/Az coordinate comes back within pi of the axis's reading
// plus its index term.
SkyPlace TruePointing(const MountModel& mount, const AxisAngles& axes);

// The axis angles at which the tube truly points at `target`, by Newton's
// iteration on TruePointing to 1e-12 rad, starting from the first-order
// offsets; the Ra/Az angle lies within pi of the target's. Nothing when the
// target cannot be reached: it lies within about |CH| + |NP| of the mount's
// polar axis (the tube sweeps a cone about it), or the iteration did not
// settle. side West: the setting with the tube over the pole, the Ra/Az
// angle within pi of the target's plus pi (equatorial mounts).
std::optional<AxisAngles> AxesPointingAt(const MountModel& mount, const SkyPlace& target,
                                         PierSide side = PierSide::East);

// Angle between two places of the same kind of pair, radians 0..pi.
double SeparationRad(const SkyPlace& a, const SkyPlace& b);

// The residual of `star` seen from `pointing`, on the sky (radians): along
// growing Ra/Az (the hour-angle or azimuth offset times the cosine of the
// Dec/Alt coordinate) and along growing Dec/Alt.
struct SkyOffset {
  double raAzRad = 0.0;
  double decAltRad = 0.0;
};
SkyOffset OffsetOnSky(const SkyPlace& pointing, const SkyPlace& star);

// Exact conversions between an equatorial place (hour angle, declination)
// and a horizontal one (azimuth, altitude) at a latitude, in doubles, for
// turning a star's place into the pair of a mount.
SkyPlace HorizontalOf(double latitudeRad, const SkyPlace& equatorial);
SkyPlace EquatorialOf(double latitudeRad, const SkyPlace& horizontal);

}  // namespace align
