#include "app/servers/remote_server.h"

#include "app/controller/controller.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

// The kernel holds this much of the replies at most (it doubles the value
// for its own bookkeeping); beyond it the replies count as unsent.
constexpr int kSendBufferBytes = 16 * 1024;
constexpr int kHousekeepingIntervalMs = 250;
// Clients are numbered across all servers, from 1 (0 names no client).
uint64_t lastClientId = 0;

// Hands each accepted descriptor to the server instead of wrapping it.
class Listener : public QTcpServer {
 public:
  explicit Listener(QObject* parent, std::function<void(qintptr)> accept)
      : QTcpServer(parent), accept_(std::move(accept)) {}

 protected:
  void incomingConnection(qintptr descriptor) override { accept_(descriptor); }

 private:
  std::function<void(qintptr)> accept_;
};

void SetOption(int fd, int level, int name, int value) { ::setsockopt(fd, level, name, &value, sizeof value); }

// Non-blocking, no Nagle delay, keepalive, a small send buffer.
void Prepare(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
  SetOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, RemoteServer::kKeepAliveIdleSeconds);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, RemoteServer::kKeepAliveIntervalSeconds);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPCNT, RemoteServer::kKeepAliveProbes);
  SetOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, RemoteServer::kUserTimeoutMs);
  SetOption(fd, SOL_SOCKET, SO_SNDBUF, kSendBufferBytes);
}

// Bytes sent that the peer has not acknowledged yet; 0 when unknown.
int KernelQueue(int fd) {
  int queued = 0;
  if (::ioctl(fd, SIOCOUTQ, &queued) != 0) return 0;
  return queued;
}

bool IsGoTo(const remote::Request& request) {
  return std::holds_alternative<remote::GoToRequest>(request) ||
         std::holds_alternative<remote::BelowHorizonRequest>(request) ||
         std::holds_alternative<remote::SunRefusedRequest>(request);
}

}  // namespace

RemoteServer::RemoteServer(Protocol protocol, Controller& controller, QObject* parent)
    : QObject(parent),
      protocol_(protocol),
      controller_(controller),
      server_(new Listener(this, [this](qintptr descriptor) { Accept(descriptor); })),
      positionTimer_(new QTimer(this)),
      housekeepingTimer_(new QTimer(this)),
      goToTimer_(new QTimer(this)),
      refillTimer_(new QTimer(this)) {
  clock_.start();
  if (protocol_ == Protocol::Stellarium) {
    positionTimer_->setInterval(kPositionIntervalMs);
    connect(positionTimer_, &QTimer::timeout, this, &RemoteServer::SendPositions);
  }
  housekeepingTimer_->setInterval(kHousekeepingIntervalMs);
  connect(housekeepingTimer_, &QTimer::timeout, this, &RemoteServer::Housekeep);
  goToTimer_->setSingleShot(true);
  connect(goToTimer_, &QTimer::timeout, this, &RemoteServer::ApplyDueGoTos);
  refillTimer_->setSingleShot(true);
  refillTimer_->setInterval(kGoToIntervalMs);
  connect(refillTimer_, &QTimer::timeout, this, &RemoteServer::RefillReadBudgets);
}

RemoteServer::~RemoteServer() {
  for (auto& client : clients_) {
    delete client->readNotifier;
    delete client->writeNotifier;
    if (client->fd >= 0) ::close(client->fd);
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
  housekeepingTimer_->start();
  return true;
}

bool RemoteServer::listening() const { return server_->isListening(); }

quint16 RemoteServer::port() const { return server_->serverPort(); }

int RemoteServer::clientCount() const {
  return static_cast<int>(
      std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return !c->dead && !c->closing; }));
}

void RemoteServer::Accept(qintptr descriptor) {
  const int fd = static_cast<int>(descriptor);
  if (clientCount() >= kMaxClients && !MakeRoom()) {
    ::close(fd);
    Sweep();
    return;
  }
  Prepare(fd);
  auto client = std::make_unique<Client>();
  client->fd = fd;
  client->id = ++lastClientId;
  client->lastHeardMs = NowMs();
  if (protocol_ == Protocol::Lx200) {
    client->session.emplace<remote::Lx200Session>(
        remote::Lx200Session::Firmware{"ORBITRAK", "5.01", "Jan 01 2026", "00:00:00"});
  } else {
    client->session.emplace<remote::StellariumSession>().SetLatestGoToOnly(true);
  }
  const uint64_t id = client->id;
  client->readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(client->readNotifier, &QSocketNotifier::activated, this, [this, id] { Readable(id); });
  client->writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
  client->writeNotifier->setEnabled(false);
  connect(client->writeNotifier, &QSocketNotifier::activated, this, [this, id] { Writable(id); });
  clients_.push_back(std::move(client));
  Sweep();
}

// All places are taken: first let connections the peer has already closed
// go, then the longest silent one if it has been silent long enough.
bool RemoteServer::MakeRoom() {
  for (auto& client : clients_) {
    // What it sent before it closed is answered first; a few chunks at most.
    for (int chunk = 0; chunk < 4 && !client->dead && !client->closing; ++chunk) {
      char byte;
      const ssize_t n = ::recv(client->fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      ReadOnce(*client);
    }
  }
  if (clientCount() < kMaxClients) return true;
  const int64_t now = NowMs();
  Client* silent = nullptr;
  for (auto& client : clients_) {
    if (client->dead || client->closing) continue;
    NoteTaken(*client);
    if (silent == nullptr || client->lastHeardMs < silent->lastHeardMs) silent = client.get();
  }
  if (silent == nullptr || now - silent->lastHeardMs <= kSilentBeforeEvictionMs) return false;
  Drop(*silent);
  return true;
}

void RemoteServer::Readable(uint64_t id) {
  if (Client* client = Find(id)) ReadOnce(*client);
  Sweep();
}

void RemoteServer::ReadOnce(Client& client) {
  char buffer[kReadChunkBytes];
  const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) Drop(client);
  } else if (n == 0) {
    // The client has ended its sending side: its last replies go, then it
    // is closed.
    client.readNotifier->setEnabled(false);
    BeginClose(client);
  } else {
    const int64_t now = NowMs();
    if (now - client.budgetSinceMs >= kGoToIntervalMs) {
      client.budgetSinceMs = now;
      client.readBudget = kReadBudgetBytes;
    }
    client.readBudget -= static_cast<int>(n);
    if (client.readBudget <= 0 && !client.closing) {
      client.readPaused = true;
      client.readNotifier->setEnabled(false);
      if (!refillTimer_->isActive()) refillTimer_->start();
    }
    if (!client.closing) Handle(client, buffer, static_cast<std::size_t>(n));
  }
}

void RemoteServer::RefillReadBudgets() {
  const int64_t now = NowMs();
  for (auto& client : clients_) {
    if (client->readPaused && !client->dead) {
      client->budgetSinceMs = now;
      client->readBudget = kReadBudgetBytes;
      client->readPaused = false;
      client->readNotifier->setEnabled(true);
    }
  }
}

void RemoteServer::Handle(Client& client, const char* bytes, std::size_t size) {
  const remote::TelescopeSnapshot now = controller_.RemoteSnapshot();
  const std::string_view view(bytes, size);
  const remote::SessionOutput out = std::visit([&](auto& session) { return session.Feed(view, now); }, client.session);
  const int64_t nowMs = NowMs();
  if (out.commands > 0) client.lastHeardMs = nowMs;
  const bool midCommand = std::visit([](const auto& session) { return session.midCommand(); }, client.session);
  if (!midCommand) {
    client.commandStartMs = -1;
  } else if (out.commands > 0 || client.commandStartMs < 0) {
    client.commandStartMs = nowMs;
  }
  if (!out.reply.empty()) Send(client, out.reply.data(), out.reply.size());
  if (client.dead) return;

  // Requests run in order; of go-tos only the latest waits for its turn. A
  // stop or sync replaces a go-to still waiting.
  const uint64_t id = client.id;
  for (const remote::Request& request : out.requests) {
    Client* c = Find(id);
    if (c == nullptr) return;
    if (IsGoTo(request)) {
      c->pendingGoTo = request;
      continue;
    }
    if (std::holds_alternative<remote::StopRequest>(request) || std::holds_alternative<remote::SyncRequest>(request))
      c->pendingGoTo.reset();
    controller_.ApplyRemoteRequest(request, id);
  }
  ApplyDueGoTos();
  if (out.close) {
    if (Client* c = Find(id)) BeginClose(*c);
  }
}

void RemoteServer::ApplyDueGoTos() {
  const int64_t now = NowMs();
  std::vector<std::pair<remote::Request, uint64_t>> due;
  for (auto& client : clients_) {
    if (client->dead || !client->pendingGoTo) continue;
    if (client->goToDone && now - client->lastGoToMs < kGoToIntervalMs) continue;
    due.emplace_back(std::move(*client->pendingGoTo), client->id);
    client->pendingGoTo.reset();
    client->lastGoToMs = now;
    client->goToDone = true;
  }
  for (const auto& [request, id] : due) controller_.ApplyRemoteRequest(request, id);
  ScheduleGoTos();
}

void RemoteServer::ScheduleGoTos() {
  int64_t wait = -1;
  const int64_t now = NowMs();
  for (const auto& client : clients_) {
    if (client->dead || !client->pendingGoTo) continue;
    const int64_t left = std::max<int64_t>(0, client->lastGoToMs + kGoToIntervalMs - now);
    wait = wait < 0 ? left : std::min(wait, left);
  }
  if (wait < 0) {
    goToTimer_->stop();
  } else if (!goToTimer_->isActive() || goToTimer_->remainingTime() > wait) {
    goToTimer_->start(static_cast<int>(wait));
  }
}

void RemoteServer::Send(Client& client, const char* bytes, std::size_t size) {
  if (client.dead) return;
  client.awaitingTake = true;
  if (!client.unsent.empty()) {
    client.unsent.append(bytes, size);
  } else {
    const ssize_t n = ::send(client.fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      Drop(client);
      return;
    }
    const std::size_t sent = n > 0 ? static_cast<std::size_t>(n) : 0;
    client.unsent.append(bytes + sent, size - sent);
  }
  if (static_cast<int64_t>(client.unsent.size()) > kMaxUnsentBytes) {  // asks, or is sent, without ever reading
    Drop(client);
    return;
  }
  client.writeNotifier->setEnabled(!client.unsent.empty());
}

void RemoteServer::Flush(Client& client) {
  while (!client.unsent.empty()) {
    const ssize_t n = ::send(client.fd, client.unsent.data(), client.unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
      Drop(client);
      return;
    }
    client.unsent.erase(0, static_cast<std::size_t>(n));
  }
  client.writeNotifier->setEnabled(!client.unsent.empty());
  if (client.closing && client.unsent.empty()) Drop(client);
}

void RemoteServer::Writable(uint64_t id) {
  if (Client* client = Find(id)) Flush(*client);
  Sweep();
}

// The replies already made still go; nothing more is read or answered.
void RemoteServer::BeginClose(Client& client) {
  if (client.dead) return;
  if (!client.closing) {
    client.closing = true;
    client.closingSinceMs = NowMs();
    client.pendingGoTo.reset();
  }
  if (client.unsent.empty()) Drop(client);
}

void RemoteServer::Drop(Client& client) {
  if (client.dead) return;
  client.dead = true;
  client.readNotifier->setEnabled(false);
  client.writeNotifier->setEnabled(false);
  client.readNotifier->deleteLater();
  client.writeNotifier->deleteLater();
  client.readNotifier = client.writeNotifier = nullptr;
  ::close(client.fd);
  client.fd = -1;
}

// Removes the closed clients and tells a change of the count.
void RemoteServer::Sweep() {
  std::vector<uint64_t> gone;
  std::erase_if(clients_, [&gone](const auto& c) {
    if (c->dead) gone.push_back(c->id);
    return c->dead;
  });
  for (const uint64_t id : gone) controller_.RemoteClientLeft(id);  // what it alone caused ends with it
  const int count = clientCount();
  if (count != reportedCount_) {
    reportedCount_ = count;
    emit clientsChanged(count);
  }
}

// Everything the client was sent has been taken off the network: it is
// there and reading.
void RemoteServer::NoteTaken(Client& client) {
  if (client.dead || !client.awaitingTake || !client.unsent.empty()) return;
  if (KernelQueue(client.fd) != 0) return;
  client.awaitingTake = false;
  client.lastHeardMs = NowMs();
}

void RemoteServer::Housekeep() {
  const int64_t now = NowMs();
  for (auto& client : clients_) {
    if (client->dead) continue;
    if (client->closing) {
      if (now - client->closingSinceMs > kClosingGraceMs) Drop(*client);  // never takes its last reply
      continue;
    }
    if (client->commandStartMs >= 0 && now - client->commandStartMs > kCommandTimeoutMs) {
      Drop(*client);
      continue;
    }
    NoteTaken(*client);
  }
  Sweep();
}

void RemoteServer::SendPositions() {
  if (clients_.empty()) return;
  const std::string message = remote::StellariumSession::PositionMessage(controller_.RemoteSnapshot());
  for (auto& client : clients_) {
    if (client->dead || client->closing) continue;
    NoteTaken(*client);
    Send(*client, message.data(), message.size());
  }
  Sweep();
}

RemoteServer::Client* RemoteServer::Find(uint64_t id) {
  const auto it = std::find_if(clients_.begin(), clients_.end(), [id](const auto& c) { return c->id == id; });
  return it == clients_.end() || (*it)->dead ? nullptr : it->get();
}

}  // namespace app
