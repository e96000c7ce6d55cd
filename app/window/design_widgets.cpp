/*
 * Carries the program's own control models over to Qt: colours, fonts, check states, a vertical
 * scroll bar and a check box. The scroll bar works with a top and a bottom value, of which either
 * may be the larger, and all its input handlers move toward one of these ends. A shared counter
 * tells changes made by the program from those made by the operator.
 */
#include "app/window/design_widgets.h"

#include "app/controls/controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>

namespace app {

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

QFont DesignFont(const DesignRow& row) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8.0);
  // An empty family or a size of 0 keeps the 8-point default.
  if (row.fontFamily[0] != '\0') font.setFamily(QString::fromUtf8(row.fontFamily));
  if (row.fontPoints > 0.0) font.setPointSizeF(row.fontPoints);
  return font;
}

namespace {
// A counter rather than a flag, so that nested ProgramChange objects work: 0, 1, 2, 1, 0, and
// FromOperator is true again only when the outermost one is gone.
int programChanges = 0;
}  // namespace

ProgramChange::ProgramChange() { ++programChanges; }
ProgramChange::~ProgramChange() { --programChanges; }
bool FromOperator() { return programChanges == 0; }

// A cast would be wrong: Qt numbers partially checked as 1 and checked as 2, the reverse of the
// model.
Qt::CheckState ToQtCheckState(int value) {
  switch (value) {
    case 1:
      return Qt::Checked;
    case 2:
      return Qt::PartiallyChecked;
    default:
      return Qt::Unchecked;
  }
}

int FromQtCheckState(int state) {
  switch (state) {
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      return 2;
    default:
      return 0;
  }
}

DesignScrollBar::DesignScrollBar(const ScrollBar& model, QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), top_(model.topValue()), bottom_(model.bottomValue()) {
  setFocusPolicy(Qt::StrongFocus);
  setRange(model.minimum(), model.maximum());
  setSingleStep(1);
  setPageStep(model.pageStep());
  // Qt needs an ascending range, so a bar from 100 at the top to 0 at the bottom is drawn
  // inverted.
  const bool topIsLarger = model.topValue() > model.bottomValue();
  setInvertedAppearance(topIsLarger);
  setInvertedControls(topIsLarger);
  setValue(model.value());
  if (topIsLarger) {
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) { TurnRound(action); });
  }
}

void DesignScrollBar::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
      MoveToward(top_, singleStep());
      break;
    case Qt::Key_Down:
      MoveToward(bottom_, singleStep());
      break;
    case Qt::Key_PageUp:
      MoveToward(top_, pageStep());
      break;
    case Qt::Key_PageDown:
      MoveToward(bottom_, pageStep());
      break;
    case Qt::Key_Home:
      setValue(top_);
      break;
    case Qt::Key_End:
      setValue(bottom_);
      break;
    default:
      QScrollBar::keyPressEvent(event);
      return;
  }
  event->accept();
}

void DesignScrollBar::wheelEvent(QWheelEvent* event) {
  // Whole notches of 120; a fine-grained wheel adds up to them.
  wheelDelta_ += event->inverted() ? -event->angleDelta().y() : event->angleDelta().y();
  // Division drops the fraction toward zero: a sum of 150 gives one notch and keeps 30, and -150
  // gives -1 and keeps -30.
  const int notches = wheelDelta_ / 120;
  wheelDelta_ -= notches * 120;
  const int lines = QApplication::wheelScrollLines() * singleStep();
  if (notches > 0) MoveToward(top_, notches * lines);
  if (notches < 0) MoveToward(bottom_, -notches * lines);
  event->accept();
}

// Stops at the end: from 98 toward 100 in steps of 5 gives 100.
void DesignScrollBar::MoveToward(int end, int step) {
  const int v = value();
  setValue(end > v ? std::min(v + step, end) : std::max(v - step, end));
}

// The signal comes before the new position is taken over, so value() is still the old one. From
// 50, a step to 51 is replaced by 49.
void DesignScrollBar::TurnRound(int action) {
  const int v = value();
  switch (action) {
    case SliderSingleStepAdd:
      setSliderPosition(v - singleStep());
      break;
    case SliderSingleStepSub:
      setSliderPosition(v + singleStep());
      break;
    case SliderPageStepAdd:
      setSliderPosition(v - pageStep());
      break;
    case SliderPageStepSub:
      setSliderPosition(v + pageStep());
      break;
    default:
      break;
  }
}

DesignCheckBox::DesignCheckBox(CheckBox& model, QWidget* parent) : QCheckBox(model.caption(), parent), model_(model) {
  setTristate(true);
}

// The model decides which state follows a click, and the box copies it instead of using Qt's own
// cycle.
void DesignCheckBox::nextCheckState() {
  model_.Click();
  setCheckState(ToQtCheckState(model_.value()));
}

}  // namespace app
