// Where the mount points, in the status row: the right ascension and
// declination the model has (those the planetarium clients read) and,
// during a slew, an entry of its own with how long the slew still takes.

#include "app/window/main_window.h"

#include "app/controller/controller.h"
#include "app/controller/pointing_text.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QTimer>

#include <algorithm>

namespace app {

namespace {

// The seconds of right ascension and of the countdown change a few times a
// second at most.
constexpr int kPointingRefreshMs = 250;

// The label's width for the wider of its text and `widest`, never less than
// it had: the row does not jump with every second.
void FitLabel(QLabel* label, const QString& text, const QString& widest) {
  const QFontMetrics metrics = label->fontMetrics();
  const QMargins margins = label->contentsMargins();
  const int width = std::max(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(text)) + margins.left() +
                    margins.right() + 2 * label->margin();
  if (width > label->minimumWidth()) label->setFixedWidth(width);
  label->setText(text);
  label->setAccessibleDescription(text);
}

}  // namespace

void MainWindow::createPointingEntry() {
  pointingLabel_ = new QLabel(this);
  pointingLabel_->setObjectName(QStringLiteral("mountPlace"));
  pointingLabel_->setToolTip(
      QStringLiteral("Gdzie wskazuje montaż według modelu: rektascensja i deklinacja, te same, które czytają "
                     "programy planetarium"));
  pointingLabel_->setAccessibleName(QStringLiteral("Miejsce montażu"));
  addStatusEntry(pointingLabel_);
  slewTimeLabel_ = new QLabel(this);
  slewTimeLabel_->setObjectName(QStringLiteral("slewTime"));
  slewTimeLabel_->setToolTip(QStringLiteral("Czas do końca przestawiania, z kroków, które zostały do wykonania"));
  slewTimeLabel_->setAccessibleName(QStringLiteral("Przestawianie"));
  slewTimeEntry_ = addStatusEntry(slewTimeLabel_);
  slewTimeEntry_->setVisible(false);
  pointingTimer_ = new QTimer(this);
  connect(pointingTimer_, &QTimer::timeout, this, [this] { refreshPointingEntry(); });
  pointingTimer_->start(kPointingRefreshMs);
  refreshPointingEntry();
}

void MainWindow::refreshPointingEntry() {
  const MountPlaceTexts texts = MountPlaceNow(controller_);
  bool changed = false;
  if (pointingLabel_->text() != texts.place) {
    FitLabel(pointingLabel_, texts.place, WidestPlaceText());
    changed = true;
  }
  if (slewTimeLabel_->text() != texts.slew) {
    if (!texts.slew.isEmpty()) FitLabel(slewTimeLabel_, texts.slew, SlewTimeText(9999));
    slewTimeEntry_->setVisible(!texts.slew.isEmpty());
    if (texts.slew.isEmpty()) slewTimeLabel_->clear();
    changed = true;
  }
  if (changed) settleStatusRow();
}

}  // namespace app
