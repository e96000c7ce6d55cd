// The alignment in the window: the status row's "Wyrównanie" entry that
// opens the alignment dialog (beside the window, or where it covers none of
// the controls the night's work needs), and where the simulated mount truly
// points, in its entry's tooltip and accessible name.

#include "app/window/main_window.h"

#include "app/controller/controller.h"
#include "app/window/alignment_dialog.h"
#include "app/window/dialog_place.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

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

QVector<QWidget*> MainWindow::nightWorkControls() const {
  QVector<QWidget*> controls;
  for (const char* name : {"RA1", "RA2", "RA3", "De1", "De2", "De3", "VScroll7", "VScroll8", "VScroll9", "VScroll10",
                           "VScroll11", "VScroll12", "Command4", "Command5", "Command6", "Command7"}) {
    if (QWidget* widget = widgetFor(QString::fromLatin1(name))) controls << widget;
  }
  if (driveSwitch_ != nullptr) controls << driveSwitch_;
  return controls;
}

namespace {

QVector<QRect> OnScreen(const QVector<QWidget*>& widgets) {
  QVector<QRect> rects;
  for (const QWidget* w : widgets) {
    if (w->isVisible()) rects << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  }
  return rects;
}

bool CoversAny(const QRect& frame, const QVector<QRect>& rects) {
  return std::any_of(rects.begin(), rects.end(), [&](const QRect& r) { return frame.intersects(r); });
}

}  // namespace

void MainWindow::placeAlignmentDialog(const QRect& available) {
  AlignmentDialog* dialog = alignmentDialog_;
  if (dialog == nullptr) return;
  // The window manager frames the dialog as it frames this window.
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  const QSize frame(outer.width() - inner.width(), outer.height() - inner.height());
  const QRect place = DialogPlaceBeside(outer, dialog->sizeHint() + frame, dialog->minimumSizeHint() + frame, available,
                                        OnScreen(nightWorkControls()));
  dialog->resize(place.size() - frame);
  dialog->move(place.topLeft());
}

AlignmentDialog* MainWindow::openAlignmentDialog() {
  const bool first = alignmentDialog_ == nullptr;
  if (first) alignmentDialog_ = new AlignmentDialog(controller_, this);
  alignmentDialog_->refresh();
  // Where it opens: beside the window at first, and again when the window
  // has moved under where it was left.
  if (!alignmentDialog_->isVisible() && screen() != nullptr &&
      (first || CoversAny(alignmentDialog_->frameGeometry(), OnScreen(nightWorkControls())))) {
    placeAlignmentDialog(screen()->availableGeometry());
  }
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
