// A client connection's life as the server keeps it: the TCP options of
// every accepted socket, the replies of a client that ends its sending side
// with more of them than the network holds, its last go-to carried out when
// it closes, and which idle Stellarium client gives its place to a newcomer.

#include "app/servers/remote_server.h"
#include "loopback_client.h"
#include "remote/stellarium_session.h"
#include "server_fixture.h"

#include <gtest/gtest.h>

#include <QDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using LifecycleFixture = BasicServerFixture<>;

int Connect(quint16 port, int receiveBufferBytes = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (receiveBufferBytes > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
  timeval timeout{5, 0};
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

// The server's end of a client's connection, found among this process's
// descriptors by the client's address; -1 when there is none.
int ServerSideOf(int clientFd) {
  sockaddr_in client{};
  socklen_t size = sizeof client;
  ::getsockname(clientFd, reinterpret_cast<sockaddr*>(&client), &size);
  for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
    const int fd = entry.toInt();
    sockaddr_in peer{};
    socklen_t peerSize = sizeof peer;
    if (fd == clientFd || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
    if (peer.sin_family == AF_INET && peer.sin_port == client.sin_port &&
        peer.sin_addr.s_addr == client.sin_addr.s_addr)
      return fd;
  }
  return -1;
}

int Option(int fd, int level, int name) {
  int value = -1;
  socklen_t size = sizeof value;
  return ::getsockopt(fd, level, name, &value, &size) == 0 ? value : -1;
}

// Everything until the server closes, while the event loop turns; `reset`
// tells an end by error rather than by the server's orderly close.
QByteArray ReadToEnd(int fd, bool* reset, int ms = 5000) {
  QByteArray all;
  *reset = false;
  Pump(
      [&] {
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) all.append(buffer, n);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) *reset = true;
        return n == 0 || *reset;
      },
      ms);
  return all;
}

TEST_F(LifecycleFixture, EverySocketHasKeepaliveAndNoDelay) {
  struct Expected {
    int level, name, value;
    const char* what;
  };
  const Expected options[] = {
      {SOL_SOCKET, SO_KEEPALIVE, 1, "keepalive"},
      {IPPROTO_TCP, TCP_KEEPIDLE, app::RemoteServer::kKeepAliveIdleSeconds, "keepalive idle"},
      {IPPROTO_TCP, TCP_KEEPINTVL, app::RemoteServer::kKeepAliveIntervalSeconds, "keepalive interval"},
      {IPPROTO_TCP, TCP_KEEPCNT, app::RemoteServer::kKeepAliveProbes, "keepalive probes"},
      {IPPROTO_TCP, TCP_USER_TIMEOUT, app::RemoteServer::kUserTimeoutMs, "user timeout"},
      {IPPROTO_TCP, TCP_NODELAY, 1, "no delay"},
  };
  std::vector<int> clients;
  for (app::RemoteServer* server : {&lx200, &stellarium}) {
    for (int i = 0; i < 3; ++i) {
      const int fd = Connect(server->port());
      ASSERT_GE(fd, 0);
      clients.push_back(fd);
      ASSERT_TRUE(Pump([&] { return server->clientCount() == i + 1; }));
      const int accepted = ServerSideOf(fd);
      ASSERT_GE(accepted, 0) << server->name().toStdString() << " client " << i;
      for (const Expected& o : options)
        EXPECT_EQ(Option(accepted, o.level, o.name), o.value) << server->name().toStdString() << ": " << o.what;
    }
  }
  for (const int fd : clients) ::close(fd);
}

// The client asks for more than the network between the two ends holds,
// then ends its sending side before it reads anything: every reply still
// comes, then the orderly end.
TEST_F(LifecycleFixture, AHalfClosedClientGetsRepliesBeyondWhatTheNetworkHolds) {
  const int fd = Connect(lx200.port(), 4096);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(Pump([&] { return lx200.clientCount() == 1; }));
  constexpr int kCommands = 5000;  // 60,000 bytes of replies, under the limit of what may stay unsent
  const std::string one = ":GVD#";
  const std::string reply = "Jan 01 2026#";
  ASSERT_LT(kCommands * static_cast<int64_t>(reply.size()), app::RemoteServer::kMaxUnsentBytes);
  std::string commands;
  for (int i = 0; i < kCommands; ++i) commands += one;
  ASSERT_EQ(::send(fd, commands.data(), commands.size(), 0), static_cast<ssize_t>(commands.size()));
  ::shutdown(fd, SHUT_WR);
  // The server has read to the end: the client no longer holds a place.
  ASSERT_TRUE(Pump([&] { return lx200.clientCount() == 0; }));
  bool reset = false;
  const QByteArray replies = ReadToEnd(fd, &reset);
  ::close(fd);
  EXPECT_FALSE(reset);
  EXPECT_EQ(replies.size(), kCommands * static_cast<qsizetype>(reply.size()));
  EXPECT_TRUE(replies.endsWith(QByteArray::fromStdString(reply + reply)));
}

QByteArray GoTo(const remote::Target& t) {
  const int ra = t.rightAscensionSeconds;
  const int dec = t.declinationArcSeconds;
  char command[64];
  std::snprintf(command, sizeof command, ":Sr%02d:%02d:%02d#:Sd+%02d*%02d:%02d#:MS#", ra / 3600, (ra / 60) % 60,
                ra % 60, dec / 3600, (dec / 60) % 60, dec % 60);
  return command;
}

// A client sends a go-to, and another at once after the first was carried
// out, then leaves: the last one it sent is where the mount goes.
TEST_F(LifecycleFixture, AClosingClientsLastGoToIsCarriedOut) {
  for (const bool shutDownOnly : {false, true}) {
    SCOPED_TRACE(shutDownOnly ? "ends its sending side" : "closes");
    const int sidereal = static_cast<int>(f.s.sky.localSiderealTime.value()) % 86400;
    // Straight up and near it from 52 N: above the horizon whatever the time.
    const remote::Target first{sidereal, 52 * 3600};
    const remote::Target last{(sidereal + 600) % 86400, 50 * 3600 + 30 * 60};
    const int fd = Connect(lx200.port());
    ASSERT_GE(fd, 0);
    const QByteArray one = GoTo(first), two = GoTo(last);
    ASSERT_EQ(::send(fd, one.data(), one.size(), 0), one.size());
    const remote::ObjectTexts firstTexts = remote::ObjectTextsOf(first);
    ASSERT_TRUE(Pump([&] { return f.c.De1.text().toStdString() == firstTexts.degrees; }));
    ASSERT_EQ(::send(fd, two.data(), two.size(), 0), two.size());
    bool reset = false;
    char replies[7] = {};
    ASSERT_TRUE(Pump([&] {
      const ssize_t n = ::recv(fd, replies + std::strlen(replies), 6 - std::strlen(replies), MSG_DONTWAIT);
      return std::strlen(replies) == 6 || n == 0;
    }));
    EXPECT_STREQ(replies, "110110");
    if (shutDownOnly) {
      ::shutdown(fd, SHUT_WR);
      ReadToEnd(fd, &reset);
    }
    ::close(fd);
    ASSERT_TRUE(Pump([&] { return lx200.clientCount() == 0; }));
    const remote::ObjectTexts lastTexts = remote::ObjectTextsOf(last);
    EXPECT_TRUE(Pump([&] {
      return f.c.RA1.text().toStdString() == lastTexts.hours && f.c.RA2.text().toStdString() == lastTexts.minutes &&
             f.c.De1.text().toStdString() == lastTexts.degrees && f.c.De2.text().toStdString() == lastTexts.arcMinutes;
    })) << f.c.RA1.text().toStdString()
        << " " << f.c.RA2.text().toStdString() << " " << f.c.De1.text().toStdString();
  }
}

// Stellarium clients are sent positions whether they read them or not, and
// their kernels acknowledge them all the same: a client counts as idle when
// it has sent nothing and none of its unsent queue has gone for a minute.
TEST(RemoteServersIdle, EightIdleStellariumClientsGiveWayToANinth) {
  BasicDriveFixture<> f;
  int64_t nowMs = 0;
  app::RemoteServer stellarium(app::Protocol::Stellarium, f.controller, nullptr, [&nowMs] { return nowMs; });
  ASSERT_TRUE(stellarium.Listen(QHostAddress::LocalHost, 0, nullptr));
  f.SetObject(5, 35, 17, 22, 0, 0);
  f.controller.ControlTick();

  std::vector<int> eight;
  // The second one reads its positions slowly: its queue behind a small
  // window drains now and then.
  for (int i = 0; i < 8; ++i) {
    eight.push_back(Connect(stellarium.port(), i == 1 ? 4096 : 0));
    ASSERT_GE(eight.back(), 0);
  }
  ASSERT_TRUE(Pump([&] { return stellarium.clientCount() == 8; }));
  // Enough positions that the slow reader's queue holds some of them, and
  // less than may stay unsent.
  const int positions =
      static_cast<int>(0.9 * app::RemoteServer::kMaxUnsentBytes / remote::stellarium::kPositionLength);
  for (int i = 0; i < positions; ++i) stellarium.SendPositions();
  const auto refused = [&] {
    const int fd = Connect(stellarium.port());
    bool reset = false;
    ReadToEnd(fd, &reset, 2000);
    const bool accepted = stellarium.clientCount() == 8 && ServerSideOf(fd) >= 0;
    ::close(fd);
    return !accepted;
  };

  nowMs = 30000;  // the first one asks for a go-to
  remote::stellarium::Coordinates c;
  c.declination = remote::stellarium::DeclinationField(60 * sky::kPi / 180);
  const std::string goTo = remote::stellarium::EncodeGoTo(c);
  ASSERT_EQ(::send(eight[0], goTo.data(), goTo.size(), 0), static_cast<ssize_t>(goTo.size()));
  ASSERT_TRUE(Pump([&] { return f.c.Combo1.text() == QStringLiteral("Stellarium"); }));

  nowMs = 50000;  // the slow reader takes its positions
  // More than the two kernels' buffers hold (the server's send buffer is
  // 16 KiB, doubled; the client's receive buffer 4 KiB, doubled): some came
  // from the server's queue, which drained now.
  constexpr int kBeyondTheKernels = 45000;
  int received = 0;
  ASSERT_TRUE(Pump([&] {
    char buffer[8192];
    const ssize_t n = ::recv(eight[1], buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) received += static_cast<int>(n);
    return received > kBeyondTheKernels;
  })) << received;

  nowMs = app::RemoteServer::kStellariumSilentBeforeEvictionMs - 1000;  // idle less than the limit: refused
  EXPECT_TRUE(refused());
  EXPECT_EQ(stellarium.clientCount(), 8);

  nowMs = app::RemoteServer::kStellariumSilentBeforeEvictionMs + 1000;
  const int ninth = Connect(stellarium.port());
  ASSERT_GE(ninth, 0);
  ASSERT_TRUE(Pump([&] { return ServerSideOf(ninth) >= 0 && stellarium.clientCount() == 8; }));
  // One of the idle ones went; the one that asked and the one that reads
  // stay.
  int gone = 0;
  for (int i = 2; i < 8; ++i) gone += ServerSideOf(eight[i]) < 0 ? 1 : 0;
  EXPECT_EQ(gone, 1);
  EXPECT_GE(ServerSideOf(eight[0]), 0);
  EXPECT_GE(ServerSideOf(eight[1]), 0);
  for (const int fd : eight) ::close(fd);
  ::close(ninth);
}

}  // namespace
