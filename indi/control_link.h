#pragma once
// The driver's end of the control channel: a socket to the program (its
// Unix-domain socket, or host:port over TCP), lines out, messages in.

#include <chrono>
#include <string>
#include <vector>

#include "remote/control_channel.h"

class ControlLink {
 public:
  ~ControlLink() { Close(); }

  // `address`: a socket path, or host:port. False with `error` set.
  bool Open(const std::string& address, std::string* error);
  void Close();
  bool open() const { return fd_ >= 0; }

  bool Send(const std::string& line);
  // What has arrived within `wait` (none: only what is there now). False
  // when the program closed the link or sent what is no message; the link
  // is then closed.
  bool Receive(std::vector<remote::control::Message>& messages, std::chrono::milliseconds wait);

 private:
  int fd_ = -1;
  remote::control::Reader reader_;
};
