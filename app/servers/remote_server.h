#pragma once
// One planetarium server: a QTcpServer in the window's thread, one codec
// session per client. A client's bytes are answered at once from the
// telescope as the last tick left it; its requests go to the controller.
// At most kMaxClients at once; a client that sends a line too long, a
// message of impossible length, or stops reading what it is sent is closed.

#include "remote/lx200_session.h"
#include "remote/stellarium_session.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace app {

class Controller;

enum class Protocol { Lx200, Stellarium };

class RemoteServer : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxClients = 8;
  // A client that leaves this much unread is taken as gone.
  static constexpr qint64 kMaxUnsentBytes = 64 * 1024;
  // Stellarium clients get the position this often.
  static constexpr int kPositionIntervalMs = 500;

  RemoteServer(Protocol protocol, Controller& controller, QObject* parent = nullptr);
  ~RemoteServer() override;

  // Starts listening; false with `error` set when the port cannot be taken.
  bool Listen(const QHostAddress& address, quint16 port, QString* error);
  bool listening() const;
  quint16 port() const;
  int clientCount() const { return static_cast<int>(clients_.size()); }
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
    QTcpSocket* socket = nullptr;
    std::variant<remote::StellariumSession, remote::Lx200Session> session;
    bool closing = false;
    uint64_t id = 0;  // unique among the clients of all servers of the run
  };

  void Accept();
  void Read(Client& client);
  void Close(Client& client);
  void Forget(QTcpSocket* socket);
  Client* Find(QTcpSocket* socket);

  Protocol protocol_;
  Controller& controller_;
  QTcpServer* server_;
  QTimer* positionTimer_;
  std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace app
