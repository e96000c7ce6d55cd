// The alignment dialog offscreen: its buttons add, delete and clear points
// through the controller, its table and model show what the fit gives, and
// the refraction box and the air's values reach the controller.

#include "drive_fixture.h"

#include "app/window/alignment_dialog.h"
#include "drive/step_generator.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

struct NoPause final : drive::Pauser {
  void Pause(int64_t) override {}
};

template <typename W>
W* Find(app::AlignmentDialog& dialog, const char* name) {
  W* widget = dialog.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// Answers the dialog's question with the button of that text; false when
// no question stands open.
bool Answer(app::AlignmentDialog& dialog, const QString& button) {
  auto* box = dialog.findChild<QMessageBox*>(QStringLiteral("alignmentConfirm"));
  if (box == nullptr || !box->isVisible()) return false;
  for (QAbstractButton* b : box->buttons()) {
    if (b->text() == button) {
      b->click();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return true;
    }
  }
  return false;
}

TEST(AlignmentDialog, AddsDeletesAndClearsPointsAndShowsTheFit) {
  NoPause pause;
  DriveFixture f;
  f.controller.drive().SetPauser(&pause);
  f.c.Option2.Click();
  f.c.Combo1.SetText("VEGA");
  f.SetVega();
  f.controller.ControlTick();
  app::AlignmentDialog dialog(f.controller);
  dialog.show();
  auto* add = Find<QPushButton>(dialog, "alignmentAdd");
  auto* points = Find<QTableWidget>(dialog, "alignmentPoints");
  auto* terms = Find<QTableWidget>(dialog, "alignmentTerms");
  auto* message = Find<QLabel>(dialog, "alignmentMessage");
  ASSERT_TRUE(add && points && terms && message);
  EXPECT_EQ(add->text(), "Dodaj gwiazdę");
  EXPECT_EQ(points->accessibleName(), "Punkty wyrównania");

  add->click();  // the drive is off: refused, and the dialog says why
  EXPECT_EQ(points->rowCount(), 0);
  EXPECT_TRUE(message->text().contains("napęd wyłączony")) << message->text().toStdString();

  f.Drive(true);
  f.controller.ControlTick();
  add->click();
  ASSERT_EQ(points->rowCount(), 1);
  EXPECT_EQ(points->item(0, 0)->text(), "VEGA");
  EXPECT_EQ(points->item(0, 1)->text(), "18:37:41");
  EXPECT_EQ(points->item(0, 2)->text(), "+38°48′24″");
  EXPECT_EQ(points->item(0, 3)->text(), "–");  // one point is met exactly
  ASSERT_EQ(terms->rowCount(), 2);
  EXPECT_EQ(terms->item(0, 0)->text(), "IH");
  EXPECT_TRUE(message->text().isEmpty());

  f.c.Combo1.SetText("");
  add->click();  // no name: numbered
  ASSERT_EQ(points->rowCount(), 2);
  EXPECT_EQ(points->item(1, 0)->text(), "Punkt 2");

  // Each deletion asks first; "Anuluj" keeps the points.
  points->selectRow(0);
  Find<QPushButton>(dialog, "alignmentDelete")->click();
  ASSERT_TRUE(Answer(dialog, "Anuluj"));
  EXPECT_EQ(points->rowCount(), 2);
  points->selectRow(0);
  Find<QPushButton>(dialog, "alignmentDelete")->click();
  EXPECT_EQ(points->rowCount(), 2);
  ASSERT_TRUE(Answer(dialog, "Usuń"));
  ASSERT_EQ(points->rowCount(), 1);
  EXPECT_EQ(points->item(0, 0)->text(), "Punkt 2");
  Find<QPushButton>(dialog, "alignmentClear")->click();
  ASSERT_TRUE(Answer(dialog, "Anuluj"));
  EXPECT_EQ(points->rowCount(), 1);
  Find<QPushButton>(dialog, "alignmentClear")->click();
  ASSERT_TRUE(Answer(dialog, "Usuń"));
  EXPECT_EQ(points->rowCount(), 0);
  EXPECT_EQ(terms->rowCount(), 0);
  EXPECT_TRUE(Find<QLabel>(dialog, "alignmentRms")->text().startsWith("Brak punktów"));
}

// Points that contradict each other (one star paired with axes 60 degrees
// off): the fit is refused, the model kept is shown, and the dialog says why.
TEST(AlignmentDialog, ShowsARefusedFitWithItsReason) {
  NoPause pause;
  DriveFixture f;
  f.controller.drive().SetPauser(&pause);
  f.c.Option2.Click();
  f.SetVega();
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  app::AlignmentDialog dialog(f.controller);
  dialog.show();
  auto* refused = Find<QLabel>(dialog, "alignmentRefused");
  ASSERT_NE(refused, nullptr);
  const int objects[][6] = {{5, 16, 41, 45, 59, 53}, {11, 3, 43, 61, 45, 3}, {4, 35, 55, 16, 30, 33}};
  for (int k = 0; k < 3; ++k) {
    const int* o = objects[k];
    f.SetObject(o[0], o[1], o[2], o[3], o[4], o[5]);
    f.controller.ControlTick();
    f.controller.ControlTick();
    if (k == 2) f.s.model.modelHourAngle += 60.0 * M_PI / 180.0;
    ASSERT_TRUE(f.controller.AddAlignmentPoint(QStringLiteral("S%1").arg(k + 1))) << f.message.toStdString();
    if (k < 2) {
      EXPECT_TRUE(refused->isHidden()) << refused->text().toStdString();
    }
  }
  EXPECT_FALSE(refused->isHidden());
  EXPECT_TRUE(refused->text().startsWith("model odrzucony")) << refused->text().toStdString();
  EXPECT_TRUE(refused->text().contains("punkt 3")) << refused->text().toStdString();
  const align::PointingFit& fit = f.controller.alignment().fit();
  for (const align::FittedTerm& t : fit.fitted) EXPECT_LE(std::fabs(t.valueRad), align::kLargestFittedTermRad);
  // Deleting the point that stands out takes the refusal away.
  f.controller.DeleteAlignmentPoint(2);
  EXPECT_TRUE(refused->isHidden()) << refused->text().toStdString();
}

TEST(AlignmentDialog, RefractionAndTheAirReachTheController) {
  DriveFixture f;
  app::AlignmentDialog dialog(f.controller);
  auto* refraction = Find<QCheckBox>(dialog, "alignmentRefraction");
  auto* pressure = Find<QSpinBox>(dialog, "alignmentPressure");
  auto* temperature = Find<QSpinBox>(dialog, "alignmentTemperature");
  ASSERT_TRUE(refraction && pressure && temperature);
  EXPECT_EQ(refraction->text(), "Refrakcja");
  EXPECT_FALSE(refraction->isChecked());  // the fixture's stored choice
  EXPECT_EQ(pressure->value(), 1010);
  EXPECT_EQ(temperature->value(), 10);
  EXPECT_FALSE(pressure->isEnabled());
  refraction->click();
  EXPECT_TRUE(f.controller.alignment().refractionOn());
  EXPECT_TRUE(pressure->isEnabled());
  pressure->setValue(980);
  temperature->setValue(-5);
  EXPECT_EQ(f.controller.alignment().pressureHpa(), 980);
  EXPECT_EQ(f.controller.alignment().temperatureC(), -5);
  f.controller.alignment().SetRefraction(false);  // the controller's change shows
  EXPECT_FALSE(refraction->isChecked());
}

}  // namespace
