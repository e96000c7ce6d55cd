#include "app/window/main_window.h"

#include "app/window/alignment_dialog.h"

#include "app/controller/controller.h"
#include "app/controller/map_place.h"
#include "app/controls/controls.h"
#include "app/window/design_widgets.h"
#include "app/controls/window_design.h"
#include "app/window/window_texts.h"
#include "drive/port_library.h"
#include "drive/simulated_port.h"

#include <QAbstractSlider>
#include <QApplication>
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
#include <QPen>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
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

// The place now set, over the drawing that fills `areaTwips`: a blue disc in
// a white ring, unlike the towns' red marks, smaller on the small map.
void DrawPlaceMark(QPainter& painter, QPointF openMapTwips, QSize areaTwips) {
  const QPointF centre(openMapTwips.x() / kMapWidthTwips * areaTwips.width() / kTwipsPerPixel,
                       openMapTwips.y() / kMapHeightTwips * areaTwips.height() / kTwipsPerPixel);
  const bool small = areaTwips.width() < kMapWidthTwips / 4;
  const double radius = small ? 2.5 : 5.0;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, small ? 1.0 : 2.0));
  painter.setBrush(kPlaceMarkColour);
  painter.drawEllipse(centre, radius, radius);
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
  QPainter painter(this);
  painter.drawPixmap(0, 0, cache_);
  if (mark_) DrawPlaceMark(painter, *mark_, twips_.isValid() ? twips_ : size() * kTwipsPerPixel);
}

void PictureWidget::setPlaceMark(std::optional<QPointF> openMapTwips) {
  if (openMapTwips == mark_) return;
  mark_ = openMapTwips;
  update();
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
  // A pass runs on the drive thread: its countdowns and bars, and its end,
  // are taken from there about every 30 ms.
  passTimer_ = new QTimer(this);
  passTimer_->setObjectName(QStringLiteral("passProgress"));
  passTimer_->setInterval(30);
  connect(passTimer_, &QTimer::timeout, this, [this] {
    controller_.PollPass();
    if (!controller_.drive().running()) passTimer_->stop();
  });
  controller_.drive().SetPassStartedHook([this] { passTimer_->start(); });
  createControls();
  createStatusBar();
  createAlignmentEntry();
  createSolarEntry();
  createStepDelayQuestion();
  createTabOrder();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  qApp->installEventFilter(this);
  // Escape stops a slew wherever the focus is, in the alignment dialog too,
  // which it closes as it always did; the mount holds where it stopped.
  auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  stop->setObjectName(QStringLiteral("stopSlew"));
  stop->setContext(Qt::ApplicationShortcut);
  connect(stop, &QShortcut::activated, this, [this] {
    controller_.StopSlewFromWindow();
    if (alignmentDialog_ != nullptr && alignmentDialog_->isVisible()) alignmentDialog_->close();
  });
}

MainWindow::~MainWindow() {
  for (Control* control : controller_.controls().all()) control->SetViewHook({});
  controller_.port().SetListener({});
  controller_.status().SetHook({});
  controller_.drive().SetPassStartedHook({});
  controller_.sunGuard().SetQuestionHook({});
  controller_.stepDelayInput().SetQuestionHook({});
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
      "VScroll15", "Text19", "VScroll18",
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
    // design name. The description says in Polish what the control is.
    const Kind kind = control->design().kind;
    if (kind != Kind::CommandButton && kind != Kind::CheckBox && kind != Kind::OptionButton) {
      widget->setAccessibleName(name);
    }
    widget->setAccessibleDescription(QString::fromUtf8(control->design().description));
    if (!widget->testAttribute(Qt::WA_SetFont)) widget->setFont(DesignFont(control->design()));
    placeWidget(widget, *control);
    widget->setVisible(control->visible());
    widget->setEnabled(control->enabled());
    widget->raise();  // the design order is the stacking order, back to front
  }
  refreshPlaceMark();
}

void MainWindow::placeWidget(QWidget* widget, const Control& control) {
  widget->setGeometry(TwipsToPixels(control.left()), TwipsToPixels(control.top()),
                      std::max(1, TwipsToPixels(control.width())), std::max(1, TwipsToPixels(control.height())));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Pressing on the message to read it is no new action; neither is a
    // press handed on from it to the status bar and the window.
    const bool onMessage = widget == statusBar() || statusBar()->isAncestorOf(widget);
    if (widget != nullptr && widget != this && widget->window() == this && !onMessage) controller_.status().OperatorActed();
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  controller_.ShutDown();
  event->accept();
}

}  // namespace app
