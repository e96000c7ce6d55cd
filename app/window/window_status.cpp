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
#include <QAction>

#include <chrono>
#include <thread>

namespace app {

QAction* MainWindow::addStatusEntry(QWidget* entry) {
  entry->setContentsMargins(2, 0, 4, 0);
  return statusEntries_->addWidget(entry);  // the row shows and hides it by this action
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
  // The message has the status bar's whole width; the port, the simulated
  // switch and the servers stand in a row of their own above it.
  statusBar()->addWidget(messageLabel_, 1);
  statusBar()->setSizeGripEnabled(false);
  statusEntries_ = new QToolBar(QStringLiteral("Stan"), this);
  statusEntries_->setObjectName(QStringLiteral("statusEntries"));
  statusEntries_->setMovable(false);
  statusEntries_->setFloatable(false);
  statusEntries_->toggleViewAction()->setVisible(false);
  addToolBar(Qt::BottomToolBarArea, statusEntries_);
  // The window keeps its designed width however long the entries grow; what
  // no longer fits goes behind the row's extension button.
  statusEntries_->setMaximumWidth(client_->width());
  setContextMenuPolicy(Qt::NoContextMenu);  // no menu to hide that row
  addStatusEntry(portLabel_);
  driveSwitchEntry_ = addStatusEntry(driveSwitch_);
  simulationEntry_ = addStatusEntry(simulationLabel_);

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
  controller_.SetMessageHook([this](const QString& text) { messageLabel_->SetMessage(text); });
  refreshPortStatus();
}

void MainWindow::refreshPortStatus() {
  drive::PortLibrary& port = controller_.port();
  QString text = QString::fromStdString(port.Describe());
  const std::string error = port.LastError();
  drive::SimulatedPort* sim = port.Simulation();
  portLabel_->setText(text);
  QString tip = QString::fromStdString(error.empty() ? port.FallbackReason() : error);
  const QString priority = controller_.drivePriorityNote();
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
  if (!error.empty()) messageLabel_->SetMessage(QString::fromStdString(error));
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
  simulationLabel_->setText(QStringLiteral("Ra/Az %1, Dec/Alt %2").arg(sim->StepsRaAz()).arg(sim->StepsDecAlt()));
}

}  // namespace app
