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
#include <QTimer>
#include <QToolBar>
#include <QAction>

#include <chrono>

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

  connect(driveSwitch_, &QCheckBox::toggled, this, [this](bool on) {
    if (drive::SimulatedPort* sim = controller_.port().Simulation()) sim->SetDriveEnabled(on);
  });
  controller_.port().SetListener([this] { refreshPortStatus(); });
  controller_.SetMessageHook([this](const QString& text) { messageLabel_->SetMessage(text); });
  refreshPortStatus();
}

void MainWindow::refreshPortStatus() {
  drive::PortLibrary& port = controller_.port();
  QString text = QString::fromStdString(port.Describe());
  const std::string error = port.LastError();
  drive::SimulatedPort* sim = port.Simulation();
  portLabel_->setText(text);
  portLabel_->setToolTip(QString::fromStdString(error.empty() ? port.FallbackReason() : error));
  driveSwitchEntry_->setVisible(sim != nullptr);
  simulationEntry_->setVisible(sim != nullptr);
  if (sim != nullptr) {
    const QSignalBlocker block(driveSwitch_);
    driveSwitch_->setChecked(sim->DriveEnabled());
    // The counts change with every write of a pass; they are shown at most
    // every 30 ms while it runs, and once more when the window is idle again.
    auto showSteps = [this, sim] {
      simulationLabel_->setText(QStringLiteral("Ra/Az %1, Dec/Alt %2").arg(sim->StepsRaAz()).arg(sim->StepsDecAlt()));
    };
    sim->SetChangeListener([this, sim, showSteps] {
      const auto now = std::chrono::steady_clock::now();
      if (now - simulationShown_ >= std::chrono::milliseconds(30)) {
        simulationShown_ = now;
        showSteps();
        simulationLabel_->repaint();
      }
      if (!simulationRefreshQueued_) {
        simulationRefreshQueued_ = true;
        QTimer::singleShot(0, this, [this, sim, showSteps] {
          simulationRefreshQueued_ = false;
          if (controller_.port().Simulation() == sim) showSteps();
        });
      }
    });
    showSteps();
  }
  if (!error.empty()) messageLabel_->SetMessage(QString::fromStdString(error));
}

}  // namespace app
