// The window's artwork: the star field behind the panels, the small map, the
// icon.

#include "window_fixture.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Builds a fresh window fixture in each test and checks its artwork through widget properties and
// through pixels sampled from grabbed images. Widgets are looked up by name, and a null result
// ends the test before anything is read from it. The star field label lies over the client area
// and hides the map painted there, so the test of that map hides the label before grabbing.
TEST(Artwork, TheStarFieldIsStretchedOverTheClientArea) {
  WindowFixture f;
  auto* image = qobject_cast<QLabel*>(f.window.widgetFor(QStringLiteral("Image1")));
  ASSERT_NE(image, nullptr);
  // The pixmap keeps its own 800 by 551 pixels; the scaled contents squeeze it into the label's
  // 585 by 519, without keeping its proportions.
  EXPECT_EQ(image->pixmap().size(), QSize(800, 551));
  EXPECT_TRUE(image->hasScaledContents());
  EXPECT_EQ(image->geometry(), QRect(0, 0, 585, 519));
  EXPECT_TRUE(image->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(Artwork, BetweenThePanelsTheSkyIsDarkWithStars) {
  WindowFixture f;
  f.controller.StartUp();
  f.window.show();
  QWidget* client = f.window.clientArea();
  const QImage shot = client->grab().toImage();
  // What the panels and controls leave uncovered.
  QRegion sky(client->rect());
  // children() also holds objects that aren't widgets, hence the null check. A child's geometry is
  // in the client area's coordinates, so it can be cut from the region as it stands.
  for (QObject* child : client->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w == nullptr || !w->isVisible()) continue;
    const QString name = w->objectName();
    // Image1 is the sky itself: cutting out its rectangle would leave nothing of it to measure.
    if (name == "Image1" || name == "Line12") continue;
    sky -= w->geometry();
  }
  long long pixels = 0;
  double lumaSum = 0, brightest = 0;
  // A QRegion is walked as rectangles that don't overlap, so no pixel counts twice.
  for (const QRect& r : sky) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        const double luma = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
        lumaSum += luma;
        brightest = std::max(brightest, luma);
        ++pixels;
      }
    }
  }
  // Ends the test on too small a sample, and so before a division by zero below.
  ASSERT_GT(pixels, 5000);
  EXPECT_LT(lumaSum / pixels, 30) << "the sky must stay dark behind the texts";
  EXPECT_GT(brightest, 150) << "some star shows between the panels";
}

TEST(Artwork, TheWindowsOwnPictureIsTheMapUnderTheStarField) {
  WindowFixture f;
  f.window.show();
  QWidget* image = f.window.widgetFor(QStringLiteral("Image1"));
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->testAttribute(Qt::WA_OpaquePaintEvent));
  EXPECT_EQ(f.window.clientArea()->palette().color(QPalette::Window), QColor(255, 192, 128));
  // Uncovered, the client area shows the map stretched over it: the Baltic
  // in its top-left corner, outside the panel frames.
  image->hide();
  const QImage shot = f.window.clientArea()->grab().toImage();
  const QColor corner = shot.pixelColor(3, 3);
  EXPECT_GT(corner.blue(), 200);
  EXPECT_GT(corner.blue(), corner.red());
}

TEST(Artwork, TheSmallMapShowsTheWholeMapSqueezed) {
  WindowFixture f;
  f.controller.StartUp();
  f.window.show();
  QWidget* small = f.window.widgetFor(QStringLiteral("Picture2"));
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->size(), QSize(33, 33));
  const QImage shown = small->grab().toImage();
  // The Baltic in the top-left corner, Poland's pale land in the middle.
  const QColor sea = shown.pixelColor(1, 1);
  EXPECT_GT(sea.blue(), sea.red());
  const QColor land = shown.pixelColor(16, 18);
  EXPECT_GT(land.red(), 220);
  EXPECT_GT(land.green(), 200);
  EXPECT_LT(land.blue(), land.red());
}

TEST(Artwork, TheWindowHasItsIconAtAnySize) {
  WindowFixture f;
  const QIcon icon = f.window.windowIcon();
  ASSERT_FALSE(icon.isNull());
  for (int side : {16, 32, 128}) {
    const QImage image = icon.pixmap(QSize(side, side)).toImage();
    EXPECT_EQ(image.size(), QSize(side, side));
    // The maroon ground of the icon fills its corner.
    const QColor corner = image.pixelColor(0, 0);
    EXPECT_GT(corner.red(), 100) << side;
    EXPECT_LT(corner.green(), 30) << side;
  }
}

}  // namespace
