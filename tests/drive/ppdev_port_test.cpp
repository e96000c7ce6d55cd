/*
 * Drives a PpdevPort over a fake system that journals each open, ioctl and close, so the tests can
 * check both what the port returns and the exact calls it makes. Presets on the fake choose
 * register bytes, the descriptor and which requests fail with a negative errno. Together the tests
 * follow a port through open and claim, register access, release and close, including failures on
 * the way. The last test leaves the fake out and meets the operating system itself.
 */
#include "drive/ppdev_port.h"

#include "fake_ppdev.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

struct PpdevFixture : testing::Test {
  // Must stay declared before port: members are initialised in order, and port is built from this
  // pointer.
  std::shared_ptr<FakePpdev> system = std::make_shared<FakePpdev>();
  drive::PpdevPort port{drive::PortRow(0), system};
};

class PpdevLifecycle : public testing::TestWithParam<int16_t> {};

// The whole life of a port on either row: what reaches the driver, in order.
TEST_P(PpdevLifecycle, ClaimsReadsStatusWritesDataAndReleases) {
  const drive::PortTableRow& row = drive::PortRow(GetParam());
  const std::string path = row.devicePath;
  auto system = std::make_shared<FakePpdev>();
  // The two bytes differ, so an answer taken from the wrong register fails the test.
  system->status = 0xA8;
  system->data = 0x0B;
  drive::PpdevPort port(row, system);
  EXPECT_EQ(port.Name(), path);

  ASSERT_TRUE(port.Open()) << port.LastError();
  EXPECT_EQ(port.Read(row.statusPort), 0xA8);
  EXPECT_EQ(port.Read(row.dataPort), 0x0B);
  EXPECT_TRUE(port.Write(row.dataPort, 14));
  EXPECT_TRUE(port.Write(row.dataPort, 12));
  EXPECT_EQ(port.LastError(), "");
  port.Close();
  // The second Close must add nothing: the journal below holds a single PPRELEASE and a single
  // close.
  port.Close();

  // 3 is the descriptor the fake's open hands out here. Release comes before close because it
  // needs the descriptor still open.
  const Journal expected{"open " + path + " O_RDWR", "ioctl 3 PPCLAIM",    "ioctl 3 PPRSTATUS", "ioctl 3 PPRDATA",
                         "ioctl 3 PPWDATA 14",       "ioctl 3 PPWDATA 12", "ioctl 3 PPRELEASE", "close 3"};
  EXPECT_EQ(system->journal, expected);
  EXPECT_FALSE(port.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(BothPorts, PpdevLifecycle, testing::Values(int16_t{0}, int16_t{1}),
                         [](const testing::TestParamInfo<int16_t>& info) {
                           return "LPT" + std::to_string(info.param + 1);
                         });

struct Refusal {
  uint16_t address;
  bool write;
};

// Nothing but LPT1's own two registers, and only the data register for writes.
TEST_F(PpdevFixture, OtherAddressesAreRefusedWithoutReachingTheDriver) {
  ASSERT_TRUE(port.Open());
  // Taken after Open, so the final comparison covers the refused calls alone.
  const Journal afterOpen = system->journal;
  // 889 appears only as a write, since the status register may be read. 632 and 633 are the other
  // row's registers.
  const Refusal refusals[] = {{887, false}, {890, false}, {632, false}, {633, false}, {0, false},
                              {889, true},  {890, true},  {632, true},  {887, true},  {0xFFFF, true}};
  for (const Refusal& r : refusals) {
    if (r.write) {
      EXPECT_FALSE(port.Write(r.address, 14)) << r.address;
    } else {
      EXPECT_FALSE(port.Read(r.address).has_value()) << r.address;
    }
    EXPECT_NE(port.LastError().find(std::to_string(r.address)), std::string::npos) << port.LastError();
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with the device path.
    EXPECT_EQ(port.LastError().rfind("/dev/parport0: ", 0), 0u) << port.LastError();
  }
  EXPECT_EQ(system->journal, afterOpen);
}

struct OpenFailure {
  const char* name;
  // Negative is the errno of a failed open; otherwise it is the descriptor, so 5 shows up as
  // "ioctl 5 PPCLAIM".
  int openResult;
  int claimResult;
  Journal journal;
  std::string error;
};

class PpdevOpenFailure : public testing::TestWithParam<OpenFailure> {};

TEST_P(PpdevOpenFailure, LeavesNothingOpenAndSaysWhy) {
  const OpenFailure& c = GetParam();
  auto system = std::make_shared<FakePpdev>();
  system->openResult = c.openResult;
  // 0 plants no failure, leaving the fake's usual answer to the claim.
  if (c.claimResult < 0) system->failures[PPCLAIM] = c.claimResult;
  drive::PpdevPort port(drive::PortRow(0), system);

  EXPECT_FALSE(port.Open());
  // Checked before Read and Write, which may put their own message in its place.
  EXPECT_EQ(port.LastError(), c.error);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_FALSE(port.Read(889).has_value());
  EXPECT_FALSE(port.Write(888, 14));
  port.Close();
  // Compared after Close, so a release of a port never claimed, or a second close, would show.
  EXPECT_EQ(system->journal, c.journal);
}

INSTANTIATE_TEST_SUITE_P(
    OpenAndClaim, PpdevOpenFailure,
    testing::Values(
        OpenFailure{"NoPermission", -EACCES, 0, {"open /dev/parport0 O_RDWR"}, "/dev/parport0: Permission denied"},
        OpenFailure{"NoDevice", -ENOENT, 0, {"open /dev/parport0 O_RDWR"}, "/dev/parport0: No such file or directory"},
        OpenFailure{"ClaimedElsewhere",
                    5,
                    -EBUSY,
                    {"open /dev/parport0 O_RDWR", "ioctl 5 PPCLAIM", "close 5"},
                    "/dev/parport0: nie można przejąć portu: Device or resource busy"}),
    [](const testing::TestParamInfo<OpenFailure>& info) { return std::string(info.param.name); });

// A device that goes away while open: each call reports, nothing crashes, and
// the port still closes.
TEST_F(PpdevFixture, VanishedDeviceIsReportedByEveryCall) {
  ASSERT_TRUE(port.Open());
  // Set after Open so that the claim succeeds. PPRDATA is left out, which lets the data read below
  // work.
  system->failures = {{PPRSTATUS, -ENODEV}, {PPWDATA, -EIO}, {PPRELEASE, -ENODEV}};

  EXPECT_FALSE(port.Read(889).has_value());
  EXPECT_EQ(port.LastError(), "/dev/parport0: odczyt: No such device");
  EXPECT_FALSE(port.Write(888, 14));
  EXPECT_EQ(port.LastError(), "/dev/parport0: zapis: Input/output error");
  EXPECT_EQ(port.Read(888), 0x0E);  // PPRDATA still answers
  // A successful call clears the message of the failed one before it.
  EXPECT_EQ(port.LastError(), "");

  port.Close();
  EXPECT_FALSE(port.IsOpen());
  EXPECT_EQ(port.LastError(), "/dev/parport0: zwolnienie: No such device");
  // A failed release must still be followed by close, or the descriptor would leak.
  const Journal tail(system->journal.end() - 2, system->journal.end());
  EXPECT_EQ(tail, (Journal{"ioctl 3 PPRELEASE", "close 3"}));
}

TEST_F(PpdevFixture, DestructionReleasesAnOpenPort) {
  {
    // The fixture's own port stays unopened, so each journal entry comes from this one; the shared
    // system outlives it for the check.
    drive::PpdevPort scoped(drive::PortRow(1), system);
    ASSERT_TRUE(scoped.Open());
  }
  const Journal expected{"open /dev/parport1 O_RDWR", "ioctl 3 PPCLAIM", "ioctl 3 PPRELEASE", "close 3"};
  EXPECT_EQ(system->journal, expected);
}

// The real system calls, on a device that cannot exist: errno reaches the words.
TEST(PpdevRealSystem, MissingDeviceReportsErrno) {
  const drive::PortTableRow row{0, 888, 889, "LPT1", "/nonexistent/parport0"};
  // With no system passed, the port makes real calls.
  drive::PpdevPort port(row);
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.LastError(), "/nonexistent/parport0: No such file or directory");
  EXPECT_FALSE(port.Read(889).has_value());
}

}  // namespace
