// The mount's entry in the status row: a button that shows the mount's state
// ("Zaparkowany", "Parkowanie…", tracking off or at another rate) and opens
// its actions: the park position, park, unpark, tracking and its rate.

#include "app/window/main_window.h"

#include "app/controller/controller.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolButton>

namespace app {

void MainWindow::createMountEntry() {
  mountButton_ = new QToolButton(this);
  mountButton_->setObjectName(QStringLiteral("mountState"));
  mountButton_->setPopupMode(QToolButton::InstantPopup);
  mountButton_->setToolTip(QStringLiteral("Parkowanie i śledzenie montażu"));
  auto* menu = new QMenu(mountButton_);
  QAction* setPark = menu->addAction(QStringLiteral("Ustaw pozycję parkowania"));
  QAction* park = menu->addAction(QStringLiteral("Parkuj"));
  QAction* unpark = menu->addAction(QStringLiteral("Odparkuj"));
  menu->addSeparator();
  QAction* tracking = menu->addAction(QStringLiteral("Śledzenie"));
  tracking->setCheckable(true);
  QMenu* rates = menu->addMenu(QStringLiteral("Tempo śledzenia"));
  auto* rateGroup = new QActionGroup(rates);
  struct RateItem {
    const char* text;
    drive::TrackingRate rate;
  };
  static constexpr RateItem kRates[] = {{"Gwiazdowe", drive::TrackingRate::Sidereal},
                                        {"Księżyca", drive::TrackingRate::Lunar},
                                        {"Słońca", drive::TrackingRate::Solar},
                                        {"Własne", drive::TrackingRate::Custom}};
  for (const RateItem& item : kRates) {
    QAction* action = rates->addAction(QString::fromUtf8(item.text));
    action->setCheckable(true);
    action->setData(static_cast<int>(item.rate));
    rateGroup->addAction(action);
    connect(action, &QAction::triggered, this, [this, rate = item.rate] { controller_.SetTrackingRate(rate); });
  }
  mountButton_->setMenu(menu);
  connect(setPark, &QAction::triggered, this, [this] { controller_.SetParkPosition(); });
  connect(park, &QAction::triggered, this, [this] { controller_.Park(); });
  connect(unpark, &QAction::triggered, this, [this] { controller_.Unpark(); });
  connect(tracking, &QAction::triggered, this, [this](bool on) { controller_.SetTracking(on); });
  // What can be asked now, as the menu opens.
  connect(menu, &QMenu::aboutToShow, this, [this, setPark, park, unpark, tracking, rateGroup] {
    const Controller::ParkState state = controller_.parkState();
    setPark->setEnabled(state == Controller::ParkState::Unparked);
    park->setEnabled(state == Controller::ParkState::Unparked);
    unpark->setEnabled(state != Controller::ParkState::Unparked);
    tracking->setEnabled(state == Controller::ParkState::Unparked);
    tracking->setChecked(controller_.trackingOn());
    for (QAction* action : rateGroup->actions()) {
      action->setChecked(action->data().toInt() == static_cast<int>(controller_.trackingRate()));
    }
  });
  addStatusEntry(mountButton_);
  controller_.SetMountStateHook([this] { refreshMountEntry(); });
  refreshMountEntry();
}

void MainWindow::refreshMountEntry() {
  const QString state = controller_.MountStateText();
  mountButton_->setText(state.isEmpty() ? QStringLiteral("Montaż") : state);
  mountButton_->setAccessibleName(
      QStringLiteral("Montaż: %1").arg(state.isEmpty() ? QStringLiteral("śledzenie gwiazdowe") : state));
}

}  // namespace app
