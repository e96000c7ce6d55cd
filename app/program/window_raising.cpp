/*
 * Lets a second copy of the program have the first one's window raised, through a local socket
 * whose path both derive from the data folder. The owner listens and answers from its event loop;
 * the asker connects, sends one line and blocks until the answer or its deadline. Each connection
 * carries a single request and is then closed.
 */
#include "app/program/window_raising.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <sys/un.h>

namespace app {

namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "raised\n";

}  // namespace

QString RaiseSocketPath(const QString& dataFolder) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty() || !QFileInfo(runtime).isDir()) return {};
  // The absolute path is hashed, so a relative and a full spelling of the folder give the same
  // name; 16 hex digits keep it short and free of separators.
  const QByteArray key = QCryptographicHash::hash(QDir(dataFolder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
  const QString path =
      QDir(runtime).filePath(QStringLiteral("orbitrak-%1.raise").arg(QString::fromLatin1(key.toHex().left(16))));
  // A Unix socket's path has a fixed room.
  return static_cast<std::size_t>(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path) ? path : QString();
}

RaiseRequests::RaiseRequests() = default;
RaiseRequests::~RaiseRequests() = default;

bool RaiseRequests::Listen(const QString& dataFolder, std::function<void()> onRaise) {
  const QString path = RaiseSocketPath(dataFolder);
  if (path.isEmpty()) return false;
  onRaise_ = std::move(onRaise);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // The data folder's lock is held: a socket there now is a dead copy's.
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) {
    server_.reset();
    return false;
  }
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      connect(client, &QLocalSocket::readyRead, client, [this, client] {
        // A request may arrive in pieces: without its newline it stays buffered until the next
        // readyRead.
        if (!client->canReadLine()) {
          if (client->bytesAvailable() > 64) client->abort();  // no request is that long
          return;
        }
        if (client->readLine(64) == kRequest) {
          if (onRaise_) onRaise_();
          // Written after onRaise_ has returned, so the asker hears of it only once the callback
          // has run.
          client->write(kAnswer);
        }
        client->disconnectFromServer();
      });
    }
  });
  return true;
}

bool AskToRaise(const QString& dataFolder, int timeoutMs) {
  const QString path = RaiseSocketPath(dataFolder);
  if (path.isEmpty()) return false;
  // One deadline covers connecting, writing and reading; each wait gets only what the earlier ones
  // left.
  const QDeadlineTimer deadline(timeoutMs);
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) return false;
  socket.write(kRequest);
  if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
  while (!socket.canReadLine()) {
    if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return false;
  }
  return socket.readLine(64) == kAnswer;
}

}  // namespace app
