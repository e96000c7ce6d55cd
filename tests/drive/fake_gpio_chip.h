#pragma once
// A GPIO chip without hardware, behind the same adapter as a real one: it
// keeps every line's level and records each change with the time it was made,
// and can be set up to refuse (no chip, no permission, a line held by
// another program, a write that fails).

#include "drive/gpio_chip.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace drive {

struct FakeGpioState {
  struct Change {
    unsigned offset;
    bool level;
    std::chrono::steady_clock::time_point at;
  };
  struct Call {
    std::array<bool, 4> levels;  // one SetOutputs
  };

  std::string name = "gpiochip0";
  unsigned lineCount = 54;
  int openError = 0;                             // -EACCES, ...: Open fails so
  std::map<unsigned, std::string> heldByOthers;  // offset -> consumer
  int64_t writesLeft = -1;                       // SetOutputs calls before one fails; -1 never
  std::atomic<bool> inputLevel{true};            // the enable line's level

  // What the program did.
  std::vector<Change> changes;
  std::vector<Call> calls;
  std::map<unsigned, bool> levels;  // lines requested as outputs, and their levels
  std::optional<GpioLineRequest> request;
  int requests = 0;
  int releases = 0;
};

class FakeGpioChip final : public GpioChip {
 public:
  explicit FakeGpioChip(std::shared_ptr<FakeGpioState> state) : state_(std::move(state)) {}
  ~FakeGpioChip() override { Release(); }

  std::string Name() const override { return state_->name; }
  unsigned LineCount() const override { return state_->lineCount; }
  std::optional<std::string> LineUser(unsigned offset) override {
    const auto it = state_->heldByOthers.find(offset);
    if (it == state_->heldByOthers.end()) return std::nullopt;
    return it->second;
  }
  int Request(const GpioLineRequest& request) override {
    for (unsigned o : request.outputs) {
      if (o >= state_->lineCount) return -EINVAL;
      if (state_->heldByOthers.count(o) != 0) return -EBUSY;
    }
    ++state_->requests;
    state_->request = request;
    held_ = true;
    for (int k = 0; k < 4; ++k) Set(request.outputs[k], request.initialLevels[k]);
    return 0;
  }
  int SetOutputs(const std::array<bool, 4>& levels) override {
    if (!held_) return -EBADF;
    if (state_->writesLeft == 0) return -EIO;
    if (state_->writesLeft > 0) --state_->writesLeft;
    state_->calls.push_back({levels});
    for (int k = 0; k < 4; ++k) Set(state_->request->outputs[k], levels[k]);
    return 0;
  }
  int ReadInput() override {
    if (!held_) return -EBADF;
    return state_->inputLevel.load() ? 1 : 0;
  }
  void Release() override {
    if (!held_) return;
    held_ = false;
    ++state_->releases;
  }

 private:
  void Set(unsigned offset, bool level) {
    const auto it = state_->levels.find(offset);
    if (it != state_->levels.end() && it->second == level) return;
    state_->levels[offset] = level;
    state_->changes.push_back({offset, level, std::chrono::steady_clock::now()});
  }

  std::shared_ptr<FakeGpioState> state_;
  bool held_ = false;
};

// Chips by device path; a path it does not know has no chip.
class FakeGpioLibrary final : public GpioLibrary {
 public:
  std::shared_ptr<FakeGpioState> Add(const std::string& path) {
    auto state = std::make_shared<FakeGpioState>();
    chips_[path] = state;
    return state;
  }
  std::unique_ptr<GpioChip> Open(const std::string& path, int* negatedErrno) override {
    *negatedErrno = 0;
    const auto it = chips_.find(path);
    if (it == chips_.end()) {
      *negatedErrno = -ENOENT;
      return nullptr;
    }
    if (it->second->openError != 0) {
      *negatedErrno = it->second->openError;
      return nullptr;
    }
    ++opens;
    return std::make_unique<FakeGpioChip>(it->second);
  }
  int opens = 0;

 private:
  std::map<std::string, std::shared_ptr<FakeGpioState>> chips_;
};

}  // namespace drive
