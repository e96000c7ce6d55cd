/*
 * Checks the port table from both ends. A selector must give one row, and either of that row's two
 * addresses must lead back to the same port. The parameterised test runs once per row case, while
 * the plain test probes addresses that belong to no row and must give an empty optional.
 */
#include "drive/parallel_port.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RowCase {
  int16_t portSelect;
  int16_t normalised;
  uint16_t dataPort;
  uint16_t statusPort;
  std::string portName;
  std::string devicePath;
};

class PortTable : public testing::TestWithParam<RowCase> {};

TEST_P(PortTable, SelectorGivesItsRowAndBothAddressesLeadBack) {
  const RowCase& c = GetParam();
  const drive::PortTableRow& row = drive::PortRow(c.portSelect);
  // The row carries the normalised selector, not the one asked for: 2, -1 and 32767 all come back
  // as 1.
  EXPECT_EQ(row.portSelect, c.normalised);
  EXPECT_EQ(row.dataPort, c.dataPort);
  EXPECT_EQ(row.statusPort, c.statusPort);
  EXPECT_EQ(row.portName, c.portName);
  EXPECT_EQ(row.devicePath, c.devicePath);
  for (uint16_t address : {c.dataPort, c.statusPort}) {
    std::optional<drive::PortTableRow> found = drive::PortRowForAddress(address);
    ASSERT_TRUE(found.has_value()) << address;
    EXPECT_EQ(found->portName, c.portName) << address;
  }
}

INSTANTIATE_TEST_SUITE_P(AllSelectors, PortTable,
                         testing::Values(RowCase{0, 0, 888, 889, "LPT1", "/dev/parport0"},
                                         RowCase{1, 1, 632, 633, "LPT2", "/dev/parport1"},
                                         RowCase{2, 1, 632, 633, "LPT2", "/dev/parport1"},
                                         RowCase{-1, 1, 632, 633, "LPT2", "/dev/parport1"},
                                         RowCase{32767, 1, 632, 633, "LPT2", "/dev/parport1"}),
                         [](const testing::TestParamInfo<RowCase>& info) {
                           const int16_t s = info.param.portSelect;
                           // Test names may hold only letters, digits and underscores, so -1
                           // becomes SelectorMinus1.
                           return "Selector" + (s < 0 ? "Minus" + std::to_string(-s) : std::to_string(s));
                         });

TEST(PortTable, AddressesOutsideTheTableHaveNoRow) {
  // Just below each base, each control register (base + 2), LPT3's base and the extremes.
  for (uint16_t address : {0, 631, 634, 887, 890, 0x3BC, 0xFFFF}) {
    EXPECT_FALSE(drive::PortRowForAddress(address).has_value()) << address;
  }
}

}  // namespace
