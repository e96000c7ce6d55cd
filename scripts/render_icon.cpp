// Renders the scalable icon into the 32 x 32, 256-colour icon.
// Usage: orbitrak_render_icon ICON.svg OUT.png

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Loads the SVG named first on the command line, paints it over a transparent 32 x 32 canvas and
// saves a palette copy. It returns 2 for missing arguments and 1 when reading or saving fails.
int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ICON.svg OUT.png\n", argv[0]);
    return 2;
  }
  // Qt picks its platform plugin while the application object is constructed, so this has to come
  // first; no display is then needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  svg.render(&painter, QRectF(0, 0, 32, 32));
  painter.end();
  const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
  return indexed.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
