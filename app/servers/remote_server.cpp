/*
 * Serves LX200 or Stellarium clients on a TCP port, with a codec session per connection, and
 * passes their requests to the controller. Bytes go from Readable through ReadOnce to Handle,
 * which queues replies through Send and holds go-tos back until ApplyDueGoTos finds them due. Drop
 * only marks a connection closed and Sweep erases it later, so references and loops over clients_
 * stay valid meanwhile; the handlers that can drop a client therefore end with Sweep. Callbacks
 * carry ids, which Find turns back into connections.
 */
#include "app/servers/remote_server.h"

#include "app/controller/controller.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

Q_LOGGING_CATEGORY(lcServers, "orbitrak.servers", QtInfoMsg)

// The kernel holds this much of the replies at most (it doubles the value
// for its own bookkeeping); beyond it the replies count as unsent.
constexpr int kSendBufferBytes = 16 * 1024;
// Time limits are checked at this step, so a close can come about 250 ms after its limit.
constexpr int kHousekeepingIntervalMs = 250;
// Clients are numbered across all servers, from 1 (0 names no client).
uint64_t lastClientId = 0;

// Hands each accepted descriptor to the server instead of wrapping it.
class Listener : public QTcpServer {
 public:
  explicit Listener(QObject* parent, std::function<void(qintptr)> accept)
      : QTcpServer(parent), accept_(std::move(accept)) {}

 protected:
  // The descriptor belongs to accept_ from here: RemoteServer::Accept either closes it or gives it
  // to a connection.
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
  // Probes find a dead peer on a quiet connection; the user timeout covers one with sent data
  // still unacknowledged.
  SetOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, RemoteServer::kKeepAliveIdleSeconds);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, RemoteServer::kKeepAliveIntervalSeconds);
  SetOption(fd, IPPROTO_TCP, TCP_KEEPCNT, RemoteServer::kKeepAliveProbes);
  SetOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, RemoteServer::kUserTimeoutMs);
  SetOption(fd, SOL_SOCKET, SO_SNDBUF, kSendBufferBytes);
}

// These three kinds share the client's one pendingGoTo slot, so whichever comes last replaces the
// one waiting.
bool IsGoTo(const remote::Request& request) {
  return std::holds_alternative<remote::GoToRequest>(request) ||
         std::holds_alternative<remote::BelowHorizonRequest>(request) ||
         std::holds_alternative<remote::SunRefusedRequest>(request);
}

}  // namespace

RemoteServer::RemoteServer(Protocol protocol, Controller& controller, QObject* parent, TimeSource time)
    : QObject(parent),
      protocol_(protocol),
      controller_(controller),
      server_(new Listener(this, [this](qintptr descriptor) { Accept(descriptor); })),
      positionTimer_(new QTimer(this)),
      housekeepingTimer_(new QTimer(this)),
      goToTimer_(new QTimer(this)),
      refillTimer_(new QTimer(this)),
      time_(std::move(time)) {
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

RemoteServer::~RemoteServer() = default;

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

// Closing connections are still in clients_ but not counted, so the vector can hold more than
// kMaxClients.
int RemoteServer::clientCount() const {
  return static_cast<int>(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return c->open(); }));
}

void RemoteServer::Accept(qintptr descriptor) {
  const int fd = static_cast<int>(descriptor);
  if (clientCount() >= kMaxClients && !MakeRoom()) {
    qCDebug(lcServers) << name() << "newcomer refused: all places taken, none silent long enough";
    ::close(fd);
    Sweep();
    return;
  }
  Prepare(fd);
  const uint64_t id = ++lastClientId;
  Connection::Session session;
  if (protocol_ == Protocol::Lx200) {
    session.emplace<remote::Lx200Session>(
        remote::Lx200Session::Firmware{"ORBITRAK", "5.01", "Jan 01 2026", "00:00:00"});
  } else {
    session.emplace<remote::StellariumSession>().SetLatestGoToOnly(true);
  }
  // The callbacks hold the id, not the connection: a late call for a client already gone gets
  // nullptr from Find().
  auto client = std::make_unique<Connection>(
      fd, id, std::move(session), NowMs(), this, [this, id] { Readable(id); }, [this, id] { Writable(id); });
  client->readBudget = kReadBudgetBytes;
  clients_.push_back(std::move(client));
  Sweep();
}

int64_t RemoteServer::SilentSinceMs(const Connection& client) const {
  if (protocol_ == Protocol::Lx200) return client.lastHeardMs;
  // The later time counts: a last command at 10000 and queue movement at 12000 mean silent since
  // 12000. lastHeardMs is left out because NoteTaken moves it on mere acknowledgement.
  return std::max(client.lastCommandMs, client.lastDrainedMs);
}

// All places are taken: first let connections the peer has already closed
// go, then the longest silent one if it has been silent long enough.
bool RemoteServer::MakeRoom() {
  for (auto& client : clients_) {
    // What it sent before it closed is answered first; a few chunks at most.
    for (int chunk = 0; chunk < 4 && client->state() == Connection::State::Reading; ++chunk) {
      char byte;
      // Looks without taking. No data yet means a quiet connection and ends the loop; data, an end
      // of input or an error is left for ReadOnce to deal with.
      const ssize_t n = ::recv(client->fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      ReadOnce(*client);
    }
  }
  if (clientCount() < kMaxClients) return true;
  const int64_t now = NowMs();
  Connection* silent = nullptr;
  for (auto& client : clients_) {
    if (!client->open()) continue;
    NoteTaken(*client);
    if (silent == nullptr || SilentSinceMs(*client) < SilentSinceMs(*silent)) silent = client.get();
  }
  const int64_t limit = protocol_ == Protocol::Lx200 ? kSilentBeforeEvictionMs : kStellariumSilentBeforeEvictionMs;
  // Silence of exactly the limit is not enough: an LX200 client can go at 5001 ms, not at 5000.
  if (silent == nullptr || now - SilentSinceMs(*silent) <= limit) return false;
  Drop(*silent, CloseReason::EvictedForNewcomer);
  return true;
}

void RemoteServer::Readable(uint64_t id) {
  if (Connection* client = Find(id)) ReadOnce(*client);
  Sweep();
}

void RemoteServer::ReadOnce(Connection& client) {
  if (client.state() == Connection::State::ReadPaused || client.closed()) return;  // read at the refill
  char buffer[kReadChunkBytes];
  const Connection::Received got = client.Receive(buffer, sizeof buffer);
  switch (got.kind) {
    case Connection::Received::Kind::Nothing:
      return;
    case Connection::Received::Kind::Failed:
      Drop(client, CloseReason::ReceiveFailed);
      return;
    case Connection::Received::Kind::EndOfInput:
      // The client has ended its sending side: its last replies go, then it
      // is closed.
      BeginClose(client, true);
      return;
    case Connection::Received::Kind::Bytes:
      break;
  }
  const int64_t now = NowMs();
  // A new period starts with the first read at least 50 ms after the last one began. Within a
  // period eight full chunks of 2048 use up the 16384 bytes, so the eighth pauses the socket; its
  // own bytes are still handled below.
  if (now - client.budgetSinceMs >= kGoToIntervalMs) {
    client.budgetSinceMs = now;
    client.readBudget = kReadBudgetBytes;
  }
  client.readBudget -= static_cast<int>(got.size);
  if (client.state() != Connection::State::Reading) return;  // closing: read and ignored
  if (client.readBudget <= 0) {
    client.PauseReading();
    if (!refillTimer_->isActive()) refillTimer_->start();
  }
  Handle(client, buffer, got.size);
}

// One shot serves every paused client, including one paused just before it, which then waits less
// than a full period.
void RemoteServer::RefillReadBudgets() {
  const int64_t now = NowMs();
  for (auto& client : clients_) {
    if (client->state() != Connection::State::ReadPaused) continue;
    client->budgetSinceMs = now;
    client->readBudget = kReadBudgetBytes;
    client->ResumeReading();
  }
}

// Feeds one chunk to the session. All commands in the chunk are answered from the same snapshot,
// and the replies are queued before the requests are carried out.
void RemoteServer::Handle(Connection& client, const char* bytes, std::size_t size) {
  const remote::TelescopeSnapshot now = controller_.RemoteSnapshot();
  const std::string_view view(bytes, size);
  const remote::SessionOutput out =
      std::visit([&](auto& session) { return session.Feed(view, now); }, client.session());
  const int64_t nowMs = NowMs();
  if (out.commands > 0) client.lastHeardMs = client.lastCommandMs = nowMs;
  const bool midCommand = std::visit([](const auto& session) { return session.midCommand(); }, client.session());
  // The start is kept while bytes trickle in, so they gain no time: a command begun at 1000 and
  // still open is dropped once the clock passes 11000, whatever came at 6000. It is set anew when
  // a chunk ends one command and begins another.
  if (!midCommand) {
    client.commandStartMs = -1;
  } else if (out.commands > 0 || client.commandStartMs < 0) {
    client.commandStartMs = nowMs;
  }
  if (!out.reply.empty()) Send(client, out.reply);
  // Send() may have closed the client; its requests are then not carried out.
  if (client.closed()) return;

  // Requests run in order; of go-tos only the latest waits for its turn. A
  // stop replaces a go-to still waiting; a sync comes after it (":MS#:CM#"
  // syncs on the go-to's star, once the slew there is over).
  const uint64_t id = client.id();
  for (const remote::Request& request : out.requests) {
    Connection* c = Find(id);
    if (c == nullptr) return;
    if (IsGoTo(request)) {
      c->pendingGoTo = request;
      continue;
    }
    if (std::holds_alternative<remote::StopRequest>(request)) c->pendingGoTo.reset();
    if (std::holds_alternative<remote::SyncRequest>(request) && c->pendingGoTo) {
      // The waiting go-to is handed over early, whatever is left of its interval, to keep it ahead
      // of the sync. lastGoToMs still counts it against the next one.
      const remote::Request goTo = std::move(*c->pendingGoTo);
      c->pendingGoTo.reset();
      c->lastGoToMs = NowMs();
      controller_.ApplyRemoteRequest(goTo, id);
    }
    controller_.ApplyRemoteRequest(request, id);
  }
  ApplyDueGoTos();
  if (out.close) {
    if (Connection* c = Find(id)) {
      qCDebug(lcServers) << name() << "client" << id << "closing:" << CloseReasonText(CloseReason::LineTooLong);
      BeginClose(*c, false);
    }
  }
}

// Takes the due go-tos out first and applies them after the loop, so nothing the controller sets
// off can disturb the walk over clients_. One applied at 1000 holds the same client's next until
// 1050.
void RemoteServer::ApplyDueGoTos() {
  const int64_t now = NowMs();
  std::vector<std::pair<remote::Request, uint64_t>> due;
  for (auto& client : clients_) {
    if (client->closed() || !client->pendingGoTo) continue;
    if (client->lastGoToMs && now - *client->lastGoToMs < kGoToIntervalMs) continue;
    due.emplace_back(std::move(*client->pendingGoTo), client->id());
    client->pendingGoTo.reset();
    client->lastGoToMs = now;
  }
  for (const auto& [request, id] : due) controller_.ApplyRemoteRequest(request, id);
  ScheduleGoTos();
}

void RemoteServer::ScheduleGoTos() {
  int64_t wait = -1;
  const int64_t now = NowMs();
  for (const auto& client : clients_) {
    if (client->closed() || !client->pendingGoTo) continue;
    // With a last go-to at 1000 and now at 1020, 30 ms are left. A client that has had none gets
    // 0.
    const int64_t left =
        std::max<int64_t>(0, client->lastGoToMs.value_or(now - kGoToIntervalMs) + kGoToIntervalMs - now);
    wait = wait < 0 ? left : std::min(wait, left);
  }
  if (wait < 0) {
    goToTimer_->stop();
  } else if (!goToTimer_->isActive() || goToTimer_->remainingTime() > wait) {
    // Reached only when no shot is set or the set one is too late. An earlier shot is kept: it
    // applies what is due and schedules the rest.
    goToTimer_->start(static_cast<int>(wait));
  }
}

// The one way replies go: queued behind what waits, sent as the network
// takes them.
void RemoteServer::Send(Connection& client, std::string_view bytes) {
  // The client may be closed on return, so a caller that goes on using it must check, as Handle
  // does.
  if (client.closed()) return;
  if (!client.Send(bytes, NowMs())) {
    Drop(client, CloseReason::SendFailed);
  } else if (static_cast<int64_t>(client.unsentBytes()) > kMaxUnsentBytes) {  // asks, or is sent, without reading
    Drop(client, CloseReason::TooMuchUnsent);
  }
}

void RemoteServer::Writable(uint64_t id) {
  if (Connection* client = Find(id)) {
    if (!client->Flush(NowMs())) {
      Drop(*client, CloseReason::SendFailed);
    } else if (client->state() == Connection::State::Closing && client->unsentBytes() == 0) {
      Drop(*client, CloseReason::PeerEnded);
    }
  }
  Sweep();
}

// The replies already made still go, and its last go-to is carried out;
// nothing more is answered.
void RemoteServer::BeginClose(Connection& client, bool inputEnded) {
  if (client.closed()) return;
  client.BeginClosing(NowMs(), inputEnded);
  // Carried out now rather than at its turn, because the connection may be gone by then. It leaves
  // the slot before the controller is called, so it cannot be applied twice.
  if (client.pendingGoTo) {
    const remote::Request request = std::move(*client.pendingGoTo);
    const uint64_t id = client.id();
    client.pendingGoTo.reset();
    client.lastGoToMs = NowMs();
    controller_.ApplyRemoteRequest(request, id);
    ScheduleGoTos();
  }
  // With replies still queued the connection stays: Writable drops it once they are sent, or
  // Housekeep after kClosingGraceMs.
  if (client.unsentBytes() == 0) Drop(client, CloseReason::PeerEnded);
}

// Leaves the connection in clients_ for Sweep, so the caller's reference stays valid. A second
// call does nothing, so the first reason is the one logged.
void RemoteServer::Drop(Connection& client, CloseReason reason) {
  if (client.closed()) return;
  qCDebug(lcServers) << name() << "client" << client.id() << "closed:" << CloseReasonText(reason);
  client.Close();
}

// Removes the closed clients and tells a change of the count.
void RemoteServer::Sweep() {
  // The ids are kept because the controller is told after the erase, when the connections no
  // longer exist.
  std::vector<uint64_t> gone;
  std::erase_if(clients_, [&gone](const auto& c) {
    if (c->closed()) gone.push_back(c->id());
    return c->closed();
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
void RemoteServer::NoteTaken(Connection& client) {
  // Each amount sent counts once: with 300 bytes sent and 200 noted, lastHeardMs moves when all
  // 300 are taken. Later calls see 300 on both sides and return, so an idle client still grows
  // silent.
  if (client.closed() || client.sentWhenTaken == client.sentBytes || client.SomethingUntaken()) return;
  client.sentWhenTaken = client.sentBytes;
  client.lastHeardMs = NowMs();
}

void RemoteServer::Housekeep() {
  const int64_t now = NowMs();
  for (auto& client : clients_) {
    if (client->closed()) continue;
    // A closing client is held to its grace time alone; the command limit no longer applies to it.
    if (client->state() == Connection::State::Closing) {
      if (now - client->closingSinceMs > kClosingGraceMs) Drop(*client, CloseReason::ClosingTimedOut);
      continue;
    }
    if (client->commandStartMs >= 0 && now - client->commandStartMs > kCommandTimeoutMs) {
      Drop(*client, CloseReason::CommandTimedOut);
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
    if (!client->open()) continue;
    // Has to come before Send(): the new position would itself be untaken and hide that the
    // earlier ones had arrived.
    NoteTaken(*client);
    Send(*client, message);
  }
  Sweep();
}

// A closed client not yet swept counts as gone; one that is closing is still found, so Writable
// can finish it.
RemoteServer::Connection* RemoteServer::Find(uint64_t id) {
  const auto it = std::find_if(clients_.begin(), clients_.end(), [id](const auto& c) { return c->id() == id; });
  return it == clients_.end() || (*it)->closed() ? nullptr : it->get();
}

}  // namespace app
