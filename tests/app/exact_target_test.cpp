// A control client's target keeps its fraction of a second through the
// controller; the object boxes show whole seconds, and an edit of the boxes
// forgets the fraction.

#include "drive_fixture.h"
#include "sky/conversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kArcSecondsPerRadian = 180.0 * 3600.0 / sky::kPi;

struct ExactCase {
  const char* name;
  double rightAscension;  // seconds
  double declinationArcSeconds;
};
void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.name; }

class ExactTargets : public ::testing::TestWithParam<ExactCase> {
 protected:
  remote::ExactPlace Place() const {
    return {GetParam().rightAscension, GetParam().declinationArcSeconds / kArcSecondsPerRadian};
  }
  remote::Target Rounded() const {
    return remote::RoundTarget(Place().rightAscensionSeconds, Place().declinationRadians);
  }
  DriveFixture f;
};

TEST_P(ExactTargets, AGoToKeepsItsFractionWhileTheBoxesHoldItsRounding) {
  const remote::Target rounded = Rounded();
  f.controller.ApplyRemoteRequest(remote::GoToRequest{rounded, "INDI", Place()});
  f.controller.Recalculate();
  const remote::ObjectTexts shown = remote::ObjectTextsOf(rounded);
  EXPECT_EQ(f.c.RA3.text().toStdString(), shown.seconds);
  EXPECT_EQ(f.c.De3.text().toStdString(), shown.arcSeconds);
  EXPECT_NEAR(std::remainder(f.s.sky.rightAscension.value() - GetParam().rightAscension, 86400.0), 0.0, 1e-9);
  EXPECT_NEAR(f.s.sky.declination.value() * kArcSecondsPerRadian, GetParam().declinationArcSeconds, 1e-8);
  const remote::TelescopeSnapshot now = f.controller.RemoteSnapshot();
  EXPECT_EQ(now.targetRightAscension, f.s.sky.rightAscension.value());

  // The same go-to without the exact place: the whole seconds.
  f.controller.ApplyRemoteRequest(remote::GoToRequest{rounded, "LX200", std::nullopt});
  f.controller.Recalculate();
  EXPECT_EQ(f.s.sky.rightAscension.value(), remote::TargetRightAscension(rounded));
}

TEST_P(ExactTargets, AnEditOfTheBoxesForgetsTheFraction) {
  const remote::Target rounded = Rounded();
  f.controller.ApplyRemoteRequest(remote::GoToRequest{rounded, "INDI", Place()});
  f.controller.Recalculate();
  // The operator moves the seconds away and back: the boxes' own value.
  const int seconds = rounded.rightAscensionSeconds % 60;
  f.c.RA3.SetText(QString::number((seconds + 1) % 60));
  f.controller.Recalculate();
  f.c.RA3.SetText(QString::number(seconds));
  f.controller.Recalculate();
  EXPECT_EQ(f.s.sky.rightAscension.value(), remote::TargetRightAscension(rounded));
  EXPECT_NEAR(f.s.sky.declination.value(), remote::TargetDeclination(rounded), 1e-15);
}

// With the drive on, a sync is an alignment point at the exact place.
TEST_P(ExactTargets, ASyncWithTheDriveOnIsAnAlignmentPointAtTheExactPlace) {
  f.SetObject(20, 41, 26, 45, 16, 49);  // holding on a place near Deneb
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  f.controller.ApplyRemoteRequest(remote::SyncRequest{Rounded(), "INDI", Place()});
  const auto points = f.controller.alignment().Points();
  ASSERT_EQ(points.size(), 1u) << f.controller.status().Text(app::Cause::Align).toStdString();
  EXPECT_NEAR(std::remainder(points[0].rightAscensionSeconds - GetParam().rightAscension, 86400.0), 0.0, 1e-9);
  EXPECT_NEAR(points[0].declinationRad * kArcSecondsPerRadian, GetParam().declinationArcSeconds, 1e-8);
}

// Deneb given to a hundredth of a second, a southern place whose fraction
// takes the magnitude down, and one just before 24 h that rounds to 0 h.
INSTANTIATE_TEST_SUITE_P(Table, ExactTargets,
                         ::testing::Values(ExactCase{"Deneb", 74535.47, 45 * 3600 + 16 * 60 + 49.37},
                                           ExactCase{"South", 16200.51, -(12 * 3600 + 0.49)},
                                           ExactCase{"BeforeMidnight", 86399.7, 50 * 3600 + 0.25}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
