// The Sun, the Moon and the planets in the window: the followed body's entry
// in the status row, and the question the Sun's rule asks.

#include "app/window/main_window.h"

#include "app/controller/controller.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace app {

namespace {

// The entry follows the body's place a few times a second; the controller
// computes it once a clock second.
constexpr int kSolarRefreshMs = 250;

}  // namespace

void MainWindow::createSolarEntry() {
  solarLabel_ = new QLabel(this);
  solarLabel_->setObjectName(QStringLiteral("solarTarget"));
  solarEntry_ = addStatusEntry(solarLabel_);
  solarEntry_->setVisible(false);
  solarTimer_ = new QTimer(this);
  connect(solarTimer_, &QTimer::timeout, this, [this] { refreshSolarEntry(); });
  solarTimer_->start(kSolarRefreshMs);
  controller_.sunGuard().SetQuestionHook([this](bool open) { showSunQuestion(open); });
}

void MainWindow::refreshSolarEntry() {
  const QString summary = controller_.solar().Summary();
  solarEntry_->setVisible(!summary.isEmpty());
  if (summary.isEmpty()) return;
  if (solarLabel_->text() != summary) solarLabel_->setText(summary);
  const QString note = controller_.solar().Note(controller_.decimalSeparator());
  if (solarLabel_->toolTip() != note) {
    solarLabel_->setToolTip(note);
    solarLabel_->setAccessibleName(note);
  }
}

void MainWindow::showSunQuestion(bool open) {
  if (!open) {
    if (sunQuestion_ != nullptr) sunQuestion_->hide();
    return;
  }
  if (sunQuestion_ == nullptr) {
    sunQuestion_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Słońce"),
                                   QStringLiteral("Filtr słoneczny założony?"), QMessageBox::NoButton, this);
    sunQuestion_->setObjectName(QStringLiteral("sunQuestion"));
    sunQuestion_->setInformativeText(
        QStringLiteral("Cel leży blisko Słońca. Bez filtra na obiektywie teleskop oślepia. "
                       "Bez odpowiedzi w 30 s cel zostanie odrzucony."));
    QPushButton* yes = sunQuestion_->addButton(QStringLiteral("Tak"), QMessageBox::YesRole);
    QPushButton* no = sunQuestion_->addButton(QStringLiteral("Nie"), QMessageBox::NoRole);
    sunQuestion_->setDefaultButton(no);
    sunQuestion_->setEscapeButton(no);
    sunQuestion_->setWindowModality(Qt::NonModal);
    // Escape and the window's close button click "Nie", the escape button.
    connect(sunQuestion_, &QMessageBox::buttonClicked, this,
            [this, yes](QAbstractButton* button) { controller_.sunGuard().Answer(button == yes); });
  }
  sunQuestion_->show();
  sunQuestion_->raise();
}

}  // namespace app
