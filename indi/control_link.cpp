/*
 * Keeps one stream socket to the program and passes lines out and parsed messages in. Open
 * connects while the socket still blocks, then makes it non-blocking, which the loops in Send and
 * Receive depend on. Both close the socket when the link fails, so a negative fd_ is the sign of a
 * lost link and Open must be called again.
 */
#include "indi/control_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

int ConnectTcp(const std::string& host, const std::string& port, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
    *error = "nieznany adres " + host;
    return -1;
  }
  int fd = -1;
  // Tries the resolved addresses in turn until one connects.
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      *error = std::strerror(errno);
      // errno is read before this call, since close may change it.
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

int ConnectLocal(const std::string& path, std::string* error) {
  sockaddr_un address{};
  // Equality is refused too, to keep a byte for the closing zero: a 108-byte sun_path holds 107
  // characters.
  if (path.size() >= sizeof address.sun_path) {
    *error = "ścieżka gniazda za długa";
    return -1;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    *error = path + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool ControlLink::Open(const std::string& address, std::string* error) {
  Close();
  // The last colon divides host from port, so ::1:7000 gives ::1 and 7000. A leading slash means a
  // path, colon or not.
  const std::size_t colon = address.rfind(':');
  if (!address.empty() && address[0] != '/' && colon != std::string::npos) {
    fd_ = ConnectTcp(address.substr(0, colon), address.substr(colon + 1), error);
  } else {
    fd_ = ConnectLocal(address, error);
  }
  if (fd_ < 0) return false;
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  // A new reader drops any half line or broken state of the previous connection.
  reader_ = remote::control::Reader();
  return true;
}

void ControlLink::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

// send may take part of the line, so the rest is tried again. A line cut short closes the link, or
// the next one would be joined to it.
bool ControlLink::Send(const std::string& line) {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < line.size()) {
    const ssize_t n = send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, 1000) <= 0) break;
    } else {
      break;
    }
  }
  if (sent == line.size()) return true;
  Close();
  return false;
}

// Messages are appended, including those read just before the link ended, so some may be there
// after a false return. A wait that runs out returns true.
bool ControlLink::Receive(std::vector<remote::control::Message>& messages, std::chrono::milliseconds wait) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return true;
  std::array<char, 16384> buffer{};
  while (true) {
    const ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
    if (n > 0) {
      for (auto& m : reader_.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
        messages.push_back(std::move(m));
      }
      if (reader_.broken()) break;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    break;  // closed, failed or broken
  }
  Close();
  return false;
}
