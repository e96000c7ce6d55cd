// The settings and catalogue files: reading a full catalogue, start-up with
// one, and a catalogue edit, which saves both files atomically.

#include "bench_rig.h"
#include "storage/catalogue_file.h"
#include "storage/data_files.h"

#include <QDir>

#include <benchmark/benchmark.h>

namespace {

std::string FullCatalogue() {
  std::vector<std::string> texts;
  for (int e = 0; e < storage::kCatalogueCapacity; ++e) {
    for (const std::string& t : {"NGC " + std::to_string(1000 + e), std::string("12"), std::string("34"),
                                 std::string("56"), std::string("-45"), std::string("12"), std::string("8")}) {
      texts.push_back(t);
    }
  }
  return storage::FormatCatalogue(texts);
}

void BM_ParseFullCatalogue(benchmark::State& state) {
  const std::string bytes = FullCatalogue();
  for (auto _ : state) benchmark::DoNotOptimize(storage::ParseCatalogue(bytes, std::nullopt));
}
BENCHMARK(BM_ParseFullCatalogue)->Unit(benchmark::kMicrosecond);

void BM_LoadFullCatalogue(benchmark::State& state) {
  BenchRig rig;
  storage::ReplaceFile(rig.controller.settings().CataloguePath(), FullCatalogue(), nullptr);
  for (auto _ : state) {
    sky::Tagged count;  // no count known: every object of the file
    rig.controller.LoadCatalogue(count);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_LoadFullCatalogue)->Unit(benchmark::kMillisecond);

// Add then delete one object in a catalogue of 1000: four atomic file saves.
void BM_AddAndDeleteObject(benchmark::State& state) {
  BenchRig rig;
  app::Controls& c = rig.controller.controls();
  for (int e = 0; e < 1000; ++e) {
    c.Combo1.TypeText(QStringLiteral("NGC %1").arg(1000 + e));
    rig.controller.AddObject();
  }
  for (auto _ : state) {
    c.Combo1.TypeText(QStringLiteral("M 42"));
    rig.controller.AddObject();
    c.Combo1.SetListIndex(0);
    rig.controller.DeleteObject();
  }
}
BENCHMARK(BM_AddAndDeleteObject)->Unit(benchmark::kMillisecond);

}  // namespace
