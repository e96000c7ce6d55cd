#pragma once
// The two planetarium servers as the program runs them: where they listen
// (the command line), their start, and their entries in the status bar.

#include "app/servers/remote_server.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QStatusBar;

namespace app {

class Controller;

struct RemoteOptions {
  QHostAddress address = QHostAddress::LocalHost;  // 127.0.0.1 only unless told
  quint16 lx200Port = 4030;                        // 0: no LX200 server
  quint16 stellariumPort = 10001;                  // 0: no Stellarium server
  QString controlSocket = {};                      // the control channel's socket; empty: the default
  quint16 controlPort = 0;                         // the control channel on TCP, loopback only; 0: none
};

// Reads --listen ADDRESS, --lx200-port N, --stellarium-port N,
// --control-socket PATH and --control-port N (and
// --help, --version) from the program's arguments. nullopt with `error` set
// for an unknown option or a value that is no address or no port;
// `helpText` is set when help was asked for, `versionText` (when given) when
// the version was.
std::optional<RemoteOptions> ParseRemoteOptions(const QStringList& arguments, QString* error, QString* helpText,
                                                QString* versionText = nullptr);

class RemoteServers : public QObject {
  Q_OBJECT

 public:
  RemoteServers(Controller& controller, const RemoteOptions& options, QObject* parent = nullptr);

  // Starts every server whose port is not 0. A port that cannot be taken
  // leaves that server off with a message; the program runs on.
  void Start();
  // Adds one entry per server to the status bar.
  // Puts the two entries into the window's row of status entries.
  void ShowIn(const std::function<void(QWidget*)>& addEntry);

  RemoteServer& lx200() { return lx200_; }
  RemoteServer& stellarium() { return stellarium_; }
  // The status bar text of a server: "LX200 :4030 [1]" (port, clients), and
  // its whole description for the tooltip.
  QString StatusText(const RemoteServer& server) const;
  QString StatusDescription(const RemoteServer& server) const;

 private:
  void Refresh();

  Controller& controller_;
  RemoteOptions options_;
  RemoteServer lx200_;
  RemoteServer stellarium_;
  QString lx200Problem_, stellariumProblem_;
  QLabel* lx200Label_ = nullptr;
  QLabel* stellariumLabel_ = nullptr;
};

}  // namespace app
