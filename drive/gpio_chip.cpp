/*
 * Gives access to a GPIO chip through whichever libgpiod API the build selects: Open returns a
 * chip object for that API, or null with an error code. The caller requests four outputs and one
 * input together, then sets the outputs in one call and reads the input. Both variants report
 * failures as negated errno values and give back held lines before a new request and on
 * destruction. The API macro decides which class is compiled, so a change in behaviour has to be
 * made in both.
 */
#include "drive/gpio_chip.h"

#include <cerrno>

// ORBITRAK_GPIOD_API: 1 for libgpiod 1.x, 2 for 2.x, 0 (or unset) without it;
// set by the build from pkg-config's version of libgpiod.
#if defined(ORBITRAK_GPIOD_API) && ORBITRAK_GPIOD_API > 0
#include <gpiod.h>
#endif

namespace drive {

GpioChip::~GpioChip() = default;
GpioLibrary::~GpioLibrary() = default;

namespace {

#if defined(ORBITRAK_GPIOD_API) && ORBITRAK_GPIOD_API > 0
// Has to run straight after the failing call, before any cleanup can overwrite errno. The fallback
// to -EIO keeps a failure negative even when errno was left at 0, since callers take 0 as success.
int NegatedErrno() { return errno > 0 ? -errno : -EIO; }
#endif

#if defined(ORBITRAK_GPIOD_API) && ORBITRAK_GPIOD_API == 1

// libgpiod 1.x: lines are objects of the chip; the four outputs are one bulk
// request, so one call sets them together.
class Gpiod1Chip final : public GpioChip {
 public:
  // Takes over the open chip; the destructor closes it.
  explicit Gpiod1Chip(gpiod_chip* chip) : chip_(chip) {}
  ~Gpiod1Chip() override {
    // The lines belong to the chip, so they are given back while it is still open.
    Release();
    gpiod_chip_close(chip_);
  }

  std::string Name() const override { return gpiod_chip_name(chip_); }
  unsigned LineCount() const override { return gpiod_chip_num_lines(chip_); }

  std::optional<std::string> LineUser(unsigned offset) override {
    gpiod_line* line = gpiod_chip_get_line(chip_, offset);
    // A line that cannot be looked up gives the same answer as a free one; a used line without a
    // consumer name gives an empty string.
    if (line == nullptr || !gpiod_line_is_used(line)) return std::nullopt;
    const char* consumer = gpiod_line_consumer(line);
    return std::string(consumer != nullptr ? consumer : "");
  }

  // Takes the outputs first, then the input. It is all or nothing: if the input fails, the outputs
  // are given back too, and the object holds no lines. Lines from an earlier request are gone even
  // when the new one fails.
  int Request(const GpioLineRequest& request) override {
    Release();
    unsigned offsets[4];
    int levels[4];
    for (int k = 0; k < 4; ++k) {
      offsets[k] = request.outputs[k];
      levels[k] = request.initialLevels[k] ? 1 : 0;
    }
    gpiod_line_bulk_init(&outputs_);
    if (gpiod_chip_get_lines(chip_, offsets, 4, &outputs_) < 0) return NegatedErrno();
    if (gpiod_line_request_bulk_output(&outputs_, "orbitrak", levels) < 0) {
      const int error = NegatedErrno();
      gpiod_line_bulk_init(&outputs_);
      return error;
    }
    // Set before the input is tried, so that Release in the failure branch below gives the outputs
    // back.
    outputsHeld_ = true;
    input_ = gpiod_chip_get_line(chip_, request.input);
    int flags = 0;
    if (request.inputBias == GpioBias::PullUp) flags = GPIOD_LINE_REQUEST_FLAG_BIAS_PULL_UP;
    if (request.inputBias == GpioBias::PullDown) flags = GPIOD_LINE_REQUEST_FLAG_BIAS_PULL_DOWN;
    if (input_ == nullptr || gpiod_line_request_input_flags(input_, "orbitrak", flags) < 0) {
      const int error = NegatedErrno();
      // The input was not obtained, so it is cleared to make Release skip it; the error was saved
      // first because releasing may change errno.
      input_ = nullptr;
      Release();
      return error;
    }
    return 0;
  }

  int SetOutputs(const std::array<bool, 4>& levels) override {
    if (!outputsHeld_) return -EBADF;
    const int values[4] = {levels[0], levels[1], levels[2], levels[3]};
    return gpiod_line_set_value_bulk(&outputs_, values) < 0 ? NegatedErrno() : 0;
  }

  int ReadInput() override {
    if (input_ == nullptr) return -EBADF;
    const int value = gpiod_line_get_value(input_);
    return value < 0 ? NegatedErrno() : value;
  }

  // Can be called repeatedly, or with only some of the lines held: each part is released only if
  // held and then marked as gone.
  void Release() override {
    if (input_ != nullptr) gpiod_line_release(input_);
    input_ = nullptr;
    if (outputsHeld_) gpiod_line_release_bulk(&outputs_);
    outputsHeld_ = false;
  }

 private:
  gpiod_chip* chip_;
  gpiod_line_bulk outputs_{};
  bool outputsHeld_ = false;
  gpiod_line* input_ = nullptr;
};

#elif defined(ORBITRAK_GPIOD_API) && ORBITRAK_GPIOD_API == 2

// libgpiod 2.x: one request object holds all five lines, each added with
// settings of its own; the outputs are set by offset in one call.
class Gpiod2Chip final : public GpioChip {
 public:
  // The name is copied because the info object is freed here. If the info cannot be read, the name
  // stays empty and the line count 0.
  explicit Gpiod2Chip(gpiod_chip* chip) : chip_(chip) {
    if (gpiod_chip_info* info = gpiod_chip_get_info(chip_)) {
      name_ = gpiod_chip_info_get_name(info);
      lineCount_ = static_cast<unsigned>(gpiod_chip_info_get_num_lines(info));
      gpiod_chip_info_free(info);
    }
  }
  ~Gpiod2Chip() override {
    Release();
    gpiod_chip_close(chip_);
  }

  std::string Name() const override { return name_; }
  unsigned LineCount() const override { return lineCount_; }

  std::optional<std::string> LineUser(unsigned offset) override {
    gpiod_line_info* info = gpiod_chip_get_line_info(chip_, offset);
    if (info == nullptr) return std::nullopt;
    std::optional<std::string> user;
    if (gpiod_line_info_is_used(info)) {
      const char* consumer = gpiod_line_info_get_consumer(info);
      user = std::string(consumer != nullptr ? consumer : "");
    }
    gpiod_line_info_free(info);
    return user;
  }

  // Each step runs only while error is still 0, so the first failure skips the rest and reaches
  // the shared cleanup. After a failure request_ is null, and SetOutputs and ReadInput return
  // -EBADF.
  int Request(const GpioLineRequest& request) override {
    Release();
    gpiod_line_settings* settings = gpiod_line_settings_new();
    gpiod_line_config* lines = gpiod_line_config_new();
    gpiod_request_config* config = gpiod_request_config_new();
    int error = settings != nullptr && lines != nullptr && config != nullptr ? 0 : -ENOMEM;
    for (int k = 0; k < 4 && error == 0; ++k) {
      outputs_[k] = request.outputs[k];
      // One settings object serves all five lines; the reset keeps one line's direction, level or
      // bias from carrying over to the next.
      gpiod_line_settings_reset(settings);
      gpiod_line_settings_set_direction(settings, GPIOD_LINE_DIRECTION_OUTPUT);
      gpiod_line_settings_set_output_value(settings, Value(request.initialLevels[k]));
      if (gpiod_line_config_add_line_settings(lines, &outputs_[k], 1, settings) < 0) error = NegatedErrno();
    }
    if (error == 0) {
      input_ = request.input;
      gpiod_line_settings_reset(settings);
      gpiod_line_settings_set_direction(settings, GPIOD_LINE_DIRECTION_INPUT);
      if (request.inputBias == GpioBias::PullUp) gpiod_line_settings_set_bias(settings, GPIOD_LINE_BIAS_PULL_UP);
      if (request.inputBias == GpioBias::PullDown) gpiod_line_settings_set_bias(settings, GPIOD_LINE_BIAS_PULL_DOWN);
      if (gpiod_line_config_add_line_settings(lines, &input_, 1, settings) < 0) error = NegatedErrno();
    }
    if (error == 0) {
      gpiod_request_config_set_consumer(config, "orbitrak");
      request_ = gpiod_chip_request_lines(chip_, config, lines);
      // errno is read here, ahead of the frees below. The request does not need the configuration
      // objects once it has been made.
      if (request_ == nullptr) error = NegatedErrno();
    }
    gpiod_request_config_free(config);
    gpiod_line_config_free(lines);
    gpiod_line_settings_free(settings);
    return error;
  }

  int SetOutputs(const std::array<bool, 4>& levels) override {
    if (request_ == nullptr) return -EBADF;
    const gpiod_line_value values[4] = {Value(levels[0]), Value(levels[1]), Value(levels[2]), Value(levels[3])};
    // Values and offsets are paired by position: levels[2] goes to the line stored in outputs_[2].
    // The input, part of the same request, is left out.
    return gpiod_line_request_set_values_subset(request_, 4, outputs_, values) < 0 ? NegatedErrno() : 0;
  }

  int ReadInput() override {
    if (request_ == nullptr) return -EBADF;
    const gpiod_line_value value = gpiod_line_request_get_value(request_, input_);
    // Checked first, or a failed read would pass as a low input.
    if (value == GPIOD_LINE_VALUE_ERROR) return NegatedErrno();
    return value == GPIOD_LINE_VALUE_ACTIVE ? 1 : 0;
  }

  void Release() override {
    if (request_ != nullptr) gpiod_line_request_release(request_);
    request_ = nullptr;
  }

 private:
  static gpiod_line_value Value(bool high) { return high ? GPIOD_LINE_VALUE_ACTIVE : GPIOD_LINE_VALUE_INACTIVE; }

  gpiod_chip* chip_;
  std::string name_;
  unsigned lineCount_ = 0;
  gpiod_line_request* request_ = nullptr;
  // Offsets kept from Request, because this API addresses lines by offset on each set and read.
  unsigned outputs_[4] = {};
  unsigned input_ = 0;
};

#endif

}  // namespace

// negatedErrno must not be null, as it is written on every path: 0 on success, negative when null
// is returned. The returned object owns the chip handle.
std::unique_ptr<GpioChip> GpioLibrary::Open(const std::string& path, int* negatedErrno) {
  *negatedErrno = 0;
#if defined(ORBITRAK_GPIOD_API) && ORBITRAK_GPIOD_API > 0
  gpiod_chip* chip = gpiod_chip_open(path.c_str());
  if (chip == nullptr) {
    *negatedErrno = NegatedErrno();
    return nullptr;
  }
#if ORBITRAK_GPIOD_API == 1
  return std::make_unique<Gpiod1Chip>(chip);
#else
  return std::make_unique<Gpiod2Chip>(chip);
#endif
#else
  (void)path;
  *negatedErrno = -ENOTSUP;
  return nullptr;
#endif
}

const char* GpioLibrary::ApiName() {
#if defined(ORBITRAK_GPIOD_API) && ORBITRAK_GPIOD_API == 1
  return "libgpiod 1.6";
#elif defined(ORBITRAK_GPIOD_API) && ORBITRAK_GPIOD_API == 2
  return "libgpiod 2";
#else
  return "";
#endif
}

}  // namespace drive
