#include "app/servers/remote_server.h"

#include "app/controller/controller.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace app {

namespace {

// The kernel holds back what a client sends beyond this until it is read.
constexpr qint64 kReadBufferBytes = 16 * 1024;
constexpr int kClosingGraceMs = 2000;
// Clients are numbered across all servers, from 1 (0 names no client).
uint64_t lastClientId = 0;

}  // namespace

RemoteServer::RemoteServer(Protocol protocol, Controller& controller, QObject* parent)
    : QObject(parent),
      protocol_(protocol),
      controller_(controller),
      server_(new QTcpServer(this)),
      positionTimer_(new QTimer(this)) {
  connect(server_, &QTcpServer::newConnection, this, &RemoteServer::Accept);
  if (protocol_ == Protocol::Stellarium) {
    positionTimer_->setInterval(kPositionIntervalMs);
    connect(positionTimer_, &QTimer::timeout, this, &RemoteServer::SendPositions);
  }
}

RemoteServer::~RemoteServer() {
  for (auto& client : clients_) {
    client->socket->disconnect(this);
    client->socket->abort();
  }
}

QString RemoteServer::name() const {
  return protocol_ == Protocol::Lx200 ? QStringLiteral("LX200") : QStringLiteral("Stellarium");
}

bool RemoteServer::Listen(const QHostAddress& address, quint16 port, QString* error) {
  if (!server_->listen(address, port)) {
    if (error != nullptr) *error = server_->errorString();
    return false;
  }
  if (protocol_ == Protocol::Stellarium) positionTimer_->start();
  return true;
}

bool RemoteServer::listening() const { return server_->isListening(); }

quint16 RemoteServer::port() const { return server_->serverPort(); }

void RemoteServer::Accept() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    if (clientCount() >= kMaxClients) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    socket->setReadBufferSize(kReadBufferBytes);
    auto client = std::make_unique<Client>();
    client->socket = socket;
    client->id = ++lastClientId;
    if (protocol_ == Protocol::Lx200) {
      client->session.emplace<remote::Lx200Session>("ORBITRAK", "5.01");
    } else {
      client->session.emplace<remote::StellariumSession>();
    }
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
      if (Client* c = Find(socket)) Read(*c);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Forget(socket); });
    clients_.push_back(std::move(client));
    emit clientsChanged(clientCount());
    // Bytes may already be waiting.
    if (socket->bytesAvailable() > 0) Read(*clients_.back());
  }
}

void RemoteServer::Read(Client& client) {
  if (client.closing) {
    client.socket->readAll();
    return;
  }
  const QByteArray bytes = client.socket->readAll();
  if (bytes.isEmpty()) return;
  const remote::TelescopeSnapshot now = controller_.RemoteSnapshot();
  const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const remote::SessionOutput out =
      std::visit([&](auto& session) { return session.Feed(view, now); }, client.session);
  if (!out.reply.empty()) client.socket->write(out.reply.data(), static_cast<qint64>(out.reply.size()));
  if (client.socket->bytesToWrite() > kMaxUnsentBytes) {  // asks without ever reading
    QTcpSocket* socket = client.socket;
    socket->abort();
    Forget(socket);
    return;
  }
  // The requests may end in a long stepping pass; the client keeps its place.
  QTcpSocket* socket = client.socket;
  const bool close = out.close;
  const uint64_t id = client.id;
  for (const remote::Request& request : out.requests) controller_.ApplyRemoteRequest(request, id);
  if (close) {
    if (Client* c = Find(socket)) Close(*c);
  }
}

void RemoteServer::Close(Client& client) {
  client.closing = true;
  QTcpSocket* socket = client.socket;
  socket->disconnectFromHost();
  // A peer that never takes the last reply is cut off.
  QTimer::singleShot(kClosingGraceMs, socket, [socket] { socket->abort(); });
}

void RemoteServer::SendPositions() {
  if (clients_.empty()) return;
  const std::string message = remote::StellariumSession::PositionMessage(controller_.RemoteSnapshot());
  std::vector<QTcpSocket*> gone;
  for (auto& client : clients_) {
    if (client->closing) continue;
    if (client->socket->bytesToWrite() > kMaxUnsentBytes) {
      gone.push_back(client->socket);
      continue;
    }
    client->socket->write(message.data(), static_cast<qint64>(message.size()));
  }
  for (QTcpSocket* socket : gone) {
    socket->abort();
    Forget(socket);
  }
}

RemoteServer::Client* RemoteServer::Find(QTcpSocket* socket) {
  const auto it = std::find_if(clients_.begin(), clients_.end(), [socket](const auto& c) { return c->socket == socket; });
  return it == clients_.end() ? nullptr : it->get();
}

void RemoteServer::Forget(QTcpSocket* socket) {
  const auto it = std::find_if(clients_.begin(), clients_.end(), [socket](const auto& c) { return c->socket == socket; });
  if (it == clients_.end()) return;
  const uint64_t id = (*it)->id;
  clients_.erase(it);
  socket->deleteLater();
  controller_.RemoteClientLeft(id);  // what it alone caused ends with it
  emit clientsChanged(clientCount());
}

}  // namespace app
