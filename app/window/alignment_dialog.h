#pragma once
// The alignment dialog, opened from the status bar: the alignment points
// (add the star the mount is centred on, delete one, clear all), the fitted
// terms with their uncertainties, the model's RMS, the terms left out and
// why, and refraction with the air it is computed for.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace align {
enum class Term : int;
}

namespace app {

class Controller;

// What a term of the pointing model is, physically, in Polish: the tooltip
// of its row.
QString TermMeaning(align::Term term);

class AlignmentDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AlignmentDialog(Controller& controller, QWidget* parent = nullptr);
  // Unhooks itself from the controller, which may outlive it.
  ~AlignmentDialog() override;

  // Shows the controller's points, fit and refraction settings.
  void refresh();
  // Small enough to open beside the window on a 1024 x 768 screen.
  QSize sizeHint() const override;

 private:
  void addStar();
  void deleteSelected();
  void clearAll();
  // Asks before a deletion; the answer "Usuń" carries it out.
  void confirm(const QString& question, std::function<void()> action);

  Controller& controller_;
  QPushButton* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* clear_ = nullptr;
  QTableWidget* points_ = nullptr;
  QTableWidget* terms_ = nullptr;
  QLabel* rms_ = nullptr;
  QLabel* dropped_ = nullptr;
  QLabel* refused_ = nullptr;
  QLabel* message_ = nullptr;
  QCheckBox* refraction_ = nullptr;
  QSpinBox* pressure_ = nullptr;
  QSpinBox* temperature_ = nullptr;
};

}  // namespace app
