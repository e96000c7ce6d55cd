// The location map in the window: both maps mark the place the place boxes
// hold, and follow it as it changes.

#include "app/window/main_window.h"

#include "app/controller/controller.h"
#include "app/controller/map_place.h"

namespace app {

bool MainWindow::IsPlaceBox(Controls& controls, const Control& control) {
  for (const Control* box : {&controls.longitudeDegrees(), &controls.longitudeMinutes(), &controls.longitudeSeconds(),
                             &controls.latitudeDegrees(), &controls.latitudeMinutes(), &controls.latitudeSeconds()}) {
    if (box == &control) return true;
  }
  return false;
}

void MainWindow::refreshPlaceMark() {
  const std::optional<SkyInputs::Place> place = controller_.inputs().PlaceNow();
  const std::optional<MapPoint> point = place ? MapPointOf(place->longitude, place->latitude) : std::nullopt;
  const std::optional<QPointF> mark = point ? std::optional<QPointF>(QPointF(point->x, point->y)) : std::nullopt;
  for (const char* name : {"Picture1", "Picture2"}) {
    if (auto* picture = qobject_cast<PictureWidget*>(widgetFor(QString::fromLatin1(name)))) picture->setPlaceMark(mark);
  }
}

}  // namespace app
