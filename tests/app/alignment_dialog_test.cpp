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
  f.controller.SetPauser(&pause);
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
  EXPECT_TRUE(f.controller.refractionOn());
  EXPECT_TRUE(pressure->isEnabled());
  pressure->setValue(980);
  temperature->setValue(-5);
  EXPECT_EQ(f.controller.pressureHpa(), 980);
  EXPECT_EQ(f.controller.temperatureC(), -5);
  f.controller.SetRefraction(false);  // the controller's change shows
  EXPECT_FALSE(refraction->isChecked());
}

}  // namespace
