#include "drive/pointing_model.h"

#include "drive/step_generator.h"
#include "pass_recorder.h"
#include "sky/conversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace drive {
namespace {

using sky::Tagged;
constexpr double kPi = sky::kPi;

PointingTarget TargetAt(double altitude, double azimuth, double declination, double hourAngle) {
  return {Tagged::Float64(altitude), Tagged::Float64(azimuth), Tagged::Float64(declination),
          Tagged::Float64(hourAngle)};
}

TEST(ComputeOffsets, TurnsTheRaAzAxisTheShorterWay) {
  const std::pair<double, double> cases[] = {
      {6.1, 6.1 - 2 * kPi}, {-3.2, -3.2 + 2 * kPi}, {kPi, kPi}, {-kPi, -kPi}, {0.5, 0.5}, {-0.5, -0.5}};
  for (auto [offset, expected] : cases) {
    PointingModel m;
    m.modelAzimuth = Tagged::Float64(offset);
    m.modelAltitude = Tagged::Float64(4.0);
    ComputeOffsets(m, TargetAt(0.0, 0.0, 0.0, 0.0), 0, kPi);
    EXPECT_EQ(m.offsetRaAz.value(), expected) << offset;
    EXPECT_EQ(m.offsetDecAlt.value(), 4.0);  // never turned
  }
}

// Every wrap of the target leaves the model one more turn away from it; the
// offset loses all those turns, never leaving more than half a turn to drive.
TEST(ComputeOffsets, TakesOffAsManyWholeTurnsAsTheModelHasGathered) {
  const double turn = 2 * kPi;
  const std::pair<double, double> cases[] = {
      {10.0, 10.0 - 2 * turn}, {-10.0, -10.0 + 2 * turn}, {2 * turn + 1e-5, 1e-5}, {3 * turn - 1e-5, -1e-5},
      {6 * turn + 0.25, 0.25}, {-6 * turn - 3.0, -3.0},   {100 * turn + 2.0, 2.0}, {3 * turn + kPi - 1e-3, kPi - 1e-3}};
  for (int16_t mountType : {int16_t{0}, int16_t{1}}) {
    for (auto [offset, expected] : cases) {
      PointingModel m;
      m.modelAzimuth = Tagged::Float64(0.3 + offset);
      m.modelHourAngle = 0.3 + offset;
      ComputeOffsets(m, TargetAt(0.0, 0.3, 0.0, 0.3), mountType, kPi);
      EXPECT_NEAR(m.offsetRaAz.value(), expected, 1e-12) << offset << " mount type " << mountType;
      EXPECT_LE(std::abs(m.offsetRaAz.value()), kPi);
    }
  }
}

TEST(ComputeOffsets, EquatorialUsesHourAngleAndDeclination) {
  PointingModel m;
  m.modelHourAngle = 1.1;
  m.modelDeclination = Tagged::Float64(0.3);
  m.modelAzimuth = Tagged::Float64(5.0);  // the other pair plays no part
  ComputeOffsets(m, TargetAt(0, 0, 0.25, 1.0), 1, kPi);
  EXPECT_EQ(m.offsetRaAz.value(), 1.1 - 1.0);
  EXPECT_EQ(m.offsetDecAlt.value(), 0.3 - 0.25);
  EXPECT_EQ(m.offsetRaAz.kind(), sky::NumberKind::Float64);
}

TEST(SyncModelToTarget, SetsBothPairsExactly) {
  PointingModel m;
  SyncModelToTarget(m, TargetAt(0.5, 2.0, -0.1, 1.0000000001));
  EXPECT_EQ(m.modelAltitude.value(), 0.5);
  EXPECT_EQ(m.modelAzimuth.value(), 2.0);
  EXPECT_EQ(m.modelDeclination.value(), -0.1);
  EXPECT_EQ(m.modelHourAngle, 1.0000000001);
}

// One whole tick of the drive: offsets, steps, the pass, the advance.
struct TickCase {
  const char* name;
  int16_t mountType;
  bool reversed;
  double stepsDecAlt;
  double done;
  double endInSteps;  // model minus target afterwards, in steps
};

class DriveTick : public testing::TestWithParam<TickCase> {};

TEST_P(DriveTick, DoneCountsAndWhereTheModelEnds) {
  const TickCase& c = GetParam();
  DriveGeometry g;
  g.radPerStepDecAlt = 0.001;
  g.radPerStepRaAz = 0.001;
  const PointingTarget target = TargetAt(0.4, 1.0, 0.4, 1.0);
  PointingModel m;
  SyncModelToTarget(m, target);
  m.modelAltitude = Tagged::Float64(0.4 + c.stepsDecAlt * 0.001);
  m.modelDeclination = m.modelAltitude;
  ComputeOffsets(m, target, c.mountType, kPi);
  OffsetsToSteps(m, g);
  EXPECT_NEAR(m.stepsDecAlt.value(), c.stepsDecAlt, 1e-9);

  TracePort port;
  RecordingHost host;
  CountingPauser pauser;
  StepState steps;
  PassRequest r{m.stepsDecAlt.value(), m.stepsRaAz.value(), c.mountType, c.reversed, 1, 888};
  DriveSteps(r, steps, port, host, pauser);
  EXPECT_EQ(steps.doneDecAlt.value(), c.done);
  AdvanceModel(m, g, steps, c.mountType, c.reversed);
  const double model = c.mountType == 0 ? m.modelAltitude.value() : m.modelDeclination.value();
  EXPECT_NEAR((model - 0.4) / 0.001, c.endInSteps, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Edges, DriveTick,
                         testing::Values(TickCase{"AltAzPlus2p5", 0, false, 2.5, 2, 0.5},
                                         TickCase{"AltAzMinus2p5", 0, false, -2.5, -3, 0.5},
                                         TickCase{"RaDecPlus2p5", 1, false, 2.5, 2, 0.5},
                                         // Reversed: driven -2.5, three steps added: half a step below.
                                         TickCase{"RaDecReversedPlus2p5", 1, true, 2.5, -3, -0.5},
                                         TickCase{"RaDecReversedMinus2p5", 1, true, -2.5, 2, -0.5}),
                         [](const testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

TEST(AdvanceModel, AltAzMovesBothAxesByTheSignedSteps) {
  DriveGeometry g;
  g.radPerStepDecAlt = 0.25;
  g.radPerStepRaAz = 0.5;
  PointingModel m;
  SyncModelToTarget(m, TargetAt(1.0, 2.0, 0.0, 0.0));
  StepState s;
  s.doneDecAlt = Tagged::Float64(-2);
  s.doneRaAz = Tagged::Float64(3);
  AdvanceModel(m, g, s, 0, false);
  EXPECT_EQ(m.modelAltitude.value(), 1.5);
  EXPECT_EQ(m.modelAzimuth.value(), 0.5);
  EXPECT_EQ(m.modelDeclination.value(), 0.0);  // the other pair keeps its sync
}

// A finely geared axis: one step is 28.6 spacings of a 32-bit float near
// 2 pi. The hour angle must count each step in full, or the model runs
// away from the mount.
TEST(AdvanceModel, TheHourAngleKeepsEveryStepOfAFineGear) {
  DriveGeometry g;
  g.radPerStepRaAz = 2 * kPi / (144 * 3200);
  PointingModel m;
  m.modelHourAngle = 6.0;
  StepState s;
  s.doneRaAz = Tagged::Float64(-1);
  for (int k = 0; k < 100000; ++k) AdvanceModel(m, g, s, 1, false);
  EXPECT_NEAR((m.modelHourAngle - 6.0) / g.radPerStepRaAz, 100000.0, 1e-3);
}

}  // namespace
}  // namespace drive
