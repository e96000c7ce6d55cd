#pragma once
// One planetarium server: a listening QTcpServer in the window's thread and,
// per client, its socket with notifiers of its own and one codec session. A
// client's bytes are answered at once from the telescope as the last tick
// left it; its requests go to the controller.
//
// Under real networks (phones that vanish from the Wi-Fi, clients that hang
// mid-command or flood go-tos):
// - at most kMaxClients at once; when all places are taken, the client that
//   has been silent longest (no whole command, none of what it was sent
//   taken off the network) for more than kSilentBeforeEvictionMs gives its
//   place to the newcomer, else the newcomer is refused;
// - every socket has TCP keepalive: a dead peer is dropped within minutes;
// - a command not ended within kCommandTimeoutMs of its start is dropped with
//   its connection; so is a line too long, a message of impossible length,
//   or more than kMaxUnsentBytes that the client has not taken;
// - at most kReadChunkBytes are read from one socket per event-loop turn and
//   kReadBudgetBytes per tick period (a flood waits in the network), and
//   of each client's go-tos at most the latest one per kGoToIntervalMs (one
//   tick) is carried out: the others are answered, but only the last counts;
// - a client that ends its sending side is answered for every whole command
//   it sent, then closed; a closed connection frees its place at once.

#include "remote/lx200_session.h"
#include "remote/stellarium_session.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QSocketNotifier;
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

  RemoteServer(Protocol protocol, Controller& controller, QObject* parent = nullptr);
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
  struct Client {
    int fd = -1;
    uint64_t id = 0;  // unique among the clients of all servers of the run
    QSocketNotifier* readNotifier = nullptr;
    QSocketNotifier* writeNotifier = nullptr;
    std::variant<remote::StellariumSession, remote::Lx200Session> session;
    std::string unsent;         // replies the kernel has not taken yet
    bool closing = false;       // sending its last replies, then closed
    bool dead = false;          // closed; removed at the end of the handler
    bool awaitingTake = false;  // something was sent since it last took all
    int64_t lastHeardMs = 0;    // a whole command, or all it was sent taken
    int64_t commandStartMs = -1;
    int64_t closingSinceMs = 0;
    std::optional<remote::Request> pendingGoTo;  // the latest go-to not yet carried out
    int64_t lastGoToMs = 0;
    int readBudget = kReadBudgetBytes;  // left in the period since budgetSinceMs
    int64_t budgetSinceMs = 0;
    bool readPaused = false;  // the budget is spent: not read until the refill
    bool goToDone = false;    // lastGoToMs holds a go-to
  };

  void Accept(qintptr descriptor);
  void Readable(uint64_t id);
  void ReadOnce(Client& client);
  void Writable(uint64_t id);
  void Handle(Client& client, const char* bytes, std::size_t size);
  void Send(Client& client, const char* bytes, std::size_t size);
  void Flush(Client& client);
  void BeginClose(Client& client);
  void Drop(Client& client);
  void Sweep();
  void Housekeep();
  void ApplyDueGoTos();
  void ScheduleGoTos();
  void NoteTaken(Client& client);
  void RefillReadBudgets();
  bool MakeRoom();
  int64_t NowMs() const { return clock_.elapsed(); }
  Client* Find(uint64_t id);

  Protocol protocol_;
  Controller& controller_;
  QTcpServer* server_;
  QTimer* positionTimer_;
  QTimer* housekeepingTimer_;
  QTimer* goToTimer_;
  QTimer* refillTimer_;
  QElapsedTimer clock_;
  int reportedCount_ = 0;
  std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace app
