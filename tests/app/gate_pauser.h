#pragma once
// A pause that holds each pulse until the test lets it go: a pass on the
// drive thread then stands still at a known pulse while the test looks.

#include "drive/step_generator.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

class GatePauser final : public drive::Pauser {
 public:
  // Pulses allowed through so far; a negative count lets every pulse go.
  void Allow(int64_t pulses) { allowed_.store(pulses, std::memory_order_release); }
  void Open() { Allow(-1); }
  // Every pulse goes, each after a millisecond: a stop lands within a pulse or two.
  void Slow() {
    slow_.store(true, std::memory_order_release);
    Open();
  }
  int64_t entered() const { return entered_.load(std::memory_order_acquire); }
  // Waits until the pass has entered the pause of pulse `pulse` (1, 2, ...).
  bool WaitUntilEntered(int64_t pulse, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (entered() < pulse) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
  }

  void Pause(int64_t) override {
    const int64_t pulse = entered_.fetch_add(1, std::memory_order_acq_rel) + 1;
    for (;;) {
      const int64_t allowed = allowed_.load(std::memory_order_acquire);
      if (allowed < 0 || pulse <= allowed) break;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (slow_.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

 private:
  std::atomic<int64_t> allowed_{0};
  std::atomic<int64_t> entered_{0};
  std::atomic<bool> slow_{false};
};
