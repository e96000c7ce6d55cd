#pragma once
// The design's colours and fonts as Qt takes them, the widgets that stand for
// the design's scroll bars and check boxes, and the guard that tells the
// program's changes of a widget from the operator's.

#include "app/controls/window_design.h"

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QScrollBar>

namespace app {

class CheckBox;
class ScrollBar;

QColor ToQColor(Rgb c);
// The dialog font of the design, and the fonts some buttons name.
QFont DesignFont(const DesignRow& row);

// Held while the window brings a widget in line with its control: whatever
// the widget reports meanwhile came from the program, not from the operator.
class ProgramChange {
 public:
  ProgramChange();
  ~ProgramChange();
  ProgramChange(const ProgramChange&) = delete;
  ProgramChange& operator=(const ProgramChange&) = delete;
};
// True unless a ProgramChange is held.
bool FromOperator();

// The check box's three values (0 clear, 1 ticked, 2 grayed) as Qt's check
// states and back.
Qt::CheckState ToQtCheckState(int value);
int FromQtCheckState(int state);

// A vertical scroll bar whose Top value may be the larger one. Qt keeps the
// minimum at the top; with the larger value at the top the appearance is
// inverted and the arrows and trough clicks are turned round, so that the
// up arrow always moves toward Top. The up arrow key and wheel-up move
// toward Top as well, on every bar.
class DesignScrollBar : public QScrollBar {
 public:
  DesignScrollBar(const ScrollBar& model, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void MoveToward(int end, int step);
  void TurnRound(int action);

  int top_, bottom_;
  int wheelDelta_ = 0;  // wheel turns short of a whole notch
};

// A check box whose clicks go to the control, which decides the next state
// (a grayed box set by code becomes clear on a click).
class DesignCheckBox : public QCheckBox {
 public:
  DesignCheckBox(CheckBox& model, QWidget* parent);

 protected:
  void nextCheckState() override;

 private:
  CheckBox& model_;
};

}  // namespace app
