// The mount's entry in the status row: a button that shows the mount's state
// ("Zaparkowany", "Parkowanie…", tracking off or at another rate) and opens
// its actions: the park position, park, unpark, tracking and its rate.

#include "app/window/main_window.h"

#include "app/controller/controller.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

namespace app {

namespace {

// The limits are held in radians, while the dialog shows degrees of altitude and hours of hour
// angle. An hour is 15 degrees, so 6 h is 90 degrees, or about 1.5708 rad. Values are divided by
// these on the way into the boxes and multiplied on the way out.
constexpr double kRadPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kRadPerHour = 15 * kRadPerDegree;

// Range and decimals are set before the value, because the spin box clamps and rounds what it is
// given: under Qt's default range, which starts at 0, an altitude of -5 would become 0. A held
// limit finer than two decimals is shown rounded, and OK then stores the rounded figure.
QDoubleSpinBox* LimitBox(QWidget* parent, double lowest, double highest, double step, const QString& suffix,
                         const QString& name, double value) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(lowest, highest);
  box->setDecimals(2);
  box->setSingleStep(step);
  box->setSuffix(suffix);
  box->setValue(value);
  box->setAccessibleName(name);
  return box;
}

// The range starts at 0 and comes before the value, so a held setting above `highest` is shown as
// `highest`.
QSpinBox* WholeBox(QWidget* parent, int highest, const QString& suffix, const QString& name, const QString& object,
                   int value) {
  auto* box = new QSpinBox(parent);
  box->setRange(0, highest);
  box->setSuffix(suffix);
  box->setValue(value);
  box->setAccessibleName(name);
  box->setObjectName(object);
  return box;
}

// The German mount's part of the dialog: the kind, then the flip and the
// counterweight, which mean something only for that kind.
struct GermanBoxes {
  // Plain pointers to widgets that their Qt parents own: destroying this struct deletes nothing,
  // and it may be used only while the dialog lives.
  QGroupBox* group = nullptr;
  QCheckBox* noFlip = nullptr;
  QSpinBox* flipMinutes = nullptr;
  QSpinBox* counterweight = nullptr;

  GermanBoxes(QWidget* parent, const GermanMountSettings& now) {
    group = new QGroupBox(QStringLiteral("Montaż niemiecki (Ra/Dec)"), parent);
    group->setObjectName(QStringLiteral("germanMount"));
    group->setAccessibleName(QStringLiteral("Montaż niemiecki"));
    // The group's own tick is the "german" setting. Unticking it greys the boxes inside but leaves
    // their values, which Settings() still reads.
    group->setCheckable(true);
    group->setChecked(now.german);
    auto* form = new QFormLayout(group);
    flipMinutes = WholeBox(group, 60, QStringLiteral(" min"), QStringLiteral("Przerzut po przejściu przez południk"),
                           QStringLiteral("flipMinutes"), now.flipMinutes);
    noFlip = new QCheckBox(QStringLiteral("bez przerzutu (zatrzymaj prowadzenie na granicy)"), group);
    noFlip->setObjectName(QStringLiteral("noFlip"));
    noFlip->setAccessibleName(QStringLiteral("Bez przerzutu"));
    noFlip->setChecked(now.noFlip);
    counterweight = WholeBox(group, 30, QStringLiteral("°"), QStringLiteral("Granica przeciwwagi nad poziomem"),
                             QStringLiteral("counterweightLimit"), now.counterweightLimitDeg);
    form->addRow(QStringLiteral("Przerzut po przejściu przez południk"), flipMinutes);
    form->addRow(QString(), noFlip);
    form->addRow(QStringLiteral("Granica przeciwwagi nad poziomem"), counterweight);
    // Without a flip its delay says nothing.
    flipMinutes->setEnabled(!now.noFlip);
    // toggled comes only on a change, so the starting state has to be set separately, as above.
    // The box's pointer is captured by value, which keeps the connection independent of this
    // struct.
    QObject::connect(noFlip, &QCheckBox::toggled, flipMinutes, [box = flipMinutes](bool on) { box->setEnabled(!on); });
  }

  // The values are matched to the fields of GermanMountSettings by position, so their order here
  // must follow that struct's. The flip delay is passed on even when "noFlip" is ticked, so it
  // isn't lost.
  GermanMountSettings Settings() const {
    return {group->isChecked(), flipMinutes->value(), noFlip->isChecked(), counterweight->value()};
  }
};

}  // namespace

// "Granice": the lowest altitude and, for equatorial mounts, how far east
// and west of the meridian the tube may point; the German mount's kind, its
// flip and its counterweight limit. OK sets them (saved at once).
void MainWindow::openLimitsDialog() {
  // The dialog lives on the stack and owns every widget below, so the boxes must be read before
  // this function returns.
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("limitsDialog"));
  dialog.setWindowTitle(QStringLiteral("Granice"));
  const drive::SkyLimits now = controller_.mount().limits();
  auto* form = new QFormLayout(&dialog);
  QDoubleSpinBox* lowest = LimitBox(&dialog, -5, 60, 0.5, QStringLiteral("°"), QStringLiteral("Najniższa wysokość"),
                                    now.lowestAltitudeRad / kRadPerDegree);
  QDoubleSpinBox* east = LimitBox(&dialog, 0, 12, 0.25, QStringLiteral(" h"), QStringLiteral("Kąt godzinny na wschód"),
                                  now.hourAngleEastRad / kRadPerHour);
  QDoubleSpinBox* west = LimitBox(&dialog, 0, 12, 0.25, QStringLiteral(" h"), QStringLiteral("Kąt godzinny na zachód"),
                                  now.hourAngleWestRad / kRadPerHour);
  // Object names let a caller holding only the dialog, such as the hook, find the boxes with
  // findChild.
  lowest->setObjectName(QStringLiteral("lowestAltitude"));
  east->setObjectName(QStringLiteral("hourAngleEast"));
  west->setObjectName(QStringLiteral("hourAngleWest"));
  form->addRow(QStringLiteral("Najniższa wysokość"), lowest);
  form->addRow(QStringLiteral("Kąt godzinny na wschód (montaż równikowy)"), east);
  form->addRow(QStringLiteral("Kąt godzinny na zachód (montaż równikowy)"), west);
  const GermanBoxes german(&dialog, controller_.germanMount().settings());
  form->addRow(german.group);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The hook runs when the dialog is complete but its event loop hasn't started. It can fill the
  // boxes at once, but must queue the closing: exec() clears an earlier result and shows the
  // dialog anyway.
  if (limitsDialogHook_) limitsDialogHook_(dialog);
  // Cancel, Escape and the window's close button all end here, before anything is written to the
  // mount.
  if (dialog.exec() != QDialog::Accepted) return;
  drive::SkyLimits limits;
  limits.lowestAltitudeRad = lowest->value() * kRadPerDegree;
  limits.hourAngleEastRad = east->value() * kRadPerHour;
  limits.hourAngleWestRad = west->value() * kRadPerHour;
  controller_.mount().SetLimits(limits);
  controller_.ConfigureGermanMount(german.Settings());
}

void MainWindow::createMountEntry() {
  mountButton_ = new QToolButton(this);
  mountButton_->setObjectName(QStringLiteral("mountState"));
  // The button has no action of its own; a press opens the menu directly.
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
  // An action group is exclusive by default, so ticking one rate unticks the others.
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
    // The rate travels with its action as an int, to be compared with the mount's rate when the
    // menu opens.
    action->setData(static_cast<int>(item.rate));
    rateGroup->addAction(action);
    // triggered, unlike toggled, isn't emitted by setChecked, so updating the ticks as the menu
    // opens sends no command back to the mount. The rate is copied because `item` ends with the
    // loop's turn.
    connect(action, &QAction::triggered, this, [this, rate = item.rate] { controller_.mount().SetTrackingRate(rate); });
  }
  menu->addSeparator();
  QAction* limits = menu->addAction(QStringLiteral("Granice…"));
  connect(limits, &QAction::triggered, this, [this] { openLimitsDialog(); });
  mountButton_->setMenu(menu);
  connect(setPark, &QAction::triggered, this, [this] { controller_.mount().SetParkPosition(); });
  connect(park, &QAction::triggered, this, [this] { controller_.mount().Park(); });
  connect(unpark, &QAction::triggered, this, [this] { controller_.mount().Unpark(); });
  connect(tracking, &QAction::triggered, this, [this](bool on) { controller_.mount().SetTracking(on); });
  // What can be asked now, as the menu opens.
  connect(menu, &QMenu::aboutToShow, this, [this, setPark, park, unpark, tracking, rateGroup] {
    // Parking, setting the park position and switching tracking need the mount unparked; in any
    // other state only unparking is offered of these four. The rates and the limits stay available
    // throughout.
    const Controller::ParkState state = controller_.mount().parkState();
    setPark->setEnabled(state == Controller::ParkState::Unparked);
    park->setEnabled(state == Controller::ParkState::Unparked);
    unpark->setEnabled(state != Controller::ParkState::Unparked);
    tracking->setEnabled(state == Controller::ParkState::Unparked);
    tracking->setChecked(controller_.mount().trackingOn());
    // Ticks are taken afresh from the mount, since a click has already moved them whether or not
    // the mount took the request.
    for (QAction* action : rateGroup->actions()) {
      action->setChecked(action->data().toInt() == static_cast<int>(controller_.mount().trackingRate()));
    }
  });
  addStatusEntry(mountButton_);
  // Set only once mountButton_ exists, because refreshMountEntry uses it unchecked. The direct
  // call after it gives the button its first text without waiting for a change.
  controller_.mount().SetMountStateHook([this] { refreshMountEntry(); });
  refreshMountEntry();
}

// An empty state text stands for plain sidereal tracking: the button then reads just "Montaż",
// while the accessible name spells the state out. With "Zaparkowany" the button shows that word
// and the name becomes "Montaż: Zaparkowany".
void MainWindow::refreshMountEntry() {
  const QString state = controller_.mount().MountStateText();
  mountButton_->setText(state.isEmpty() ? QStringLiteral("Montaż") : state);
  mountButton_->setAccessibleName(
      QStringLiteral("Montaż: %1").arg(state.isEmpty() ? QStringLiteral("śledzenie gwiazdowe") : state));
}

}  // namespace app
