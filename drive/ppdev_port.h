#pragma once
// The parallel port through the Linux ppdev driver (/dev/parportN): the port
// is claimed at open and released at close; the data register is written with
// PPWDATA, the status register read with PPRSTATUS. Needs membership of the
// lp group, not root.

#include "drive/parallel_port.h"

#include <memory>
#include <optional>
#include <string>

namespace drive {

// The three system calls the backend makes, as a seam for tests. This base
// makes the real calls. Each returns its non-negative result on success and
// the negated errno (-EACCES, -ENODEV, ...) on failure.
struct PpdevSystem {
  virtual ~PpdevSystem();
  virtual int Open(const char* path, int flags);
  virtual int Ioctl(int fd, unsigned long request, void* arg);
  virtual int Close(int fd);
};

// One port of the table, reached through its ppdev device. Serves exactly two
// addresses: the data register (read and write) and the status register
// (read only). A failing call (device gone: ENODEV, EIO) is reported through
// the result and LastError and leaves the port as it was.
class PpdevPort final : public ParallelPort {
 public:
  // A null system means the real one.
  explicit PpdevPort(const PortTableRow& row, std::shared_ptr<PpdevSystem> system = nullptr);
  ~PpdevPort() override;
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  // Opens the device read-write and claims the port; on failure nothing stays
  // open and LastError names the device and the cause.
  bool Open() override;
  // Releases the port and closes the device.
  void Close() override;
  std::optional<uint8_t> Read(uint16_t address) override;
  bool Write(uint16_t address, uint8_t value) override;

  // The device path, "/dev/parport0" or "/dev/parport1".
  std::string Name() const override;
  std::string LastError() const override;

  bool IsOpen() const { return fd_ >= 0; }

 private:
  bool CheckOpen();
  void Fail(const std::string& what, int negatedErrno);
  void Refuse(const std::string& why);

  PortTableRow row_;
  std::shared_ptr<PpdevSystem> system_;
  int fd_ = -1;
  std::string lastError_;
};

}  // namespace drive
