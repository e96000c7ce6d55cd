#include "drive/simulated_port.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Trace {
  const char* name;
  std::vector<uint8_t> bytes;  // written in order, from the register's start value 0
  int64_t stepsRaAz;
  int64_t stepsDecAlt;
};

class SimulatedDecoding : public testing::TestWithParam<Trace> {};

TEST_P(SimulatedDecoding, CountsEachRiseOfAStepLineWithItsDirection) {
  const Trace& t = GetParam();
  drive::SimulatedPort port(drive::PortRow(0));
  ASSERT_TRUE(port.Open());
  for (uint8_t byte : t.bytes) ASSERT_TRUE(port.Write(888, byte)) << int{byte};
  EXPECT_EQ(port.StepsRaAz(), t.stepsRaAz);
  EXPECT_EQ(port.StepsDecAlt(), t.stepsDecAlt);
  EXPECT_EQ(port.WriteCount(), static_cast<int64_t>(t.bytes.size()));
  EXPECT_EQ(port.DataByte(), t.bytes.back());
}

// The mount starts with its step inputs idle whatever the register held, so
// only low phases it sees begin and end count.
INSTANTIATE_TEST_SUITE_P(
    StepGeneratorBytes, SimulatedDecoding,
    testing::Values(
        // Rest byte 14 (dirRaAz 1, dirDecAlt 0): lines high, nothing counted.
        Trace{"FirstRestByteCountsNothing", {14}, 0, 0}, Trace{"DecAltPulseDirectionZero", {14, 12, 14}, 0, -1},
        Trace{"RaAzPulseDirectionOne", {14, 10, 14}, 1, 0},
        Trace{"ThreeRaAzPulsesDirectionZero", {6, 2, 6, 2, 6, 2, 6}, -3, 0},
        // dirDecAlt 1, dirRaAz 0: the bytes 5 then 7 of a Dec/Alt pulse.
        Trace{"DecAltPulseDirectionOne", {7, 5, 7}, 0, 1},
        Trace{"BothAxesForward", {15, 13, 15, 13, 15, 11, 15, 11, 15, 11, 15}, 3, 2},
        // A line held low over several writes counts once, when it rises.
        Trace{"LineHeldLowCountsOnce", {14, 12, 12, 12, 14}, 0, -1},
        Trace{"LineHeldHighCountsNothing", {14, 14, 14}, 0, 0}, Trace{"NoRiseNoCount", {14, 12}, 0, 0},
        // The direction of the last byte that held the line low decides.
        Trace{"DirectionTurnedWhileLow", {14, 12, 13, 15}, 0, 1},
        // A first byte with both lines low starts a low phase on each.
        Trace{"FirstByteHoldsBothLow", {9, 15}, 1, 1}, Trace{"FirstByteZeroChangesNothing", {0}, 0, 0}),
    [](const testing::TestParamInfo<Trace>& info) { return std::string(info.param.name); });

TEST(SimulatedPort, StartsWithDriveOffAndDataZero) {
  drive::SimulatedPort port(drive::PortRow(1));
  ASSERT_TRUE(port.Open());
  EXPECT_EQ(port.Name(), "symulacja");
  EXPECT_FALSE(port.DriveEnabled());
  EXPECT_EQ(port.Read(633), 0x08);
  EXPECT_EQ(port.Read(632), 0x00);
  EXPECT_EQ(port.DataByte(), 0);

  port.SetDriveEnabled(true);
  EXPECT_EQ(port.Read(633), 0x00);
  port.SetDriveEnabled(false);
  EXPECT_EQ(port.Read(633), 0x08);

  ASSERT_TRUE(port.Write(632, 14));
  EXPECT_EQ(port.Read(632), 14);
}

TEST(SimulatedPort, RefusesOtherAddressesAndAClosedPortChangingNothing) {
  drive::SimulatedPort port(drive::PortRow(0));
  int changes = 0;
  port.SetChangeListener([&] { ++changes; });
  ASSERT_TRUE(port.Open());
  for (uint16_t address : {887, 889, 890, 632, 0}) {
    EXPECT_FALSE(port.Write(address, 12)) << address;
    EXPECT_NE(port.LastError().find(std::to_string(address)), std::string::npos) << port.LastError();
  }
  for (uint16_t address : {887, 890, 632, 633}) EXPECT_FALSE(port.Read(address).has_value()) << address;

  port.Close();
  EXPECT_FALSE(port.Write(888, 12));
  EXPECT_FALSE(port.Read(889).has_value());
  EXPECT_FALSE(port.LastError().empty());

  EXPECT_EQ(port.WriteCount(), 0);
  EXPECT_EQ(port.DataByte(), 0);
  EXPECT_EQ(port.StepsDecAlt(), 0);
  EXPECT_EQ(changes, 0);
}

TEST(SimulatedPort, ListenerSeesEachAcceptedWriteAfterItIsCounted) {
  drive::SimulatedPort port(drive::PortRow(0));
  ASSERT_TRUE(port.Open());
  std::vector<int64_t> seen;
  port.SetChangeListener([&] { seen.push_back(port.StepsDecAlt()); });
  for (uint8_t byte : {14, 12, 14, 13, 15}) port.Write(888, byte);
  EXPECT_EQ(seen, (std::vector<int64_t>{0, 0, -1, -1, 0}));
}

}  // namespace
