#pragma once
// The control channel's server: a Unix-domain socket of the user's own
// (mode 0600, and every peer's credentials checked: a client of another
// user is closed at once) and, when asked on the command line, a TCP port on
// the loopback address for an indiserver elsewhere on this computer. Each
// client's lines are answered at once from the telescope as the last tick
// left it; its requests go to the controller; a client that asked for the
// stream gets the state every kStateIntervalMs. A line that is no command
// closes that client and nothing else.

#include "remote/control_channel.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class QLocalServer;
class QTcpServer;
class QTimer;

namespace app {

class Controller;

class ControlServer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kStateIntervalMs = 200;
  static constexpr int kMaxClients = 8;
  // A client that leaves this much unread is taken as gone.
  static constexpr int64_t kMaxUnsentBytes = 256 * 1024;
  static constexpr int kReadChunkBytes = 16 * 1024;

  explicit ControlServer(Controller& controller, QObject* parent = nullptr);
  ~ControlServer() override;

  // Listens on the socket at `path`. A socket left by a program that has
  // gone is replaced; one another program answers on is left alone (false,
  // with `error` set).
  bool ListenLocal(const QString& path, QString* error);
  // Listens on `port` of `address` (the loopback unless told).
  bool ListenTcp(const QHostAddress& address, quint16 port, QString* error);
  QString socketPath() const;
  quint16 tcpPort() const;
  int clientCount() const { return static_cast<int>(clients_.size()); }

  // The user whose clients the local socket accepts: this program's.
  void SetAllowedUser(uid_t user) { allowedUser_ = user; }

  // Sends the state to every client that watches (the timer does it).
  void SendStates();

 signals:
  void clientsChanged(int count);

 private:
  struct Client {
    QIODevice* socket = nullptr;
    uint64_t id = 0;
    remote::ControlSession session;
  };

  void AcceptLocal();
  void AcceptTcp();
  void Add(QIODevice* socket);
  void Readable(uint64_t id);
  void Write(Client& client, const std::string& bytes);
  void Drop(uint64_t id);
  Client* Find(uint64_t id);

  Controller& controller_;
  QLocalServer* local_;
  QTcpServer* tcp_;
  QTimer* stateTimer_;
  uid_t allowedUser_;
  uint64_t lastId_ = 0;
  std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace app
