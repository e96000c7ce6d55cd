#include "app/controller/controller.h"

#include "sky/numeric.h"

namespace app {

namespace {

// Where the enlarged map stands while open, in twips: its drawing's own
// proportions (8536 : 7520).
constexpr int kOpenLeft = 2160;
constexpr int kOpenTop = 1080;
constexpr int kOpenWidth = 6356;
constexpr int kOpenHeight = 5600;

// Where it goes when closed: over the small map, 405 twips high.
constexpr int kClosedLeft = 960;
constexpr int kClosedTop = 1560;
constexpr int kClosedWidth = 495;
constexpr int kClosedHeight = 405;

void Place(Control& control, int left, int top, int width, int height) {
  control.SetLeft(left);
  control.SetTop(top);
  control.SetHeight(height);
  control.SetWidth(width);
}

}  // namespace

// The location map. Picture2's click opens the enlarged
// map Picture1 over the middle of the window; a press of any mouse button on
// it writes the longitude and latitude under the pointer into L1..L3,
// W1..W3 and their scroll bars; Command8 "Zamknij" closes it. Nothing is
// recomputed here: the next tick reads the boxes.
void Controller::OpenMap() {
  Controls& c = controls_;
  c.Picture1.SetVisible(true);
  c.Command8.SetVisible(true);
  Place(c.Picture1, kOpenLeft, kOpenTop, kOpenWidth, kOpenHeight);
}

void Controller::EnlargeMap() {
  Controls& c = controls_;
  c.Command8.SetVisible(true);
  Place(c.Picture1, kOpenLeft, kOpenTop, kOpenWidth, kOpenHeight);
}

// x, y: twips from the top-left corner of Picture1's drawing area, which
// spans 6356 x 5600 while open. The button and shift state are not used.
void Controller::PickPlace(int16_t /*button*/, int16_t /*shift*/, float x, float y) {
  Controls& c = controls_;
  const double xTwips = x;
  const double yTwips = y;

  // Longitude in 64-bit floats. 550 twips make a degree at latitude 52
  // (y = 2700), a little more to the south and a little less to the north.
  const double lon = ((2700.0 - yTwips) * 0.018 / 900.0 + 1.0) * ((xTwips - 3390.0) / 550.0) + 20.0;
  const double d = sky::WholePart(lon);
  const double m = 60.0 * (lon - d);
  const double mWhole = sky::WholePart(m);
  const double s = sky::WholePart(60.0 * (m - mWhole));
  inputs_.Enter(c.L1, c.VScroll1, QString::number(static_cast<int>(d)));
  inputs_.Enter(c.L2, c.VScroll2, QString::number(static_cast<int>(mWhole)));
  inputs_.Enter(c.L3, c.VScroll3, QString::number(static_cast<int>(s)));

  // Latitude in 32-bit floats: 55 at the top, 49 at y = 5400, 900 twips a degree.
  const float lat = sky::StoreFloat32((5400.0 - yTwips) / 900.0 + 49.0);
  const float latD = sky::WholePart(lat);
  const float latM = sky::StoreFloat32(60.0 * (static_cast<double>(lat) - latD));
  const float latMWhole = sky::WholePart(latM);
  const float latS = sky::WholePart(sky::StoreFloat32(60.0 * (static_cast<double>(latM) - latMWhole)));
  inputs_.Enter(c.W1, c.VScroll4, QString::number(static_cast<int>(latD)));
  inputs_.Enter(c.W2, c.VScroll5, QString::number(static_cast<int>(latMWhole)));
  inputs_.Enter(c.W3, c.VScroll6, QString::number(sky::StoreInt16Clamped(latS)));
}

void Controller::CloseMap() {
  Controls& c = controls_;
  Place(c.Picture1, kClosedLeft, kClosedTop, kClosedWidth, kClosedHeight);
  c.Picture1.SetVisible(false);
  c.Command8.SetVisible(false);
}

}  // namespace app
