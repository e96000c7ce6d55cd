/*
 * Presents five lines of a GPIO chip as the data and status registers of one parallel port.
 * Opening fetches the chip from the library, checks the lines, then requests them with the idle
 * byte already applied; a failure at any step drops the chip, so holding a chip means holding its
 * lines. Writes and the request share one conversion from bits to physical levels, and reads of
 * the enable line undo the same inversion. Failures leave their text for LastError, which
 * successful opens, reads and writes clear.
 */
#include "drive/gpio_port.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace drive {

namespace {

std::string LastPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReasonFor(int negatedErrno) { return std::strerror(-negatedErrno); }

std::array<bool, 4> Levels(uint8_t byte, const std::array<GpioLine, 4>& lines) {
  std::array<bool, 4> levels{};
  for (int bit = 0; bit < 4; ++bit) levels[bit] = (((byte >> bit) & 1) != 0) != lines[bit].activeLow;
  return levels;
}

}  // namespace

GpioPort::GpioPort(const PortTableRow& row, GpioPortConfig config, std::shared_ptr<GpioLibrary> library)
    : row_(row),
      config_(std::move(config)),
      library_(library ? std::move(library) : std::make_shared<GpioLibrary>()),
      chipName_(LastPart(config_.chipPath)) {}

GpioPort::~GpioPort() { Close(); }

bool GpioPort::Open() {
  // Opening again touches no line, so the last byte written stays on the outputs.
  if (IsOpen()) {
    lastError_.clear();
    return true;
  }
  int error = 0;
  std::unique_ptr<GpioChip> chip = library_->Open(config_.chipPath, &error);
  if (chip == nullptr) {
    if (error == -ENOTSUP) return Fail("program zbudowano bez libgpiod");
    if (error == -EACCES || error == -EPERM) {
      return Fail("brak uprawnień do " + config_.chipPath +
                  ": użytkownik musi należeć do grupy gpio (sudo usermod -aG gpio $USER, potem ponowne zalogowanie)");
    }
    if (error == -ENOENT || error == -ENODEV || error == -ENOTTY) return Fail("nie ma układu " + config_.chipPath);
    return Fail(config_.chipPath + ": " + ReasonFor(error));
  }
  chip_ = std::move(chip);
  // Set before the checks so that their messages carry the kernel's name; an empty one leaves the
  // last part of the path.
  if (!chip_->Name().empty()) chipName_ = chip_->Name();
  if (!CheckLines()) {
    chip_.reset();
    return false;
  }
  GpioLineRequest request;
  for (int bit = 0; bit < 4; ++bit) request.outputs[bit] = config_.data[bit].offset;
  request.initialLevels = Levels(kIdleDataByte, config_.data);
  request.input = config_.enable.offset;
  request.inputBias = config_.enable.activeLow ? GpioBias::PullUp : GpioBias::PullDown;
  error = chip_->Request(request);
  if (error < 0) {
    chip_.reset();
    if (error == -EBUSY) return Fail("linie zajęte przez inny program");
    if (error == -EACCES || error == -EPERM) {
      return Fail("brak uprawnień do linii: użytkownik musi należeć do grupy gpio");
    }
    return Fail("nie można przejąć linii: " + ReasonFor(error));
  }
  // The request has already put the idle levels on the outputs, so the remembered byte matches
  // them without a write.
  data_ = kIdleDataByte;
  lastError_.clear();
  return true;
}

// Another program can still take a line between this check and the request, which is why Open
// handles -EBUSY as well.
bool GpioPort::CheckLines() {
  const unsigned count = chip_->LineCount();
  for (std::size_t k = 0; k < kGpioLineKeys.size(); ++k) {
    const unsigned offset = k < 4 ? config_.data[k].offset : config_.enable.offset;
    const std::string line = "linia " + std::to_string(offset) + " (" + kGpioLineKeys[k] + ")";
    if (offset >= count) {
      // The count is unsigned, so subtracting 1 from an empty chip's 0 would wrap round.
      return Fail(line + " poza zakresem: układ ma linie 0–" + std::to_string(count == 0 ? 0 : count - 1));
    }
    if (const std::optional<std::string> user = chip_->LineUser(offset)) {
      return Fail(line + " jest zajęta" +
                  (user->empty() ? std::string(" przez jądro lub inny program") : " przez program „" + *user + "”"));
    }
  }
  return true;
}

void GpioPort::Close() {
  if (!IsOpen()) return;
  chip_->Release();
  chip_.reset();
  lastError_.clear();
}

std::optional<uint8_t> GpioPort::Read(uint16_t address) {
  // Checked before IsOpen, so a wrong address is reported as such on a closed port too.
  if (address != row_.statusPort && address != row_.dataPort) {
    Fail("adres " + std::to_string(address) + " leży poza portem (" + std::to_string(row_.dataPort) + ", " +
         std::to_string(row_.statusPort) + ")");
    return std::nullopt;
  }
  if (!IsOpen()) {
    Fail("port nie jest otwarty");
    return std::nullopt;
  }
  if (address == row_.dataPort) {
    lastError_.clear();
    // Comes from memory, not from the lines.
    return data_;
  }
  const int level = chip_->ReadInput();
  if (level < 0) {
    Fail("odczyt linii enable: " + ReasonFor(level));
    return std::nullopt;
  }
  lastError_.clear();
  // With the default active-low input, level 0 is active and gives 0x00, level 1 gives 0x08.
  const bool active = (level == 1) != config_.enable.activeLow;
  return active ? uint8_t{0} : kDriveDisabledBit;
}

bool GpioPort::Write(uint16_t address, uint8_t value) {
  if (address != row_.dataPort) {
    return Fail("bez zapisu pod adresem " + std::to_string(address) + ": zapisywany jest tylko rejestr danych " +
                std::to_string(row_.dataPort));
  }
  if (!IsOpen()) return Fail("port nie jest otwarty");
  const int result = chip_->SetOutputs(Levels(value, config_.data));
  if (result < 0) return Fail("zapis: " + ReasonFor(result));
  // Changed only after the lines have taken the levels, and cut to the four bits that have lines:
  // 0xF6 reads back as 0x06.
  data_ = static_cast<uint8_t>(value & 0x0F);
  lastError_.clear();
  return true;
}

std::string GpioPort::Name() const { return "GPIO " + chipName_; }

std::string GpioPort::Where() const { return Name() + ": "; }

bool GpioPort::Fail(const std::string& why) {
  lastError_ = Where() + why;
  return false;
}

}  // namespace drive
