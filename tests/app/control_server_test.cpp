// The control channel's server: its socket is the user's alone, a peer of
// another user is closed, a client that sends what is no command is closed
// and no other, and the state stream goes to those that watch.

#include "app/servers/control_server.h"
#include "drive_fixture.h"
#include "loopback_client.h"

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

class ControlServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    path_ = folder_.filePath(QStringLiteral("control.sock"));
    QString error;
    ASSERT_TRUE(server_.ListenLocal(path_, &error)) << error.toStdString();
  }

  std::unique_ptr<QLocalSocket> Connect() {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path_);
    EXPECT_TRUE(socket->waitForConnected(5000));
    return socket;
  }
  // The next whole line the socket receives, or empty when it closes or
  // says nothing in time.
  static QByteArray Line(QIODevice& socket) {
    Pump([&] { return socket.canReadLine() || !socket.isOpen(); }, 5000);
    return socket.canReadLine() ? socket.readLine() : QByteArray();
  }
  static bool Closed(QLocalSocket& socket) {
    return Pump([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000);
  }

  DriveFixture f;
  QTemporaryDir folder_;
  QString path_;
  app::ControlServer server_{f.controller};
};

TEST_F(ControlServerTest, TheSocketIsTheOwnersAlone) {
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(path_).constData(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, geteuid());
}

// A user the socket's mode lets through (root does not ask the mode) is
// still refused by its credentials.
TEST_F(ControlServerTest, APeerOfAnotherUserIsClosedUnanswered) {
  server_.SetAllowedUser(geteuid() + 1);
  const auto socket = Connect();
  socket->write("STATE\n");
  EXPECT_TRUE(Closed(*socket));
  EXPECT_TRUE(socket->readAll().isEmpty());
  EXPECT_EQ(server_.clientCount(), 0);
}

// Another user for real: a child that takes the user "nobody" cannot even
// connect. Only where the test may change its user.
TEST_F(ControlServerTest, AnotherUserCannotConnect) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const QByteArray path = QFile::encodeName(path_);
  // The folder open to all: only the socket's own mode stands in the way.
  ASSERT_EQ(chmod(QFile::encodeName(folder_.path()).constData(), 0755), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    const int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    _exit(result == 0 ? 0 : (errno == EACCES ? 1 : 3));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The socket's mode stops it before the server sees it.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(server_.clientCount(), 0);
}

struct BadInput {
  const char* name;
  QByteArray bytes;
};
void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

class ControlServerBadInput : public ControlServerTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(ControlServerBadInput, ClosesThatClientAndNoOther) {
  const auto good = Connect();
  const auto bad = Connect();
  ASSERT_TRUE(Pump([&] { return server_.clientCount() == 2; }));
  bad->write(GetParam().bytes);
  EXPECT_TRUE(Closed(*bad));
  EXPECT_EQ(server_.clientCount(), 1);
  good->write("STATE\n");
  const QByteArray line = Line(*good);
  EXPECT_TRUE(line.startsWith("STATE ra=")) << line.toStdString();
  EXPECT_TRUE(remote::control::DecodeState(line.trimmed().toStdString()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ControlServerBadInput,
    ::testing::Values(BadInput{"RandomBytes", QByteArray("\x93\x01\xff\x7f\x00zz\n", 8)},
                      BadInput{"UnknownCommand", QByteArray("FIRE\n")},
                      BadInput{"TruncatedArguments", QByteArray("GOTO 3600\n")},
                      BadInput{"EndlessLine", QByteArray(static_cast<int>(remote::control::kMaxLineBytes) + 10, 'A')}),
    [](const auto& info) { return std::string(info.param.name); });

// A truncated line is held until its end comes; the client's leaving
// mid-line closes it alone.
TEST_F(ControlServerTest, ATruncatedLineWaitsAndAClientThatLeavesMidLineGoes) {
  const auto client = Connect();
  client->write("STA");
  client->flush();
  ASSERT_TRUE(Pump([&] { return server_.clientCount() == 1; }));
  client->write("TE\n");
  EXPECT_TRUE(Line(*client).startsWith("STATE "));
  client->write("GOTO 36");
  client->flush();
  client->abort();
  EXPECT_TRUE(Pump([&] { return server_.clientCount() == 0; }));
}

TEST_F(ControlServerTest, WatchersGetTheStateStream) {
  const auto watcher = Connect();
  const auto other = Connect();
  watcher->write("WATCH\n");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Line(*watcher).startsWith("STATE ")) << i;
  EXPECT_EQ(other->bytesAvailable(), 0);
}

TEST_F(ControlServerTest, ALiveSocketIsLeftAndAStaleOneReplaced) {
  app::ControlServer second(f.controller);
  QString error;
  EXPECT_FALSE(second.ListenLocal(path_, &error));
  EXPECT_NE(error.indexOf(QStringLiteral("zajęty")), -1) << error.toStdString();
  EXPECT_TRUE(Connect()->state() == QLocalSocket::ConnectedState);  // the first one answers on

  // A socket file no program listens on: as a program that was killed leaves it.
  const QString stale = folder_.filePath(QStringLiteral("stale.sock"));
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, QFile::encodeName(stale).constData(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
  ASSERT_TRUE(QFile::exists(stale));
  EXPECT_TRUE(second.ListenLocal(stale, &error)) << error.toStdString();
}

TEST_F(ControlServerTest, TheLoopbackPortAnswersToo) {
  QString error;
  ASSERT_TRUE(server_.ListenTcp(QHostAddress::LocalHost, 0, &error)) << error.toStdString();
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, server_.tcpPort());
  ASSERT_TRUE(Pump([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
  socket.write("STATE\n");
  EXPECT_TRUE(Line(socket).startsWith("STATE "));
}

}  // namespace
