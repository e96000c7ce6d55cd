// The location map: opening, enlarging and closing it; a press setting the
// place; and the drawing, whose towns stand where a press sets their
// coordinates.

#include "map_drawing.h"

#include "app/controller/map_place.h"
#include "window_fixture.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

namespace {

using app::Controls;

struct Place {
  int l1, l2, l3, w1, w2, w3;
};

Place ShownPlace(const Controls& c) {
  return {c.L1.text().toInt(), c.L2.text().toInt(), c.L3.text().toInt(),
          c.W1.text().toInt(), c.W2.text().toInt(), c.W3.text().toInt()};
}

// Degrees from the three boxes of a place, each part with its own sign.
double LongitudeOf(const Place& p) { return p.l1 + p.l2 / 60.0 + p.l3 / 3600.0; }
double LatitudeOf(const Place& p) { return p.w1 + p.w2 / 60.0 + p.w3 / 3600.0; }

struct PressCase {
  const char* name;
  float x, y;
  Place expected;
};

const PressCase kPresses[] = {
    {"Centre", 3390, 2700, {20, 0, 0, 52, 0, 0}},
    {"HalfDegreeNorth", 3940, 2250, {21, 0, 32, 52, 30, 0}},
    {"SecondsCutToWhole", 4000, 2500, {21, 6, 48, 52, 13, 19}},
    {"TopLeftCorner", 0, 0, {13, 30, 12, 55, 0, 0}},
    {"SouthEast", 6000, 5400, {24, 29, 21, 49, 0, 0}},
    // The latitude is worked in 32-bit floats: 53 1/3 degrees comes out a
    // second short, and 54 11/12 a hair long, which the whole part keeps.
    {"FloatLatitudeCutsASecond", 3390, 1500, {20, 0, 0, 53, 19, 59}},
    {"FloatLatitudeReachesTheMinute", 3390, 75, {20, 0, 0, 54, 55, 0}},
};

struct Button {
  const char* name;
  int16_t code;
  Qt::MouseButton qt;
};

const Button kButtons[] = {{"Left", 1, Qt::LeftButton}, {"Right", 2, Qt::RightButton}};

class PressTest : public ::testing::TestWithParam<std::tuple<PressCase, Button>> {};

TEST_P(PressTest, SetsTheBoxesAndTheirBars) {
  const auto& [press, button] = GetParam();
  ControllerFixture f;
  Controls& c = f.controller.controls();
  f.controller.StartUp();
  // Somewhere else first, so that every box and bar must change.
  for (auto* bar : {&c.VScroll1, &c.VScroll2, &c.VScroll3, &c.VScroll4, &c.VScroll5, &c.VScroll6}) bar->SetValue(7);
  f.controller.OpenMap();
  c.Picture1.MouseDown(button.code, 0, press.x, press.y);

  const Place shown = ShownPlace(c);
  const Place& e = press.expected;
  EXPECT_EQ(std::tie(shown.l1, shown.l2, shown.l3), std::tie(e.l1, e.l2, e.l3));
  EXPECT_EQ(std::tie(shown.w1, shown.w2, shown.w3), std::tie(e.w1, e.w2, e.w3));
  const int bars[6] = {c.VScroll1.value(), c.VScroll2.value(), c.VScroll3.value(),
                       c.VScroll4.value(), c.VScroll5.value(), c.VScroll6.value()};
  EXPECT_EQ(bars[0], e.l1);
  EXPECT_EQ(bars[1], e.l2);
  EXPECT_EQ(bars[2], e.l3);
  EXPECT_EQ(bars[3], e.w1);
  EXPECT_EQ(bars[4], e.w2);
  EXPECT_EQ(bars[5], e.w3);
  // Plain digits, nothing else.
  for (const auto* box : {&c.L1, &c.L2, &c.L3, &c.W1, &c.W2, &c.W3}) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(box->text()).hasMatch()) << box->name();
  }
  // The map stays open.
  EXPECT_TRUE(c.Picture1.visible());
  EXPECT_TRUE(c.Command8.visible());
}

INSTANTIATE_TEST_SUITE_P(Map, PressTest, ::testing::Combine(::testing::ValuesIn(kPresses), ::testing::ValuesIn(kButtons)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

TEST(LocationMap, ShiftStateDoesNotMatter) {
  ControllerFixture f;
  Controls& c = f.controller.controls();
  f.controller.OpenMap();
  c.Picture1.MouseDown(4, 7, 3940, 2250);  // middle button with shift, control and alt
  const Place shown = ShownPlace(c);
  EXPECT_EQ(std::tie(shown.l1, shown.l2, shown.l3, shown.w1, shown.w2, shown.w3),
            std::make_tuple(21, 0, 32, 52, 30, 0));
}

void ExpectPlacement(const app::Control& p, int left, int top, int width, int height) {
  EXPECT_EQ(p.left(), left);
  EXPECT_EQ(p.top(), top);
  EXPECT_EQ(p.width(), width);
  EXPECT_EQ(p.height(), height);
}

TEST(LocationMap, OpensClosesAndOpensAgain) {
  ControllerFixture f;
  Controls& c = f.controller.controls();
  f.controller.StartUp();
  EXPECT_FALSE(c.Picture1.visible());
  EXPECT_FALSE(c.Command8.visible());

  c.Picture2.Click();
  EXPECT_TRUE(c.Picture1.visible());
  EXPECT_TRUE(c.Command8.visible());
  ExpectPlacement(c.Picture1, 2160, 1080, 6356, 5600);

  c.Picture1.Click();  // EnlargeMap: nothing visible changes
  EXPECT_TRUE(c.Picture1.visible());
  ExpectPlacement(c.Picture1, 2160, 1080, 6356, 5600);

  c.Command8.Click();
  EXPECT_FALSE(c.Picture1.visible());
  EXPECT_FALSE(c.Command8.visible());
  ExpectPlacement(c.Picture1, 960, 1560, 495, 405);
  EXPECT_TRUE(c.Picture2.visible());

  c.Picture2.Click();
  EXPECT_TRUE(c.Picture1.visible());
  EXPECT_TRUE(c.Command8.visible());
  ExpectPlacement(c.Picture1, 2160, 1080, 6356, 5600);
}

TEST(LocationMap, EnlargeMapShowsTheCloseButtonAndLeavesVisibilityAlone) {
  ControllerFixture f;
  Controls& c = f.controller.controls();
  f.controller.StartUp();
  f.controller.EnlargeMap();
  EXPECT_TRUE(c.Command8.visible());
  EXPECT_FALSE(c.Picture1.visible());
  ExpectPlacement(c.Picture1, 2160, 1080, 6356, 5600);
}

// --- The drawing -----------------------------------------------------------

const char* const kTownNames[] = {
    "WARSZAWA", "KRAKÓW",   "ŁÓDŹ",     "WROCŁAW",      "POZNAŃ",    "GDAŃSK",       "SZCZECIN",
    "BYDGOSZCZ", "TORUŃ",   "LUBLIN",   "BIAŁYSTOK",    "KATOWICE",  "CZĘSTOCHOWA",  "KIELCE",
    "RZESZÓW",  "OLSZTYN",  "OPOLE",    "ZIELONA GÓRA", "GORZÓW",    "KOSZALIN",     "SŁUPSK",
    "PIŁA",     "LESZNO",   "KALISZ",   "KONIN",        "WAŁBRZYCH", "JELENIA GÓRA", "KŁODZKO",
    "CHEŁM",    "ZAMOŚĆ",   "BIAŁA PODLASKA", "ŁOMŻA", "SUWAŁKI",   "EŁK"};

TEST(MapDrawing, HasItsFrameTownsLabelsAndNorthMark) {
  TestApplication();
  const MapDrawing map = ReadMapDrawing();
  ASSERT_TRUE(map.ok);
  EXPECT_EQ(map.viewBox, "0 0 8536 7520");
  QSvgRenderer renderer(QStringLiteral(":/assets/map.svg"));
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 8536, 7520));

  std::set<QString> marked;
  for (const TownMark& t : map.towns) marked.insert(t.name);
  std::set<QString> wanted;
  for (const char* n : kTownNames) wanted.insert(QString::fromUtf8(n));
  EXPECT_EQ(map.towns.size(), 34u);
  EXPECT_EQ(marked, wanted);
  for (const QString& name : wanted) EXPECT_TRUE(map.texts.contains(name)) << name.toStdString() << " has no label";
  for (const char* label : {"49", "50", "51", "52", "53", "54", "15", "20", "25", "N"}) {
    EXPECT_TRUE(map.texts.contains(QString::fromLatin1(label))) << label;
  }
}

TEST(MapDrawing, TownsAreWhereTheyAre) {
  // A few towns against their well-known places, so that a wrong namesake
  // in the gazetteer would show.
  const MapDrawing map = ReadMapDrawing();
  const struct {
    const char* name;
    double lat, lon;
  } known[] = {{"WARSZAWA", 52.23, 21.01}, {"KRAKÓW", 50.06, 19.94}, {"GDAŃSK", 54.35, 18.65},
               {"OLSZTYN", 53.78, 20.49},  {"LESZNO", 51.84, 16.57}, {"CHEŁM", 51.14, 23.47}};
  for (const auto& k : known) {
    auto it = std::find_if(map.towns.begin(), map.towns.end(),
                           [&](const TownMark& t) { return t.name == QString::fromUtf8(k.name); });
    ASSERT_NE(it, map.towns.end()) << k.name;
    EXPECT_NEAR(it->lat, k.lat, 0.02) << k.name;
    EXPECT_NEAR(it->lon, k.lon, 0.02) << k.name;
  }
}

TEST(MapDrawing, APressOnEveryTownsMarkSetsItsCoordinates) {
  const MapDrawing map = ReadMapDrawing();
  ASSERT_EQ(map.towns.size(), 34u);
  ControllerFixture f;
  f.controller.OpenMap();
  for (const TownMark& town : map.towns) {
    const QPointF twips = UnitsToTwips(town.centre);
    f.controller.PickPlace(1, 0, static_cast<float>(twips.x()), static_cast<float>(twips.y()));
    const Place p = ShownPlace(f.controller.controls());
    // Only the cut to whole seconds stands between them.
    EXPECT_NEAR(LongitudeOf(p), town.lon, 0.001) << town.name.toStdString();
    EXPECT_NEAR(LatitudeOf(p), town.lat, 0.001) << town.name.toStdString();
  }
}

TEST(MapDrawing, OutlineSpansPolandsExtremes) {
  // The outline is placed by the same mapping: pressed at its points, the
  // map gives Poland's westernmost, easternmost, southernmost and
  // northernmost longitudes and latitudes.
  const MapDrawing map = ReadMapDrawing();
  ASSERT_GT(map.outline.size(), 500u);
  ControllerFixture f;
  double west = 99, east = -99, south = 99, north = -99;
  for (const QPointF& units : map.outline) {
    const QPointF twips = UnitsToTwips(units);
    f.controller.PickPlace(1, 0, static_cast<float>(twips.x()), static_cast<float>(twips.y()));
    const Place p = ShownPlace(f.controller.controls());
    west = std::min(west, LongitudeOf(p));
    east = std::max(east, LongitudeOf(p));
    south = std::min(south, LatitudeOf(p));
    north = std::max(north, LatitudeOf(p));
  }
  EXPECT_NEAR(west, 14.12, 0.05);
  EXPECT_NEAR(east, 24.15, 0.05);
  EXPECT_NEAR(south, 49.00, 0.05);
  EXPECT_NEAR(north, 54.84, 0.05);
}

// Where a label's letters stand, in the drawing's units: the font the
// drawing names, at its size, placed at the label's anchor.
QFont LabelFont(const MapLabel& label) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(label.fontSize);
  font.setBold(label.bold);
  return font;
}

QRectF InkOf(const MapLabel& label) {
  const QFontMetricsF metrics(LabelFont(label));
  const double advance = metrics.horizontalAdvance(label.text);
  const double shift = label.side == QLatin1String("middle") ? advance / 2
                       : label.side == QLatin1String("end")  ? advance
                                                             : 0.0;
  return metrics.tightBoundingRect(label.text).translated(label.anchor.x() - shift, label.anchor.y());
}

bool IsTownLabel(const MapDrawing& map, const MapLabel& label) {
  return std::any_of(map.towns.begin(), map.towns.end(), [&](const TownMark& t) { return t.name == label.text; });
}

std::string Describe(const MapLabel& label, const QRectF& ink) {
  return label.text.toStdString() + " at " + std::to_string(ink.left()) + ".." + std::to_string(ink.right()) + ", " +
         std::to_string(ink.top()) + ".." + std::to_string(ink.bottom());
}

TEST(MapDrawing, EveryLabelStandsWhollyInsideTheFrame) {
  TestApplication();
  const MapDrawing map = ReadMapDrawing();
  ASSERT_EQ(map.labels.size(), 34u + 10u);
  ASSERT_EQ(QFontInfo(LabelFont(map.labels.front())).family(), QStringLiteral("Liberation Sans"));
  // A margin of a tenth of the labels' size keeps a letter off the frame at
  // any size the map is drawn.
  const QRectF inside = QRectF(0, 0, kFrameWidth, kFrameHeight).adjusted(15, 15, -15, -15);
  for (const MapLabel& label : map.labels) {
    const QRectF ink = InkOf(label);
    EXPECT_TRUE(inside.contains(ink)) << Describe(label, ink);
  }
}

TEST(MapDrawing, NoTownLabelCrossesPolandsBorder) {
  TestApplication();
  const MapDrawing map = ReadMapDrawing();
  ASSERT_GT(map.outline.size(), 500u);
  QPainterPath outline;
  outline.moveTo(map.outline.front());
  for (const QPointF& p : map.outline) outline.lineTo(p);
  outline.closeSubpath();
  // The border line is 24 units wide; a label keeps 20 more from it.
  QPainterPathStroker stroker;
  stroker.setWidth(24 + 2 * 20);
  const QPainterPath border = stroker.createStroke(outline);
  int towns = 0;
  for (const MapLabel& label : map.labels) {
    if (!IsTownLabel(map, label)) continue;
    ++towns;
    const QRectF ink = InkOf(label);
    EXPECT_FALSE(border.intersects(ink)) << Describe(label, ink);
    EXPECT_TRUE(outline.contains(ink)) << Describe(label, ink) << " lies outside Poland";
  }
  EXPECT_EQ(towns, 34);
}

TEST(MapDrawing, TownLabelsCoverNoOtherLabelOrMark) {
  TestApplication();
  const MapDrawing map = ReadMapDrawing();
  for (const MapLabel& label : map.labels) {
    const QRectF ink = InkOf(label);
    for (const MapLabel& other : map.labels) {
      if (&other == &label) continue;
      EXPECT_FALSE(ink.intersects(InkOf(other))) << Describe(label, ink) << " / " << other.text.toStdString();
    }
    for (const TownMark& town : map.towns) {
      const QRectF mark(town.centre - QPointF(60, 60), QSizeF(120, 120));  // radius 48 and its ring
      EXPECT_FALSE(ink.intersects(mark)) << Describe(label, ink) << " covers the mark of " << town.name.toStdString();
    }
  }
}

// --- The window -------------------------------------------------------------

QWidget* Picture(WindowFixture& f, const char* name) {
  QWidget* w = f.window.widgetFor(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

TEST(MapWindow, ClickingTheSmallMapOpensTheMapAndZamknijClosesIt) {
  WindowFixture f;
  f.controller.StartUp();
  f.window.show();
  QWidget* small = Picture(f, "Picture2");
  QWidget* map = Picture(f, "Picture1");
  auto* close = qobject_cast<QPushButton*>(f.window.widgetFor(QStringLiteral("Command8")));
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(map->isVisible());
  EXPECT_FALSE(close->isVisible());
  EXPECT_EQ(map->cursor().shape(), Qt::CrossCursor);

  QTest::mouseClick(small, Qt::LeftButton, {}, QPoint(16, 16));
  EXPECT_TRUE(map->isVisible());
  EXPECT_TRUE(close->isVisible());
  EXPECT_EQ(map->geometry(), QRect(144, 72, 424, 373));
  // The close button stands in front of the map.
  const QObjectList& order = f.window.clientArea()->children();
  EXPECT_GT(order.indexOf(close), order.indexOf(map));
  EXPECT_EQ(f.window.clientArea()->childAt(close->geometry().center()), close);

  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(map->isVisible());
  EXPECT_FALSE(close->isVisible());
  QTest::mouseClick(small, Qt::LeftButton, {}, QPoint(16, 16));
  EXPECT_TRUE(map->isVisible());
  EXPECT_EQ(map->geometry(), QRect(144, 72, 424, 373));
}

TEST(MapWindow, EitherButtonOnTheMapSetsThePlace) {
  WindowFixture f;
  f.controller.StartUp();
  f.window.show();
  f.controller.OpenMap();
  QWidget* map = Picture(f, "Picture1");
  auto* l1 = qobject_cast<QLineEdit*>(f.window.widgetFor(QStringLiteral("L1")));
  auto* w1 = qobject_cast<QLineEdit*>(f.window.widgetFor(QStringLiteral("W1")));
  ASSERT_NE(l1, nullptr);
  ASSERT_NE(w1, nullptr);
  const struct {
    QPoint pixel;  // 15 twips each
    Qt::MouseButton button;
    Place expected;
  } presses[] = {{{226, 180}, Qt::LeftButton, {20, 0, 0, 52, 0, 0}},
                 {{400, 360}, Qt::RightButton, {24, 29, 21, 49, 0, 0}},
                 {{226, 180}, Qt::MiddleButton, {20, 0, 0, 52, 0, 0}}};
  for (const auto& press : presses) {
    QTest::mousePress(map, press.button, {}, press.pixel);
    QTest::mouseRelease(map, press.button, {}, press.pixel);
    const Place p = ShownPlace(f.controller.controls());
    const Place& e = press.expected;
    EXPECT_EQ(std::tie(p.l1, p.l2, p.l3, p.w1, p.w2, p.w3), std::tie(e.l1, e.l2, e.l3, e.w1, e.w2, e.w3))
        << press.pixel.x() << "," << press.pixel.y();
    EXPECT_EQ(l1->text(), QString::number(e.l1));
    EXPECT_EQ(w1->text(), QString::number(e.w1));
  }
  EXPECT_TRUE(map->isVisible());
}

TEST(MapWindow, EveryTownsMarkIsDrawnWhereAPressSetsItsCoordinates) {
  const MapDrawing map = ReadMapDrawing();
  ASSERT_EQ(map.towns.size(), 34u);
  WindowFixture f;
  f.controller.StartUp();
  f.window.show();
  f.controller.OpenMap();
  // The place off the map, so that its mark covers no town's.
  f.controller.controls().VScroll1.SetValue(10);
  QWidget* picture = Picture(f, "Picture1");
  const QImage shown = picture->grab().toImage();
  for (const TownMark& town : map.towns) {
    const QPointF twips = UnitsToTwips(town.centre);
    // The pixel on which the mark's centre is drawn is the mark's red.
    const QPoint drawn(static_cast<int>(std::floor(twips.x() / 15)), static_cast<int>(std::floor(twips.y() / 15)));
    const QColor colour = shown.pixelColor(drawn);
    EXPECT_TRUE(colour.red() > 150 && colour.green() < 80 && colour.blue() < 80)
        << town.name.toStdString() << ": " << colour.name().toStdString() << " at " << drawn.x() << "," << drawn.y();
    // A press at the pixel position nearest to the mark's centre, at most
    // 7.5 twips from it.
    const QPoint press(static_cast<int>(std::lround(twips.x() / 15)), static_cast<int>(std::lround(twips.y() / 15)));
    QTest::mousePress(picture, Qt::LeftButton, {}, press);
    QTest::mouseRelease(picture, Qt::LeftButton, {}, press);
    const Place p = ShownPlace(f.controller.controls());
    EXPECT_NEAR(LongitudeOf(p), town.lon, 0.02) << town.name.toStdString();
    EXPECT_NEAR(LatitudeOf(p), town.lat, 0.02) << town.name.toStdString();
  }
}

}  // namespace

namespace {

// --- The mark of the place now set -----------------------------------------

// Where the window marks the place the boxes hold, in twips of the open map.
std::optional<app::MapPoint> PlaceOnMap(const app::Controller& controller) {
  const std::optional<app::SkyInputs::Place> place = controller.inputs().PlaceNow();
  return place ? app::MapPointOf(place->longitude, place->latitude) : std::nullopt;
}

TEST(PlaceMark, StandsWhereAPressSetThePlace) {
  ControllerFixture f;
  f.controller.StartUp();
  f.controller.OpenMap();
  const QPointF presses[] = {{3390, 2700}, {3940, 2250}, {4000, 2500},
                             {10, 10},     {6000, 5400}, {1334.2 * 6356 / 8536, 4955}};
  for (const QPointF& press : presses) {
    f.controller.PickPlace(1, 0, static_cast<float>(press.x()), static_cast<float>(press.y()));
    const std::optional<app::MapPoint> mark = PlaceOnMap(f.controller);
    ASSERT_TRUE(mark.has_value()) << press.x() << "," << press.y();
    // The boxes keep whole seconds: a second of arc is 0.25 twips down and
    // about 0.15 across.
    EXPECT_NEAR(mark->x, press.x(), 0.5) << press.x() << "," << press.y();
    EXPECT_NEAR(mark->y, press.y(), 0.5) << press.x() << "," << press.y();
  }
}

TEST(PlaceMark, NoneForAPlaceOffTheMapOrABoxThatCannotBeUsed) {
  ControllerFixture f;
  Controls& c = f.controller.controls();
  f.controller.StartUp();
  ASSERT_TRUE(PlaceOnMap(f.controller).has_value());  // the first start's place lies in Poland
  c.VScroll1.SetValue(10);                             // 10° E: Germany, west of the map
  EXPECT_FALSE(PlaceOnMap(f.controller).has_value());
  c.VScroll1.SetValue(20);
  ASSERT_TRUE(PlaceOnMap(f.controller).has_value());
  c.W1.TypeText(QStringLiteral("5x"));
  EXPECT_FALSE(PlaceOnMap(f.controller).has_value());
  c.W1.TypeText(QStringLiteral("52"));
  ASSERT_TRUE(PlaceOnMap(f.controller).has_value());
  const double x = PlaceOnMap(f.controller)->x;
  // What is typed counts at once, as the tick reads it: 30 more minutes of
  // longitude are about 275 twips further east at 52°.
  c.L2.TypeText(QString::number(c.L2.text().toInt() + 30));
  ASSERT_TRUE(PlaceOnMap(f.controller).has_value());
  EXPECT_NEAR(PlaceOnMap(f.controller)->x - x, 275, 10);
  c.L2.TypeText(QStringLiteral("60"));  // past the bar's end
  EXPECT_FALSE(PlaceOnMap(f.controller).has_value());
}

// Pixels of the place mark's colour in a picture of the map.
int MarkPixels(const QImage& image, const QRect& where) {
  int count = 0;
  for (int y = std::max(0, where.top()); y <= std::min(image.height() - 1, where.bottom()); ++y) {
    for (int x = std::max(0, where.left()); x <= std::min(image.width() - 1, where.right()); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (p.blue() > 160 && p.red() < 60 && p.green() < 130) ++count;
    }
  }
  return count;
}

// Sets the place boxes through their bars to a town's coordinates, cut to
// whole seconds as a press would.
void SetPlaceTo(Controls& c, const TownMark& town) {
  auto dms = [](double deg, int* parts) {
    parts[0] = static_cast<int>(deg);
    const double minutes = (deg - parts[0]) * 60;
    parts[1] = static_cast<int>(minutes);
    parts[2] = static_cast<int>((minutes - parts[1]) * 60);
  };
  int lon[3], lat[3];
  dms(town.lon, lon);
  dms(town.lat, lat);
  c.VScroll1.SetValue(lon[0]), c.VScroll2.SetValue(lon[1]), c.VScroll3.SetValue(lon[2]);
  c.VScroll4.SetValue(lat[0]), c.VScroll5.SetValue(lat[1]), c.VScroll6.SetValue(lat[2]);
}

QPoint PixelOf(const TownMark& town, double twipsPerPixelX = 15, double twipsPerPixelY = 15) {
  const QPointF twips = UnitsToTwips(town.centre);
  return {static_cast<int>(std::floor(twips.x() / twipsPerPixelX)),
          static_cast<int>(std::floor(twips.y() / twipsPerPixelY))};
}

TEST(MapWindow, BothMapsMarkThePlaceNowSetAndFollowIt) {
  const MapDrawing map = ReadMapDrawing();
  auto town = [&map](const char* name) {
    return *std::find_if(map.towns.begin(), map.towns.end(),
                         [&](const TownMark& t) { return t.name == QString::fromUtf8(name); });
  };
  const TownMark krakow = town("KRAKÓW"), warszawa = town("WARSZAWA");
  WindowFixture f;
  Controls& c = f.controller.controls();
  f.controller.StartUp();
  f.window.show();
  f.controller.OpenMap();
  QWidget* picture = Picture(f, "Picture1");
  QWidget* small = Picture(f, "Picture2");
  const QRect whole(QPoint(0, 0), picture->size());

  // A press on Kraków's mark: the place mark covers the town's red.
  const QPoint atKrakow = PixelOf(krakow);
  QTest::mousePress(picture, Qt::LeftButton, {}, atKrakow);
  QTest::mouseRelease(picture, Qt::LeftButton, {}, atKrakow);
  QImage shown = picture->grab().toImage();
  EXPECT_EQ(shown.pixelColor(atKrakow).name(), app::kPlaceMarkColour.name());
  EXPECT_GT(MarkPixels(shown, QRect(atKrakow - QPoint(6, 6), QSize(13, 13))), 40);
  EXPECT_EQ(MarkPixels(shown, whole), MarkPixels(shown, QRect(atKrakow - QPoint(6, 6), QSize(13, 13))));
  const QColor warsawBefore = shown.pixelColor(PixelOf(warszawa));
  EXPECT_GT(warsawBefore.red(), 150);

  // The bars set Warsaw: the mark moves there, Kraków is red again.
  SetPlaceTo(c, warszawa);
  shown = picture->grab().toImage();
  const QPoint atWarsaw = PixelOf(warszawa);
  EXPECT_EQ(shown.pixelColor(atWarsaw).name(), app::kPlaceMarkColour.name());
  EXPECT_GT(shown.pixelColor(atKrakow).red(), 150);
  EXPECT_EQ(MarkPixels(shown, whole), MarkPixels(shown, QRect(atWarsaw - QPoint(6, 6), QSize(13, 13))));
  // The small map, squeezed into 495 x 495 twips, marks it too.
  const QImage smallShown = small->grab().toImage();
  const QPointF twips = UnitsToTwips(warszawa.centre);
  const QPoint smallAt(static_cast<int>(twips.x() * 495 / 6356 / 15), static_cast<int>(twips.y() * 495 / 5600 / 15));
  EXPECT_GT(MarkPixels(smallShown, QRect(smallAt - QPoint(2, 2), QSize(5, 5))), 3);

  // A place off the map has no mark.
  c.VScroll1.SetValue(10);
  EXPECT_EQ(MarkPixels(picture->grab().toImage(), whole), 0);
  EXPECT_EQ(MarkPixels(small->grab().toImage(), QRect(QPoint(0, 0), small->size())), 0);

  // A latitude typed into its box, the edit not yet finished, is read by the
  // next tick, and the mark follows.
  SetPlaceTo(c, warszawa);
  auto* w1 = qobject_cast<QLineEdit*>(f.window.widgetFor(QStringLiteral("W1")));
  ASSERT_NE(w1, nullptr);
  w1->setFocus();
  w1->selectAll();
  QTest::keyClicks(w1, QStringLiteral("50"));
  auto* map1 = qobject_cast<app::PictureWidget*>(picture);
  ASSERT_NE(map1, nullptr);
  const double warsawY = map1->placeMark()->y();
  EXPECT_TRUE(QTest::qWaitFor([&] { return map1->placeMark() && map1->placeMark()->y() > warsawY + 1500; }, 10000));
}

}  // namespace
