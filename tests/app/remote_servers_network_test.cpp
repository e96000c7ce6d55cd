// The planetarium servers under what real networks do to them: clients that
// vanish without closing, hang mid-command, half-close, cycle quickly,
// never read, or flood go-tos. Plain sockets, so that a client can do what
// QTcpSocket does not (end only its sending side, shrink its receive buffer).

#include "loopback_client.h"
#include "remote/stellarium_session.h"
#include "server_fixture.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

namespace {

using NetworkFixture = BasicServerFixture<>;

// A blocking socket on the loopback interface; -1 when refused.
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

// Everything until the server closes, while the event loop turns.
QByteArray ReadToEnd(int fd, int ms = 5000) {
  QByteArray all;
  Pump(
      [&] {
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) all.append(buffer, n);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
      },
      ms);
  return all;
}

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

TEST_F(NetworkFixture, EightSilentConnectionsGiveWayToANinthClient) {
  std::vector<std::unique_ptr<LoopbackClient>> eight;
  for (int i = 0; i < 8; ++i) eight.push_back(std::make_unique<LoopbackClient>(lx200.port()));
  ASSERT_TRUE(Pump([&] { return lx200.clientCount() == 8; }));
  // While they have been silent only a moment, a newcomer is refused.
  LoopbackClient early(lx200.port());
  EXPECT_TRUE(early.WaitClosed());
  EXPECT_EQ(lx200.clientCount(), 8);

  Pump([] { return false; }, app::RemoteServer::kSilentBeforeEvictionMs + 300);
  // One of them spoke just now: it keeps its place; the longest silent goes.
  EXPECT_EQ(eight[0]->Ask(":GVP#", 9), "ORBITRAK#");
  LoopbackClient ninth(lx200.port());
  ASSERT_TRUE(ninth.connected());
  EXPECT_EQ(ninth.Ask(":GR#", 9).size(), 9);
  EXPECT_TRUE(eight[1]->WaitClosed());
  EXPECT_TRUE(eight[0]->connected());
  EXPECT_EQ(eight[0]->Ask(":GVN#", 5), "5.01#");
  EXPECT_EQ(lx200.clientCount(), 8);
}

TEST_F(NetworkFixture, ACommandNotEndedWithinTenSecondsIsDroppedWithItsConnection) {
  LoopbackClient slow(lx200.port());       // one byte a second, never a '#'
  LoopbackClient half(stellarium.port());  // half a go-to message
  LoopbackClient good(lx200.port());
  ASSERT_TRUE(slow.connected() && half.connected() && good.connected());
  QElapsedTimer timer;
  timer.start();
  slow.Send(":");
  half.Send(QByteArray("\x14\x00\x00\x00\x01\x02\x03\x04\x05\x06", 10));
  qint64 slowClosedMs = -1, halfClosedMs = -1;
  int slowBytes = 1;
  ASSERT_TRUE(Pump(
      [&] {
        if (slow.socket().state() == QAbstractSocket::ConnectedState && timer.elapsed() / 1000 >= slowBytes) {
          slow.Send("1");
          ++slowBytes;
        }
        if (slowClosedMs < 0 && slow.socket().state() == QAbstractSocket::UnconnectedState)
          slowClosedMs = timer.elapsed();
        if (halfClosedMs < 0 && half.socket().state() == QAbstractSocket::UnconnectedState)
          halfClosedMs = timer.elapsed();
        return slowClosedMs >= 0 && halfClosedMs >= 0;
      },
      15000))
      << "slow " << slowClosedMs << " ms, half " << halfClosedMs << " ms";
  for (const qint64 ms : {slowClosedMs, halfClosedMs}) {
    EXPECT_GE(ms, app::RemoteServer::kCommandTimeoutMs - 100);
    EXPECT_LE(ms, app::RemoteServer::kCommandTimeoutMs + 1500);
  }
  // The client that ends its commands stays.
  EXPECT_EQ(good.Ask(":GVP#", 9), "ORBITRAK#");
}

TEST_F(NetworkFixture, AClientThatEndsItsSendingSideGetsEveryReplyThenTheClose) {
  // The end of input often comes in the same read as the commands.
  for (int i = 0; i < 20; ++i) {
    const int fd = Connect(lx200.port());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, ":GR#:GD#:GVP#", 13, 0), 13);
    ::shutdown(fd, SHUT_WR);
    const QByteArray replies = ReadToEnd(fd);
    ::close(fd);
    EXPECT_EQ(replies.size(), 9 + 10 + 9) << "try " << i << ": " << replies.toStdString();
    EXPECT_TRUE(replies.endsWith("ORBITRAK#")) << "try " << i;
  }
  EXPECT_TRUE(Pump([&] { return lx200.clientCount() == 0; }));
}

TEST_F(NetworkFixture, ClientsCyclingConnectAskCloseAreNeverRefused) {
  std::atomic<int> refused{0}, answered{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> clients;
  const quint16 port = lx200.port();
  for (int c = 0; c < 8; ++c) {
    clients.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        const int fd = Connect(port);
        char reply[16];
        if (fd < 0 || ::send(fd, ":GR#", 4, MSG_NOSIGNAL) != 4 || ::recv(fd, reply, 9, MSG_WAITALL) != 9) {
          ++refused;
        } else {
          ++answered;
        }
        if (fd >= 0) ::close(fd);
      }
    });
  }
  std::thread joiner([&] {
    for (auto& t : clients) t.join();
    done = true;
  });
  const bool finished = Pump([&] { return done.load(); }, 60000);
  joiner.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(answered.load(), 800);
}

TEST_F(NetworkFixture, AStellariumClientThatNeverReadsIsCutOff) {
  const int deaf = Connect(stellarium.port(), 4096);
  ASSERT_GE(deaf, 0);
  LoopbackClient reading(stellarium.port());
  ASSERT_TRUE(Pump([&] { return stellarium.clientCount() == 2; }));
  // Far more than the limit of what may stay unsent, position by position.
  const int messages = static_cast<int>(4 * app::RemoteServer::kMaxUnsentBytes / remote::stellarium::kPositionLength);
  int sent = 0;
  for (; sent < messages && stellarium.clientCount() == 2; ++sent) {
    stellarium.SendPositions();
    if (sent % 16 == 0) {
      QCoreApplication::processEvents();
      reading.socket().readAll();
    }
  }
  EXPECT_EQ(stellarium.clientCount(), 1) << "after " << sent << " positions";
  EXPECT_TRUE(reading.connected());
  // What the kernel had taken still comes, then the end of the connection.
  EXPECT_GT(ReadToEnd(deaf, 5000).size(), 0);
  char byte;
  const ssize_t end = ::recv(deaf, &byte, 1, MSG_DONTWAIT);
  EXPECT_TRUE(end == 0 || (end < 0 && errno != EAGAIN && errno != EWOULDBLOCK));
  ::close(deaf);
}

TEST_F(NetworkFixture, OfAFloodOfGoTosOnlyTheLatestPerTickIsCarriedOut) {
  int entered = 0;
  f.c.Combo1.SetViewHook([&] { ++entered; });
  LoopbackClient flood(stellarium.port());
  ASSERT_TRUE(flood.connected());
  std::string burst;
  remote::stellarium::Coordinates c;
  c.declination = remote::stellarium::DeclinationField(60 * sky::kPi / 180);  // always up from 52 N
  for (int i = 0; i < 500; ++i) {
    c.rightAscension = static_cast<uint32_t>(i) * 1000000u;
    burst += remote::stellarium::EncodeGoTo(c);
  }
  QElapsedTimer timer;
  timer.start();
  flood.Send(Bytes(burst));
  // The last one arrives in the boxes.
  const remote::TelescopeSnapshot now = f.controller.RemoteSnapshot();
  remote::StellariumSession reference;
  const remote::SessionOutput out = reference.Feed(remote::stellarium::EncodeGoTo(c), now);
  ASSERT_EQ(out.requests.size(), 1u);
  const remote::ObjectTexts last = remote::ObjectTextsOf(std::get<remote::GoToRequest>(out.requests[0]).target);
  ASSERT_TRUE(Pump([&] {
    return f.c.RA1.text().toStdString() == last.hours && f.c.RA2.text().toStdString() == last.minutes;
  })) << f.c.RA1.text().toStdString()
      << " " << f.c.RA2.text().toStdString();
  const qint64 ms = timer.elapsed();
  EXPECT_EQ(f.c.Combo1.text(), QStringLiteral("Stellarium"));
  // One go-to per tick period at most, and the first one at once.
  EXPECT_GE(entered, 1);
  EXPECT_LE(entered, ms / app::RemoteServer::kGoToIntervalMs + 2) << ms << " ms";
}

TEST_F(NetworkFixture, TheObjectBoxNamesWhatATelescopeClientPointsAt) {
  LoopbackClient lx(lx200.port());
  // Straight up from 52 N: above the horizon whatever the time.
  const int ra = static_cast<int>(f.s.sky.localSiderealTime.value()) % 86400;
  char command[64];
  std::snprintf(command, sizeof command, ":Sr%02d:%02d:%02d#:Sd+52*00:00#:MS#", ra / 3600, (ra / 60) % 60, ra % 60);
  EXPECT_EQ(lx.Ask(command, 3), "110");
  EXPECT_EQ(f.c.Combo1.text(), QStringLiteral("LX200"));
  EXPECT_EQ(lx.Ask(":CM#", 17), "Zsynchronizowano#");
  EXPECT_EQ(f.c.Combo1.text(), QStringLiteral("LX200"));
}

TEST_F(NetworkFixture, TheSiteAndTheDriveAsTheClientsAreTold) {
  LoopbackClient lx(lx200.port());
  // The fixture's place is 21 E, 52 14' N; the drive is off.
  EXPECT_EQ(lx.Ask(":GM#", 15), "N52 14 E021 00#");
  EXPECT_EQ(lx.Ask(":St-33*52#:Sg+118*15#", 2), "11");
  EXPECT_EQ(lx.Ask(":GP#", 15), "S33 52 W118 15#");
  EXPECT_EQ(lx.Ask(":GW#", 4), "AN1#");
  f.Drive(true);
  f.controller.ControlTick();
  EXPECT_EQ(lx.Ask(":GW#", 4), "AT1#");
}

}  // namespace
