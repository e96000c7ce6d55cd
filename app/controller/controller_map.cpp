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
  EnterBoxText(c.L1, c.VScroll1, QString::number(static_cast<int>(d)));
  EnterBoxText(c.L2, c.VScroll2, QString::number(static_cast<int>(mWhole)));
  EnterBoxText(c.L3, c.VScroll3, QString::number(static_cast<int>(s)));

  // Latitude in 32-bit floats: 55 at the top, 49 at y = 5400, 900 twips a degree.
  const float lat = sky::StoreFloat32((5400.0 - yTwips) / 900.0 + 49.0);
  const float latD = sky::WholePart(lat);
  const float latM = sky::StoreFloat32(60.0 * (static_cast<double>(lat) - latD));
  const float latMWhole = sky::WholePart(latM);
  const float latS = sky::WholePart(sky::StoreFloat32(60.0 * (static_cast<double>(latM) - latMWhole)));
  EnterBoxText(c.W1, c.VScroll4, QString::number(static_cast<int>(latD)));
  EnterBoxText(c.W2, c.VScroll5, QString::number(static_cast<int>(latMWhole)));
  EnterBoxText(c.W3, c.VScroll6, QString::number(sky::StoreInt16Clamped(latS)));
}

std::optional<MapPoint> Controller::PlaceOnMap() const {
  const std::optional<SkyInputs::Place> place = inputs_.PlaceNow();
  if (!place) return std::nullopt;
  // Each part keeps its own sign, as the computations take them.
  auto degrees = [](const sky::Triple& t) { return t.degreesOrHours + t.minutes / 60.0 + t.seconds / 3600.0; };
  return MapPointOf(degrees(place->longitude), degrees(place->latitude));
}

void Controller::CloseMap() {
  Controls& c = controls_;
  Place(c.Picture1, kClosedLeft, kClosedTop, kClosedWidth, kClosedHeight);
  c.Picture1.SetVisible(false);
  c.Command8.SetVisible(false);
}

}  // namespace app
