/*
 * Reaches one parallel port through ioctl calls on a file descriptor. PpdevSystem turns failures
 * into negated errno values, which PpdevPort turns into text for the operator. A port counts as
 * open from the moment fd_ is set, and that happens only after the claim has succeeded. Read and
 * Write check the address first, then that the port is open, and then make a single ioctl; a
 * success clears the error left by an earlier call.
 */
#include "drive/ppdev_port.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace drive {

PpdevSystem::~PpdevSystem() = default;

int PpdevSystem::Open(const char* path, int flags) {
  const int fd = ::open(path, flags);
  // errno is taken at once, before another call can change it. Descriptor 0 is a valid result,
  // hence the test for below zero.
  return fd < 0 ? -errno : fd;
}

int PpdevSystem::Ioctl(int fd, unsigned long request, void* arg) {
  const int result = ::ioctl(fd, request, arg);
  return result < 0 ? -errno : result;
}

int PpdevSystem::Close(int fd) {
  const int result = ::close(fd);
  return result < 0 ? -errno : result;
}

PpdevPort::PpdevPort(const PortTableRow& row, std::shared_ptr<PpdevSystem> system)
    : row_(row), system_(system ? std::move(system) : std::make_shared<PpdevSystem>()) {}

PpdevPort::~PpdevPort() { Close(); }

bool PpdevPort::Open() {
  if (IsOpen()) {
    lastError_.clear();
    return true;
  }
  const int fd = system_->Open(row_.devicePath, O_RDWR);
  if (fd < 0) {
    Fail("", fd);
    return false;
  }
  // ppdev refuses register access to a descriptor that has not claimed the port. Until the claim
  // holds, the descriptor stays local and the port still counts as closed.
  const int claimed = system_->Ioctl(fd, PPCLAIM, nullptr);
  if (claimed < 0) {
    // The claim's error is already kept in claimed, so closing cannot replace the cause that is
    // reported.
    system_->Close(fd);
    Fail("nie można przejąć portu: ", claimed);
    return false;
  }
  fd_ = fd;
  lastError_.clear();
  return true;
}

void PpdevPort::Close() {
  if (!IsOpen()) return;
  // The release needs the descriptor, so it comes before the close. fd_ is reset whatever the two
  // calls return, since the number may soon belong to another open file. When both fail, the
  // release error is the one told.
  const int released = system_->Ioctl(fd_, PPRELEASE, nullptr);
  const int closed = system_->Close(fd_);
  fd_ = -1;
  // A device that vanished cannot be released; it is closed all the same.
  if (released < 0) {
    Fail("zwolnienie: ", released);
  } else if (closed < 0) {
    Fail("zamknięcie: ", closed);
  } else {
    lastError_.clear();
  }
}

std::optional<uint8_t> PpdevPort::Read(uint16_t address) {
  // The address never reaches the driver; it only chooses which register request is made.
  unsigned long request = 0;
  if (address == row_.statusPort) {
    request = PPRSTATUS;
  } else if (address == row_.dataPort) {
    request = PPRDATA;
  } else {
    Refuse("adres " + std::to_string(address) + " leży poza portem (" + std::to_string(row_.dataPort) + ", " +
           std::to_string(row_.statusPort) + ")");
    return std::nullopt;
  }
  if (!CheckOpen()) return std::nullopt;
  unsigned char byte = 0;
  const int result = system_->Ioctl(fd_, request, &byte);
  if (result < 0) {
    Fail("odczyt: ", result);
    return std::nullopt;
  }
  lastError_.clear();
  return byte;
}

bool PpdevPort::Write(uint16_t address, uint8_t value) {
  if (address != row_.dataPort) {
    Refuse("bez zapisu pod adresem " + std::to_string(address) + ": zapisywany jest tylko rejestr danych " +
           std::to_string(row_.dataPort));
    return false;
  }
  if (!CheckOpen()) return false;
  unsigned char byte = value;
  const int result = system_->Ioctl(fd_, PPWDATA, &byte);
  if (result < 0) {
    Fail("zapis: ", result);
    return false;
  }
  lastError_.clear();
  return true;
}

std::string PpdevPort::Name() const { return row_.devicePath; }

std::string PpdevPort::LastError() const { return lastError_; }

bool PpdevPort::CheckOpen() {
  if (IsOpen()) return true;
  Refuse("port nie jest otwarty");
  return false;
}

// Negates back to the errno for strerror: -ENOENT arrives as -2 and is looked up as 2. The value
// must be a failed result, not a descriptor or a success.
void PpdevPort::Fail(const std::string& what, int negatedErrno) {
  lastError_ = std::string(row_.devicePath) + ": " + what + std::strerror(-negatedErrno);
}

void PpdevPort::Refuse(const std::string& why) { lastError_ = std::string(row_.devicePath) + ": " + why; }

}  // namespace drive
