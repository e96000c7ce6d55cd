/*
 * Measures texts against the room their widgets have, then shrinks the font, adds the whole text
 * to a tooltip or elides it. LineEditTextWidth gives the room in a line edit, for BoxToolTip and
 * for callers of FitFont. BoxToolTip measures with the edit's present font and width, so the edit
 * must be placed and its font fitted first.
 */
#include "app/window/window_texts.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>

namespace app {

namespace {

// QLineEdit keeps this many pixels free on each side of its text.
constexpr int kLineEditMarginPx = 2;

}  // namespace

int LineEditTextWidth(const QLineEdit* edit) {
  const QMargins text = edit->textMargins();
  int frame = 0;
  if (edit->hasFrame()) frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
  // An edit 100 pixels wide with a 1 pixel frame and no text margins leaves 100 - 2 - 4 = 94.
  return edit->width() - 2 * frame - 2 * kLineEditMarginPx - text.left() - text.right();
}

void FitFont(QWidget* widget, const QFont& font, const QString& text, int widthPx) {
  QFont fitted = font;
  const double designPoints = font.pointSizeF();
  // From 8 points it tries 8, 7.75, 7.5 and so on; if nothing fits, the last size tried, 4, stays.
  // A font already below 4 points skips the loop and is used unchanged, and an empty text keeps
  // the design size.
  for (double points = designPoints; points >= 4.0; points -= 0.25) {
    fitted.setPointSizeF(points);
    if (QFontMetrics(fitted).horizontalAdvance(text) <= widthPx) break;
  }
  if (widget->font() != fitted) widget->setFont(fitted);
}

QString BoxToolTip(const QString& markNote, const QLineEdit* edit, const QString& note) {
  QStringList lines;
  if (!markNote.isEmpty()) lines << markNote;
  const QString text = edit->text();
  if (edit->fontMetrics().horizontalAdvance(text) > LineEditTextWidth(edit)) lines << text;
  if (!note.isEmpty()) lines << note;
  return lines.join(QLatin1Char('\n'));
}

QString BoxNote(const std::string& name) {
  static const QString kAngles = QString::fromUtf8(
      "Kąt ujemny: stopnie zaokrąglone w dół,\n"
      "minuty i sekundy dodatnie: −90 25 15 to −89° 34′ 45″.\n"
      "Przy wpisywaniu kąta każde z trzech pól ma własny znak:\n"
      "−5° 23′ to −5 i −23.");
  static const char* const kAngleBoxes[] = {"AZ1", "AZ2", "AZ3", "WY1", "WY2", "WY3"};
  for (const char* box : kAngleBoxes) {
    if (name == box) return kAngles;
  }
  if (name == "Text18") {
    return QString::fromUtf8(
        "Dobowy przyrost czasu gwiazdowego względem słonecznego, w sekundach.\n"
        "Wynika z poprawki zegara gwiazdowego na suwaku obok:\n"
        "przy 5000 wartość wzorcowa, zegar bez poprawki.");
  }
  return {};
}

MessageLabel::MessageLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

QSize MessageLabel::sizeHint() const { return {1, QLabel::sizeHint().height()}; }
QSize MessageLabel::minimumSizeHint() const { return {1, QLabel::minimumSizeHint().height()}; }

void MessageLabel::SetMessages(const QStringList& messages) {
  message_ = messages.join(QStringLiteral("; "));
  const QString whole = messages.join(QLatin1Char('\n'));
  setToolTip(whole);
  setAccessibleName(whole);
  Elide();
}

void MessageLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

// Cuts from message_, not from the text on show, so a label that grows wider gets back the words
// it had lost.
void MessageLabel::Elide() {
  const int width = contentsRect().width() - 2 * margin();
  const QString shown = fontMetrics().elidedText(message_, Qt::ElideRight, width);
  if (text() != shown) setText(shown);
}

}  // namespace app
