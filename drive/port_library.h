#pragma once
// The port I/O layer the controller talks to: open, close, read and write a
// byte at an I/O address, on whichever backend serves the selected port. It
// stands where the Windows port library stood, and says in the status bar
// which backend is live.

#include "drive/parallel_port.h"
#include "drive/ppdev_port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace drive {

class SimulatedPort;

// Makes an already opened backend for one port of the table; null when none.
using PortFactory = std::function<std::unique_ptr<ParallelPort>(const PortTableRow&)>;

// The ppdev device of the port, opened and claimed; when that fails, an opened
// SimulatedPort that keeps the reason. A null system means the real one.
PortFactory DefaultPortFactory(std::shared_ptr<PpdevSystem> system = nullptr);

// A pass holds a lease on the live backend (Lease) and writes through it on
// the drive thread; the window thread opens, closes, selects and reads. A
// Close or a change of port while a lease is held takes the backend out of
// the library at once, but it stays open for the lease: it is closed, on the
// thread that lets go of it last, once no pass is inside it any more.
class PortLibrary final : public ParallelPort {
 public:
  using Factory = PortFactory;

  explicit PortLibrary(Factory factory = DefaultPortFactory());
  ~PortLibrary() override;
  PortLibrary(const PortLibrary&) = delete;
  PortLibrary& operator=(const PortLibrary&) = delete;

  // Makes the backend of the selected port live (LPT1 until SelectPort says
  // otherwise) and writes the idle data byte to it. true when already open.
  bool Open() override;
  // Takes the live backend out; it is closed now, or when its last lease ends.
  void Close() override;
  // Forwarded to the live backend; refused when closed or when the address is
  // neither the data nor the status register of the live port.
  std::optional<uint8_t> Read(uint16_t address) override;
  bool Write(uint16_t address, uint8_t value) override;
  // The live backend's name; "zamknięty" when closed.
  std::string Name() const override;
  std::string LastError() const override;

  // The backends of later opens: only while closed (false, and nothing
  // changes, while open).
  bool SetFactory(Factory factory);

  // The live backend, held open for as long as the returned port lives, on
  // the registers of the port selected now; its failures are told as the
  // library's own. Null when closed.
  std::shared_ptr<ParallelPort> Lease();

  // 0 selects LPT1, any other value LPT2. While open, a change of port takes
  // the old backend out (as Close does) and opens the new one.
  void SelectPort(int16_t portSelect);
  const PortTableRow& SelectedRow() const { return *selected_; }
  bool IsOpen() const;

  // The status-bar text: "LPT1: /dev/parport0", "LPT2: symulacja",
  // "LPT1: zamknięty".
  std::string Describe() const;
  // The live simulated backend, or null.
  SimulatedPort* Simulation() const;
  // Why the hardware is not in use while the simulation is live; empty otherwise.
  std::string FallbackReason() const;

  // Called after the backend or the selection changes, when a call fails
  // otherwise than the last one did, and when the first call after a failure
  // succeeds; not on ordinary successful reads and writes. Called on the
  // thread of that call, which may be the drive thread.
  void SetListener(std::function<void()> listener);

  class Errors;
  class Live;

 private:
  std::shared_ptr<Live> Current() const;
  // Takes the live backend out; the caller's reference closes it when last.
  std::shared_ptr<Live> TakeOut();

  Factory factory_;
  const PortTableRow* selected_;  // the window thread's
  mutable std::mutex liveMutex_;
  std::shared_ptr<Live> live_;  // under liveMutex_
  std::shared_ptr<Errors> errors_;
};

}  // namespace drive
