#include "app/window/dialog_place.h"

#include <algorithm>

namespace app {

namespace {

constexpr int kStepPx = 8;

bool CoversNone(const QRect& frame, const QVector<QRect>& keepVisible) {
  return std::none_of(keepVisible.begin(), keepVisible.end(), [&](const QRect& r) { return frame.intersects(r); });
}

// Top edge for a frame of `height` as near `top` as the screen allows.
int Clamped(int top, int height, const QRect& available) {
  return std::max(available.top(), std::min(top, available.bottom() + 1 - height));
}

}  // namespace

QRect DialogPlaceBeside(const QRect& mainFrame, QSize wanted, QSize smallest, const QRect& available,
                        const QVector<QRect>& keepVisible) {
  wanted = wanted.boundedTo(available.size()).expandedTo(smallest);
  const int height = std::min(wanted.height(), available.height());
  // Beside the window, top edges level, where the screen has the width.
  const int top = Clamped(mainFrame.top(), height, available);
  const QRect right(QPoint(mainFrame.right() + 1, top), QSize(wanted.width(), height));
  if (available.contains(right)) return right;
  const QRect left(QPoint(mainFrame.left() - wanted.width(), top), QSize(wanted.width(), height));
  if (available.contains(left)) return left;

  // Over the window: against the screen's side with more free room first,
  // the tallest frame of the dialog's own width (else of its least) that
  // covers none of what must stay in view.
  const bool rightFirst = available.right() - mainFrame.right() >= mainFrame.left() - available.left();
  for (const int w : {wanted.width(), smallest.width()}) {
    for (int h = height; h >= smallest.height(); h -= kStepPx) {
      const int xs[2] = {available.right() + 1 - w, available.left()};
      for (int side = 0; side < 2; ++side) {
        const int x = xs[rightFirst ? side : 1 - side];
        for (int y = available.top(); y + h <= available.bottom() + 1; y += kStepPx) {
          const QRect frame(x, y, w, h);
          if (CoversNone(frame, keepVisible)) return frame;
        }
      }
    }
  }
  return QRect(QPoint(available.right() + 1 - smallest.width(), available.top()), smallest);
}

}  // namespace app
