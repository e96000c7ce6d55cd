#pragma once
// Where a dialog opens beside the main window: on the screen, and over none
// of the window's controls that the night's work needs in view.

#include <QRect>
#include <QSize>
#include <QVector>

namespace app {

// Frames in screen pixels. `wanted` is the dialog's frame at its own size,
// `smallest` the least it can be shown at. The dialog goes beside the window
// (right, then left) where the screen has room for it, else against one of
// the screen's sides, as tall as it can be there without covering any of
// `keepVisible` (at its own width if it can, else at its least); failing
// that, at its smallest in the screen's top right corner.
QRect DialogPlaceBeside(const QRect& mainFrame, QSize wanted, QSize smallest, const QRect& available,
                        const QVector<QRect>& keepVisible);

}  // namespace app
