/*
 * Keeps at most one live backend for the selected port and passes register reads and writes to it.
 * Opening asks the factory for a backend, writes the idle byte and wraps the backend in a shared
 * Live object; leases share that object, so closing the library or changing the port only drops
 * the library's own hold. Live reports each result to the Errors object it shares with the
 * library, which stores the last failure and tells the listener when it changes. The mutex around
 * the live pointer is not held during port calls.
 */
#include "drive/port_library.h"

#include "drive/simulated_port.h"

#include <utility>

namespace drive {

PortFactory DefaultPortFactory(std::shared_ptr<PpdevSystem> system) {
  return [system](const PortTableRow& row) -> std::unique_ptr<ParallelPort> {
    auto device = std::make_unique<PpdevPort>(row, system);
    // A device that fails to open is dropped here, but its error text goes into the simulation as
    // the reason for the fallback.
    if (device->Open()) return device;
    auto simulation = std::make_unique<SimulatedPort>(row, device->LastError());
    simulation->Open();
    return simulation;
  };
}

// The last failure and the listener, shared by the library and every live
// backend, so that a lease outliving a change of port still reports.
class PortLibrary::Errors {
 public:
  std::string Last() const {
    std::lock_guard lock(errorMutex_);
    return lastError_;
  }
  // Sets the last failure; "" clears it. true when it changed.
  bool Set(std::string why) {
    std::lock_guard lock(errorMutex_);
    if (why == lastError_) return false;
    lastError_ = std::move(why);
    return true;
  }
  void Succeeded() {
    if (Set(std::string())) Notify();
  }
  // A port that stays unreadable fails on every tick; it is told once.
  void Failed(std::string why, const PortTableRow& row) {
    // An empty text means success to Set, so a failure without words gets some here.
    if (why.empty()) why = std::string(row.portName) + ": wywołanie nie powiodło się";
    if (Set(std::move(why))) Notify();
  }
  void SetListener(std::function<void()> listener) {
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
  }
  void Notify() {
    // The listener runs with this mutex held, so it must not set a listener or call anything that
    // notifies. Reading the last error is fine, as errorMutex_ is free by then. SetListener in
    // turn waits for a running call to finish.
    std::lock_guard lock(listenerMutex_);
    if (listener_) listener_();
  }

 private:
  mutable std::mutex errorMutex_;
  std::string lastError_;
  std::mutex listenerMutex_;
  std::function<void()> listener_;
};

// One opened backend on the registers of its port; closed when the last
// holder lets go of it.
class PortLibrary::Live final : public ParallelPort {
 public:
  Live(std::unique_ptr<ParallelPort> backend, const PortTableRow& row, std::shared_ptr<Errors> errors)
      : backend_(std::move(backend)), row_(row), errors_(std::move(errors)) {}
  // Runs on whichever thread lets go last, which may be the holder of a lease.
  ~Live() override { backend_->Close(); }

  // A holder neither opens nor closes: the last one to let go closes.
  bool Open() override { return true; }
  void Close() override {}
  std::optional<uint8_t> Read(uint16_t address) override {
    if (!Serves(address)) return std::nullopt;
    std::optional<uint8_t> byte = backend_->Read(address);
    Tell(byte.has_value());
    return byte;
  }
  bool Write(uint16_t address, uint8_t value) override {
    if (!Serves(address)) return false;
    const bool written = backend_->Write(address, value);
    Tell(written);
    return written;
  }
  std::string Name() const override { return backend_->Name(); }
  // The shared error, not the backend's own: a lease on an old port also sees failures of the new
  // one.
  std::string LastError() const override { return errors_->Last(); }

  ParallelPort& backend() const { return *backend_; }

 private:
  bool Serves(uint16_t address) {
    if (address == row_.dataPort || address == row_.statusPort) return true;
    errors_->Failed(std::string(row_.portName) + ": adres " + std::to_string(address) +
                        " nie jest rejestrem tego portu (" + std::to_string(row_.dataPort) + ", " +
                        std::to_string(row_.statusPort) + ")",
                    row_);
    return false;
  }
  void Tell(bool succeeded) {
    if (succeeded) {
      errors_->Succeeded();
    } else {
      errors_->Failed(backend_->LastError(), row_);
    }
  }

  std::unique_ptr<ParallelPort> backend_;
  const PortTableRow& row_;
  std::shared_ptr<Errors> errors_;
};

PortLibrary::PortLibrary(Factory factory)
    : factory_(std::move(factory)), selected_(&PortRow(0)), errors_(std::make_shared<Errors>()) {}

// No listener on the way out: whoever listens may already be gone.
PortLibrary::~PortLibrary() {
  errors_->SetListener({});
  TakeOut();
}

bool PortLibrary::Open() {
  if (Current()) return true;
  std::unique_ptr<ParallelPort> backend = factory_ ? factory_(*selected_) : nullptr;
  if (!backend) {
    errors_->Failed(std::string(selected_->portName) + ": brak obsługi portu", *selected_);
    return false;
  }
  // A failed idle write does not fail the opening: the port goes live with the error recorded. Set
  // is used because it does not notify; the listener is told once, below, when the new port is
  // already in place and liveMutex_ is free for its queries.
  errors_->Set(backend->Write(selected_->dataPort, kIdleDataByte) ? std::string() : backend->LastError());
  {
    std::lock_guard lock(liveMutex_);
    live_ = std::make_shared<Live>(std::move(backend), *selected_, errors_);
  }
  errors_->Notify();
  return true;
}

std::shared_ptr<PortLibrary::Live> PortLibrary::TakeOut() {
  std::lock_guard lock(liveMutex_);
  // The caller receives the last reference the library had, so a backend that closes as a result
  // does so after the lock is released.
  return std::exchange(live_, nullptr);
}

void PortLibrary::Close() {
  if (!TakeOut()) return;  // closed here, unless a pass still holds it
  errors_->Set(std::string());
  errors_->Notify();
}

std::shared_ptr<PortLibrary::Live> PortLibrary::Current() const {
  std::lock_guard lock(liveMutex_);
  return live_;
}

std::shared_ptr<ParallelPort> PortLibrary::Lease() { return Current(); }

std::optional<uint8_t> PortLibrary::Read(uint16_t address) {
  // The local reference keeps the backend open until the call returns, even if the library closes
  // meanwhile.
  if (const std::shared_ptr<Live> live = Current()) return live->Read(address);
  errors_->Failed(std::string(selected_->portName) + ": port jest zamknięty", *selected_);
  return std::nullopt;
}

bool PortLibrary::Write(uint16_t address, uint8_t value) {
  if (const std::shared_ptr<Live> live = Current()) return live->Write(address, value);
  errors_->Failed(std::string(selected_->portName) + ": port jest zamknięty", *selected_);
  return false;
}

std::string PortLibrary::Name() const {
  const std::shared_ptr<Live> live = Current();
  return live ? live->Name() : "zamknięty";
}

std::string PortLibrary::LastError() const { return errors_->Last(); }

void PortLibrary::SetListener(std::function<void()> listener) { errors_->SetListener(std::move(listener)); }

bool PortLibrary::IsOpen() const { return Current() != nullptr; }

bool PortLibrary::SetFactory(Factory factory) {
  // A backend already open came from the old factory, so the change is accepted only while closed.
  if (IsOpen()) return false;
  factory_ = std::move(factory);
  return true;
}

void PortLibrary::SelectPort(int16_t portSelect) {
  const PortTableRow* row = &PortRow(portSelect);
  // Every selector other than 0 shares the LPT2 row, so going from 1 to 2 changes nothing.
  if (row == selected_) return;
  selected_ = row;
  // A closed library stays closed and only reports the new selection. An open one lets go of the
  // old backend before opening the new port.
  if (!TakeOut()) {
    errors_->Notify();
    return;
  }
  Open();
}

std::string PortLibrary::Describe() const { return std::string(selected_->portName) + ": " + Name(); }

SimulatedPort* PortLibrary::Simulation() const {
  const std::shared_ptr<Live> live = Current();
  // Null when closed or when the backend is not a simulation. The pointer owns nothing and is
  // valid only while the library or a lease holds that backend.
  return live ? dynamic_cast<SimulatedPort*>(&live->backend()) : nullptr;
}

std::string PortLibrary::FallbackReason() const {
  const SimulatedPort* simulation = Simulation();
  return simulation ? simulation->FallbackReason() : std::string();
}

}  // namespace drive
