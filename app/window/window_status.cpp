// The window's status: the message across the whole width, and above it a
// row of permanent entries (the port, the simulated switch and step counts,
// the planetarium servers).

#include "app/window/main_window.h"

#include "app/controller/controller.h"
#include "app/controls/controls.h"
#include "app/window/design_widgets.h"
#include "app/controls/window_design.h"
#include "app/window/window_texts.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QIcon>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QAction>

#include <QFontMetrics>
#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace app {

namespace {

// The status bar in the colours of the window's captions: white on dark red
// (a contrast of 6.5 to 1), in the design's dialog font.
void PaintInDesignColours(QWidget* w) {
  QPalette p = w->palette();
  for (QPalette::ColorRole back : {QPalette::Window, QPalette::Button}) p.setColor(back, ToQColor(kDarkRed));
  for (QPalette::ColorRole fore : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    p.setColor(fore, ToQColor(kWhite));
  p.setColor(QPalette::Base, ToQColor(kMaroon));
  p.setColor(QPalette::Light, ToQColor(kRed));
  p.setColor(QPalette::Midlight, ToQColor(kRed));
  p.setColor(QPalette::Dark, ToQColor(kMaroon));
  p.setColor(QPalette::Mid, ToQColor(kMaroon));
  p.setColor(QPalette::Shadow, ToQColor(kMaroon));
  w->setPalette(p);
  w->setAutoFillBackground(true);
  w->setBackgroundRole(QPalette::Window);
  w->setFont(DesignFont(DesignRow{"status", Kind::CaptionBox}));
}

// The row of status entries, flat in its colour as the panels are (the
// style's toolbar gradient would lighten it).
class StatusRow : public QToolBar {
 public:
  explicit StatusRow(QWidget* parent) : QToolBar(QStringLiteral("Stan"), parent) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), palette().color(QPalette::Window)); }
};

// The row's extension button in the status bar's light colour: the style's
// grey chevrons hardly show on dark red.
QIcon LightChevrons(QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ToQColor(kWhite), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const double h = size.height(), w = size.width();
  for (double x : {0.2 * w, 0.5 * w}) {
    painter.drawPolyline(QPolygonF{{x, 0.25 * h}, {x + 0.25 * w, 0.5 * h}, {x, 0.75 * h}});
  }
  return QIcon(pixmap);
}

// Digits of a count, without its sign.
int DigitsOf(int64_t count) {
  int digits = 1;
  for (uint64_t rest = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count); rest >= 10;
       rest /= 10) {
    ++digits;
  }
  return digits;
}

QString StepsText(int64_t raAz, int64_t decAlt) { return QStringLiteral("Ra/Az %1, Dec/Alt %2").arg(raAz).arg(decAlt); }

}  // namespace

QAction* MainWindow::addStatusEntry(QWidget* entry) {
  entry->setContentsMargins(2, 0, 4, 0);
  return statusEntries_->addWidget(entry);  // the row shows and hides it by this action
}

void MainWindow::settleStatusRow() {
  // While a pass runs no event is handled, so a text that grew would be
  // painted in its old place, cut. Laying the row out now gives each entry
  // its width, or puts it behind the extension button whole.
  if (statusEntries_ == nullptr || statusEntries_->layout() == nullptr) return;
  const QList<QAction*> actions = statusEntries_->actions();
  std::vector<QRect> before;
  for (QAction* action : actions) {
    QWidget* entry = statusEntries_->widgetForAction(action);
    before.push_back(entry != nullptr && entry->isVisible() ? entry->geometry() : QRect());
  }
  statusEntries_->layout()->activate();
  for (std::size_t i = 0; i < before.size(); ++i) {
    QWidget* entry = statusEntries_->widgetForAction(actions[static_cast<qsizetype>(i)]);
    const QRect now = entry != nullptr && entry->isVisible() ? entry->geometry() : QRect();
    if (now != before[i]) {
      statusEntries_->repaint();
      return;
    }
  }
}

void MainWindow::showStepCounts(int64_t raAz, int64_t decAlt) {
  // The counts keep one width, that of the longest values they may take:
  // seven digits and a sign on each axis (a good many turns of the mount),
  // more from the moment a count needs more. So no digit is ever cut and the
  // row does not jump while the mount moves.
  const int digits = std::max({7, DigitsOf(raAz), DigitsOf(decAlt)});
  const QString widest = QStringLiteral("Ra/Az -%1, Dec/Alt -%1").arg(QString(digits, QLatin1Char('0')));
  const QFontMetrics metrics = simulationLabel_->fontMetrics();
  const QString text = StepsText(raAz, decAlt);
  const QMargins margins = simulationLabel_->contentsMargins();
  const int width = std::max(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(text)) + margins.left() +
                    margins.right() + 2 * simulationLabel_->margin();
  if (width > stepsWidthPx_) {
    stepsWidthPx_ = width;
    simulationLabel_->setFixedWidth(width);
  }
  simulationLabel_->setText(text);
  simulationLabel_->setAccessibleName(
      QStringLiteral("Kroki symulowanego montażu: oś Ra/Az %1, oś Dec/Alt %2").arg(raAz).arg(decAlt));
}

void MainWindow::createStatusBar() {
  portLabel_ = new QLabel(this);
  portLabel_->setObjectName(QStringLiteral("portStatus"));
  driveSwitch_ = new QCheckBox(QStringLiteral("Napęd"), this);
  driveSwitch_->setObjectName(QStringLiteral("simulatedDriveSwitch"));
  driveSwitch_->setAccessibleName(QStringLiteral("Napęd włączony (symulacja)"));
  driveSwitch_->setToolTip(QStringLiteral("Przełącznik napędu symulowanego portu (styk 15)"));
  simulationLabel_ = new QLabel(this);
  simulationLabel_->setObjectName(QStringLiteral("simulatedSteps"));
  simulationLabel_->setToolTip(QStringLiteral("Kroki policzone przez symulowany montaż"));
  messageLabel_ = new MessageLabel(this);
  messageLabel_->setObjectName(QStringLiteral("message"));
  PaintInDesignColours(statusBar());
  // The message has the status bar's whole width; the port, the simulated
  // switch and the servers stand in a row of their own above it.
  statusBar()->addWidget(messageLabel_, 1);
  statusBar()->setSizeGripEnabled(false);
  statusEntries_ = new StatusRow(this);
  statusEntries_->setObjectName(QStringLiteral("statusEntries"));
  statusEntries_->setMovable(false);
  statusEntries_->setFloatable(false);
  statusEntries_->toggleViewAction()->setVisible(false);
  PaintInDesignColours(statusEntries_);
  addToolBar(Qt::BottomToolBarArea, statusEntries_);
  if (auto* more = statusEntries_->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
    more->setIcon(LightChevrons(QSize(12, 12)));
    more->setToolTip(QStringLiteral("Pozostałe wpisy stanu"));
    more->setAccessibleName(QStringLiteral("Pozostałe wpisy stanu"));
  }
  // The window keeps its designed width however long the entries grow; what
  // no longer fits goes behind the row's extension button.
  statusEntries_->setMaximumWidth(client_->width());
  setContextMenuPolicy(Qt::NoContextMenu);  // no menu to hide that row
  addStatusEntry(portLabel_);
  createPointingEntry();
  driveSwitchEntry_ = addStatusEntry(driveSwitch_);
  simulationEntry_ = addStatusEntry(simulationLabel_);
  createMountEntry();

  // The switch is read before every pulse of a running pass: off stops it.
  connect(driveSwitch_, &QCheckBox::toggled, this, [this](bool on) {
    if (drive::SimulatedPort* sim = controller_.port().Simulation()) sim->SetDriveEnabled(on);
  });
  // A failed write of a pass tells the listener on the drive thread, which
  // only marks the entry: the pass timer shows it from the window's thread.
  controller_.port().SetListener([this] {
    if (std::this_thread::get_id() == windowThread_) {
      refreshPortStatus();
    } else {
      portStatusStale_ = true;
    }
  });
  connect(passTimer_, &QTimer::timeout, this, [this] {
    if (portStatusStale_.exchange(false)) refreshPortStatus();
    if (simulationStale_.exchange(false)) showSimulatedSteps();
  });
  controller_.status().SetHook([this](const QString&) { messageLabel_->SetMessages(controller_.status().messages()); });
  refreshPortStatus();
}

void MainWindow::refreshPortStatus() {
  drive::PortLibrary& port = controller_.port();
  QString text = QString::fromStdString(port.Describe());
  const std::string error = port.LastError();
  drive::SimulatedPort* sim = port.Simulation();
  portLabel_->setText(text);
  QString tip = QString::fromStdString(error.empty() ? port.FallbackReason() : error);
  const QString priority = controller_.drive().PriorityNote();
  if (!priority.isEmpty()) tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + priority;
  portLabel_->setToolTip(tip);
  driveSwitchEntry_->setVisible(sim != nullptr);
  simulationEntry_->setVisible(sim != nullptr);
  if (sim != nullptr) {
    const QSignalBlocker block(driveSwitch_);
    driveSwitch_->setChecked(sim->DriveEnabled());
    // The counts change with every write of a pass, on the drive thread;
    // the window shows them at most every 30 ms, from its own thread.
    sim->SetChangeListener([this] {
      if (std::this_thread::get_id() != windowThread_) {
        simulationStale_ = true;  // the pass timer shows them
        return;
      }
      if (simulationRefreshQueued_.exchange(true)) return;
      QMetaObject::invokeMethod(this, [this] { showSimulatedSteps(); }, Qt::QueuedConnection);
    });
    simulationShown_ = {};
    showSimulatedSteps();
  }
  controller_.ReportPortError(QString::fromStdString(error));
}

void MainWindow::showSimulatedSteps() {
  const drive::SimulatedPort* sim = controller_.port().Simulation();
  if (sim == nullptr) {
    simulationRefreshQueued_ = false;
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  const auto wait = std::chrono::milliseconds(30) - (now - simulationShown_);
  if (wait > std::chrono::milliseconds(0)) {
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(wait) + std::chrono::milliseconds(1), this,
                       [this] { showSimulatedSteps(); });
    return;
  }
  simulationShown_ = now;
  // Cleared before the counts are read: a write after this shows again.
  simulationRefreshQueued_ = false;
  showStepCounts(sim->StepsRaAz(), sim->StepsDecAlt());
  settleStatusRow();
}

}  // namespace app
