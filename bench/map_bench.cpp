// The map: drawing it at the sizes the window shows it, building the window
// (which draws the map once behind the star field), and a press on the open map.

#include "app/window/main_window.h"
#include "bench_rig.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <benchmark/benchmark.h>

static void InitProgramResources() { Q_INIT_RESOURCE(assets); }

namespace {

void BM_MapDrawing(benchmark::State& state) {
  BenchApplication();
  InitProgramResources();
  QSvgRenderer drawing(QStringLiteral(":/assets/map.svg"));
  const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
}
// The small map, the open map, and the window's hidden picture.
BENCHMARK(BM_MapDrawing)->Args({33, 33})->Args({424, 373})->Args({584, 519})->Unit(benchmark::kMillisecond);

void BM_MapReading(benchmark::State& state) {
  BenchApplication();
  InitProgramResources();
  for (auto _ : state) {
    QSvgRenderer drawing(QStringLiteral(":/assets/map.svg"));
    benchmark::DoNotOptimize(drawing.isValid());
  }
}
BENCHMARK(BM_MapReading)->Unit(benchmark::kMillisecond);

void BM_WindowBuilt(benchmark::State& state) {
  BenchRig rig;
  for (auto _ : state) {
    app::MainWindow window(rig.controller);
    benchmark::DoNotOptimize(window.clientArea());
  }
}
BENCHMARK(BM_WindowBuilt)->Unit(benchmark::kMillisecond);

void BM_PickPlace(benchmark::State& state) {
  BenchRig rig;
  rig.controller.OpenMap();
  float x = 0;
  for (auto _ : state) {
    rig.controller.PickPlace(1, 0, x, 2500.0f);
    x = x < 6000 ? x + 37 : 0;
  }
}
BENCHMARK(BM_PickPlace);

}  // namespace
