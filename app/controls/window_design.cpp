#include "app/controls/window_design.h"

#include <array>

namespace app {

namespace {

constexpr WindowDesign kWindow{
    .caption = "ORBITRAK-v5.01",
    .clientWidthTwips = 8760,
    .clientHeightTwips = 7785,
    .back = kLightOrange,
    .fore = kRed,
};

constexpr const char* kDialogFont = "MS Sans Serif";

// Back to front (control_table.inc): frames and pictures first, then every
// box, button, list and scroll bar, then the enlarged map and its close
// button, which stand above everything while the map is open.
// clang-format off
#define CONTROL(id, Type, role, ...) {.name = #id, __VA_ARGS__},
#define DECOR(id, ...) {.name = #id, __VA_ARGS__},
constexpr DesignRow kTable[] = {
#include "app/controls/control_table.inc"
};
#undef CONTROL
#undef DECOR
// clang-format on

}  // namespace

const WindowDesign& MainWindowDesign() { return kWindow; }

std::span<const DesignRow> DesignTable() { return kTable; }

Rgb BackColour(const DesignRow& row) {
  if (row.back) return *row.back;
  switch (row.kind) {
    case Kind::CaptionBox:
    case Kind::ValueBox:
      return kDarkRed;
    case Kind::TextBox:
      return kWhite;
    default:
      return kWindow.back;
  }
}

Rgb ForeColour(const DesignRow& row) {
  if (row.fore) return *row.fore;
  switch (row.kind) {
    case Kind::CaptionBox:
    case Kind::ValueBox:
      return kWhite;
    default:
      return Rgb{0, 0, 0};
  }
}

Align AlignmentOf(const DesignRow& row) {
  if (row.align != Align::Default) return row.align;
  switch (row.kind) {
    case Kind::CaptionBox:
      return Align::Centre;
    case Kind::ValueBox:
      return Align::Right;
    default:
      return Align::Left;
  }
}

Border BorderOf(const DesignRow& row) {
  if (row.border != Border::Default) return row.border;
  return row.kind == Kind::CaptionBox ? Border::None : Border::Single;
}

}  // namespace app
