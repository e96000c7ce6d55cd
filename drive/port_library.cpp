#include "drive/port_library.h"

#include "drive/simulated_port.h"

#include <utility>

namespace drive {

PortFactory DefaultPortFactory(std::shared_ptr<PpdevSystem> system) {
  return [system](const PortTableRow& row) -> std::unique_ptr<ParallelPort> {
    auto device = std::make_unique<PpdevPort>(row, system);
    if (device->Open()) return device;
    auto simulation = std::make_unique<SimulatedPort>(row, device->LastError());
    simulation->Open();
    return simulation;
  };
}

PortLibrary::PortLibrary(Factory factory) : factory_(std::move(factory)), selected_(&PortRow(0)) {}

// No listener on the way out: whoever listens may already be gone.
PortLibrary::~PortLibrary() {
  if (backend_) backend_->Close();
}

bool PortLibrary::Open() {
  if (backend_) return true;
  backend_ = factory_ ? factory_(*selected_) : nullptr;
  if (!backend_) {
    Failed(std::string(selected_->portName) + ": brak obsługi portu");
    return false;
  }
  {
    std::lock_guard lock(errorMutex_);
    lastError_.clear();
    if (!backend_->Write(selected_->dataPort, kIdleDataByte)) lastError_ = backend_->LastError();
  }
  Notify();
  return true;
}

void PortLibrary::Close() {
  if (!backend_) return;
  backend_->Close();
  backend_.reset();
  {
    std::lock_guard lock(errorMutex_);
    lastError_.clear();
  }
  Notify();
}

std::optional<uint8_t> PortLibrary::Read(uint16_t address) {
  if (!Serves(address)) return std::nullopt;
  std::optional<uint8_t> byte = backend_->Read(address);
  if (byte) {
    Succeeded();
  } else {
    Failed(backend_->LastError());
  }
  return byte;
}

bool PortLibrary::Write(uint16_t address, uint8_t value) {
  if (!Serves(address)) return false;
  const bool written = backend_->Write(address, value);
  if (written) {
    Succeeded();
  } else {
    Failed(backend_->LastError());
  }
  return written;
}

std::string PortLibrary::Name() const { return backend_ ? backend_->Name() : "zamknięty"; }

std::string PortLibrary::LastError() const {
  std::lock_guard lock(errorMutex_);
  return lastError_;
}

void PortLibrary::SetListener(std::function<void()> listener) {
  std::lock_guard lock(listenerMutex_);
  listener_ = std::move(listener);
}

bool PortLibrary::SetFactory(Factory factory) {
  if (backend_) return false;
  factory_ = std::move(factory);
  return true;
}

void PortLibrary::SelectPort(int16_t portSelect) {
  const PortTableRow* row = &PortRow(portSelect);
  if (row == selected_) return;
  selected_ = row;
  if (!backend_) {
    Notify();
    return;
  }
  backend_->Close();
  backend_.reset();
  Open();
}

std::string PortLibrary::Describe() const { return std::string(selected_->portName) + ": " + Name(); }

SimulatedPort* PortLibrary::Simulation() const { return dynamic_cast<SimulatedPort*>(backend_.get()); }

std::string PortLibrary::FallbackReason() const {
  const SimulatedPort* simulation = Simulation();
  return simulation ? simulation->FallbackReason() : std::string();
}

bool PortLibrary::Serves(uint16_t address) {
  if (!backend_) {
    Failed(std::string(selected_->portName) + ": port jest zamknięty");
    return false;
  }
  if (address != selected_->dataPort && address != selected_->statusPort) {
    Failed(std::string(selected_->portName) + ": adres " + std::to_string(address) +
           " nie jest rejestrem tego portu (" + std::to_string(selected_->dataPort) + ", " +
           std::to_string(selected_->statusPort) + ")");
    return false;
  }
  return true;
}

void PortLibrary::Succeeded() {
  {
    std::lock_guard lock(errorMutex_);
    if (lastError_.empty()) return;
    lastError_.clear();
  }
  Notify();
}

void PortLibrary::Failed(std::string why) {
  if (why.empty()) why = std::string(selected_->portName) + ": wywołanie nie powiodło się";
  {
    std::lock_guard lock(errorMutex_);
    // A port that stays unreadable fails on every tick; say so once.
    if (why == lastError_) return;
    lastError_ = std::move(why);
  }
  Notify();
}

void PortLibrary::Notify() {
  std::lock_guard lock(listenerMutex_);
  if (listener_) listener_();
}

}  // namespace drive
