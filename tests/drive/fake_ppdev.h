/*
 * Answers open, ioctl and close calls from settable fields, so a test scripts a parallel port
 * beforehand and reads the order of calls from the journal afterwards. A call is journalled before
 * its result is chosen, so a refused one appears there too.
 */
#pragma once
// A ppdev system that answers from fields and writes every call into a
// journal, in words: "open /dev/parport0 O_RDWR", "ioctl 3 PPWDATA 14".

#include "drive/ppdev_port.h"

#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <map>
#include <string>
#include <vector>

class FakePpdev : public drive::PpdevSystem {
 public:
  int Open(const char* path, int flags) override {
    journal.push_back("open " + std::string(path) + (flags == O_RDWR ? " O_RDWR" : " flags " + std::to_string(flags)));
    return openResult;
  }

  int Ioctl(int fd, unsigned long request, void* arg) override {
    std::string entry = "ioctl " + std::to_string(fd) + " " + RequestName(request);
    auto* byte = static_cast<unsigned char*>(arg);
    // The argument is dereferenced for the three data requests alone, because PPCLAIM and
    // PPRELEASE take none and may come with a null pointer.
    if (request == PPWDATA) entry += " " + std::to_string(*byte);
    journal.push_back(entry);
    // A scripted failure returns before status or data is stored, so the caller's byte keeps its
    // old value, as after a real failed read.
    if (auto failure = failures.find(request); failure != failures.end()) return failure->second;
    if (request == PPRSTATUS) *byte = status;
    if (request == PPRDATA) *byte = data;
    return 0;
  }

  int Close(int fd) override {
    journal.push_back("close " + std::to_string(fd));
    return 0;
  }

  static std::string RequestName(unsigned long request) {
    static const std::map<unsigned long, std::string> names{{PPCLAIM, "PPCLAIM"},
                                                            {PPRELEASE, "PPRELEASE"},
                                                            {PPRSTATUS, "PPRSTATUS"},
                                                            {PPRDATA, "PPRDATA"},
                                                            {PPWDATA, "PPWDATA"}};
    auto name = names.find(request);
    // A request outside the table is journalled as its decimal number.
    return name != names.end() ? name->second : std::to_string(request);
  }

  int openResult = 3;                     // the descriptor, or -errno
  std::map<unsigned long, int> failures;  // request -> -errno
  unsigned char status = 0x7F;
  unsigned char data = 0x0E;
  std::vector<std::string> journal;
};
