#include "align/mount_geometry.h"

#include <Eigen/Geometry>

#include <cmath>

namespace align {

namespace {

using Eigen::Vector3d;

constexpr double kPi = 3.14159265358979323846;

// Both mount kinds, in one frame and sense: x towards the first coordinate's
// zero on the second's zero (the meridian's equator point, or north), z the
// axis the first coordinate turns about (the pole, or the zenith), a place
// (r, d) at (cos d cos r, -cos d sin r, sin d). The terms of either kind
// become these eight; the signs come from the conventions in mount_terms.h.
struct Mechanics {
  double index1 = 0, index2 = 0;       // added to the axis readings
  double collimation = 0;              // tube out of square with axis 2
  double nonPerpendicularity = 0;      // axis 2 out of square with axis 1
  double tiltAboutX = 0, tiltAboutY = 0;  // axis 1's misalignment, as turns
  double tubeFlexure = 0;              // sag at the horizon
  double forkFlexure = 0;              // along the declination circle, x cos h
  Vector3d zenith{0, 0, 1};
  bool Rotates() const {
    return collimation != 0 || nonPerpendicularity != 0 || tiltAboutX != 0 || tiltAboutY != 0 || tubeFlexure != 0 ||
           forkFlexure != 0;
  }
  bool Ideal() const { return index1 == 0 && index2 == 0 && !Rotates(); }
};

Mechanics MechanicsOf(const MountModel& mount) {
  const TermValues& t = mount.terms;
  Mechanics m;
  if (mount.kind == MountKind::Equatorial) {
    m.index1 = t[Term::IH];
    m.index2 = t[Term::ID];
    m.collimation = t[Term::CH];
    m.nonPerpendicularity = t[Term::NP];
    m.tiltAboutX = -t[Term::MA];
    m.tiltAboutY = -t[Term::ME];
    m.tubeFlexure = t[Term::TF];
    m.forkFlexure = t[Term::FO];
    m.zenith = Vector3d(std::cos(mount.latitudeRad), 0, std::sin(mount.latitudeRad));
  } else {
    m.index1 = -t[Term::IA];
    m.index2 = t[Term::IE];
    m.collimation = -t[Term::CA];
    m.nonPerpendicularity = -t[Term::NPAE];
    m.tiltAboutX = -t[Term::AW];
    m.tiltAboutY = t[Term::AN];
    m.tubeFlexure = t[Term::TF];
  }
  return m;
}

Vector3d VectorOf(double r, double d) {
  return {std::cos(d) * std::cos(r), -std::cos(d) * std::sin(r), std::sin(d)};
}

// r within pi of `near`.
double Near(double r, double near) {
  return near + std::remainder(r - near, 2 * kPi);
}

SkyPlace PlaceOf(const Vector3d& v, double nearRaAz) {
  const double r = -std::atan2(v.y(), v.x());
  const double d = std::atan2(v.z(), std::hypot(v.x(), v.y()));
  return {Near(r, nearRaAz), d};
}

// Moves the unit vector v by `angle` along the unit tangent e.
Vector3d Moved(const Vector3d& v, const Vector3d& e, double angle) {
  return v * std::cos(angle) + e * std::sin(angle);
}

// The unit tangent at v pointing away from the unit vector `from`, or nothing
// at `from` itself or opposite it.
std::optional<Vector3d> AwayFrom(const Vector3d& v, const Vector3d& from) {
  const Vector3d towards = from - v * v.dot(from);
  const double size = towards.norm();
  if (size < 1e-15) return std::nullopt;
  return -towards / size;
}

// The tube in the frame of the polar (vertical) axis, before that axis turns.
Vector3d TubeOnAxis2(const Mechanics& m, double theta2) {
  const double c = m.collimation, n = m.nonPerpendicularity;
  return std::cos(c) * std::cos(theta2) * Vector3d(1, 0, 0) +
         std::cos(c) * std::sin(theta2) * Vector3d(0, -std::sin(n), std::cos(n)) +
         std::sin(c) * Vector3d(0, -std::cos(n), -std::sin(n));
}

Vector3d TrueDirection(const Mechanics& m, double theta1, double theta2) {
  Vector3d t = Eigen::AngleAxisd(-theta1, Vector3d::UnitZ()) * TubeOnAxis2(m, theta2);
  if (m.forkFlexure != 0) {
    const double rho = std::hypot(t.x(), t.y());
    const std::optional<Vector3d> south = AwayFrom(t, Vector3d::UnitZ());
    if (rho > 1e-15 && south) t = Moved(t, -*south, m.forkFlexure * t.x() / rho);
  }
  t = Eigen::AngleAxisd(m.tiltAboutY, Vector3d::UnitY()) * (Eigen::AngleAxisd(m.tiltAboutX, Vector3d::UnitX()) * t);
  if (m.tubeFlexure != 0) {
    if (const std::optional<Vector3d> down = AwayFrom(t, m.zenith)) {
      const double sinZenithDistance = std::sqrt(std::max(0.0, 1 - std::pow(t.dot(m.zenith), 2)));
      t = Moved(t, *down, m.tubeFlexure * sinZenithDistance);
    }
  }
  return t;
}

// The axes for a direction exactly, leaving out the flexures: the mount's
// misalignment undone, then the declination axis's turn from the height
// of the direction over the equator (which turning the polar axis keeps),
// then the polar axis's turn. Nothing beyond the reach of the tube's cone.
std::optional<AxisAngles> RigidAxesPointingAt(const Mechanics& m, const Vector3d& target, PierSide side) {
  const Vector3d u = Eigen::AngleAxisd(-m.tiltAboutX, Vector3d::UnitX()) *
                     (Eigen::AngleAxisd(-m.tiltAboutY, Vector3d::UnitY()) * target);
  const double c = m.collimation, n = m.nonPerpendicularity;
  const double sinTheta2 = (u.z() + std::sin(c) * std::sin(n)) / (std::cos(c) * std::cos(n));
  if (std::fabs(sinTheta2) > 1) return std::nullopt;
  const double theta2 = side == PierSide::East ? std::asin(sinTheta2) : kPi - std::asin(sinTheta2);
  const Vector3d t = TubeOnAxis2(m, theta2);
  const double theta1 = -std::atan2(u.y(), u.x()) + std::atan2(t.y(), t.x());
  return AxisAngles{theta1 - m.index1, theta2 - m.index2};
}

}  // namespace

SkyPlace TruePointing(const MountModel& mount, const AxisAngles& axes) {
  const Mechanics m = MechanicsOf(mount);
  if (m.Ideal()) return {axes.raAzRad, axes.decAltRad};
  const double theta1 = axes.raAzRad + m.index1;
  const double theta2 = axes.decAltRad + m.index2;
  if (!m.Rotates()) return {theta1, theta2};
  return PlaceOf(TrueDirection(m, theta1, theta2), theta1);
}

SkyOffset OffsetOnSky(const SkyPlace& pointing, const SkyPlace& star) {
  const double r = pointing.raAzRad, d = pointing.decAltRad;
  const Vector3d alongRaAz(-std::sin(r), -std::cos(r), 0);
  const Vector3d alongDecAlt(-std::sin(d) * std::cos(r), std::sin(d) * std::sin(r), std::cos(d));
  const Vector3d s = VectorOf(star.raAzRad, star.decAltRad);
  return {s.dot(alongRaAz), s.dot(alongDecAlt)};
}

double SeparationRad(const SkyPlace& a, const SkyPlace& b) {
  const Vector3d u = VectorOf(a.raAzRad, a.decAltRad), v = VectorOf(b.raAzRad, b.decAltRad);
  return std::atan2(u.cross(v).norm(), u.dot(v));
}

std::optional<AxisAngles> AxesPointingAt(const MountModel& mount, const SkyPlace& target, PierSide side) {
  const Mechanics m = MechanicsOf(mount);
  const bool over = side == PierSide::West;
  // The ideal setting of the side: the other one turns the Ra axis half a
  // turn and takes the Dec axis over the pole.
  const AxisAngles ideal =
      over ? AxisAngles{target.raAzRad + kPi, kPi - target.decAltRad} : AxisAngles{target.raAzRad, target.decAltRad};
  if (m.Ideal()) return ideal;
  if (!m.Rotates()) return AxisAngles{ideal.raAzRad - m.index1, ideal.decAltRad - m.index2};

  const std::optional<AxisAngles> start = RigidAxesPointingAt(m, VectorOf(target.raAzRad, target.decAltRad), side);
  if (!start) return std::nullopt;
  AxisAngles a = *start;
  constexpr double kStepRad = 1e-7;
  for (int iteration = 0; iteration < 40; ++iteration) {
    const SkyPlace p = TruePointing(mount, a);
    const SkyOffset r = OffsetOnSky(p, target);
    if (std::hypot(r.raAzRad, r.decAltRad) < 1e-12 && SeparationRad(p, target) < 1e-9) {
      return AxisAngles{Near(a.raAzRad, ideal.raAzRad), a.decAltRad};
    }
    const SkyOffset j1 = OffsetOnSky(p, TruePointing(mount, {a.raAzRad + kStepRad, a.decAltRad}));
    const SkyOffset j2 = OffsetOnSky(p, TruePointing(mount, {a.raAzRad, a.decAltRad + kStepRad}));
    const double det = (j1.raAzRad * j2.decAltRad - j2.raAzRad * j1.decAltRad) / (kStepRad * kStepRad);
    if (!std::isfinite(det) || std::fabs(det) < 1e-9) return std::nullopt;
    double d1 = (r.raAzRad * j2.decAltRad - j2.raAzRad * r.decAltRad) / kStepRad / det;
    double d2 = (j1.raAzRad * r.decAltRad - r.raAzRad * j1.decAltRad) / kStepRad / det;
    // Far from the answer the linear step can overshoot round the pole.
    const double size = std::hypot(d1, d2);
    if (size > 0.2) {
      d1 *= 0.2 / size;
      d2 *= 0.2 / size;
    }
    a = {a.raAzRad + d1, a.decAltRad + d2};
  }
  return std::nullopt;
}

SkyPlace HorizontalOf(double latitudeRad, const SkyPlace& equatorial) {
  const Vector3d v = VectorOf(equatorial.raAzRad, equatorial.decAltRad);
  const double s = std::sin(latitudeRad), c = std::cos(latitudeRad);
  const Vector3d h(-s * v.x() + c * v.z(), -v.y(), c * v.x() + s * v.z());
  return PlaceOf(h, kPi);
}

SkyPlace EquatorialOf(double latitudeRad, const SkyPlace& horizontal) {
  const Vector3d h = VectorOf(horizontal.raAzRad, horizontal.decAltRad);
  const double s = std::sin(latitudeRad), c = std::cos(latitudeRad);
  // The same turn as HorizontalOf: it is its own inverse.
  const Vector3d v(-s * h.x() + c * h.z(), -h.y(), c * h.x() + s * h.z());
  return PlaceOf(v, kPi);
}

}  // namespace align
