// The question "Delta" asks before a large change with the drive on.

#include "app/window/main_window.h"

#include "app/controller/controller.h"

#include <QMessageBox>
#include <QPushButton>

namespace app {

void MainWindow::createStepDelayQuestion() {
  controller_.stepDelayInput().SetQuestionHook([this](int from, int to) { askStepDelay(from, to); });
}

// Builds a new box for each question. Its outcome reaches stepDelayInput() through Answer(), which
// gets true for "Zmień" and false for every other way of closing.
void MainWindow::askStepDelay(int from, int to) {
  const StepDelayInput::Question question = controller_.stepDelayInput().QuestionFor(from, to);
  auto* box =
      new QMessageBox(QMessageBox::Question, QStringLiteral("Delta"), question.text, QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("stepDelayQuestion"));
  box->setInformativeText(question.detail);
  QPushButton* change = box->addButton(QStringLiteral("Zmień"), QMessageBox::YesRole);
  QPushButton* keep = box->addButton(QStringLiteral("Anuluj"), QMessageBox::NoRole);
  // Enter and Escape both land on "Anuluj", so a stray key cannot make the change.
  box->setDefaultButton(keep);
  box->setEscapeButton(keep);
  // The box deletes itself once closed; no member keeps a pointer to it.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  // The window's close button counts as "Anuluj": nothing changes.
  connect(box, &QMessageBox::finished, this,
          [this, box, change] { controller_.stepDelayInput().Answer(box->clickedButton() == change); });
  // open() returns at once, so the code that asked runs on before the operator has answered.
  box->open();
}

}  // namespace app
