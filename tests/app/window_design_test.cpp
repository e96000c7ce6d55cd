// Checks the live Qt window against the window's design: every control's
// widget type, place and size, text, colours, frame and alignment, scroll
// ranges, fonts, visibility and stacking, plus the few behaviours the design
// itself fixes (arrow direction of the scroll bars, the mount-type group,
// the fixed client area).
//
// The table below is written independently of the window's own design table
// so that the two check each other. Places and sizes are in twips; a widget
// stands at the twips divided by 15, rounded to the nearest pixel.

#include "app/window/main_window.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Colours by name.

struct Rgb {
  // A default Rgb holds -1 in each part, which no real colour can have. The default therefore
  // doubles as the marker for "nothing to compare".
  int r = -1, g = -1, b = -1;  // r < 0: the design gives no colour to check
  // Looks at red alone, so a colour is either given whole or not at all; a row cannot leave out
  // just one component.
  bool given() const { return r >= 0; }
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The checks compare this text, not the struct, so that a failure prints readable numbers such as
// (192,0,0).
std::string ToString(const Rgb& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Alpha is dropped here, so two colours that differ only in transparency compare as equal.
std::string ToString(const QColor& c) { return ToString(Rgb{c.red(), c.green(), c.blue()}); }

// Passing this as a colour makes ExpectColour return without checking anything.
const Rgb kUnchecked{};
const Rgb kDarkRed{192, 0, 0};
const Rgb kMaroon{128, 0, 0};
const Rgb kWhite{255, 255, 255};
const Rgb kYellow{255, 255, 0};
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 192, 0};
const Rgb kTeal{0, 192, 192};
const Rgb kPurple{192, 0, 192};

// ---------------------------------------------------------------------------
// The design, one row per control.

enum class Kind { Caption, Value, Text, Scroll, Button, Combo, Check, Option, Picture, Shape, Image, Line };

// Unchecked is the default in Row, so a row that never sets an alignment makes no claim about it.
enum class Align { Unchecked, Left, Center, Right };

// The helpers below and the first two table rows fill this struct by position, so the order from
// name to text must not change. Later members have defaults that mean "nothing special" or "not
// checked", and a helper sets them by name.
struct Row {
  // Serves as the Qt object name to look up and as the last part of the test name, so it must be
  // unique and contain only characters allowed in test names.
  const char* name;
  Kind kind;
  int left, top, width, height;  // twips
  const char* text = nullptr;    // UTF-8; nullptr: the control has no text
  // Boxes and the list: Base and Text; buttons: Button; check and option
  // buttons: Window and WindowText; shapes: fill and border colour.
  Rgb back = kUnchecked;
  // For a shape this is the border colour, and it is compared only when given.
  Rgb fore = kUnchecked;
  Align align = Align::Unchecked;
  bool frame = false;
  bool hidden = false;
  bool enabled = true;
  // Top and bottom are the values at the two ends of the bar as seen on screen, so top may be the
  // larger number. The test sorts them into Qt's minimum and maximum.
  int scrollTop = 0, scrollBottom = 0, scrollInitial = 0, pageStep = 1;
  // While this is nullptr the point size is ignored as well.
  const char* fontFamily = nullptr;
  double fontPoints = 0;
  int borderWidth = 0;  // shapes; 0: not checked
};

// GoogleTest finds this overload by argument type and prints the control's name in its messages
// instead of a dump of the struct's bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Captions are checked as frameless, centred text boxes. White on dark red is the default, and
// rows that differ, such as the yellow or maroon ones, pass their own colours.
Row Caption(const char* name, int l, int t, int w, int h, const char* text, Rgb back = kDarkRed, Rgb fore = kWhite) {
  Row r{name, Kind::Caption, l, t, w, h, text};
  r.back = back;
  r.fore = fore;
  r.align = Align::Center;
  r.frame = false;
  return r;
}

// The background is fixed to dark red here; a row can change just the text colour, as the yellow
// AZ and WY boxes do.
Row ValueBox(const char* name, int l, int t, int w, int h, const char* text, Rgb fore = kWhite) {
  Row r{name, Kind::Value, l, t, w, h, text};
  r.back = kDarkRed;
  r.fore = fore;
  r.align = Align::Right;
  r.frame = true;
  return r;
}

// The text colour stays unchecked for these boxes, and so does the background unless a row passes
// one, as Text21 does with yellow.
Row TextBox(const char* name, int l, int t, int w, int h, const char* text, Align align, Rgb back = kUnchecked) {
  Row r{name, Kind::Text, l, t, w, h, text};
  r.back = back;
  r.align = align;
  r.frame = true;
  return r;
}

// Give top and bottom in screen order, not sorted: 359, 0 means that the value grows upwards,
// while 0, 1 means that it grows downwards.
Row Scroll(const char* name, int l, int t, int w, int h, int top, int bottom, int initial, int pageStep = 1,
           bool enabled = true) {
  Row r{name, Kind::Scroll, l, t, w, h};
  r.scrollTop = top;
  r.scrollBottom = bottom;
  r.scrollInitial = initial;
  r.pageStep = pageStep;
  r.enabled = enabled;
  return r;
}

// Without a face colour or font the test makes no claim about either. A font family must come with
// its point size, because the two are checked together.
Row Button(const char* name, int l, int t, int w, int h, const char* text, Rgb face = kUnchecked,
           const char* fontFamily = nullptr, double fontPoints = 0) {
  Row r{name, Kind::Button, l, t, w, h, text};
  r.back = face;
  r.fontFamily = fontFamily;
  r.fontPoints = fontPoints;
  return r;
}

// Sets neither alignment nor frame, since the combo branch of the test does not look at them.
Row Combo(const char* name, int l, int t, int w, int h, const char* text, Rgb back, Rgb fore) {
  Row r{name, Kind::Combo, l, t, w, h, text};
  r.back = back;
  r.fore = fore;
  return r;
}

// The caption colour may be left out, as for Check2. Check1 passes dark red for both colours, so
// its caption has the same colour as its background.
Row Check(const char* name, int l, int t, int w, int h, const char* text, Rgb back, Rgb fore = kUnchecked) {
  Row r{name, Kind::Check, l, t, w, h, text};
  r.back = back;
  r.fore = fore;
  return r;
}

// Both colours are required here, unlike for a check box, so option rows always have their caption
// colour compared.
Row Option(const char* name, int l, int t, int w, int h, const char* text, Rgb back, Rgb fore) {
  Row r{name, Kind::Option, l, t, w, h, text};
  r.back = back;
  r.fore = fore;
  return r;
}

// Whether the picture is hidden must be spelled out, because the two pictures differ in just that
// respect: Picture2 starts visible and Picture1 hidden.
Row Picture(const char* name, int l, int t, int w, int h, bool hidden) {
  Row r{name, Kind::Picture, l, t, w, h};
  r.hidden = hidden;
  return r;
}

// The seven panel frames share one look, so a row gives just place and size. The red passed as
// fore is compared with the border colour.
Row Frame(const char* name, int l, int t, int w, int h) {
  Row r{name, Kind::Shape, l, t, w, h};
  r.back = kMaroon;
  r.fore = kRed;
  r.borderWidth = 2;
  return r;
}

// Leaves the border colour and width at their unchecked defaults, so for a status bar the fill is
// the one colour compared.
Row Bar(const char* name, int l, int t, int w, int h, Rgb fill) {
  Row r{name, Kind::Shape, l, t, w, h};
  r.back = fill;
  return r;
}

// clang-format off
const std::vector<Row>& Design() {
  // Built once on the first call and kept until the program ends, so the reference handed out
  // stays valid. The per-control suite and the whole-window tests read the same rows, which means
  // that a new control needs a row here and a new total in EveryControlIsPresentAndNothingElse.
  static const std::vector<Row> rows = {
      // Background.
      Row{"Image1", Kind::Image, 0, 0, 8775, 7785},
      Row{"Line12", Kind::Line, 0, 0, 6720, 0},

      // Panel frames.
      Frame("Shape5", 120, 120, 2175, 2415),
      Frame("Shape6", 2400, 120, 2175, 2415),
      Frame("Shape7", 4800, 120, 3855, 1695),
      Frame("Shape8", 4800, 1920, 3855, 4095),
      Frame("Shape9", 120, 2640, 4455, 2175),
      Frame("Shape10", 120, 4920, 4455, 1095),
      Frame("Shape11", 120, 6120, 8535, 1575),

      // Place of observation.
      Caption("Text24", 240, 240, 1935, 285, "Miejsce obserwacji"),
      Caption("Text25", 240, 480, 1935, 285, "stopnie, minuty, sekundy"),
      Caption("Text22", 240, 720, 855, 285, "Długość"),
      Caption("Text23", 1320, 720, 855, 285, "Szerokość"),
      ValueBox("L1", 240, 1080, 375, 285, "0"),
      Scroll("VScroll1", 720, 1080, 255, 375, 359, 0, 0),
      ValueBox("L2", 240, 1560, 375, 285, "0"),
      Scroll("VScroll2", 720, 1560, 255, 375, 59, 0, 0),
      ValueBox("L3", 240, 2040, 375, 285, "0"),
      Scroll("VScroll3", 720, 2040, 255, 375, 59, 0, 0),
      ValueBox("W1", 1440, 1080, 375, 285, "0"),
      Scroll("VScroll4", 1920, 1080, 255, 375, 89, -89, -89),
      ValueBox("W2", 1440, 1560, 375, 285, "0"),
      Scroll("VScroll5", 1920, 1560, 255, 375, 59, -59, -59),
      ValueBox("W3", 1440, 2040, 375, 285, "0"),
      Scroll("VScroll6", 1920, 2040, 255, 375, 59, -59, -59),
      Picture("Picture2", 960, 1560, 495, 495, false),
      Picture("Picture1", 960, 960, 495, 495, true),

      // Object coordinates.
      Caption("Text20", 2520, 240, 1935, 255, "Współrzędne ciała nieb."),
      Caption("Text26", 2520, 480, 1935, 285, "g,m,s              s,m,sek"),
      Caption("Text27", 2520, 720, 855, 285, "Ra"),
      Caption("Text28", 3600, 720, 855, 285, "Dec"),
      ValueBox("RA1", 2520, 1080, 375, 285, "0"),
      Scroll("VScroll7", 3000, 1080, 255, 375, 23, 0, 0),
      ValueBox("RA2", 2520, 1560, 375, 285, "0"),
      Scroll("VScroll8", 3000, 1560, 255, 375, 59, 0, 0),
      ValueBox("RA3", 2520, 2040, 375, 285, "0"),
      Scroll("VScroll9", 3000, 2040, 255, 375, 59, 0, 0),
      ValueBox("De1", 3720, 1080, 375, 285, "0"),
      Scroll("VScroll10", 4200, 1080, 255, 375, 89, -89, -89),
      ValueBox("De2", 3720, 1560, 375, 285, "0"),
      Scroll("VScroll11", 4200, 1560, 255, 375, 59, -59, -59),
      ValueBox("De3", 3720, 2040, 375, 285, "0"),
      Scroll("VScroll12", 4200, 2040, 255, 375, 59, -59, -59),

      // Catalogue editor.
      Caption("Text29", 5040, 240, 3015, 285, "Edytor Bazy Danych o Obiektach"),
      Button("Command1", 7320, 600, 735, 255, "Wpisz", kGreen),
      Combo("Combo1", 5040, 720, 2055, 315, "Obiekt", kDarkRed, kWhite),
      Button("Command2", 7320, 960, 735, 255, "Usuń", kPurple),
      Button("Command3", 5040, 1320, 3015, 375, "Wprowadź do sterowania", kTeal, "MS Sans Serif", 9.75),
      Button("Command8", 7560, 1320, 735, 375, "Zamknij"),

      // Local parameters.
      Caption("Text39", 240, 2760, 4215, 285, "Parametry Lokalne"),
      Caption("Text40", 240, 3120, 615, 285, "M.C.G"),
      Caption("Text42", 1080, 3120, 615, 285, "M.K.G"),
      Caption("Text41", 1920, 3120, 2535, 285, "Parametry lokalne ciała niebieskiego", kDarkRed, kYellow),
      ValueBox("Text1", 360, 3480, 375, 285, "0"),
      ValueBox("Text2", 360, 3720, 375, 285, "0"),
      ValueBox("Text3", 360, 3960, 375, 285, "0"),
      Caption("Text43", 720, 3480, 495, 285, "Godz.", kMaroon),
      Caption("Text44", 720, 3840, 495, 285, "Min.", kMaroon),
      Caption("Text45", 720, 4080, 495, 285, "Sek.", kMaroon),
      ValueBox("Text6", 1200, 3480, 375, 285, "0"),
      ValueBox("Text7", 1200, 3720, 375, 285, "0"),
      ValueBox("Text8", 1200, 3960, 375, 285, "0"),
      Caption("Text46", 2160, 3480, 855, 285, "Wysokość", kDarkRed, kYellow),
      ValueBox("AZ1", 2280, 3840, 375, 285, "0", kYellow),
      ValueBox("AZ2", 2280, 4080, 375, 285, "0", kYellow),
      ValueBox("AZ3", 2280, 4320, 375, 285, "0", kYellow),
      Caption("Text47", 3480, 3480, 855, 285, "Azymut", kDarkRed, kYellow),
      ValueBox("WY1", 3840, 3840, 375, 285, "0", kYellow),
      ValueBox("WY2", 3840, 4080, 375, 285, "0", kYellow),
      ValueBox("WY3", 3840, 4320, 375, 285, "0", kYellow),
      Caption("Text48", 2880, 3960, 855, 285, "Stopnie", kMaroon),
      Caption("Text49", 2880, 4200, 855, 285, "Minuty", kMaroon),
      Caption("Text50", 2880, 4440, 855, 285, "Sekundy", kMaroon),
      Caption("Text51", 360, 4440, 855, 285, "Czas Letni"),
      Check("Check1", 1320, 4440, 255, 195, "Czas letni", kDarkRed, kDarkRed),

      // Mount parameters.
      Caption("Text30", 4920, 2040, 3615, 285, "Parametry Montażu "),
      Caption("Text32", 4920, 2520, 975, 285, "Oś Ra /Az"),
      Caption("Text33", 7560, 2520, 975, 285, "Oś Dec/Alt"),
      Caption("Text31", 5880, 2880, 1695, 285, "Przekł. Mech."),
      Scroll("VScroll13", 4920, 2880, 255, 375, 32767, 1, 32767),
      ValueBox("Text4", 5280, 2880, 495, 285, "1"),
      ValueBox("Text14", 7680, 2880, 495, 285, "1"),
      Scroll("VScroll16", 8280, 2880, 255, 375, 32767, 1, 32767),
      Caption("Text34", 5880, 3360, 1695, 285, "Przekł. Elek."),
      Scroll("VScroll14", 4920, 3360, 255, 375, 32767, 1, 32767),
      ValueBox("Text5", 5280, 3360, 495, 285, "1"),
      ValueBox("Text15", 7680, 3360, 495, 285, "1"),
      Scroll("VScroll17", 8280, 3360, 255, 375, 32767, 1, 32767),
      Caption("Text35", 5760, 3840, 1935, 285, "Przekł. łączna"),
      ValueBox("Text11", 4920, 3840, 735, 285, "1"),
      ValueBox("Text16", 7800, 3840, 735, 285, "1"),
      Caption("Text36", 5760, 4200, 1935, 285, "Krok sterowania"),
      ValueBox("Text12", 4920, 4200, 615, 285, "0"),
      ValueBox("Text17", 7920, 4200, 615, 285, "0"),
      Caption("Text37", 4920, 4920, 3615, 255, "Rodzaj Napędu"),
      Option("Option1", 4920, 5280, 1095, 255, "  Alt/Az", kDarkRed, kWhite),
      Option("Option2", 7440, 5280, 1095, 255, "  Ra/Dec", kDarkRed, kWhite),
      Caption("Text38", 7440, 5640, 735, 285, "Inwersja"),
      Check("Check2", 8280, 5640, 255, 255, "Odwrotna", kDarkRed),

      // PC parameters.
      Caption("Text52", 240, 5040, 4215, 285, "Parametry PC"),
      Caption("Text53", 240, 5520, 495, 285, "Port"),
      TextBox("Text13", 720, 5520, 495, 285, "Port", Align::Left),
      Scroll("VScroll15", 1200, 5520, 255, 375, 0, 1, 0),
      Caption("Text54", 1560, 5520, 495, 285, "Delta"),
      TextBox("Text19", 2040, 5520, 495, 285, "Delta", Align::Left),
      Scroll("VScroll18", 2520, 5520, 255, 375, 5000, 1, 5000, 5),
      TextBox("Text18", 3240, 5520, 975, 285, "Text18", Align::Left),
      Scroll("VScroll19", 4200, 5520, 255, 375, 0, 10000, 0, 1, false),

      // Below-horizon notice.
      TextBox("Text21", 2640, 6000, 3495, 285, "Obiekt jest teraz pod horyzontem, wybierz inny",
              Align::Center, kYellow),

      // Drive status.
      Caption("Text55", 240, 6360, 8295, 285, "Stan i sterowanie napędami"),
      Caption("Text58", 2160, 6720, 855, 285, "Błąd"),
      Caption("Text59", 6720, 6720, 855, 285, "Błąd"),
      Bar("Shape13", 240, 6840, 1815, 135, kRed),
      Bar("Shape14", 240, 6840, 1815, 135, kGreen),
      Bar("Shape15", 4800, 6840, 1815, 135, kRed),
      Bar("Shape12", 4800, 6840, 1815, 135, kGreen),
      Caption("Text56", 240, 7080, 1095, 285, "Oś Az lub Ra"),
      TextBox("Azym", 1440, 7080, 615, 285, "Control", Align::Center),
      ValueBox("Text9", 2160, 7080, 855, 285, "0"),
      Button("Command6", 3120, 6960, 375, 375, "+", kUnchecked, "MS Sans Serif", 13.5),
      Button("Command7", 3600, 6960, 375, 375, "-", kUnchecked, "MS Sans Serif", 13.5),
      Caption("Text57", 4800, 7080, 1095, 285, "Oś Alt lub Dec"),
      TextBox("Wysok", 6000, 7080, 615, 285, "Control", Align::Center),
      ValueBox("Text10", 6720, 7080, 855, 285, " "),
      Button("Command4", 7680, 6960, 375, 360, "+", kUnchecked, "MS Sans Serif", 13.5),
      Button("Command5", 8160, 6960, 375, 375, "-", kUnchecked, "MS Sans Serif", 13.5),
  };
  return rows;
}
// clang-format on

int ToPixels(int twips) { return static_cast<int>(std::lround(twips / 15.0)); }

// A line of no height is still one pixel high on screen.
QRect ExpectedGeometry(const Row& row) {
  // Line12 shows the minimum at work: 6720 twips give 448 pixels of width, its height of 0 is
  // raised to 1, and the expected rectangle is 0,0 448x1. An ordinary row such as Shape5, 120,
  // 120, 2175, 2415, becomes 8,8 145x161.
  return QRect(ToPixels(row.left), ToPixels(row.top), ToPixels(row.width), std::max(1, ToPixels(row.height)));
}

// Gives position and size in one string, so that a failed geometry check shows both rectangles in
// full, for example "8,8 145x161".
std::string ToString(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// Used by the stacking test to pick what must lie in front. Captions count too, although nobody
// types in them, because a frame above them would cover their text.
bool IsInputControl(Kind kind) {
  switch (kind) {
    case Kind::Caption:
    case Kind::Value:
    case Kind::Text:
    case Kind::Scroll:
    case Kind::Button:
    case Kind::Combo:
    case Kind::Check:
    case Kind::Option:
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Access to the window.

template <class T>
T& Deref(T& t) {
  // Returns an object as it stands. Together with the two overloads below it lets the tests reach
  // the window whether the fixture holds it directly, by raw pointer or by unique_ptr.
  return t;
}
// Chosen over the plain reference version for a pointer because it is the more specialised
// template. There is no null check, so the window must exist by then.
template <class T>
T& Deref(T* t) {
  return *t;
}
// Takes the unique_ptr by reference, so ownership stays with the fixture.
template <class T>
T& Deref(std::unique_ptr<T>& t) {
  return *t;
}

QWidget* FindControl(QWidget* central, const char* name) {
  // Restricting the search to direct children means that a control nested inside another widget is
  // not found. It also keeps geometry comparable, because Qt gives positions relative to the
  // parent.
  return central->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// The window as built, before start-up; shared by the read-only checks.
class SharedWindow : public ::testing::Test {
 protected:
  // Runs once per test suite, so the suites derived from this class each get their own window, and
  // the tests within one suite share it. A test here must therefore leave the window unchanged, or
  // later results would depend on the order of the tests.
  static void SetUpTestSuite() { fixture_ = new WindowFixture; }
  static void TearDownTestSuite() {
    delete fixture_;
    // Cleared because the next derived suite reuses the same static pointer.
    fixture_ = nullptr;
  }
  // Valid only between SetUpTestSuite and TearDownTestSuite; outside them the pointer is null.
  static app::MainWindow& window() { return Deref(fixture_->window); }
  static QWidget* central() { return window().centralWidget(); }

 private:
  // Held by pointer so that nothing is built during static initialisation: Qt widgets need an
  // application object, which cannot be counted on before main().
  static WindowFixture* fixture_;
};
WindowFixture* SharedWindow::fixture_ = nullptr;

// ---------------------------------------------------------------------------
// One test per control.

class WindowDesignControl : public SharedWindow, public ::testing::WithParamInterface<Row> {};

// Reads the widget's palette, not painted pixels, so the result does not depend on how a style
// draws the control.
void ExpectColour(const QWidget* w, QPalette::ColorRole role, const Rgb& expected, const char* what) {
  if (!expected.given()) return;
  EXPECT_EQ(ToString(w->palette().color(role)), ToString(expected)) << what;
}

// Runs once per row of Design(). The first part holds for every kind of control, and the switch
// then adds what belongs to one kind. ASSERT is used where the following lines would otherwise
// dereference a null pointer.
TEST_P(WindowDesignControl, MatchesDesign) {
  const Row& row = GetParam();
  ASSERT_NE(central(), nullptr);
  QWidget* w = FindControl(central(), row.name);
  ASSERT_NE(w, nullptr) << "no widget named " << row.name << " directly in the client area";

  // Controls with a caption are named by it, as assistive tools expect; the
  // others, boxes and bars, by their design name. The description says what
  // the control is, in words, not by the design name.
  const bool captioned = row.kind == Kind::Button || row.kind == Kind::Check || row.kind == Kind::Option;
  if (captioned) {
    EXPECT_EQ(w->accessibleName().toStdString(), "") << "keeps the caption as its name";
    // With no accessible name set, Qt falls back to the button's caption. Asking the accessibility
    // interface checks what a screen reader would really receive, for example "Wpisz" for
    // Command1.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).toStdString(),
              row.text ? row.text : "");
  } else {
    EXPECT_EQ(w->accessibleName().toStdString(), row.name);
  }
  EXPECT_FALSE(w->accessibleDescription().isEmpty()) << row.name;
  // Rejects a description that merely begins with the design name, such as one starting with
  // "Shape5".
  EXPECT_FALSE(w->accessibleDescription().startsWith(QString::fromUtf8(row.name))) << row.name;
  // Compared to the pixel, so small differences in the table count: Command4 is 360 twips high and
  // must be 24 pixels, while Command5 beside it is 375 and must be 25.
  EXPECT_EQ(ToString(w->geometry()), ToString(ExpectedGeometry(row)));
  // The shared window has not been shown, so isVisible() would be false for each control.
  // isHidden() gives the control's own state, whatever the state of its parents.
  EXPECT_EQ(w->isHidden(), row.hidden);
  // VScroll19 is the one row that expects a disabled control.
  EXPECT_EQ(w->isEnabled(), row.enabled);

  // A row without text is compared as empty text, since building a std::string from a null pointer
  // is undefined.
  const std::string text = row.text ? row.text : "";
  switch (row.kind) {
    case Kind::Caption:
    case Kind::Value:
    case Kind::Text: {
      // Captions are line edits too, not labels. The cast yields null for any other widget class,
      // and the test stops there.
      auto* box = qobject_cast<QLineEdit*>(w);
      ASSERT_NE(box, nullptr) << row.name << " is not a text box";
      // The match is exact, so spaces matter: Text10 must hold a single space and not be empty,
      // and the caption of Text30 ends in a space.
      EXPECT_EQ(box->text().toStdString(), text);
      EXPECT_EQ(box->hasFrame(), row.frame);
      // Only the twelve place and object boxes and "Delta" take typing; every
      // caption and every box the program writes is read-only and no tab stop.
      const std::string name = row.name;
      // The length test separates the editable boxes from similar names. "W1" has two characters
      // and takes typing, whereas "WY1" and "Wysok" also begin with W but are longer and must be
      // read-only.
      const bool typed = (name.size() == 2 && (name[0] == 'L' || name[0] == 'W')) || name == "Text19";
      // Covers RA1 to RA3 and De1 to De3. A new editable box with another name pattern would need
      // adding to one of these two conditions.
      const bool coordinate = name.size() == 3 && (name.rfind("RA", 0) == 0 || name.rfind("De", 0) == 0);
      EXPECT_EQ(box->isReadOnly(), !(typed || coordinate));
      // The conditional operator binds more loosely than ||, so both flags together choose the
      // policy. ClickFocus still lets the user click into a read-only box while Tab skips it.
      EXPECT_EQ(box->focusPolicy(), typed || coordinate ? Qt::StrongFocus : Qt::ClickFocus);
      // Drops the vertical bits, so that a box that is also centred vertically still equals the
      // plain horizontal flag.
      const Qt::Alignment horizontal = box->alignment() & Qt::AlignHorizontal_Mask;
      switch (row.align) {
        case Align::Left:
          EXPECT_TRUE(horizontal == Qt::AlignLeft) << "alignment " << int(box->alignment());
          break;
        case Align::Center:
          EXPECT_TRUE(horizontal == Qt::AlignHCenter) << "alignment " << int(box->alignment());
          break;
        case Align::Right:
          EXPECT_TRUE(horizontal == Qt::AlignRight) << "alignment " << int(box->alignment());
          break;
        case Align::Unchecked:
          break;
      }
      ExpectColour(box, QPalette::Base, row.back, "background");
      ExpectColour(box, QPalette::Text, row.fore, "text colour");
      break;
    }
    case Kind::Scroll: {
      auto* bar = qobject_cast<QScrollBar*>(w);
      ASSERT_NE(bar, nullptr) << row.name << " is not a scroll bar";
      EXPECT_EQ(bar->orientation(), Qt::Vertical);
      // Qt wants the minimum to be the smaller number, so the two ends are sorted. VScroll4 with
      // 89 at the top and -89 at the bottom must have the range -89 to 89.
      EXPECT_EQ(bar->minimum(), std::min(row.scrollTop, row.scrollBottom));
      EXPECT_EQ(bar->maximum(), std::max(row.scrollTop, row.scrollBottom));
      // A vertical Qt scroll bar normally has its minimum at the top. When the design puts the
      // larger value there, the bar must be inverted: true for VScroll1 (359 to 0), false for
      // VScroll15 (0 to 1).
      EXPECT_EQ(bar->invertedAppearance(), row.scrollTop > row.scrollBottom);
      // Before start-up a bar and its box need not agree: VScroll4 must stand at -89 while the row
      // for W1 expects the text "0".
      EXPECT_EQ(bar->value(), row.scrollInitial);
      EXPECT_EQ(bar->singleStep(), 1);
      EXPECT_EQ(bar->pageStep(), row.pageStep);
      break;
    }
    case Kind::Button: {
      auto* button = qobject_cast<QPushButton*>(w);
      ASSERT_NE(button, nullptr) << row.name << " is not a command button";
      EXPECT_EQ(button->text().toStdString(), text);
      ExpectColour(button, QPalette::Button, row.back, "face colour");
      if (row.fontFamily) {
        // family() returns the name that was asked for, not the font that the system substituted,
        // so this also holds on a machine without that font.
        EXPECT_EQ(button->font().family().toStdString(), row.fontFamily);
        EXPECT_DOUBLE_EQ(button->font().pointSizeF(), row.fontPoints);
      }
      break;
    }
    case Kind::Combo: {
      auto* combo = qobject_cast<QComboBox*>(w);
      ASSERT_NE(combo, nullptr) << row.name << " is not a combo box";
      EXPECT_TRUE(combo->isEditable());
      // For an editable combo box this is the text in its edit field, which need not be an entry
      // of the list.
      EXPECT_EQ(combo->currentText().toStdString(), text);
      ExpectColour(combo, QPalette::Base, row.back, "background");
      ExpectColour(combo, QPalette::Text, row.fore, "text colour");
      break;
    }
    case Kind::Check: {
      auto* check = qobject_cast<QCheckBox*>(w);
      ASSERT_NE(check, nullptr) << row.name << " is not a check box";
      EXPECT_EQ(check->text().toStdString(), text);
      // Check and option buttons are compared by their Window role, where text boxes use Base,
      // because they have no entry field of their own.
      ExpectColour(check, QPalette::Window, row.back, "background");
      ExpectColour(check, QPalette::WindowText, row.fore, "caption colour");
      break;
    }
    case Kind::Option: {
      auto* option = qobject_cast<QRadioButton*>(w);
      ASSERT_NE(option, nullptr) << row.name << " is not an option button";
      EXPECT_EQ(option->text().toStdString(), text);
      // Exclusive buttons switch each other off only among siblings; the mount-type test further
      // down checks the shared parent and the resulting behaviour.
      EXPECT_TRUE(option->autoExclusive());
      ExpectColour(option, QPalette::Window, row.back, "background");
      ExpectColour(option, QPalette::WindowText, row.fore, "caption colour");
      break;
    }
    case Kind::Shape: {
      // The shape is read through named Qt properties, so the test does not depend on its class.
      // An unknown property gives an invalid QVariant, which is reported before any value is
      // compared.
      const QVariant fill = w->property("fillColor");
      ASSERT_TRUE(fill.isValid()) << row.name << " has no fillColor";
      // There is no given() test here because Frame and Bar both set a fill. A shape row without
      // one would be compared with (-1,-1,-1) and fail.
      EXPECT_EQ(ToString(fill.value<QColor>()), ToString(row.back)) << "fill";
      // True for the panel frames and false for the status bars, which state no border colour.
      if (row.fore.given()) {
        const QVariant border = w->property("borderColor");
        ASSERT_TRUE(border.isValid()) << row.name << " has no borderColor";
        EXPECT_EQ(ToString(border.value<QColor>()), ToString(row.fore)) << "border";
      }
      if (row.borderWidth > 0) {
        const QVariant width = w->property("borderWidth");
        ASSERT_TRUE(width.isValid()) << row.name << " has no borderWidth";
        EXPECT_EQ(width.toInt(), row.borderWidth);
      }
      break;
    }
    case Kind::Picture:
    case Kind::Image:
    case Kind::Line:
      // Plain widgets: place, size and visibility are all the design fixes.
      break;
  }
}

// The last argument turns each row's name into the test's suffix, so that one control can be run
// alone, for example WindowDesign/WindowDesignControl.MatchesDesign/Shape5.
INSTANTIATE_TEST_SUITE_P(WindowDesign, WindowDesignControl, ::testing::ValuesIn(Design()),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The window as a whole.

class WindowDesign : public SharedWindow {};

// Equal minimum, maximum and current size pin the client area. It is 584 pixels wide, while Image1
// at 8775 twips is 585, so the picture's last column falls outside it.
TEST_F(WindowDesign, WindowNameTitleAndClientArea) {
  EXPECT_EQ(window().objectName().toStdString(), "E");
  EXPECT_EQ(window().windowTitle().toStdString(), "ORBITRAK-v5.01");
  ASSERT_NE(central(), nullptr);
  EXPECT_EQ(central()->size(), QSize(584, 519));
  EXPECT_EQ(central()->minimumSize(), QSize(584, 519));
  EXPECT_EQ(central()->maximumSize(), QSize(584, 519));
}

TEST_F(WindowDesign, TimerHoldsItsDesignInterval) {
  auto* timer = window().findChild<QTimer*>("Timer1");
  ASSERT_NE(timer, nullptr);
  // In milliseconds. Just the interval is checked, not whether the timer is running.
  EXPECT_EQ(timer->interval(), 100);
}

// Compares the table and the window in both directions, so a widget missing from either side
// fails. Duplicates show up because insert() reports false for a name that is already there.
TEST_F(WindowDesign, EveryControlIsPresentAndNothingElse) {
  std::set<std::string> names;
  for (const Row& row : Design()) EXPECT_TRUE(names.insert(row.name).second) << "twice: " << row.name;
  // Guards the table itself: a control removed from both the window and the table would pass the
  // comparisons below, but not this count.
  EXPECT_EQ(names.size(), 126u);

  std::set<std::string> found;
  for (QObject* child : central()->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // children() can also hold objects that are not widgets, such as a layout; they have no place
    // in the design.
    if (!w) continue;
    const std::string name = w->objectName().toStdString();
    // A widget without an object name arrives here as an empty string and fails, with its class
    // name to help find it.
    EXPECT_TRUE(names.count(name)) << "widget not in the design: \"" << name << "\" (" << w->metaObject()->className()
                                   << ")";
    EXPECT_TRUE(found.insert(name).second) << "two widgets named " << name;
  }
  for (const std::string& name : names) EXPECT_TRUE(found.count(name)) << "missing: " << name;
}

// Qt keeps sibling widgets in children() in stacking order, and raise() and lower() move them
// within that list. Comparing positions in the list is therefore enough, without showing the
// window.
TEST_F(WindowDesign, StackingFromBackToFront) {
  // Position among the client area's child widgets; later is in front.
  std::map<std::string, int> order;
  // Counts widgets alone, so other child objects leave no gaps. After the loop it equals the
  // number of widgets, which makes position - 1 the frontmost place.
  int position = 0;
  for (QObject* child : central()->children())
    if (auto* w = qobject_cast<QWidget*>(child)) order[w->objectName().toStdString()] = position++;
  // Must come before the comparisons, because order[...] on a missing name would quietly insert it
  // at position 0.
  for (const Row& row : Design()) ASSERT_TRUE(order.count(row.name)) << "missing: " << row.name;

  const std::vector<std::string> frames = {"Shape5", "Shape6", "Shape7", "Shape8", "Shape9", "Shape10", "Shape11"};
  const std::vector<std::string> bars = {"Shape13", "Shape14", "Shape15", "Shape12"};

  EXPECT_EQ(order["Line12"], 0) << "the line lies at the very back";
  EXPECT_EQ(order["Image1"], 1) << "the background picture lies just above the line";
  // With the 126 controls of the design the map has to be at position 124 and its close button at
  // 125.
  EXPECT_EQ(order["Picture1"], position - 2) << "the map lies above everything but its close button";
  EXPECT_EQ(order["Command8"], position - 1) << "the close button is frontmost";

  for (const std::string& frame : frames)
    for (const std::string& bar : bars) EXPECT_LT(order[frame], order[bar]) << frame << " must lie under " << bar;
  for (const std::string& frame : frames)
    EXPECT_LT(order[frame], order["Picture2"]) << frame << " must lie under Picture2";
  // The bars of a pair have the same place and size, so the one in front covers the other
  // completely.
  EXPECT_LT(order["Shape13"], order["Shape14"]) << "red under green";
  EXPECT_LT(order["Shape15"], order["Shape12"]) << "red under green";

  // Every box, button, list and scroll bar above every frame, bar and picture.
  for (const Row& control : Design()) {
    // Command8 is left out because its place has already been fixed above, in front of everything.
    if (!IsInputControl(control.kind) || std::string(control.name) == "Command8") continue;
    for (const Row& under : Design()) {
      // Picture1 is no backdrop, since it must lie in front of the controls. Picture2 is one, and
      // the order matters there: it starts at 960 twips, while VScroll2 reaches from 720 to 975,
      // so the two overlap by a pixel.
      const bool backdrop =
          under.kind == Kind::Shape || (under.kind == Kind::Picture && std::string(under.name) != "Picture1");
      if (!backdrop) continue;
      EXPECT_LT(order[under.name], order[control.name]) << under.name << " must lie under " << control.name;
    }
  }
}

// ---------------------------------------------------------------------------
// Behaviour fixed by the design; each test gets a fresh, shown window.

class ShownWindow {
 public:
  // Waits until the window is really on screen, so that later mouse clicks reach widgets that have
  // been laid out. EXPECT is used because ASSERT returns from the function, which a constructor
  // does not allow.
  ShownWindow() {
    window().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
  }
  app::MainWindow& window() { return Deref(fixture_.window); }
  template <class W>
  W* control(const char* name) {
    // Gives null both when the name is missing and when the widget has another type. The failure
    // is recorded here, but callers still have to test the pointer before using it.
    W* w = qobject_cast<W*>(FindControl(window().centralWidget(), name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

 private:
  // Constructed before the constructor's body runs, so window() can already be used there. It is
  // destroyed together with the ShownWindow, so nothing carries over to the next test.
  WindowFixture fixture_;
};

// These points suit a bar of 255 by 375 twips, which is 17 by 25 pixels: x = 8 is the middle
// column, and y = 3 and y = 22 lie near the two ends. Bars of another size would need other
// points.
const QPoint kUpArrow(8, 3);
const QPoint kDownArrow(8, 22);

// One click on one arrow of one bar. Members are filled by position in the list below, so their
// order matters.
struct ArrowCase {
  const char* label;
  const char* bar;
  std::optional<int> start;  // set before the click; otherwise the design value
  QPoint at;
  int expected;
  // When a box is named, boxText has to be given too, because it is compared without a null check.
  const char* box = nullptr;  // box mirroring the bar, and its text afterwards
  const char* boxText = nullptr;
};

void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.label; }

class WindowDesignArrow : public ::testing::TestWithParam<ArrowCase> {};

// Each case builds its own window, so a value set or clicked in one case cannot influence another.
TEST_P(WindowDesignArrow, ClickMovesValue) {
  const ArrowCase& c = GetParam();
  ShownWindow shown;
  auto* bar = shown.control<QScrollBar>(c.bar);
  ASSERT_NE(bar, nullptr);
  if (c.start) {
    // Qt clamps a value outside the range without complaint; the check on the next line makes sure
    // that the case really starts where it says.
    bar->setValue(*c.start);
    ASSERT_EQ(bar->value(), *c.start);
  }
  // Sends a press and a release, which should move the bar by one single step of 1, or not at all
  // at the end of its range.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, c.at);
  EXPECT_EQ(bar->value(), c.expected);
  // Shows that the box follows the bar. In LongitudeUpAtTop the click changes nothing, so the text
  // "359" must come from the setValue() call above.
  if (c.box) {
    auto* box = shown.control<QLineEdit>(c.box);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), c.boxText);
  }
}

// On an inverted bar the up arrow raises the value: VScroll4 goes from -89 to -88, and VScroll18
// drops from 5000 to 4999 with the down arrow. VScroll15 is not inverted, so its down arrow raises
// 0 to 1. VScroll19 also grows downwards but is disabled, so the same click leaves it at 0.
INSTANTIATE_TEST_SUITE_P(
    WindowDesign, WindowDesignArrow,
    ::testing::Values(ArrowCase{"LongitudeUpFromZero", "VScroll1", std::nullopt, kUpArrow, 1, "L1", "1"},
                      ArrowCase{"LongitudeUpAtTop", "VScroll1", 359, kUpArrow, 359, "L1", "359"},
                      ArrowCase{"LongitudeDownAtBottom", "VScroll1", std::nullopt, kDownArrow, 0},
                      ArrowCase{"LatitudeUpFromBottom", "VScroll4", std::nullopt, kUpArrow, -88, "W1", "-88"},
                      ArrowCase{"DeclinationDownFromZero", "VScroll10", 0, kDownArrow, -1, "De1", "-1"},
                      ArrowCase{"RatioUpAtTop", "VScroll13", std::nullopt, kUpArrow, 32767},
                      ArrowCase{"RatioDownFromTop", "VScroll13", std::nullopt, kDownArrow, 32766},
                      ArrowCase{"DeltaDownFromTop", "VScroll18", std::nullopt, kDownArrow, 4999, "Text19", "4999"},
                      ArrowCase{"PortDownRaises", "VScroll15", std::nullopt, kDownArrow, 1},
                      ArrowCase{"PortUpAtTop", "VScroll15", std::nullopt, kUpArrow, 0},
                      ArrowCase{"TrimIsDisabled", "VScroll19", std::nullopt, kDownArrow, 0}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::string(info.param.label); });

class WindowDesignBehaviour : public ::testing::Test {};

// Clicks one button, the other, then the first again, so that switching is seen in both
// directions. The state before the first click is not assumed.
TEST_F(WindowDesignBehaviour, MountTypeButtonsFormOneGroup) {
  ShownWindow shown;
  auto* altAz = shown.control<QRadioButton>("Option1");
  auto* raDec = shown.control<QRadioButton>("Option2");
  ASSERT_TRUE(altAz && raDec);
  // Qt's automatic exclusion works among buttons with the same parent, so this is a condition for
  // the clicks below to work.
  EXPECT_EQ(altAz->parent(), raDec->parent());

  // Click on the indicator, which lies at the left of each button.
  const QPoint indicator(6, altAz->height() / 2);
  QTest::mouseClick(altAz, Qt::LeftButton, Qt::NoModifier, indicator);
  EXPECT_TRUE(altAz->isChecked());
  EXPECT_FALSE(raDec->isChecked());

  // The same point serves for both buttons, because both are 17 pixels high, which puts y at 8.
  QTest::mouseClick(raDec, Qt::LeftButton, Qt::NoModifier, indicator);
  EXPECT_TRUE(raDec->isChecked());
  EXPECT_FALSE(altAz->isChecked());

  QTest::mouseClick(altAz, Qt::LeftButton, Qt::NoModifier, indicator);
  EXPECT_TRUE(altAz->isChecked());
  EXPECT_FALSE(raDec->isChecked());
}

// Tries one larger and one smaller size, since a limit in one direction would not show that the
// other is blocked too.
TEST_F(WindowDesignBehaviour, WindowCannotBeResized) {
  ShownWindow shown;
  app::MainWindow& window = shown.window();
  // Taken after the window is shown, so it is the final size that later attempts are compared
  // with.
  const QSize size = window.size();
  EXPECT_EQ(window.minimumSize(), window.maximumSize());

  for (const QSize attempt : {size + QSize(200, 150), size - QSize(100, 100)}) {
    window.resize(attempt);
    // Lets pending resize and layout events run first, so that a late change of size would still
    // be noticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(window.centralWidget()->size(), QSize(584, 519));
  }
}

TEST_F(WindowDesignBehaviour, ShownWindowShowsTheDesignedControls) {
  ShownWindow shown;
  // Showing the window brings up everything the design shows, and not the map.
  for (const Row& row : Design()) {
    QWidget* w = FindControl(shown.window().centralWidget(), row.name);
    ASSERT_NE(w, nullptr) << row.name;
    // isVisible() is true only when the parents are shown as well, which is why this needs a shown
    // window, unlike the isHidden() check per control. Being covered does not count as invisible:
    // Shape13 passes although Shape14 lies exactly over it.
    EXPECT_EQ(w->isVisible(), !row.hidden) << row.name;
  }
}

}  // namespace
