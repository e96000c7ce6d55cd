// The alignment in the window: the status row's "Wyrównanie" entry that
// opens the alignment dialog, and where the simulated mount truly points,
// in its entry's tooltip and accessible name.

#include "app/window/main_window.h"

#include "app/controller/controller.h"
#include "app/window/alignment_dialog.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace app {

namespace {

constexpr int kSkyRefreshMs = 250;
const char kStepsTip[] = "Kroki policzone przez symulowany montaż";

}  // namespace

void MainWindow::createAlignmentEntry() {
  auto* button = new QToolButton(this);
  button->setObjectName(QStringLiteral("alignmentButton"));
  button->setText(QStringLiteral("Wyrównanie"));
  button->setAccessibleName(QStringLiteral("Wyrównanie"));
  button->setToolTip(QStringLiteral("Punkty wyrównania, model montażu i refrakcja"));
  button->setAutoRaise(true);
  connect(button, &QToolButton::clicked, this, [this] { openAlignmentDialog(); });
  addStatusEntry(button);

  skyTimer_ = new QTimer(this);
  connect(skyTimer_, &QTimer::timeout, this, [this] { refreshSimulatedSky(); });
  if (controller_.simulatedMountHasErrors()) skyTimer_->start(kSkyRefreshMs);
  refreshSimulatedSky();
}

AlignmentDialog* MainWindow::openAlignmentDialog() {
  if (alignmentDialog_ == nullptr) alignmentDialog_ = new AlignmentDialog(controller_, this);
  alignmentDialog_->refresh();
  alignmentDialog_->show();
  alignmentDialog_->raise();
  alignmentDialog_->activateWindow();
  return alignmentDialog_;
}

void MainWindow::refreshSimulatedSky() {
  const QString sky = controller_.SimulatedSkyText();
  const QString steps = QString::fromUtf8(kStepsTip);
  simulationLabel_->setToolTip(sky.isEmpty() ? steps : steps + QLatin1Char('\n') + sky);
  // The name says what the entry is; what it shows now is its description.
  simulationLabel_->setAccessibleName(QStringLiteral("Symulowany montaż"));
  simulationLabel_->setAccessibleDescription(sky.isEmpty() ? steps : steps + QStringLiteral("; ") + sky);
}

}  // namespace app
