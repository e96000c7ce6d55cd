/*
 * Takes control clients from a local socket and a TCP port, feeds their bytes to one session each,
 * writes back the replies and passes the requests to the controller. Both accept paths end in Add,
 * which stores the client under an id; from then on signals carry that id and Find looks the
 * client up again. Drop removes and destroys a client at once, and Write may call it, so a Client
 * pointer must not be used after a Write. Either listen call starts the one timer that sends the
 * state to watching clients.
 */
#include "app/servers/control_server.h"

#include "app/controller/controller.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace app {

namespace {

Q_LOGGING_CATEGORY(lcControl, "orbitrak.servers")

// Control clients' ids, apart from the planetarium clients'.
constexpr uint64_t kFirstId = uint64_t{1} << 62;

// The user on the other end of a local socket; nullopt when unknown.
std::optional<uid_t> PeerUser(qintptr descriptor) {
  // The kernel fills these in for the connected peer. An answer of another size counts as unknown,
  // and AcceptLocal refuses unknown peers.
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
      size != sizeof credentials) {
    return std::nullopt;
  }
  return credentials.uid;
}

}  // namespace

ControlServer::ControlServer(Controller& controller, QObject* parent)
    : QObject(parent),
      controller_(controller),
      local_(new QLocalServer(this)),
      tcp_(new QTcpServer(this)),
      stateTimer_(new QTimer(this)),
      allowedUser_(geteuid()),
      lastId_(kFirstId) {
  connect(local_, &QLocalServer::newConnection, this, &ControlServer::AcceptLocal);
  connect(tcp_, &QTcpServer::newConnection, this, &ControlServer::AcceptTcp);
  stateTimer_->setInterval(kStateIntervalMs);
  connect(stateTimer_, &QTimer::timeout, this, &ControlServer::SendStates);
}

ControlServer::~ControlServer() {
  // Read before the close below: socketPath() is empty once local_ no longer listens, and the
  // removal would be skipped.
  const QString path = socketPath();
  for (const auto& client : clients_) controller_.RemoteClientLeft(client->id);
  local_->close();
  if (!path.isEmpty()) QFile::remove(path);
}

bool ControlServer::ListenLocal(const QString& path, QString* error) {
  const QFileInfo file(path);
  if (!QDir().mkpath(file.absolutePath())) {
    *error = QStringLiteral("Kanał sterowania: nie można utworzyć folderu %1").arg(file.absolutePath());
    return false;
  }
  if (file.exists()) {
    // A file alone does not show that a program is there. One that accepts within 500 ms keeps the
    // path; otherwise the path is freed, since listen() fails on a name already taken.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(500)) {
      *error = QStringLiteral("Kanał sterowania: %1 jest zajęty przez inny program").arg(path);
      return false;
    }
    QLocalServer::removeServer(path);
  }
  // Bound in a folder of the owner's only, then given its mode: no one
  // else can reach it in between.
  local_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!local_->listen(path)) {
    *error = QStringLiteral("Kanał sterowania: %1: %2").arg(path, local_->errorString());
    return false;
  }
  if (chmod(QFile::encodeName(local_->fullServerName()).constData(), S_IRUSR | S_IWUSR) != 0) {
    *error = QStringLiteral("Kanał sterowania: nie można ustawić praw %1").arg(path);
    local_->close();
    return false;
  }
  stateTimer_->start();
  return true;
}

bool ControlServer::ListenTcp(const QHostAddress& address, quint16 port, QString* error) {
  if (!tcp_->listen(address, port)) {
    *error = QStringLiteral("Kanał sterowania: port %1: %2").arg(port).arg(tcp_->errorString());
    return false;
  }
  stateTimer_->start();
  return true;
}

QString ControlServer::socketPath() const { return local_->isListening() ? local_->fullServerName() : QString(); }

quint16 ControlServer::tcpPort() const { return tcp_->isListening() ? tcp_->serverPort() : 0; }

void ControlServer::AcceptLocal() {
  while (QLocalSocket* socket = local_->nextPendingConnection()) {
    const std::optional<uid_t> peer = PeerUser(socket->socketDescriptor());
    if (!peer || *peer != allowedUser_) {
      qCDebug(lcControl) << "control client of another user refused:" << (peer ? static_cast<qint64>(*peer) : -1);
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Add() takes ++lastId_, so the id it will give is known here: the first client gets kFirstId
    // + 1. Nothing may change lastId_ between this line and Add().
    connect(socket, &QLocalSocket::disconnected, this, [this, id = lastId_ + 1] { Drop(id); });
    Add(socket);
  }
}

void ControlServer::AcceptTcp() {
  while (QTcpSocket* socket = tcp_->nextPendingConnection()) {
    connect(socket, &QTcpSocket::disconnected, this, [this, id = lastId_ + 1] { Drop(id); });
    Add(socket);
  }
}

void ControlServer::Add(QIODevice* socket) {
  // Counted up even for a client refused below, so the id its disconnected handler holds is not
  // given to the next one. For a refused client that handler's Drop() finds nothing and returns.
  const uint64_t id = ++lastId_;
  if (clientCount() >= kMaxClients) {
    qCDebug(lcControl) << "control client refused: all places taken";
    socket->close();
    socket->deleteLater();
    return;
  }
  auto client = std::make_unique<Client>();
  client->socket = socket;
  client->id = id;
  clients_.push_back(std::move(client));
  connect(socket, &QIODevice::readyRead, this, [this, id] { Readable(id); });
  emit clientsChanged(clientCount());
  // Bytes that came before readyRead was connected would raise no signal here, so they are read
  // now.
  if (socket->bytesAvailable() > 0) Readable(id);
}

void ControlServer::Readable(uint64_t id) {
  std::array<char, kReadChunkBytes> buffer{};
  // Looked up on each pass, because writing the reply or carrying out a request may have dropped
  // the client. Reading goes on until nothing is left to read.
  while (Client* client = Find(id)) {
    const qint64 size = client->socket->read(buffer.data(), buffer.size());
    if (size <= 0) return;
    const remote::SessionOutput out = client->session.Feed(
        std::string_view(buffer.data(), static_cast<std::size_t>(size)), controller_.RemoteSnapshot());
    if (!out.reply.empty()) Write(*client, out.reply);
    for (const remote::Request& request : out.requests) {
      // Once the client has been dropped, by Write() above for one, its remaining requests are not
      // carried out.
      if (Find(id) == nullptr) return;
      controller_.ApplyRemoteRequest(request, id);
    }
    if (out.close) {
      qCDebug(lcControl) << "control client" << id << "closed: a line that is no command";
      Drop(id);
      return;
    }
  }
}

void ControlServer::Write(Client& client, const std::string& bytes) {
  client.socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
  // The write only queues bytes, so a client that stops reading shows as a growing queue. After
  // the Drop() the client reference is dead.
  if (client.socket->bytesToWrite() > kMaxUnsentBytes) {
    qCDebug(lcControl) << "control client" << client.id << "closed: it does not read";
    Drop(client.id);
  }
}

void ControlServer::SendStates() {
  bool any = false;
  for (const auto& client : clients_) any = any || client->session.watching();
  if (!any) return;
  const std::string line = remote::control::EncodeState(remote::control::StateOf(controller_.RemoteSnapshot()));
  // Ids rather than pointers: Write() may drop a client and erase it from clients_, which would
  // break a loop over that vector.
  std::vector<uint64_t> watching;
  for (const auto& client : clients_) {
    if (client->session.watching()) watching.push_back(client->id);
  }
  for (const uint64_t id : watching) {
    if (Client* client = Find(id)) Write(*client, line);
  }
}

void ControlServer::Drop(uint64_t id) {
  const auto it = std::find_if(clients_.begin(), clients_.end(), [id](const auto& c) { return c->id == id; });
  if (it == clients_.end()) return;
  std::unique_ptr<Client> client = std::move(*it);
  clients_.erase(it);
  // Disconnected before the abort, whose disconnected signal would otherwise call Drop() again.
  // The socket's deletion is put off because this may be running inside one of its own signals.
  client->socket->disconnect(this);
  if (auto* local = qobject_cast<QLocalSocket*>(client->socket)) {
    local->abort();
  } else if (auto* tcp = qobject_cast<QTcpSocket*>(client->socket)) {
    tcp->abort();
  }
  client->socket->deleteLater();
  controller_.RemoteClientLeft(id);
  emit clientsChanged(clientCount());
}

ControlServer::Client* ControlServer::Find(uint64_t id) {
  for (const auto& client : clients_) {
    if (client->id == id) return client.get();
  }
  return nullptr;
}

}  // namespace app
