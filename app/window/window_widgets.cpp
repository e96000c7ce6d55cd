// The window's widgets, one per control of the design, each bound both ways
// to its control: the operator's changes reach the control, the program's
// changes show in the widget.

#include "app/window/main_window.h"

#include "app/controller/controller.h"
#include "app/controls/controls.h"
#include "app/window/design_widgets.h"
#include "app/controls/window_design.h"
#include "app/window/window_texts.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QAction>

namespace app {

namespace {

// Mouse buttons and shift state as the picture boxes' handlers take them.
int16_t ButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

int16_t ShiftCode(Qt::KeyboardModifiers modifiers) {
  return static_cast<int16_t>((modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
                              (modifiers & Qt::AltModifier ? 4 : 0));
}

Qt::Alignment ToQt(Align a) {
  switch (a) {
    case Align::Centre:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

void SetColours(QWidget* w, QPalette::ColorRole backRole, QPalette::ColorRole foreRole, const DesignRow& row) {
  QPalette p = w->palette();
  p.setColor(backRole, ToQColor(BackColour(row)));
  p.setColor(foreRole, ToQColor(ForeColour(row)));
  w->setPalette(p);
}

// Check boxes and option buttons: the caption's background and colour. They
// fill their background with the Button role, so it gets the colour too.
void SetButtonColours(QAbstractButton* w, const DesignRow& row) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, ToQColor(BackColour(row)));
  p.setColor(QPalette::Button, ToQColor(BackColour(row)));
  p.setColor(QPalette::WindowText, ToQColor(ForeColour(row)));
  p.setColor(QPalette::ButtonText, ToQColor(ForeColour(row)));
  w->setPalette(p);
  w->setBackgroundRole(QPalette::Window);
  w->setAutoFillBackground(true);
}

}  // namespace

QWidget* MainWindow::createWidget(Control& control) {
  const DesignRow& row = control.design();
  switch (row.kind) {
    case Kind::CaptionBox:
    case Kind::ValueBox:
    case Kind::TextBox: {
      auto& box = static_cast<TextBox&>(control);
      auto* edit = new QLineEdit(box.text(), client_);
      edit->setCursorPosition(0);  // a text wider than its box shows its beginning
      edit->setFrame(BorderOf(row) == Border::Single);
      edit->setAlignment(ToQt(AlignmentOf(row)));
      edit->setTextMargins(0, 0, 0, 0);
      edit->setContentsMargins(0, 0, 0, 0);
      SetColours(edit, QPalette::Base, QPalette::Text, row);
      if (row.kind == Kind::TextBox && !row.fore) {
        // The system's text colour.
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Text, QPalette().color(QPalette::Text));
        edit->setPalette(pal);
      }
      const QPalette normal = edit->palette();
      const QString designText = QString::fromUtf8(row.text);
      // Typing, and changes from outside (a screen reader, a test tool), are
      // the operator's; a read-only box takes back what it showed.
      auto showToolTip = [edit, &box] {
        // Set only on a change: a tooltip on screen would be redrawn on every tick.
        const QString tip = BoxToolTip(box.markNote(), edit, BoxNote(box.name()));
        if (edit->toolTip() != tip) edit->setToolTip(tip);
      };
      connect(edit, &QLineEdit::textChanged, edit, [edit, &box, showToolTip](const QString& text) {
        if (!FromOperator() || text == box.text()) return;
        if (box.locked()) {
          const ProgramChange change;
          edit->setText(box.text());
          edit->setCursorPosition(0);
          return;
        }
        box.TypeText(text);
        // Typing with the keyboard lasts until Enter, Tab or leaving the
        // box; a change from outside is whole at once.
        if (edit->hasFocus()) box.BeginEditing();
        showToolTip();
      });
      // Enter comes before the end of the edit it makes.
      connect(edit, &QLineEdit::returnPressed, edit, [&box] { box.PressEnter(); });
      connect(edit, &QLineEdit::editingFinished, edit, [edit, &box] {
        edit->setCursorPosition(0);  // the beginning of a long text shows again
        box.FinishEditing();
      });
      const QFont designFont = DesignFont(row);
      edit->setFont(designFont);
      // What the font and the tooltip were last fitted to; they are measured
      // again only when one of these changes, not on every tick.
      struct Fitted {
        QString text, note;
        int width = -1;
      };
      auto fitted = std::make_shared<Fitted>();
      const bool placeBox = IsPlaceBox(controller_.controls(), box);
      auto refresh = [this, edit, &box, &row, normal, designText, designFont, showToolTip, fitted, placeBox] {
        const ProgramChange change;
        if (placeBox) refreshPlaceMark();
        if (edit->text() != box.text()) {
          edit->setText(box.text());
          if (!edit->hasFocus()) edit->setCursorPosition(0);
        }
        QPalette pal = normal;
        if (box.marked()) {
          pal.setColor(QPalette::Base, QColor(255, 255, 0));
          pal.setColor(QPalette::Text, QColor(0, 0, 0));
        }
        edit->setPalette(pal);
        // Boxes the program only writes are read-only and no tab stop; their
        // text can still be selected with the mouse and read from outside.
        edit->setReadOnly(box.locked());
        edit->setFocusPolicy(box.locked() ? Qt::ClickFocus : Qt::StrongFocus);
        edit->setVisible(box.visible());
        edit->setEnabled(box.enabled());
        placeWidget(edit, box);
        // A design text (a caption, a label, the notice) shrinks until it
        // fits; a number keeps its size and shows its beginning.
        if (fitted->text == box.text() && fitted->note == box.markNote() && fitted->width == edit->width()) return;
        if (row.kind != Kind::ValueBox) {
          FitFont(edit, designFont, box.text() == designText ? box.text() : QString(), LineEditTextWidth(edit));
        }
        showToolTip();
        *fitted = {box.text(), box.markNote(), edit->width()};
      };
      box.SetViewHook(refresh);
      refresh();
      return edit;
    }
    case Kind::ScrollBar: {
      auto& bar = static_cast<ScrollBar&>(control);
      auto* widget = new DesignScrollBar(bar, client_);
      connect(widget, &QScrollBar::valueChanged, widget, [&bar](int v) { bar.OperatorSetValue(v); });
      bar.SetViewHook([this, widget, &bar] {
        if (widget->value() != bar.value()) widget->setValue(bar.value());
        widget->setVisible(bar.visible());
        widget->setEnabled(bar.enabled());
        placeWidget(widget, bar);
      });
      return widget;
    }
    case Kind::CommandButton: {
      auto& button = static_cast<CommandButton&>(control);
      auto* widget = new QPushButton(button.caption(), client_);
      widget->setAutoDefault(false);
      if (row.back) {
        QPalette pal = widget->palette();
        pal.setColor(QPalette::Button, ToQColor(*row.back));
        widget->setPalette(pal);
      }
      connect(widget, &QPushButton::pressed, widget, [&button] { button.Press(); });
      connect(widget, &QPushButton::released, widget, [&button] { button.Release(); });
      connect(widget, &QPushButton::clicked, widget, [&button] { button.Click(); });
      button.SetViewHook([this, widget, &button] {
        widget->setVisible(button.visible());
        widget->setEnabled(button.enabled());
        placeWidget(widget, button);
      });
      return widget;
    }
    case Kind::ComboBox: {
      auto& combo = static_cast<ComboBox&>(control);
      auto* widget = new QComboBox(client_);
      widget->setEditable(true);
      widget->setInsertPolicy(QComboBox::NoInsert);
      widget->lineEdit()->setAccessibleName(QString::fromStdString(combo.name()));
      widget->setEditText(combo.text());
      SetColours(widget, QPalette::Base, QPalette::Text, row);
      QPalette pal = widget->palette();
      pal.setColor(QPalette::Button, ToQColor(BackColour(row)));
      pal.setColor(QPalette::ButtonText, ToQColor(ForeColour(row)));
      widget->setPalette(pal);
      // Typing, a choice from the list, and changes from outside are the operator's.
      connect(widget, &QComboBox::editTextChanged, widget, [&combo](const QString& t) {
        if (FromOperator() && t != combo.text()) combo.TypeText(t);
      });
      connect(widget, qOverload<int>(&QComboBox::currentIndexChanged), widget, [&combo](int i) {
        if (FromOperator() && i != combo.shownIndex()) combo.SetShownIndex(i);
      });
      combo.SetViewHook([this, widget, &combo] {
        const ProgramChange change;
        QStringList shown;
        for (int i = 0; i < widget->count(); ++i) shown << widget->itemText(i);
        if (const QStringList wanted = combo.shownItems(); shown != wanted) {
          widget->clear();
          widget->addItems(wanted);
        }
        if (widget->currentIndex() != combo.shownIndex()) widget->setCurrentIndex(combo.shownIndex());
        if (widget->currentText() != combo.text()) widget->setEditText(combo.text());
        widget->setVisible(combo.visible());
        widget->setEnabled(combo.enabled());
        placeWidget(widget, combo);
      });
      return widget;
    }
    case Kind::CheckBox: {
      auto& check = static_cast<CheckBox&>(control);
      auto* widget = new DesignCheckBox(check, client_);
      SetButtonColours(widget, row);
      widget->setCheckState(ToQtCheckState(check.value()));
      // A change that did not come from the program (a click, a toggle from
      // outside) is the operator's.
      connect(widget, &QCheckBox::stateChanged, widget, [&check](int state) {
        if (FromOperator() && FromQtCheckState(state) != check.value()) check.SetValue(FromQtCheckState(state));
      });
      check.SetViewHook([this, widget, &check] {
        const ProgramChange change;
        widget->setCheckState(ToQtCheckState(check.value()));
        widget->setVisible(check.visible());
        widget->setEnabled(check.enabled());
        placeWidget(widget, check);
      });
      return widget;
    }
    case Kind::OptionButton: {
      auto& option = static_cast<OptionButton&>(control);
      auto* widget = new QRadioButton(option.caption(), client_);
      SetButtonColours(widget, row);
      widget->setChecked(option.value());
      connect(widget, &QRadioButton::toggled, widget, [&option](bool on) {
        if (FromOperator() && on && !option.value()) option.Click();
      });
      option.SetViewHook([this, widget, &option] {
        const ProgramChange change;
        widget->setChecked(option.value());
        widget->setVisible(option.visible());
        widget->setEnabled(option.enabled());
        placeWidget(widget, option);
      });
      return widget;
    }
    case Kind::Shape: {
      auto& figure = static_cast<Figure&>(control);
      auto* widget = new ShapeWidget(ToQColor(BackColour(row)), ToQColor(row.borderColour.value_or(BackColour(row))),
                                     row.borderWidthPx, client_);
      figure.SetViewHook([this, widget, &figure] {
        widget->setVisible(figure.visible());
        placeWidget(widget, figure);
        widget->update();
      });
      return widget;
    }
    case Kind::PictureBox: {
      auto& picture = static_cast<PictureBox&>(control);
      auto* widget = new PictureWidget(mapDrawing_, client_);
      widget->setTwipsSize(QSize(picture.width(), picture.height()));
      if (picture.name() == "Picture1") widget->setCursor(Qt::CrossCursor);
      connect(widget, &PictureWidget::pressed, widget,
              [&picture](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF twips) {
                picture.MouseDown(ButtonCode(button), ShiftCode(modifiers), static_cast<float>(twips.x()),
                                  static_cast<float>(twips.y()));
              });
      connect(widget, &PictureWidget::clicked, widget, [&picture] { picture.Click(); });
      picture.SetViewHook([this, widget, &picture] {
        widget->setVisible(picture.visible());
        placeWidget(widget, picture);
        widget->setTwipsSize(QSize(picture.width(), picture.height()));
      });
      return widget;
    }
    case Kind::Image: {
      // The star field, stretched over its area.
      auto* label = new QLabel(client_);
      label->setPixmap(QPixmap(QStringLiteral(":/assets/starfield.png")));
      label->setScaledContents(true);
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      label->setAttribute(Qt::WA_OpaquePaintEvent);  // the picture fills it: nothing under it is painted
      return label;
    }
    case Kind::Line: {
      // The line under the background picture is never seen.
      auto* widget = new QWidget(client_);
      widget->setAttribute(Qt::WA_TransparentForMouseEvents);
      return widget;
    }
    case Kind::Timer: {
      auto& timer = static_cast<Timer&>(control);
      timer_ = new QTimer(this);
      timer_->setObjectName(QString::fromStdString(timer.name()));
      timer_->setTimerType(Qt::PreciseTimer);
      timer_->setInterval(timer.intervalMs());
      connect(timer_, &QTimer::timeout, this, [this] {
        controller_.ControlTick();
        refreshPlaceMark();  // a place typed into a box is read by the tick
      });
      timer.SetViewHook([this, &timer] {
        timer_->setInterval(timer.intervalMs());
        if (timer.timerEnabled() && !timer_->isActive()) timer_->start();
        if (!timer.timerEnabled()) timer_->stop();
      });
      if (timer.timerEnabled()) timer_->start();
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace app
