#pragma once
// One planetarium server: a listening QTcpServer in the window's thread and,
// per client, its socket with notifiers of its own and one codec session. A
// client's bytes are answered at once from the telescope as the last tick
// left it; its requests go to the controller.
//
// Under real networks (phones that vanish from the Wi-Fi, clients that hang
// mid-command or flood go-tos):
// - at most kMaxClients at once; when all places are taken, the client that
//   has been silent longest gives its place to the newcomer, else the
//   newcomer is refused. An LX200 client is silent when it has sent no
//   whole command, nor taken off the network what it was sent, for more
//   than kSilentBeforeEvictionMs. A Stellarium client is sent positions
//   whether it reads them or not (its kernel acknowledges them all the
//   same), and sends go-tos only on demand: it is silent when it has sent
//   no whole command, and none of its unsent queue has gone, for more than
//   kStellariumSilentBeforeEvictionMs;
// - every socket has TCP keepalive: a dead peer is dropped within minutes;
// - a command not ended within kCommandTimeoutMs of its start is dropped with
//   its connection; so is a line too long, a message of impossible length,
//   or more than kMaxUnsentBytes that the client has not taken;
// - at most kReadChunkBytes are read from one socket per event-loop turn and
//   kReadBudgetBytes per tick period (a flood waits in the network), and
//   of each client's go-tos at most the latest one per kGoToIntervalMs (one
//   tick) is carried out: the others are answered, but only the last counts;
// - a client that ends its sending side is answered for every whole command
//   it sent, its last go-to is carried out, then it is closed; a closed
//   connection frees its place at once.
// Every close the server makes is logged with its reason at debug level
// (category "orbitrak.servers").

#include "app/servers/client_connection.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QTcpServer;
class QTimer;

namespace app {

class Controller;

enum class Protocol { Lx200, Stellarium };

class RemoteServer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxClients = 8;
  // A client that leaves this much unsent (not taken by the network) is
  // taken as gone.
  static constexpr int64_t kMaxUnsentBytes = 64 * 1024;
  // Stellarium clients get the position this often.
  static constexpr int kPositionIntervalMs = 500;
  // A client silent this long may lose its place to a newcomer.
  static constexpr int kSilentBeforeEvictionMs = 5000;
  static constexpr int kStellariumSilentBeforeEvictionMs = 60000;
  // A command must be ended this soon after its first byte.
  static constexpr int kCommandTimeoutMs = 10000;
  // A closing connection waits this long at most for its last reply to go.
  static constexpr int kClosingGraceMs = 2000;
  // At most one go-to per client this often: the control tick's period.
  static constexpr int kGoToIntervalMs = 50;
  // Read from one socket per event-loop turn at most.
  static constexpr int kReadChunkBytes = 2048;
  // Read from one socket per kGoToIntervalMs at most; beyond it the socket
  // waits (and the client's sending with it) for the next period. Some 800
  // Stellarium go-tos or 4000 LX200 queries per tick.
  static constexpr int kReadBudgetBytes = 16 * 1024;
  // TCP keepalive: first probe after this much silence, then every
  // interval, dropped after so many unanswered; data that is not
  // acknowledged for the user timeout drops the connection too.
  static constexpr int kKeepAliveIdleSeconds = 30;
  static constexpr int kKeepAliveIntervalSeconds = 10;
  static constexpr int kKeepAliveProbes = 6;
  static constexpr int kUserTimeoutMs = 120000;

  // Milliseconds of a monotonic clock; the server's own unless one is given
  // (tests run it faster, or by hand).
  using TimeSource = std::function<int64_t()>;

  RemoteServer(Protocol protocol, Controller& controller, QObject* parent = nullptr, TimeSource time = {});
  ~RemoteServer() override;

  // Starts listening; false with `error` set when the port cannot be taken.
  bool Listen(const QHostAddress& address, quint16 port, QString* error);
  bool listening() const;
  quint16 port() const;
  // The clients that hold a place (not those closing).
  int clientCount() const;
  Protocol protocol() const { return protocol_; }
  // "LX200" or "Stellarium".
  QString name() const;

  // Sends the position to every Stellarium client now (the timer does it
  // twice a second).
  void SendPositions();

 signals:
  void clientsChanged(int count);

 private:
  using Connection = ClientConnection;

  void Accept(qintptr descriptor);
  void Readable(uint64_t id);
  void ReadOnce(Connection& client);
  void Writable(uint64_t id);
  void Handle(Connection& client, const char* bytes, std::size_t size);
  void Send(Connection& client, std::string_view bytes);
  void BeginClose(Connection& client, bool inputEnded);
  void Drop(Connection& client, CloseReason reason);
  void Sweep();
  void Housekeep();
  void ApplyDueGoTos();
  void ScheduleGoTos();
  void NoteTaken(Connection& client);
  void RefillReadBudgets();
  bool MakeRoom();
  // Since when the client has been silent, as eviction counts it.
  int64_t SilentSinceMs(const Connection& client) const;
  int64_t NowMs() const { return time_ ? time_() : clock_.elapsed(); }
  Connection* Find(uint64_t id);

  Protocol protocol_;
  Controller& controller_;
  QTcpServer* server_;
  QTimer* positionTimer_;
  QTimer* housekeepingTimer_;
  QTimer* goToTimer_;
  QTimer* refillTimer_;
  QElapsedTimer clock_;
  TimeSource time_;
  int reportedCount_ = 0;
  std::vector<std::unique_ptr<Connection>> clients_;
};

}  // namespace app
