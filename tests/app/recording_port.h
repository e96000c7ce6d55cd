#pragma once
// A parallel port that records every call, in one journal shared with
// whatever else a test wants to see in order (the settings file, say).

#include "drive/parallel_port.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RecordingPort : public drive::ParallelPort {
 public:
  RecordingPort(const drive::PortTableRow& row, std::shared_ptr<std::vector<std::string>> journal)
      : row_(row), journal_(std::move(journal)) {}

  bool Open() override {
    Log("open " + std::string(row_.portName));
    return true;
  }
  void Close() override { Log("close " + std::string(row_.portName)); }
  std::optional<uint8_t> Read(uint16_t address) override {
    Log("read " + std::to_string(address));
    if (address != row_.statusPort) return std::nullopt;
    return status;
  }
  bool Write(uint16_t address, uint8_t value) override {
    Log("write " + std::to_string(address) + " " + std::to_string(value));
    return address == row_.dataPort;
  }
  std::string Name() const override { return "rejestrator"; }
  std::string LastError() const override { return ""; }

  uint8_t status = 0x08;  // drive off

 private:
  void Log(const std::string& entry) { journal_->push_back(entry); }
  drive::PortTableRow row_;
  std::shared_ptr<std::vector<std::string>> journal_;
};
