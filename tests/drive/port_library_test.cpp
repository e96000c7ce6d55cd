/*
 * Drives the port library through opening, changing port, leasing and closing, and checks what
 * reaches the backend underneath. Most of it runs on a journalling backend: the factory builds one
 * per opened port, and all of them append to one shared list, so a test can compare the exact
 * order of calls across several ports. The remaining tests use the default factory over a fake
 * device layer, where a device that fails to open or to be claimed is replaced by a simulation, or
 * a factory that returns nothing. Expected journals include the idle byte the library writes
 * whenever a port goes live.
 */
#include "drive/port_library.h"

#include "drive/simulated_port.h"
#include "drive/status_port.h"
#include "fake_ppdev.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

// A backend that writes its life and its calls into a journal shared with the
// factory that made it.
class JournalPort : public drive::ParallelPort {
 public:
  // The journal is held by shared pointer, so the closing entry can still be read after the
  // backend itself is gone.
  JournalPort(const drive::PortTableRow& row, std::shared_ptr<Journal> journal)
      : row_(row), journal_(std::move(journal)) {}
  bool Open() override { return Log("open"), true; }
  void Close() override { Log("close"); }
  std::optional<uint8_t> Read(uint16_t address) override {
    // Logged before the failure check, so a read that fails still shows that it reached the
    // backend.
    Log("read " + std::to_string(address));
    if (failReads) return std::nullopt;
    return uint8_t{0x08};
  }
  bool Write(uint16_t address, uint8_t value) override {
    Log("write " + std::to_string(address) + " " + std::to_string(value));
    return true;
  }
  std::string Name() const override { return "dziennik"; }
  std::string LastError() const override { return failReads ? "odczyt nieudany" : ""; }

  bool failReads = false;

 private:
  // The port name goes last, as in "write 888 6 LPT1", which tells apart the entries of two
  // backends sharing the journal.
  void Log(const std::string& what) { journal_->push_back(what + " " + row_.portName); }
  drive::PortTableRow row_;
  std::shared_ptr<Journal> journal_;
};

struct LibraryFixture : testing::Test {
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  // Points at the backend made last and does not own it; use it only while the library has that
  // backend open.
  JournalPort* live = nullptr;
  drive::PortLibrary library{[this](const drive::PortTableRow& row) {
    auto port = std::make_unique<JournalPort>(row, journal);
    // The factory hands over a port that is already open, so "open" is in the journal before the
    // library's idle byte.
    port->Open();
    live = port.get();
    return port;
  }};
};

struct DescribeCase {
  int16_t portSelect;
  bool deviceOpens;
  std::string closed;
  std::string live;
  std::string fallbackReason;
};

class LibraryDescribe : public testing::TestWithParam<DescribeCase> {};

TEST_P(LibraryDescribe, NamesTheLiveBackend) {
  const DescribeCase& c = GetParam();
  auto system = std::make_shared<FakePpdev>();
  // The fake takes a negative errno as the result of opening; it is where "Permission denied" in
  // the fallback reason comes from.
  if (!c.deviceOpens) system->openResult = -EACCES;
  drive::PortLibrary library(drive::DefaultPortFactory(system));
  library.SelectPort(c.portSelect);
  EXPECT_EQ(library.Describe(), c.closed);

  // Opening succeeds in both kinds of case, because the simulation stands in when the device does
  // not open.
  ASSERT_TRUE(library.Open());
  EXPECT_EQ(library.Describe(), c.live);
  EXPECT_EQ(library.Simulation() != nullptr, !c.deviceOpens);
  EXPECT_EQ(library.FallbackReason(), c.fallbackReason);

  library.Close();
  // Closing drops the backend's name from the description and the simulation pointer with it, so a
  // pointer taken earlier must be fetched again after reopening.
  EXPECT_EQ(library.Describe(), c.closed);
  EXPECT_EQ(library.Simulation(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    BothPortsBothBackends, LibraryDescribe,
    testing::Values(DescribeCase{0, true, "LPT1: zamknięty", "LPT1: /dev/parport0", ""},
                    DescribeCase{1, true, "LPT2: zamknięty", "LPT2: /dev/parport1", ""},
                    DescribeCase{0, false, "LPT1: zamknięty", "LPT1: symulacja", "/dev/parport0: Permission denied"},
                    DescribeCase{3, false, "LPT2: zamknięty", "LPT2: symulacja", "/dev/parport1: Permission denied"}),
    [](const testing::TestParamInfo<DescribeCase>& info) {
      return "Selector" + std::to_string(info.param.portSelect) + (info.param.deviceOpens ? "Device" : "Simulation");
    });

TEST_F(LibraryFixture, ChangingThePortWhileOpenReopensOnTheNewOne) {
  library.SelectPort(1);  // closed: only remembered
  library.SelectPort(0);
  EXPECT_TRUE(journal->empty());

  ASSERT_TRUE(library.Open());
  EXPECT_TRUE(library.Open());  // already open: no second backend
  library.SelectPort(1);
  // 7 selects the same row as 1, so the live backend stays and the journal gains nothing.
  library.SelectPort(7);  // still LPT2
  library.SelectPort(0);
  library.Close();
  // A second close finds nothing live and must not log another "close LPT1".
  library.Close();

  // Every port made live gets the idle byte once: both step lines high.
  const Journal expected{"open LPT1",  "write 888 6 LPT1", "close LPT1",       "open LPT2", "write 632 6 LPT2",
                         "close LPT2", "open LPT1",        "write 888 6 LPT1", "close LPT1"};
  EXPECT_EQ(*journal, expected);
}

TEST_F(LibraryFixture, ServesOnlyTheLivePortsRegisters) {
  library.SelectPort(1);
  ASSERT_TRUE(library.Open());
  journal->clear();

  // 888 and 889 are real registers, but of LPT1 while LPT2 is live; 631 and 634 lie just outside
  // LPT2's pair.
  for (uint16_t address : {888, 889, 631, 634, 0}) {
    EXPECT_FALSE(library.Read(address).has_value()) << address;
    EXPECT_FALSE(library.Write(address, 14)) << address;
    EXPECT_NE(library.LastError().find(std::to_string(address)), std::string::npos) << library.LastError();
  }
  // The refusals are made in the library itself, before the backend is called.
  EXPECT_TRUE(journal->empty());

  EXPECT_EQ(library.Read(633), 0x08);
  EXPECT_TRUE(library.Write(632, 14));
  // A successful call clears the error left by the refused ones.
  EXPECT_EQ(library.LastError(), "");
  EXPECT_EQ(*journal, (Journal{"read 633 LPT2", "write 632 14 LPT2"}));
}

TEST_F(LibraryFixture, ClosedLibraryRefusesEverything) {
  EXPECT_FALSE(library.Read(889).has_value());
  EXPECT_FALSE(library.Write(888, 14));
  // With no port selected the library stands on LPT1.
  EXPECT_EQ(library.LastError(), "LPT1: port jest zamknięty");
  ASSERT_TRUE(library.Open());
  library.Close();
  EXPECT_FALSE(library.Read(889).has_value());
  EXPECT_EQ(*journal, (Journal{"open LPT1", "write 888 6 LPT1", "close LPT1"}));
}

// A pass's lease keeps its backend open through a Close or a change of
// port, on that port's registers, reporting as the library; the backend is
// closed when the lease ends.
TEST_F(LibraryFixture, ALeaseKeepsItsBackendOpenUntilItEnds) {
  struct Case {
    const char* name;
    std::function<void(drive::PortLibrary&)> takeOut;
    Journal meanwhile;  // what the library's own calls reached
  };
  const Case cases[] = {
      {"Close", [](drive::PortLibrary& l) { l.Close(); }, {}},
      {"SelectPort", [](drive::PortLibrary& l) { l.SelectPort(1); }, {"open LPT2", "write 632 6 LPT2"}},
  };
  for (const Case& c : cases) {
    // Each case gets its own library, closed and on LPT1, so the first case's close cannot affect
    // the second.
    drive::PortLibrary library{[this](const drive::PortTableRow& row) {
      auto port = std::make_unique<JournalPort>(row, journal);
      port->Open();
      return port;
    }};
    EXPECT_EQ(library.Lease(), nullptr) << c.name;  // closed: nothing to hold
    ASSERT_TRUE(library.Open());
    std::shared_ptr<drive::ParallelPort> lease = library.Lease();
    ASSERT_NE(lease, nullptr);
    journal->clear();
    c.takeOut(library);
    // No "close LPT1" may appear yet in either case; after SelectPort both ports are open at once,
    // LPT2 by the library and LPT1 by the lease.
    EXPECT_EQ(*journal, c.meanwhile) << c.name;
    journal->clear();
    EXPECT_TRUE(lease->Write(888, 4));
    EXPECT_EQ(lease->Read(889), uint8_t{0x08});
    // Refused even in the SelectPort case, where 632 belongs to the library's new live port. The
    // refusal shows in the library's own last error and leaves no journal entry.
    EXPECT_FALSE(lease->Write(632, 4));  // the lease serves the port it was taken on
    EXPECT_NE(library.LastError().find("632"), std::string::npos) << library.LastError();
    // Dropping the last holder closes the backend, so "close LPT1" comes after the lease's own
    // write and read.
    lease.reset();
    EXPECT_EQ(*journal, (Journal{"write 888 4 LPT1", "read 889 LPT1", "close LPT1"})) << c.name;
    journal->clear();
  }
}

TEST_F(LibraryFixture, ListenerHearsChangesAndNewFailuresNotEveryCall) {
  int calls = 0;
  library.SetListener([&] { ++calls; });
  ASSERT_TRUE(library.Open());
  // Opening counts as one change, although it also writes the idle byte.
  EXPECT_EQ(calls, 1);
  for (int tick = 0; tick < 5; ++tick) library.Read(889);
  library.Write(888, 14);
  EXPECT_EQ(calls, 1);

  live->failReads = true;
  EXPECT_FALSE(library.Read(889).has_value());
  EXPECT_EQ(library.LastError(), "odczyt nieudany");
  EXPECT_EQ(calls, 2);
  library.Read(889);  // the same failure again, as on every tick: heard once
  EXPECT_EQ(calls, 2);
  library.Read(633);  // refused address
  // The listener is called because the error text changed, from the failed read to the refused
  // address.
  EXPECT_EQ(calls, 3);

  live->failReads = false;
  library.Read(889);  // recovery clears the error once
  library.Read(889);
  EXPECT_EQ(library.LastError(), "");
  EXPECT_EQ(calls, 4);

  library.SelectPort(1);
  // Moving an open library to another port closes one backend and opens the next, yet is heard
  // once.
  EXPECT_EQ(calls, 5);
  library.Close();
  EXPECT_EQ(calls, 6);
}

TEST(PortLibraryFallback, FactoryWithoutBackendLeavesTheLibraryClosed) {
  drive::PortLibrary library([](const drive::PortTableRow&) { return std::unique_ptr<drive::ParallelPort>(); });
  EXPECT_FALSE(library.Open());
  EXPECT_FALSE(library.IsOpen());
  EXPECT_EQ(library.Describe(), "LPT1: zamknięty");
  EXPECT_FALSE(library.LastError().empty());
}

// A port that cannot be claimed is given back at once, and the simulation
// stands in: its drive switch reaches the status read, its counter the writes.
TEST(PortLibraryFallback, UnclaimablePortFallsBackToADrivableSimulation) {
  auto system = std::make_shared<FakePpdev>();
  // The device opens as descriptor 3 and fails only at the claim, so the descriptor has to be
  // closed again before the fallback.
  system->failures[PPCLAIM] = -EBUSY;
  drive::PortLibrary library(drive::DefaultPortFactory(system));
  ASSERT_TRUE(library.Open());
  EXPECT_EQ(system->journal, (Journal{"open /dev/parport0 O_RDWR", "ioctl 3 PPCLAIM", "close 3"}));
  EXPECT_EQ(library.Describe(), "LPT1: symulacja");
  EXPECT_EQ(library.FallbackReason(), "/dev/parport0: nie można przejąć portu: Device or resource busy");

  drive::SimulatedPort* simulation = library.Simulation();
  ASSERT_NE(simulation, nullptr);
  // Starts at 0 so that the 1 expected below can only come from the status read.
  int16_t driveDisabled = 0;
  EXPECT_TRUE(drive::ReadStatusPort(library, sky::Tagged::Int16(889), driveDisabled));
  EXPECT_EQ(driveDisabled, 1);
  simulation->SetDriveEnabled(true);
  EXPECT_TRUE(drive::ReadStatusPort(library, sky::Tagged::Int16(889), driveDisabled));
  EXPECT_EQ(driveDisabled, 0);

  EXPECT_EQ(simulation->DataByte(), 6);  // the idle byte, written on opening
  // Between 14 and 10 only bit 2 changes: it drops and rises again, which counts as one Ra/Az
  // step. Going from the idle 6 to 14 raises bit 3 alone and counts no step; bit 1 stays high
  // throughout, so Dec/Alt remains at 0.
  for (uint8_t byte : {14, 10, 14}) EXPECT_TRUE(library.Write(888, byte));
  EXPECT_EQ(simulation->StepsRaAz(), 1);
  EXPECT_EQ(simulation->StepsDecAlt(), 0);
  EXPECT_EQ(system->journal.size(), 3u);  // the device was never touched again
}

}  // namespace
