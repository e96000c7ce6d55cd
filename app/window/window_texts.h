#pragma once
// How the window's texts fit their places: design texts shrink until they
// fit, number boxes keep their whole text in the tooltip, and the status bar's
// message elides at its end. Counted nouns take their Polish forms
// (polish_plural.h: CountText).

#include "app/program/polish_plural.h"

#include <QFont>
#include <QLabel>
#include <QString>

#include <string>

class QLineEdit;

namespace app {

// Pixels a line edit has for its text, inside its frame and margins.
int LineEditTextWidth(const QLineEdit* edit);

// Gives the widget `font`, or a smaller size of it, in steps of a quarter
// point down to 4 points, so that `text` fits in `widthPx`.
void FitFont(QWidget* widget, const QFont& font, const QString& text, int widthPx);

// The tooltip of a text box: why it is marked, its whole text when the box
// is too narrow to show it, and a standing note; each on its own line.
QString BoxToolTip(const QString& markNote, const QLineEdit* edit, const QString& note);

// The standing note of a box (the altitude and azimuth boxes explain their
// negative angles, Text18 what its number is); empty for the others.
QString BoxNote(const std::string& name);

// The status bar's message: takes the free width, elides with "…" at its
// end, keeps the whole text in its tooltip and accessible name, one message
// a line when there are several.
class MessageLabel : public QLabel {
 public:
  explicit MessageLabel(QWidget* parent);
  // The messages in their order: shown joined with "; ".
  void SetMessages(const QStringList& messages);
  const QString& message() const { return message_; }
  // No width of its own: a long message must not widen the window.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Elide();
  QString message_;
};

}  // namespace app
