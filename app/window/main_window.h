#pragma once
// The window E: one widget per control of the design table, bound both ways
// to the controls as data. The operator's actions call the controls'
// handlers; changes made by the procedures show in the widgets.

#include <QColor>
#include <QMainWindow>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <functional>
#include <chrono>
#include <optional>
#include <thread>

class QCheckBox;
class QDialog;
class QLabel;
class QMessageBox;
class QToolBar;
class QToolButton;
class QAction;
class QSvgRenderer;
class QTimer;

namespace app {

class AlignmentDialog;
class Controller;
class Control;
class Controls;
class MessageLabel;
struct DesignRow;

// A filled rectangle with a border: the panel frames and the progress bars.
class ShapeWidget : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QColor fillColor READ fillColor)
  Q_PROPERTY(QColor borderColor READ borderColor)
  Q_PROPERTY(int borderWidth READ borderWidth)

 public:
  ShapeWidget(QColor fill, QColor border, int borderWidthPx, QWidget* parent);
  QColor fillColor() const { return fill_; }
  QColor borderColor() const { return border_; }
  int borderWidth() const { return borderWidth_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_, border_;
  int borderWidth_;
};

// A picture box: shows the map drawing stretched over its area in twips and
// reports clicks, and mouse presses in twips from its top-left corner. The
// drawing covers exactly the box's size in twips (which may end a fraction
// of a pixel before the widget's edge), so a press reports the twips at
// which that point of the drawing lies.
// The colour of the mark of the place now set on the maps.
inline const QColor kPlaceMarkColour{0, 80, 224};

class PictureWidget : public QWidget {
  Q_OBJECT

 public:
  PictureWidget(QSvgRenderer* drawing, QWidget* parent);
  void setTwipsSize(QSize twips);
  // The mark of the place now set, in twips of the open map (6356 x 5600),
  // drawn over the map at that point of the drawing; none hides it.
  void setPlaceMark(std::optional<QPointF> openMapTwips);
  std::optional<QPointF> placeMark() const { return mark_; }

 signals:
  void clicked();
  void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF twips);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QSvgRenderer* drawing_;
  QSize twips_;
  QPixmap cache_;  // the drawing at the current size
  std::optional<QPointF> mark_;
};

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(Controller& controller, QWidget* parent = nullptr);
  // Unhooks itself from the controller and its controls, which may outlive it.
  ~MainWindow() override;

  QWidget* clientArea() const { return client_; }
  // A permanent entry (the port, a server) in the row above the message.
  QAction* addStatusEntry(QWidget* entry);
  QWidget* widgetFor(const QString& name) const;
  // The alignment dialog, made at its first opening; shown and raised.
  AlignmentDialog* openAlignmentDialog();
  // Places the alignment dialog on `available` (screen pixels) beside the
  // window, or where it covers none of the controls the night's work needs
  // in view (nightWorkControls), shrunk as far as it must.
  void placeAlignmentDialog(const QRect& available);
  // The object boxes and their bars, the nudge buttons and the drive switch.
  QVector<QWidget*> nightWorkControls() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // A key or a mouse button pressed anywhere in the window is the
  // operator's next action: the answers to earlier ones have been read.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createControls();
  void createStatusBar();
  void createTabOrder();
  QWidget* createWidget(Control& control);
  void placeWidget(QWidget* widget, const Control& control);
  void refreshPortStatus();
  // The simulated counts, at most every 30 ms, from the window's thread.
  void showSimulatedSteps();
  void showStepCounts(int64_t raAz, int64_t decAlt);
  // Lays the row of status entries out at once, as during a stepping pass.
  void settleStatusRow();
  // The "Wyrównanie" entry of the status row, and the simulated mount's sky.
  void createAlignmentEntry();
  void refreshSimulatedSky();
  // The maps' mark of the place the place boxes hold (window_map.cpp).
  void refreshPlaceMark();
  static bool IsPlaceBox(Controls& controls, const Control& control);
  // The followed body's entry in the status row (its place, distance and
  // phase in the tooltip), and the question on the solar filter.
  void createSolarEntry();
  void refreshSolarEntry();
  void showSunQuestion(bool open);
  // The question before a large change of "Delta" with the drive on.
  void createStepDelayQuestion();
  void askStepDelay(int from, int to);
  // Where the mount points and a slew's time to go, in the status row.
  void createPointingEntry();
  void refreshPointingEntry();

  Controller& controller_;
  QSvgRenderer* mapDrawing_ = nullptr;  // shared by the picture boxes and the window
  QWidget* client_ = nullptr;
  QTimer* timer_ = nullptr;
  QTimer* passTimer_ = nullptr;  // follows a running pass about every 30 ms
  QLabel* portLabel_ = nullptr;
  QCheckBox* driveSwitch_ = nullptr;
  QLabel* simulationLabel_ = nullptr;
  QToolBar* statusEntries_ = nullptr;
  QAction* driveSwitchEntry_ = nullptr;
  QAction* simulationEntry_ = nullptr;
  // The mount's state and its actions: park, unpark, the park position,
  // tracking and its rate (window_mount.cpp).
  void createMountEntry();
  void refreshMountEntry();
  void openLimitsDialog();

 public:
  // Called with the "Granice" dialog before it runs (tests fill it in and
  // close it).
  void SetLimitsDialogHook(std::function<void(QDialog&)> hook) { limitsDialogHook_ = std::move(hook); }

 private:
  std::function<void(QDialog&)> limitsDialogHook_;
  QToolButton* mountButton_ = nullptr;
  std::chrono::steady_clock::time_point simulationShown_{};
  // Set by the drive thread's writes, cleared when the counts are shown.
  std::atomic<bool> simulationRefreshQueued_{false};
  int stepsWidthPx_ = 0;  // the counts' width: it only ever grows
  // Marked by the drive thread, shown by the pass timer.
  std::atomic<bool> simulationStale_{false};
  std::atomic<bool> portStatusStale_{false};
  std::thread::id windowThread_ = std::this_thread::get_id();
  MessageLabel* messageLabel_ = nullptr;  // the controller's and the port's messages
  AlignmentDialog* alignmentDialog_ = nullptr;
  QTimer* skyTimer_ = nullptr;
  QLabel* solarLabel_ = nullptr;
  QAction* solarEntry_ = nullptr;
  QTimer* solarTimer_ = nullptr;
  QMessageBox* sunQuestion_ = nullptr;
  QLabel* pointingLabel_ = nullptr;
  QLabel* slewTimeLabel_ = nullptr;
  QAction* slewTimeEntry_ = nullptr;  // shown during a slew only
  QTimer* pointingTimer_ = nullptr;
};

}  // namespace app
