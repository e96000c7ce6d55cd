#pragma once
// A port that keeps every byte written to the data register, and a pass host
// and a pauser that record what a pass shows and how long each pulse pauses.

#include "drive/parallel_port.h"
#include "drive/step_generator.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace drive {

// A pass of the given fractional steps on the data register at 888 with
// "Delta" 1.
inline PassRequest Request(double stepsDecAlt, double stepsRaAz) {
  PassRequest r;
  r.stepsDecAlt = stepsDecAlt;
  r.stepsRaAz = stepsRaAz;
  r.stepDelay = 1;
  r.dataPort = 888;
  return r;
}

// A port the test keeps, handed to a pass that must not own it.
inline std::shared_ptr<ParallelPort> Unowned(ParallelPort& port) { return {std::shared_ptr<void>(), &port}; }

class TracePort final : public ParallelPort {
 public:
  bool Open() override { return true; }
  void Close() override {}
  std::optional<uint8_t> Read(uint16_t) override { return std::nullopt; }
  bool Write(uint16_t address, uint8_t value) override {
    ++writes;
    if (address != 888 || writesLeft == 0 || writes == failingWrite) return false;
    if (writesLeft > 0) --writesLeft;
    bytes.push_back(value);
    return true;
  }
  std::string Name() const override { return "ślad"; }
  std::string LastError() const override { return ""; }

  std::vector<int> bytes;
  int writesLeft = -1;   // -1: every write succeeds
  int failingWrite = 0;  // this write (1, 2, ...) alone fails; 0: none
  int writes = 0;
};

struct ShownCount {
  Axis axis;
  int64_t count;
  friend bool operator==(const ShownCount&, const ShownCount&) = default;
};

class RecordingHost final : public PassHost {
 public:
  bool DriveStillEnabled() override { return enabledPulses < 0 || enabledPulses-- > 0; }
  void ShowCount(Axis axis, int64_t count) override { counts.push_back({axis, count}); }
  void ShowProgress(Axis axis, int64_t left, int64_t total) override {
    progress.push_back({axis, left});
    totals.push_back(total);
  }

  int enabledPulses = -1;  // pulses after which the switch goes off; -1 never
  std::vector<ShownCount> counts;
  std::vector<ShownCount> progress;
  std::vector<int64_t> totals;
};

class CountingPauser final : public Pauser {
 public:
  void Pause(int64_t iterations) override { pauses.push_back(iterations); }
  std::vector<int64_t> pauses;
};

}  // namespace drive
