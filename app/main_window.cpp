#include "app/main_window.h"

#include "app/controller.h"
#include "app/controls.h"
#include "app/design_widgets.h"
#include "app/window_design.h"
#include "app/window_texts.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolBar>

#include <memory>

// The window's artwork lives in a static library, whose resources are
// registered by hand.
static void InitAssets() { Q_INIT_RESOURCE(assets); }

namespace app {

namespace {

QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }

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

constexpr double kTwipsPerPixel = 15.0;

// The client area: the window's own colour, and its own picture, the map
// stretched over it. The star field covers it whole and paints opaquely, so
// this is painted only where nothing covers it, which is nowhere.
class ClientArea : public QWidget {
 public:
  ClientArea(QSvgRenderer* picture, QWidget* parent) : QWidget(parent), picture_(picture) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (picture_ == nullptr || !picture_->isValid()) return;
    QPainter painter(this);
    picture_->render(&painter, QRectF(rect()));
  }

 private:
  QSvgRenderer* picture_;
};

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

// The dialog font of the design, and the fonts some buttons name.
QFont DesignFont(const DesignRow& row) {
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(8.0);
  if (row.fontFamily[0] != '\0') font.setFamily(QString::fromUtf8(row.fontFamily));
  if (row.fontPoints > 0.0) font.setPointSizeF(row.fontPoints);
  return font;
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

ShapeWidget::ShapeWidget(QColor fill, QColor border, int borderWidthPx, QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border), borderWidth_(borderWidthPx) {}

void ShapeWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), border_);
  const int b = borderWidth_;
  painter.fillRect(rect().adjusted(b, b, -b, -b), fill_);
}

PictureWidget::PictureWidget(QSvgRenderer* drawing, QWidget* parent) : QWidget(parent), drawing_(drawing) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureWidget::setTwipsSize(QSize twips) {
  if (twips == twips_) return;
  twips_ = twips;
  cache_ = QPixmap();
  update();
}

void PictureWidget::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (cache_.size() != pixels) {
    cache_ = QPixmap(pixels);
    cache_.setDevicePixelRatio(ratio);
    cache_.fill(Qt::white);
    QPainter painter(&cache_);
    if (drawing_ != nullptr && drawing_->isValid()) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::TextAntialiasing);
      const QSize area = twips_.isValid() ? twips_ : size() * kTwipsPerPixel;
      drawing_->render(&painter, QRectF(0, 0, area.width() / kTwipsPerPixel, area.height() / kTwipsPerPixel));
    } else {
      // Without its drawing the box shows its frame.
      painter.setPen(palette().color(QPalette::Dark));
      painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
  }
  QPainter(this).drawPixmap(0, 0, cache_);
}

void PictureWidget::mousePressEvent(QMouseEvent* event) {
  const QPointF twips = event->position() * kTwipsPerPixel;
  emit pressed(event->button(), event->modifiers(), twips);
}

void PictureWidget::mouseReleaseEvent(QMouseEvent* event) {
  // A click is the left button pressed and let go over the box.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

MainWindow::MainWindow(Controller& controller, QWidget* parent) : QMainWindow(parent), controller_(controller) {
  InitAssets();
  setWindowIcon(QIcon(QStringLiteral(":/assets/icon.svg")));
  mapDrawing_ = new QSvgRenderer(QStringLiteral(":/assets/map.svg"), this);
  // The design's dialog font is not on Linux; these have close metrics.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Helvetica")});
  const WindowDesign& design = MainWindowDesign();
  setObjectName(QStringLiteral("E"));
  setWindowTitle(QString::fromUtf8(design.caption));
  createControls();
  createStatusBar();
  createTabOrder();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // During a stepping pass no event is handled, so the changed boxes and
  // bars are painted at once; a bar may have grown, so its area is painted
  // with what lies under it.
  controller_.SetPassRepaintHook([this](const Control& control) {
    QWidget* widget = widgetFor(QString::fromStdString(control.name()));
    if (widget == nullptr || !widget->isVisible()) return;
    if (control.design().kind == Kind::Shape) {
      client_->repaint(widget->geometry());
    } else {
      widget->repaint();
    }
  });
}

MainWindow::~MainWindow() {
  for (Control* control : controller_.controls().all()) control->SetViewHook({});
  controller_.port().SetListener({});
  controller_.SetMessageHook({});
  controller_.SetPassRepaintHook({});
  if (drive::SimulatedPort* sim = controller_.port().Simulation()) sim->SetChangeListener({});
}

void MainWindow::createTabOrder() {
  // What the operator can change, panel by panel: place, object, catalogue,
  // summer time, mount type and options, the PC's port and "Delta", nudges.
  // clang-format off
  static const char* const kOrder[] = {
      "L1", "VScroll1", "L2", "VScroll2", "L3", "VScroll3", "W1", "VScroll4", "W2", "VScroll5", "W3", "VScroll6",
      "RA1", "VScroll7", "RA2", "VScroll8", "RA3", "VScroll9", "De1", "VScroll10", "De2", "VScroll11", "De3", "VScroll12",
      "Combo1", "Command1", "Command2", "Command3", "Command8",
      "Check1",
      "VScroll13", "VScroll16", "VScroll14", "VScroll17", "Option1", "Option2", "Check2",
      "VScroll15", "VScroll18",
      "Command6", "Command7", "Command4", "Command5",
  };
  // clang-format on
  QWidget* previous = nullptr;
  for (const char* name : kOrder) {
    QWidget* widget = widgetFor(QString::fromLatin1(name));
    if (widget == nullptr) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
  if (auto* first = qobject_cast<QLineEdit*>(widgetFor(QStringLiteral("L1")))) {
    first->setFocus(Qt::TabFocusReason);
    first->selectAll();  // as if tabbed into: ready to retype
  }
}

QWidget* MainWindow::widgetFor(const QString& name) const {
  return client_->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

void MainWindow::createControls() {
  const WindowDesign& design = MainWindowDesign();
  client_ = new ClientArea(mapDrawing_, this);
  client_->setObjectName(QStringLiteral("clientArea"));
  client_->setFixedSize(TwipsToPixels(design.clientWidthTwips), TwipsToPixels(design.clientHeightTwips));
  client_->setAutoFillBackground(true);
  QPalette p = client_->palette();
  p.setColor(QPalette::Window, ToQColor(design.back));
  p.setColor(QPalette::WindowText, ToQColor(design.fore));
  client_->setPalette(p);
  setCentralWidget(client_);

  for (Control* control : controller_.controls().all()) {
    QWidget* widget = createWidget(*control);
    if (widget == nullptr) continue;
    const QString name = QString::fromStdString(control->name());
    widget->setObjectName(name);
    // Buttons, check boxes and option buttons are named by their captions, as
    // assistive tools expect; boxes and bars, which show no caption, by their
    // design name. The description always starts with the design name.
    const Kind kind = control->design().kind;
    if (kind != Kind::CommandButton && kind != Kind::CheckBox && kind != Kind::OptionButton) {
      widget->setAccessibleName(name);
    }
    widget->setAccessibleDescription(name + QStringLiteral(": ") + QString::fromUtf8(control->design().role));
    if (!widget->testAttribute(Qt::WA_SetFont)) widget->setFont(DesignFont(control->design()));
    placeWidget(widget, *control);
    widget->setVisible(control->visible());
    widget->setEnabled(control->enabled());
    widget->raise();  // the design order is the stacking order, back to front
  }
}

void MainWindow::placeWidget(QWidget* widget, const Control& control) {
  widget->setGeometry(TwipsToPixels(control.left()), TwipsToPixels(control.top()),
                      std::max(1, TwipsToPixels(control.width())), std::max(1, TwipsToPixels(control.height())));
}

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
      auto refresh = [this, edit, &box, &row, normal, designText, designFont, showToolTip, fitted] {
        const ProgramChange change;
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
      connect(widget, &QScrollBar::valueChanged, widget, [&bar](int v) { bar.SetValue(v); });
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
        if (FromOperator() && i != combo.listIndex()) combo.SetListIndex(i);
      });
      combo.SetViewHook([this, widget, &combo] {
        const ProgramChange change;
        QStringList shown;
        for (int i = 0; i < widget->count(); ++i) shown << widget->itemText(i);
        if (shown != combo.items()) {
          widget->clear();
          widget->addItems(combo.items());
        }
        if (widget->currentIndex() != combo.listIndex()) widget->setCurrentIndex(combo.listIndex());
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
      connect(timer_, &QTimer::timeout, this, [this] { controller_.ControlTick(); });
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

QAction* MainWindow::addStatusEntry(QWidget* entry) {
  entry->setContentsMargins(2, 0, 4, 0);
  return statusEntries_->addWidget(entry);  // the row shows and hides it by this action
}

void MainWindow::createStatusBar() {
  portLabel_ = new QLabel(this);
  portLabel_->setObjectName(QStringLiteral("portStatus"));
  driveSwitch_ = new QCheckBox(QStringLiteral("Napęd"), this);
  driveSwitch_->setObjectName(QStringLiteral("simulatedDriveSwitch"));
  driveSwitch_->setAccessibleName(QStringLiteral("Napęd włączony (symulacja)"));
  driveSwitch_->setToolTip(QStringLiteral("Przełącznik napędu symulowanego portu (styk 15)"));
  simulationLabel_ = new QLabel(this);
  simulationLabel_->setObjectName(QStringLiteral("simulatedSteps"));
  simulationLabel_->setToolTip(QStringLiteral("Kroki policzone przez symulowany montaż"));
  messageLabel_ = new MessageLabel(this);
  messageLabel_->setObjectName(QStringLiteral("message"));
  // The message has the status bar's whole width; the port, the simulated
  // switch and the servers stand in a row of their own above it.
  statusBar()->addWidget(messageLabel_, 1);
  statusBar()->setSizeGripEnabled(false);
  statusEntries_ = new QToolBar(QStringLiteral("Stan"), this);
  statusEntries_->setObjectName(QStringLiteral("statusEntries"));
  statusEntries_->setMovable(false);
  statusEntries_->setFloatable(false);
  statusEntries_->toggleViewAction()->setVisible(false);
  addToolBar(Qt::BottomToolBarArea, statusEntries_);
  // The window keeps its designed width however long the entries grow; what
  // no longer fits goes behind the row's extension button.
  statusEntries_->setMaximumWidth(client_->width());
  setContextMenuPolicy(Qt::NoContextMenu);  // no menu to hide that row
  addStatusEntry(portLabel_);
  driveSwitchEntry_ = addStatusEntry(driveSwitch_);
  simulationEntry_ = addStatusEntry(simulationLabel_);

  connect(driveSwitch_, &QCheckBox::toggled, this, [this](bool on) {
    if (drive::SimulatedPort* sim = controller_.port().Simulation()) sim->SetDriveEnabled(on);
  });
  controller_.port().SetListener([this] { refreshPortStatus(); });
  controller_.SetMessageHook([this](const QString& text) { messageLabel_->SetMessage(text); });
  refreshPortStatus();
}

void MainWindow::refreshPortStatus() {
  drive::PortLibrary& port = controller_.port();
  QString text = QString::fromStdString(port.Describe());
  const std::string error = port.LastError();
  drive::SimulatedPort* sim = port.Simulation();
  portLabel_->setText(text);
  portLabel_->setToolTip(QString::fromStdString(error.empty() ? port.FallbackReason() : error));
  driveSwitchEntry_->setVisible(sim != nullptr);
  simulationEntry_->setVisible(sim != nullptr);
  if (sim != nullptr) {
    const QSignalBlocker block(driveSwitch_);
    driveSwitch_->setChecked(sim->DriveEnabled());
    // The counts change with every write of a pass; they are shown at most
    // every 30 ms while it runs, and once more when the window is idle again.
    auto showSteps = [this, sim] {
      simulationLabel_->setText(QStringLiteral("Ra/Az %1, Dec/Alt %2").arg(sim->StepsRaAz()).arg(sim->StepsDecAlt()));
    };
    sim->SetChangeListener([this, sim, showSteps] {
      const auto now = std::chrono::steady_clock::now();
      if (now - simulationShown_ >= std::chrono::milliseconds(30)) {
        simulationShown_ = now;
        showSteps();
        simulationLabel_->repaint();
      }
      if (!simulationRefreshQueued_) {
        simulationRefreshQueued_ = true;
        QTimer::singleShot(0, this, [this, sim, showSteps] {
          simulationRefreshQueued_ = false;
          if (controller_.port().Simulation() == sim) showSteps();
        });
      }
    });
    showSteps();
  }
  if (!error.empty()) messageLabel_->SetMessage(QString::fromStdString(error));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  controller_.ShutDown();
  event->accept();
}

}  // namespace app
