/*
 * Turns the program's arguments into addresses and ports, runs the two planetarium servers on them
 * and keeps one label per server up to date. ParseRemoteOptions either returns a full set of
 * options or returns nullopt with one text filled in: an error, the help or the version.
 * RemoteServers keeps a copy of the options, and nothing listens until Start is called. Start and
 * ShowIn may come in either order, because both end in Refresh, which passes over labels that do
 * not exist yet. Later changes in the number of clients reach Refresh through signals.
 */
#include "app/servers/remote_servers.h"

#include "app/controller/controller.h"

#include <QCommandLineParser>
#include <QLabel>
#include <QStatusBar>

namespace app {

namespace {

// The range is checked before the cast: 65536 would otherwise wrap to 0, which means "server off".
// 65535 passes, and so does 0; an empty text, a negative number or a word gives nullopt.
std::optional<quint16> PortOf(const QString& text) {
  bool ok = false;
  const uint value = text.toUInt(&ok);
  if (!ok || value > 65535) return std::nullopt;
  return static_cast<quint16>(value);
}

}  // namespace

std::optional<RemoteOptions> ParseRemoteOptions(const QStringList& arguments, QString* error, QString* helpText,
                                                QString* versionText) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Sterownik teleskopu. Programy planetarium (Stellarium, KStars/INDI, SkySafari) "
                     "mogą nim kierować przez LX200 i protokół Stellarium."));
  // parse() only records this option and the version option; the isSet checks below act on them.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Pokazuje ten opis opcji i kończy."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Pokazuje nazwę i wersję programu i kończy."));
  parser.addOption(help);
  parser.addOption(version);
  // The defaults given to the parser replace those in RemoteOptions, since the fields are
  // overwritten at the end. The two sets have to be changed together.
  const QCommandLineOption listen(QStringLiteral("listen"),
                                  QStringLiteral("Adres, na którym serwery czekają na klientów (domyślnie 127.0.0.1; "
                                                 "0.0.0.0: wszystkie sieci)."),
                                  QStringLiteral("ADRES"), QStringLiteral("127.0.0.1"));
  const QCommandLineOption lx200(QStringLiteral("lx200-port"),
                                 QStringLiteral("Port serwera LX200 (domyślnie 4030; 0 wyłącza)."), QStringLiteral("N"),
                                 QStringLiteral("4030"));
  const QCommandLineOption stellarium(QStringLiteral("stellarium-port"),
                                      QStringLiteral("Port serwera Stellarium (domyślnie 10001; 0 wyłącza)."),
                                      QStringLiteral("N"), QStringLiteral("10001"));
  // Has no default value, so without the option value() gives an empty string, which is passed on
  // as it is.
  const QCommandLineOption controlSocket(
      QStringLiteral("control-socket"),
      QStringLiteral("Gniazdo kanału sterowania (sterownik INDI; domyślnie orbitrak-control.sock w folderze "
                     "$XDG_RUNTIME_DIR)."),
      QStringLiteral("ŚCIEŻKA"));
  const QCommandLineOption controlPort(
      QStringLiteral("control-port"),
      QStringLiteral("Port TCP kanału sterowania, tylko na 127.0.0.1 (domyślnie 0: brak)."), QStringLiteral("N"),
      QStringLiteral("0"));
  parser.addOption(listen);
  parser.addOption(lx200);
  parser.addOption(stellarium);
  parser.addOption(controlSocket);
  parser.addOption(controlPort);
  // parse() reports a bad command line by returning false, while process() would end the program
  // itself. An unknown option stops here, even when --help stands beside it.
  if (!parser.parse(arguments)) {
    *error = parser.errorText();
    return std::nullopt;
  }
  // Help comes before the version and before the checks of values: "--help --lx200-port=abc" gives
  // the help, not a port error.
  if (parser.isSet(help)) {
    *helpText = parser.helpText();
    return std::nullopt;
  }
  if (parser.isSet(version)) {
    const QString text = QStringLiteral("ORBITRAK %1\n").arg(QStringLiteral(ORBITRAK_VERSION));
    // A caller that passes no versionText gets the version in helpText, so both can be printed the
    // same way.
    if (versionText != nullptr) {
      *versionText = text;
    } else {
      *helpText = text;
    }
    return std::nullopt;
  }
  // The program opens no files and takes no names: a word that is no option
  // is a typing error (a missing "--", a value after its option's "=").
  if (const QStringList stray = parser.positionalArguments(); !stray.isEmpty()) {
    *error = QStringLiteral("Nieoczekiwany argument „%1”: program przyjmuje tylko opcje").arg(stray.first());
    return std::nullopt;
  }
  RemoteOptions options;
  // Takes a numeric IPv4 or IPv6 address only; a host name such as "localhost" is refused, as
  // nothing is looked up.
  if (!options.address.setAddress(parser.value(listen))) {
    *error = QStringLiteral("--listen: „%1” nie jest adresem IP").arg(parser.value(listen));
    return std::nullopt;
  }
  const std::optional<quint16> lx200Port = PortOf(parser.value(lx200));
  const std::optional<quint16> stellariumPort = PortOf(parser.value(stellarium));
  if (!lx200Port) {
    *error = QStringLiteral("--lx200-port: „%1” nie jest numerem portu 0..65535").arg(parser.value(lx200));
    return std::nullopt;
  }
  if (!stellariumPort) {
    *error = QStringLiteral("--stellarium-port: „%1” nie jest numerem portu 0..65535").arg(parser.value(stellarium));
    return std::nullopt;
  }
  const std::optional<quint16> control = PortOf(parser.value(controlPort));
  if (!control) {
    *error = QStringLiteral("--control-port: „%1” nie jest numerem portu 0..65535").arg(parser.value(controlPort));
    return std::nullopt;
  }
  options.lx200Port = *lx200Port;
  options.stellariumPort = *stellariumPort;
  options.controlPort = *control;
  options.controlSocket = parser.value(controlSocket);
  return options;
}

// The controller is held by reference and has to outlive this object.
RemoteServers::RemoteServers(Controller& controller, const RemoteOptions& options, QObject* parent)
    : QObject(parent),
      controller_(controller),
      options_(options),
      lx200_(Protocol::Lx200, controller),
      stellarium_(Protocol::Stellarium, controller) {
  connect(&lx200_, &RemoteServer::clientsChanged, this, &RemoteServers::Refresh);
  connect(&stellarium_, &RemoteServer::clientsChanged, this, &RemoteServers::Refresh);
}

void RemoteServers::Start() {
  // The problem text is cleared before the port is looked at, so a server that is switched off, or
  // that starts on a second call, leaves no old message behind.
  const auto start = [this](RemoteServer& server, quint16 port, QString& problem) {
    problem.clear();
    if (port == 0) return;
    QString error;
    if (!server.Listen(options_.address, port, &error)) {
      problem = QStringLiteral("Serwer %1 nie działa: port %2 na %3 niedostępny (%4)")
                    .arg(server.name())
                    .arg(port)
                    .arg(options_.address.toString(), error);
    }
  };
  start(lx200_, options_.lx200Port, lx200Problem_);
  start(stellarium_, options_.stellariumPort, stellariumProblem_);
  // One failure is reported alone, two are joined as "first; second". With no failure the text
  // passed on is empty.
  QString problem = lx200Problem_;
  if (!stellariumProblem_.isEmpty())
    problem = problem.isEmpty() ? stellariumProblem_ : problem + "; " + stellariumProblem_;
  controller_.ReportServerProblem(problem);
  Refresh();
}

QString RemoteServers::StatusText(const RemoteServer& server) const {
  // A server that is off by choice and one whose port was taken look the same here; the reason for
  // a failure goes only to the controller, from Start.
  if (!server.listening()) return server.name() + QStringLiteral(": wył.");
  return QStringLiteral("%1 :%2 [%3]").arg(server.name()).arg(server.port()).arg(server.clientCount());
}

QString RemoteServers::StatusDescription(const RemoteServer& server) const {
  if (!server.listening()) return QStringLiteral("Serwer %1 wyłączony").arg(server.name());
  return QStringLiteral("Serwer %1 na %2, port %3, klienci: %4 (najwyżej %5)")
      .arg(server.name(), options_.address.toString())
      .arg(server.port())
      .arg(server.clientCount())
      .arg(RemoteServer::kMaxClients);
}

// The labels are made without a parent and handed to addEntry, which has to give them a place.
// This object never deletes them but keeps writing to them, so they must live as long as refreshes
// can come.
void RemoteServers::ShowIn(const std::function<void(QWidget*)>& addEntry) {
  lx200Label_ = new QLabel;
  lx200Label_->setObjectName(QStringLiteral("lx200Status"));
  stellariumLabel_ = new QLabel;
  stellariumLabel_->setObjectName(QStringLiteral("stellariumStatus"));
  addEntry(lx200Label_);
  addEntry(stellariumLabel_);
  Refresh();
}

void RemoteServers::Refresh() {
  // The bar is narrow: the short text shows, the whole one is the tooltip and
  // what assistive tools read.
  const auto show = [this](QLabel* label, const RemoteServer& server) {
    // Null until ShowIn has run; Start and client signals may come before that.
    if (label == nullptr) return;
    label->setText(StatusText(server));
    label->setToolTip(StatusDescription(server));
    label->setAccessibleName(StatusDescription(server));
  };
  show(lx200Label_, lx200_);
  show(stellariumLabel_, stellarium_);
}

}  // namespace app
