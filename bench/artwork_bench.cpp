// The artwork cache: indexing a bundle's Resources of a few hundred
// pictures (as each pane does when it opens), and finding a picture by name
// the first time (decoded from its file) and again (from the cache, as every
// redraw does).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "services/ImageImportManager.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 300;

// A Resources folder like the bundle's: pictures at the top, in a few
// sub-folders and in the language folder, made once for the program.
class Resources {
 public:
  Resources() {
    std::string tmpl = (fs::temp_directory_path() / "artwork-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    root_ = tmpl;
    const char* folders[] = {"", "finishing", "finishing/staples", "stock", "English.lproj"};
    for (int i = 0; i < kPictures; ++i) {
      fs::path folder = fs::path(root_) / folders[i % 5];
      fs::create_directories(folder);
      writePNG((folder / name(i)).string(), 40 + i % 40, 30 + i % 30);
    }
  }
  ~Resources() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  static std::string name(int i) { return "Picture_" + std::to_string(i) + ".png"; }
  FSRef ref() const {
    FSRef r{};
    std::strncpy(r.path, root_.c_str(), sizeof r.path - 1);
    return r;
  }

 private:
  static void writePNG(const std::string& path, int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* c = cairo_create(s);
    cairo_set_source_rgb(c, 0.2, 0.4, 0.8);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
  }
  std::string root_;
};

const Resources& resources() {
  static Resources r;
  return r;
}

void BM_IndexResources(benchmark::State& state) {
  const FSRef folder = resources().ref();
  for (auto _ : state) {
    ImageImportManager manager(folder);
    benchmark::DoNotOptimize(ImageImportManager::indexedCount());
  }
  state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_IndexResources)->Unit(benchmark::kMillisecond);

void BM_ImageFirstRequest(benchmark::State& state) {
  const FSRef folder = resources().ref();
  CFStringRef name = CFStringCreateWithCString(nullptr, Resources::name(137).c_str(), kCFStringEncodingUTF8);
  for (auto _ : state) {
    state.PauseTiming();
    auto manager = std::make_unique<ImageImportManager>(folder);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ImageImportManager::imageForFilename(name));
    state.PauseTiming();
    manager.reset();
    state.ResumeTiming();
  }
  CFRelease(name);
}
BENCHMARK(BM_ImageFirstRequest)->Unit(benchmark::kMicrosecond);

void BM_ImageCached(benchmark::State& state) {
  ImageImportManager manager(resources().ref());
  CFStringRef name = CFStringCreateWithCString(nullptr, Resources::name(137).c_str(), kCFStringEncodingUTF8);
  if (!ImageImportManager::imageForFilename(name)) state.SkipWithError("the picture is not indexed");
  for (auto _ : state) benchmark::DoNotOptimize(ImageImportManager::imageForFilename(name));
  CFRelease(name);
}
BENCHMARK(BM_ImageCached)->Unit(benchmark::kMicrosecond);

}  // namespace
