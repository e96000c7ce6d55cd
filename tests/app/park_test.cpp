#include "app/controller/park.h"
#include "app/controller/tracking.h"

#include "storage/data_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace app {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcsec = kPi / 648000.0;

ParkUnit::MountNow Mount(double raAz, double decAlt) {
  ParkUnit::MountNow now;
  now.mountType = 1;
  now.gearRatios = {144, 200, 144, 200};
  now.axes = {raAz, decAlt};
  now.simulated = storage::SimulatedCounts{1234, -56};
  return now;
}

// What a start would make of the file as it stands after each step of a
// park and an unpark: parked only between the end of the park slew and the
// unpark, and then with the axes where the slew left them.
TEST(ParkUnit, TheFileSaysParkedOnlyWhileTheMountStandsParked) {
  QTemporaryDir dir;
  ParkUnit unit;
  unit.SetPath(dir.filePath(QString::fromLatin1(storage::kParkFileName)));
  const auto atStart = [&] {
    ParkUnit reader;
    reader.SetPath(unit.path());
    return reader.Restore(1, {144, 200, 144, 200});
  };
  EXPECT_FALSE(atStart().parked);  // no file
  QString error;
  ASSERT_TRUE(unit.BeginParking(Mount(0.3, 0.2), &error)) << error.toStdString();
  EXPECT_TRUE(unit.parking());
  EXPECT_FALSE(atStart().parked);
  EXPECT_FALSE(atStart().note.empty());  // a park cut short is told
  ASSERT_TRUE(unit.FinishParking(Mount(6.283, 1.5707), &error));
  EXPECT_TRUE(unit.parked());
  const storage::ParkAtStart parked = atStart();
  ASSERT_TRUE(parked.parked);
  EXPECT_EQ(parked.axisRaAzRad, 6.283);
  EXPECT_EQ(parked.axisDecAltRad, 1.5707);
  EXPECT_EQ(parked.simulated, (storage::SimulatedCounts{1234, -56}));
  ASSERT_TRUE(unit.Unpark(Mount(6.283, 1.5707), &error));
  EXPECT_FALSE(unit.parked());
  EXPECT_FALSE(atStart().parked);
  EXPECT_TRUE(atStart().note.empty());
}

// An unpark that cannot be saved does not happen: the file would say parked
// while the motors run.
TEST(ParkUnit, AnUnparkThatCannotBeSavedLeavesTheMountParked) {
  QTemporaryDir dir;
  ParkUnit unit;
  unit.SetPath(dir.filePath(QStringLiteral("park.dat")));
  QString error;
  ASSERT_TRUE(unit.FinishParking(Mount(0, 0), &error));
  // The file's place becomes a folder: no save can replace it.
  ASSERT_TRUE(QFile::remove(unit.path()));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("park.dat")));
  EXPECT_FALSE(unit.Unpark(Mount(0, 0), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(unit.parked());
}

// Another copy owns the data folder: park.dat is never written, so an
// unpark is refused and the file stays as the other copy left it.
TEST(ParkUnit, WithWritesBlockedTheFileIsLeftAlone) {
  QTemporaryDir dir;
  ParkUnit unit;
  unit.SetPath(dir.filePath(QStringLiteral("park.dat")));
  QString error;
  ASSERT_TRUE(unit.FinishParking(Mount(0.5, 0.5), &error));
  const std::string before = storage::ReadWholeFile(unit.path()).bytes;
  unit.BlockWrites();
  EXPECT_FALSE(unit.Unpark(Mount(0, 0), &error));
  EXPECT_TRUE(unit.parked());
  EXPECT_FALSE(unit.BeginParking(Mount(0, 0), &error));
  EXPECT_EQ(storage::ReadWholeFile(unit.path()).bytes, before);
}

TEST(ParkUnit, ADamagedFileStartsUnparkedAndIsKept) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("park.dat"));
  QString error;
  ASSERT_TRUE(storage::ReplaceFile(path, "ORBITRAK park 1\r\nstate parked\r\n", &error));
  ParkUnit unit;
  unit.SetPath(path);
  const storage::ParkAtStart start = unit.Restore(1, {1, 1, 1, 1});
  EXPECT_FALSE(start.parked);
  EXPECT_FALSE(unit.parked());
  EXPECT_NE(start.note.find("park.dat"), std::string::npos);
  EXPECT_TRUE(QFile::exists(path + QStringLiteral(".bad")));
}

// A change of rate moves the target on from where the old rate had taken
// it; a new target starts afresh.
TEST(TrackingUnit, RatesFollowOnFromEachOther) {
  TrackingUnit unit;
  unit.SetRate(drive::TrackingRate::Lunar, 1000.0);
  const double lunarHour = drive::ShiftAfter(drive::TrackingRate::Lunar, {}, 3600.0).rightAscensionRad;
  EXPECT_NEAR(unit.Shift(4600.0).rightAscensionRad, lunarHour, 1e-15);
  unit.SetRate(drive::TrackingRate::Custom, 4600.0);
  unit.SetCustomRate({0.0, 10.0}, 4600.0);
  const drive::SkyShift later = unit.Shift(8200.0);
  EXPECT_NEAR(later.rightAscensionRad, lunarHour, 1e-15);
  EXPECT_NEAR(later.declinationRad / kArcsec, 36000.0, 1e-6);
  unit.SetCustomRate({0.0, 1e6}, 8200.0);  // held to the largest rate
  EXPECT_NEAR((unit.Shift(8201.0).declinationRad - unit.Shift(8200.0).declinationRad) / kArcsec,
              drive::kLargestCustomArcsecPerSecond, 1e-6);
  unit.NewTarget(9000.0);
  EXPECT_EQ(unit.Shift(9000.0).rightAscensionRad, 0.0);
  EXPECT_EQ(unit.Shift(9000.0).declinationRad, 0.0);
}

}  // namespace
}  // namespace app
