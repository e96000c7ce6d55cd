#pragma once
// The window E: one widget per control of the design table, bound both ways
// to the controls as data. The operator's actions call the controls'
// handlers; changes made by the procedures show in the widgets.

#include <QColor>
#include <QMainWindow>
#include <QWidget>

#include <chrono>

class QCheckBox;
class QLabel;
class QTimer;

namespace app {

class Controller;
class Control;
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

// A picture box: shows the map picture stretched to its area once the
// artwork is there; reports clicks and mouse presses.
class PictureWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PictureWidget(QWidget* parent);

 signals:
  void clicked();
  void pressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF twips);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(Controller& controller, QWidget* parent = nullptr);

  QWidget* clientArea() const { return client_; }
  QWidget* widgetFor(const QString& name) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  void createStatusBar();
  QWidget* createWidget(Control& control);
  void placeWidget(QWidget* widget, const Control& control);
  void refreshPortStatus();

  Controller& controller_;
  QWidget* client_ = nullptr;
  QTimer* timer_ = nullptr;
  QLabel* portLabel_ = nullptr;
  QCheckBox* driveSwitch_ = nullptr;
  QLabel* simulationLabel_ = nullptr;
  std::chrono::steady_clock::time_point simulationShown_{};
  bool simulationRefreshQueued_ = false;
};

}  // namespace app
