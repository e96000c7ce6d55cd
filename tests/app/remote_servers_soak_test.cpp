// The planetarium servers over a long night run fast: one LX200 client
// sending only whole commands (go-tos, syncs, stops and polls) for half an
// hour of the accelerated clock is never closed; and the clients the server
// may give a newcomer's place to, counted on a clock the test moves by hand.

#include "app/servers/remote_server.h"
#include "drive_fixture.h"
#include "loopback_client.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A blocking socket on the loopback interface, replies awaited at most
// `timeoutSeconds`; -1 when refused.
int Connect(quint16 port, int timeoutSeconds = 10) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  timeval timeout{timeoutSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The server's closes, as its debug log tells them.
struct ServerLog {
  ServerLog() {
    QLoggingCategory::setFilterRules(QStringLiteral("orbitrak.servers.debug=true"));
    instance = this;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
      if (context.category != nullptr && std::string(context.category) == "orbitrak.servers") {
        const std::lock_guard lock(instance->mutex);
        instance->lines.push_back(text.toStdString());
      } else if (instance->previous != nullptr) {
        instance->previous(type, context, text);
      }
    });
  }
  ~ServerLog() {
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    instance = nullptr;
  }
  std::string All() {
    const std::lock_guard lock(mutex);
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }
  static inline ServerLog* instance = nullptr;
  QtMessageHandler previous = nullptr;
  std::mutex mutex;
  std::vector<std::string> lines;
};

// Half an hour of the sky in some 20 s.
constexpr double kSpeed = 90.0;
constexpr double kNightSeconds = 30 * 60;

TEST(RemoteServersSoak, AWellBehavedLx200ClientIsNeverClosedInHalfAnHour) {
  ServerLog log;
  BasicDriveFixture<sky::AcceleratedClock> f({2026, 12, 22, 22, 0, 0}, kSpeed);
  f.PassesRunInBackground();
  f.c.VScroll18.SetValue(100);
  const auto origin = std::chrono::steady_clock::now();
  const auto serverTime = [origin] {
    const auto real = std::chrono::steady_clock::now() - origin;
    return static_cast<int64_t>(std::chrono::duration<double, std::milli>(real).count() * kSpeed);
  };
  app::RemoteServer lx200(app::Protocol::Lx200, f.controller, nullptr, serverTime);
  ASSERT_TRUE(lx200.Listen(QHostAddress::LocalHost, 0, nullptr));
  f.SetVega();
  f.controller.ControlTick();
  f.Drive(true);

  std::atomic<bool> done{false};
  std::string failure;
  int commands = 0;
  std::thread client([&] {
    const int fd = Connect(lx200.port());
    if (fd < 0) {
      failure = "refused";
      done = true;
      return;
    }
    // The reply as each command has it: up to '#', one byte, or for a
    // go-to '0' or '1' and a refusal up to '#'.
    enum class Reply { ToHash, OneByte, GoTo, None };
    const auto ask = [&](const std::string& command, Reply expected) {
      if (::send(fd, command.data(), command.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(command.size())) {
        failure = "send of " + command + " failed: " + std::strerror(errno);
        return false;
      }
      std::string reply;
      while (expected != Reply::None) {
        char byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        if (n <= 0) {
          failure = "no reply to " + command + (n == 0 ? ": closed" : std::string(": ") + std::strerror(errno));
          return false;
        }
        reply += byte;
        if (expected == Reply::OneByte || (expected == Reply::GoTo && reply == "0") || byte == '#') break;
      }
      return true;
    };
    std::mt19937 random(7);
    const auto pick = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    const auto pace = std::chrono::microseconds(static_cast<int64_t>(200000 / kSpeed));  // 0.2 s of the night
    while (failure.empty() && serverTime() < kNightSeconds * 1000) {
      const unsigned kind = pick(40);
      bool ok = true;
      if (kind == 0) {
        char ra[32], dec[32];
        std::snprintf(ra, sizeof ra, ":Sr%02u:%02u:%02u#", pick(24), pick(60), pick(60));
        std::snprintf(dec, sizeof dec, ":Sd%c%02u*%02u:%02u#", pick(2) ? '+' : '-', pick(80), pick(60), pick(60));
        ok = ask(ra, Reply::OneByte) && ask(dec, Reply::OneByte) && ask(":MS#", Reply::GoTo);
      } else if (kind == 1) {
        ok = ask(":CM#", Reply::ToHash);
      } else if (kind == 2) {
        ok = ask(":Q#", Reply::None);
      } else if (kind < 8) {
        ok = ask(kind % 2 ? ":GR#" : ":GD#", Reply::ToHash);
      } else if (kind == 8) {
        ok = ask(":GW#", Reply::ToHash);
      } else {
        ok = ask(":D#", Reply::ToHash);
      }
      if (ok) ++commands;
      std::this_thread::sleep_for(pace);
    }
    ::close(fd);
    done = true;
  });

  // The window's timer: a tick every 50 ms.
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] { f.controller.ControlTick(); });
  ticks.start(50);
  const bool finished = Pump([&] { return done.load(); }, static_cast<int>(kNightSeconds * 1000 / kSpeed) + 30000);
  ticks.stop();
  if (!finished) done = true;
  client.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(failure, "") << "after " << commands << " commands, at " << serverTime() / 1000 << " s of the night\n"
                         << log.All();
  EXPECT_GT(commands, 1000);
  // The only close is the client's own end.
  EXPECT_TRUE(Pump([&] { return lx200.clientCount() == 0; }));
  const std::string closes = log.All();
  EXPECT_EQ(closes.find("closed:"), closes.rfind("closed:")) << closes;
  EXPECT_NE(closes.find("ended its sending side"), std::string::npos) << closes;
}

}  // namespace
