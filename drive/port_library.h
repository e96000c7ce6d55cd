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

// Reads and writes may come from the drive thread while a pass runs; the
// window thread then only asks for the name, the last error and the
// simulation. Open, Close and SelectPort never run during a pass.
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
  // Closes the live backend; nothing when closed.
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

  // 0 selects LPT1, any other value LPT2. While open, a change of port closes
  // the old backend and opens the new one.
  void SelectPort(int16_t portSelect);
  const PortTableRow& SelectedRow() const { return *selected_; }
  bool IsOpen() const { return backend_ != nullptr; }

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

 private:
  // Refuses, with the reason, when closed or the address is not the live port's.
  bool Serves(uint16_t address);
  void Succeeded();
  void Failed(std::string why);
  void Notify();

  Factory factory_;
  const PortTableRow* selected_;
  std::unique_ptr<ParallelPort> backend_;
  mutable std::mutex errorMutex_;
  std::string lastError_;
  std::mutex listenerMutex_;
  std::function<void()> listener_;
};

}  // namespace drive
