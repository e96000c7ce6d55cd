#pragma once
// The GPIO lines of a single-board computer through the kernel's character
// device (/dev/gpiochipN), as libgpiod offers them. libgpiod changed its
// interface completely between 1.6 and 2.0; the build picks the one it finds
// (pkg-config's libgpiod), and everything above this adapter is written once.
// Levels here are physical: true is high. Which level means what is the
// backend's business.

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace drive {

enum class GpioBias { AsIs, PullUp, PullDown };

// What one port takes of a chip: four outputs set together and one input.
struct GpioLineRequest {
  std::array<unsigned, 4> outputs{};    // offsets on the chip
  std::array<bool, 4> initialLevels{};  // driven from the moment of the request
  unsigned input = 0;                   // offset on the chip
  GpioBias inputBias = GpioBias::AsIs;
};

// One opened chip. Calls come from one thread at a time. Every call that can
// fail returns 0 (or its value) on success and the negated errno on failure.
class GpioChip {
 public:
  virtual ~GpioChip();
  // The kernel's name of the chip: "gpiochip0".
  virtual std::string Name() const = 0;
  virtual unsigned LineCount() const = 0;
  // Who holds a line now: nullopt when it is free, the consumer's name (may
  // be empty when the kernel holds it unnamed) otherwise.
  virtual std::optional<std::string> LineUser(unsigned offset) = 0;
  // Takes the lines for this program, named "orbitrak" to other programs.
  virtual int Request(const GpioLineRequest& request) = 0;
  // Sets the four outputs in one call, in the order of the request.
  virtual int SetOutputs(const std::array<bool, 4>& levels) = 0;
  // The input: 1 high, 0 low.
  virtual int ReadInput() = 0;
  // Gives the lines back; the chip stays open. Safe to call more than once.
  virtual void Release() = 0;
};

// Opens chips. This base opens real ones through libgpiod.
class GpioLibrary {
 public:
  virtual ~GpioLibrary();
  // The chip at a device path; null, with *negatedErrno set, when it cannot
  // be opened (-ENOENT, -EACCES, ...; -ENOTSUP when the program was built
  // without libgpiod).
  virtual std::unique_ptr<GpioChip> Open(const std::string& path, int* negatedErrno);
  // "libgpiod 1.6", "libgpiod 2", or "" when built without it.
  static const char* ApiName();
};

}  // namespace drive
