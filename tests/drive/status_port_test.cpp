#include "drive/status_port.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Answers every read with one preset result and remembers the addresses asked.
class PresetPort : public drive::ParallelPort {
 public:
  explicit PresetPort(std::optional<uint8_t> answer) : answer_(answer) {}
  bool Open() override { return true; }
  void Close() override {}
  std::optional<uint8_t> Read(uint16_t address) override {
    reads.push_back(address);
    return answer_;
  }
  bool Write(uint16_t, uint8_t) override { return false; }
  std::string Name() const override { return "preset"; }
  std::string LastError() const override { return answer_ ? "" : "no byte"; }

  std::vector<uint16_t> reads;

 private:
  std::optional<uint8_t> answer_;
};

struct StatusCase {
  std::optional<uint8_t> status;  // nullopt: the read delivers nothing
  int16_t driveDisabled;
  bool read;
};

class StatusByte : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusByte, OnlyBitThreeDecidesAndNoByteMeansOff) {
  const StatusCase& c = GetParam();
  // Start from the opposite of the expected value, so a call that leaves it alone fails.
  int16_t driveDisabled = static_cast<int16_t>(1 - c.driveDisabled);
  PresetPort port(c.status);
  EXPECT_EQ(drive::ReadStatusPort(port, sky::Tagged::Int16(889), driveDisabled), c.read);
  EXPECT_EQ(driveDisabled, c.driveDisabled);
  EXPECT_EQ(port.reads, std::vector<uint16_t>{889});
}

INSTANTIATE_TEST_SUITE_P(Bytes, StatusByte,
                         testing::Values(StatusCase{0x08, 1, true}, StatusCase{0xFF, 1, true},
                                         StatusCase{0x00, 0, true}, StatusCase{0xF7, 0, true},
                                         StatusCase{std::nullopt, 1, false}),
                         [](const testing::TestParamInfo<StatusCase>& info) {
                           if (!info.param.status) return std::string("NoByte");
                           static const char* const digits = "0123456789ABCDEF";
                           const uint8_t b = *info.param.status;
                           return std::string("Status") + digits[b >> 4] + digits[b & 15];
                         });

// Addresses that cannot be a status register are not read at all, and count as drive off.
TEST(ReadStatusPort, UnusableAddressIsNotReadAndMeansOff) {
  const sky::Tagged addresses[] = {sky::Tagged(),
                                   sky::Tagged::Int16(0),
                                   sky::Tagged::Int16(-633),
                                   sky::Tagged::Int32(65536 + 889),
                                   sky::Tagged::Float64(1e9),
                                   sky::Tagged::Float64(-0.4)};
  for (const sky::Tagged& address : addresses) {
    PresetPort port(uint8_t{0x00});
    int16_t driveDisabled = 0;
    EXPECT_FALSE(drive::ReadStatusPort(port, address, driveDisabled)) << address.value();
    EXPECT_EQ(driveDisabled, 1) << address.value();
    EXPECT_TRUE(port.reads.empty()) << address.value();
  }
}

// The address is stored into 16 bits by the shared rule, halves to even.
TEST(ReadStatusPort, AddressIsRoundedIntoSixteenBits) {
  PresetPort port(uint8_t{0x00});
  int16_t driveDisabled = 1;
  EXPECT_TRUE(drive::ReadStatusPort(port, sky::Tagged::Float64(632.5), driveDisabled));
  EXPECT_TRUE(drive::ReadStatusPort(port, sky::Tagged::Float32(889.4f), driveDisabled));
  EXPECT_EQ(port.reads, (std::vector<uint16_t>{632, 889}));
  EXPECT_EQ(driveDisabled, 0);
}

}  // namespace
