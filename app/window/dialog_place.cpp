#include "app/window/dialog_place.h"

#include <algorithm>

namespace app {

namespace {

// Top edge for a frame of `height` as near `top` as the screen allows.
int Clamped(int top, int height, const QRect& available) {
  return std::max(available.top(), std::min(top, available.bottom() + 1 - height));
}

// The tallest frame of width `width` at `left` whose top edge is `top`
// that covers none of `keepVisible` and stays on the screen; 0 when a rect
// stands at that top edge.
int TallestClear(int left, int top, int width, const QRect& available, const QVector<QRect>& keepVisible) {
  int height = available.bottom() + 1 - top;
  for (const QRect& r : keepVisible) {
    const bool across = r.left() < left + width && r.right() >= left;
    if (!across || r.bottom() < top) continue;
    height = std::min(height, std::max(0, r.top() - top));
  }
  return height;
}

}  // namespace

QRect DialogPlaceBeside(const QRect& mainFrame, QSize wanted, QSize smallest, const QRect& available,
                        const QVector<QRect>& keepVisible) {
  wanted = wanted.boundedTo(available.size()).expandedTo(smallest);
  // Beside the window, top edges level, where the screen has the width.
  const int top = Clamped(mainFrame.top(), wanted.height(), available);
  const QRect right(QPoint(mainFrame.right() + 1, top), wanted);
  if (available.contains(right)) return right;
  const QRect left(QPoint(mainFrame.left() - wanted.width(), top), wanted);
  if (available.contains(left)) return left;

  // Over the window: against a side of the screen, the tallest frame of the
  // dialog's own width (else of its least) that covers none of what must
  // stay in view; top edges at the screen's top or just below such a rect.
  QVector<int> tops{available.top()};
  for (const QRect& r : keepVisible) {
    if (r.bottom() + 1 > available.top() && r.bottom() + 1 <= available.bottom()) tops << r.bottom() + 1;
  }
  std::sort(tops.begin(), tops.end());
  for (const int width : {wanted.width(), smallest.width()}) {
    QRect best;
    for (const int x : {available.right() + 1 - width, available.left()}) {
      for (const int y : tops) {
        const int height = std::min(wanted.height(), TallestClear(x, y, width, available, keepVisible));
        if (height >= smallest.height() && height > best.height()) best = QRect(x, y, width, height);
      }
    }
    if (best.isValid()) return best;
  }
  return QRect(QPoint(available.right() + 1 - smallest.width(), available.top()), smallest);
}

}  // namespace app
