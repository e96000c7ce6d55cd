// Where the mount points, in the status row: the right ascension and
// declination the model has (those the planetarium clients read) and,
// during a slew, how long it still takes.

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

}  // namespace

void MainWindow::createPointingEntry() {
  pointingLabel_ = new QLabel(this);
  pointingLabel_->setObjectName(QStringLiteral("mountPlace"));
  pointingLabel_->setToolTip(
      QStringLiteral("Gdzie wskazuje montaż według modelu: rektascensja i deklinacja, te same, które czytają "
                     "programy planetarium; w czasie przestawiania także czas do jego końca"));
  pointingLabel_->setAccessibleName(QStringLiteral("Miejsce montażu"));
  addStatusEntry(pointingLabel_);
  pointingTimer_ = new QTimer(this);
  connect(pointingTimer_, &QTimer::timeout, this, [this] { refreshPointingEntry(); });
  pointingTimer_->start(kPointingRefreshMs);
  refreshPointingEntry();
}

void MainWindow::refreshPointingEntry() {
  const QString text = controller_.MountPlaceText();
  if (pointingLabel_->text() == text) return;
  // The entry only ever grows, to the widest text of what it shows now:
  // the row does not jump with every second.
  const QFontMetrics metrics = pointingLabel_->fontMetrics();
  const bool slewing = text.contains(QLatin1Char(';'));
  const QMargins margins = pointingLabel_->contentsMargins();
  const int width = std::max(metrics.horizontalAdvance(WidestPointingText(slewing)), metrics.horizontalAdvance(text)) +
                    margins.left() + margins.right() + 2 * pointingLabel_->margin();
  if (width > pointingWidthPx_) {
    pointingWidthPx_ = width;
    pointingLabel_->setFixedWidth(width);
  }
  pointingLabel_->setText(text);
  pointingLabel_->setAccessibleDescription(text);
  settleStatusRow();
}

}  // namespace app
