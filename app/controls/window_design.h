#pragma once
// The design of the window E as one table: every control with its kind,
// place and size in twips (15 twips make a pixel), text, colours, font,
// border, alignment, visibility and, for scroll bars, range and steps.
// The table is in stacking order, from back to front. Both the controls as
// data and the Qt widgets are built from it.

#include <cstdint>
#include <optional>
#include <span>

namespace app {

enum class Kind {
  CaptionBox,  // borderless, centred, dark red with white text unless stated
  ValueBox,    // single border, right-aligned, dark red with white text unless stated
  TextBox,     // single border; alignment and colours as stated
  ScrollBar,   // vertical, Top/Bottom values
  CommandButton,
  ComboBox,  // edit field and list
  CheckBox,
  OptionButton,
  PictureBox,  // draws the map stretched to its area
  Shape,       // filled rectangle: panel frame or progress bar
  Image,       // the stretched background picture
  Line,
  Timer,
};

struct Rgb {
  uint8_t r, g, b;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb kDarkRed{192, 0, 0};
inline constexpr Rgb kMaroon{128, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kYellow{255, 255, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 192, 0};
inline constexpr Rgb kTeal{0, 192, 192};
inline constexpr Rgb kPurple{192, 0, 192};
inline constexpr Rgb kLightOrange{255, 192, 128};

enum class Align { Default, Left, Centre, Right };
enum class Border { Default, None, Single };

struct DesignRow {
  const char* name;
  Kind kind;
  int left = 0, top = 0, width = 0, height = 0;  // twips
  const char* text = "";                         // text or caption, UTF-8
  std::optional<Rgb> back{};                     // unset: the kind's default
  std::optional<Rgb> fore{};                     // unset: the kind's default
  Align align = Align::Default;
  Border border = Border::Default;
  bool visible = true;
  bool enabled = true;
  // Scroll bars.
  int topValue = 0, bottomValue = 0, initial = 0, pageStep = 1;
  // Fonts; an empty family means the ordinary dialog font.
  const char* fontFamily = "";
  double fontPoints = 0.0;
  // Shapes: border colour and width in pixels.
  std::optional<Rgb> borderColour{};
  int borderWidthPx = 1;
  // Timer.
  int intervalMs = 0;
  // What the control is, in Polish (UTF-8): the widget's accessible
  // description. The design name stays its object name.
  const char* description = "";
};

// The window as a whole.
struct WindowDesign {
  const char* caption;
  int clientWidthTwips, clientHeightTwips;
  Rgb back;
  Rgb fore;
};

const WindowDesign& MainWindowDesign();
std::span<const DesignRow> DesignTable();

// Twips to pixels at 96 dots per inch.
inline int TwipsToPixels(int twips) { return (twips >= 0 ? twips + 7 : twips - 7) / 15; }

// Colours a control shows, with the kind's defaults applied.
Rgb BackColour(const DesignRow& row);
Rgb ForeColour(const DesignRow& row);
Align AlignmentOf(const DesignRow& row);
Border BorderOf(const DesignRow& row);

}  // namespace app
