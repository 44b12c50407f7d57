// Presentation speed: a whole turned frame in each orientation and frame-buffer layout beside memcpy of the
// same 153,600 bytes (the physical limit) and beside pixman compositing the picture through a 90-degree
// transform (what one would otherwise use); a present of a few small rectangles through the surface; the
// squeeze of square screens and the doubling of the VGA raw frame buffer. Where the processor has the wide
// kernels, the turned copies and the doubling run a second time with the portable kernels, and a second goal
// table gives their time as a multiple of the wide kernels'; VELMAR_BENCH_PORTABLE=1 runs everything with the
// portable kernels. With --benchmark_repetitions=N the tables take each run's median.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "device/headless/headless.h"
#include "device/window_messages.h"
#include "tests/support/main_window_fixture.h"
#include "velmar/core/wide_lanes.h"
#include "velmar/gfx/dirty_grid.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/presentation.h"
#include "velmar/system/fatal_error.h"

#if __has_include(<pixman.h>)
#include <pixman.h>
#define VELMAR_HAVE_PIXMAN 1
#elif __has_include(<pixman-1/pixman.h>)
#include <pixman-1/pixman.h>
#define VELMAR_HAVE_PIXMAN 1
#endif

namespace {

constexpr int W = BackBufferWidth, H = BackBufferHeight;
constexpr size_t kFrameBytes = static_cast<size_t>(W) * H * 2;

std::vector<Rgb565> Picture() {
  std::vector<Rgb565> p(W * H);
  uint32_t s = 12345;
  for (auto& v : p) {
    s = s * 1664525u + 1013904223u;
    v = static_cast<Rgb565>(s >> 16);
  }
  return p;
}

// A frame buffer of the given steps, big enough whatever their signs.
struct Frame {
  std::vector<uint8_t> bytes;
  uint8_t* base;
  Frame(int w, int h, int xs, int ys) {
    const long sx = static_cast<long>(w - 1) * xs, sy = static_cast<long>(h - 1) * ys;
    const long low = std::min(0L, sx) + std::min(0L, sy), high = std::max(0L, sx) + std::max(0L, sy) + 2;
    bytes.assign(static_cast<size_t>(high - low) + 64, 0);
    base = bytes.data() + 32 + (-low);
  }
};

void BM_Memcpy(benchmark::State& state) {
  std::vector<Rgb565> picture = Picture();
  std::vector<uint8_t> out(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), picture.data(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_Memcpy);

// memcpy of the doubled frame's 614,400 bytes: the limit for the doubling.
void BM_MemcpyDoubledFrame(benchmark::State& state) {
  std::vector<uint8_t> in(static_cast<size_t>(DoubledRowBytes) * DoubledHeight, 1), out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
}
BENCHMARK(BM_MemcpyDoubledFrame);

// Whole frame, orientation x layout: (orientation, x step, y step).
void BM_PresentRectWholeFrame(benchmark::State& state) {
  const int orientation = static_cast<int>(state.range(0));
  const int xs = static_cast<int>(state.range(1)), ys = static_cast<int>(state.range(2));
  std::vector<Rgb565> picture = Picture();
  const bool turned = orientation != OrientationNone;
  Frame frame(turned ? H : W, turned ? W : H, xs, ys);
  const PixelView source = BackBufferView(picture.data(), W, H, W * 2, orientation);
  const PixelView destination{16, xs, ys, frame.base};
  const Rect rect = MapRectToDevice(Rect{0, 0, W, H}, orientation, W, H);
  for (auto _ : state) {
    PresentRect(source, destination, rect, true);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_PresentRectWholeFrame)
    ->ArgNames({"orientation", "xStep", "yStep"})
    ->Args({4, 2, 480})     // counter-clockwise onto the common portrait frame buffer
    ->Args({2, 2, 480})     // clockwise onto it
    ->Args({4, 2, -480})    // bottom-up rows
    ->Args({2, -2, -480})   // the frame buffer turned half
    ->Args({4, -640, 2})    // landscape-native, same layout as the source view: one block
    ->Args({2, 640, -2})
    ->Args({1, 2, 640})     // unturned landscape rows: one block
    ->Args({1, 2, 768});    // unturned with padded rows: row copies

#ifdef VELMAR_HAVE_PIXMAN
// pixman composing the same picture through a quarter-turn transform (nearest, SRC) onto a 240 x 320 buffer.
void BM_PixmanQuarterTurn(benchmark::State& state) {
  std::vector<Rgb565> picture = Picture();
  std::vector<Rgb565> out(W * H, 0);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_r5g6b5, W, H, reinterpret_cast<uint32_t*>(picture.data()),
                                                 W * 2);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r5g6b5, H, W, reinterpret_cast<uint32_t*>(out.data()),
                                                 H * 2);
  // Device (x, y) shows back-buffer (y, 239 - x): source = T * destination, on pixel centres.
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = 0;
  t.matrix[0][1] = pixman_int_to_fixed(1);
  t.matrix[0][2] = 0;
  t.matrix[1][0] = pixman_int_to_fixed(-1);
  t.matrix[1][1] = 0;
  t.matrix[1][2] = pixman_int_to_fixed(H);
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, H, W);
  // The reference must show the same picture as the presenter.
  std::vector<Rgb565> ours(W * H, 0);
  PresentRect(BackBufferView(picture.data(), W, H, W * 2, OrientationCounterClockwise),
              PixelView{16, 2, H * 2, reinterpret_cast<uint8_t*>(ours.data())},
              MapRectToDevice(Rect{0, 0, W, H}, OrientationCounterClockwise, W, H), true);
  if (ours != out) state.SkipWithError("pixman's picture differs from the presenter's");
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, H, W);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanQuarterTurn);
#endif

void BM_SqueezeWholeFrame(benchmark::State& state) {
  std::vector<Rgb565> picture = Picture();
  Frame frame(240, 240, 2, 480);
  const PixelView destination{16, 2, 480, frame.base};
  for (auto _ : state) {
    PresentSqueezed(picture.data(), W * 2, W, destination, Rect{0, 0, W, H});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_SqueezeWholeFrame);

// Doubling into the 480 x 640 raw frame buffer with every pixel changed (range 1) or none (range 0).
void BM_DoublingWholeFrame(benchmark::State& state) {
  std::vector<Rgb565> picture = Picture();
  std::vector<Rgb565> cache = picture;
  if (state.range(0) != 0)
    for (auto& v : cache) v ^= 0x0101;
  std::vector<uint8_t> frame(static_cast<size_t>(DoubledRowBytes) * DoubledHeight);
  for (auto _ : state) {
    PresentDoubled(picture.data(), cache.data(), frame.data(), Rect{0, 0, W, H}, OrientationCounterClockwise);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_DoublingWholeFrame)->ArgName("changed")->Arg(0)->Arg(1);

// The surface on the headless portrait device: a few small dirty rectangles per frame (range 0), or the
// whole grid (range 1), including the grid's merge and GAPI's begin and end.
void BM_SurfacePresent(benchmark::State& state) {
  HeadlessReset(HeadlessProfile::Portrait());
  OpenMainWindow();
  DisplaySurface* surface = CreateDisplaySurface();
  std::vector<Rgb565> picture = Picture();
  std::memcpy(surface->pixels, picture.data(), kFrameBytes);
  DirtyGrid grid;
  grid.Reset(Rect{0, 0, W, H});
  for (auto _ : state) {
    if (state.range(0) == 0) {
      grid.AddRect(Rect{20, 30, 52, 62});
      grid.AddRect(Rect{150, 100, 170, 140});
      grid.AddRect(Rect{280, 200, 300, 230});
    } else {
      grid.MarkAll();
    }
    surface->Present(&grid);
  }
  CloseDisplaySurface(surface);
  CloseMainWindow();
}
BENCHMARK(BM_SurfacePresent)->ArgName("whole")->Arg(0)->Arg(1);

// The same run with the portable kernels, the choice made before restored afterwards.
template <void (*Run)(benchmark::State&)>
void Portable(benchmark::State& state) {
  const bool before = gWideLanes;
  UseWideLanes(false);
  Run(state);
  UseWideLanes(before);
}

// Keeps every run's time per iteration for the goal tables: the median of the repetitions when there are
// several, else the single run's.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nsPerIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      std::string name = r.benchmark_name();
      if (median) {
        name = name.substr(0, name.size() - 7);  // less "_median"
        medians_[name] = true;
      } else if (medians_.count(name)) {
        continue;
      }
      nsPerIteration[name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  std::map<std::string, bool> medians_;
};

const std::string kPortable = "_portable";

}  // namespace

int main(int argc, char** argv) {
  const char* forced = std::getenv("VELMAR_BENCH_PORTABLE");
  if (forced != nullptr && std::strcmp(forced, "0") != 0) UseWideLanes(false);
  const bool both = gWideLanes;
  if (both) {
    benchmark::RegisterBenchmark(("BM_PresentRectWholeFrame" + kPortable).c_str(), Portable<BM_PresentRectWholeFrame>)
        ->ArgNames({"orientation", "xStep", "yStep"})
        ->Args({4, 2, 480})
        ->Args({2, 2, 480})
        ->Args({4, 2, -480})
        ->Args({2, -2, -480});
    benchmark::RegisterBenchmark(("BM_DoublingWholeFrame" + kPortable).c_str(), Portable<BM_DoublingWholeFrame>)
        ->ArgName("changed")
        ->Arg(0)
        ->Arg(1);
  }
  benchmark::Initialize(&argc, argv);
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Goal {
    const char* what;
    std::string ours, reference;
    double limit;
  };
  const std::string whole = "BM_PresentRectWholeFrame/orientation:";
  const Goal goals[] = {
      {"turned, portrait", whole + "4/xStep:2/yStep:480", "BM_Memcpy", 3},
      {"turned clockwise, portrait", whole + "2/xStep:2/yStep:480", "BM_Memcpy", 3},
      {"turned, bottom-up rows", whole + "4/xStep:2/yStep:-480", "BM_Memcpy", 3},
      {"turned, half-turned buffer", whole + "2/xStep:-2/yStep:-480", "BM_Memcpy", 3},
      {"doubling, every pixel changed", "BM_DoublingWholeFrame/changed:1", "BM_MemcpyDoubledFrame", 6},
  };
  std::printf("\ngoals: ours as a multiple of the reference, time per frame in this run\n");
  for (const Goal& g : goals) {
    auto ours = reporter.nsPerIteration.find(g.ours), ref = reporter.nsPerIteration.find(g.reference);
    if (ours == reporter.nsPerIteration.end() || ref == reporter.nsPerIteration.end()) continue;
    const double ratio = ours->second / ref->second;
    std::printf("%-30s %9.0f ns = %5.2f x %-22s goal <= %.0f %s\n", g.what, ours->second, ratio, g.reference.c_str(),
                g.limit, ratio <= g.limit ? "met" : "MISSED");
  }
  if (!both) {
    std::printf("\nthe portable kernels ran every row (%s)\n",
                WideLanesSupported() ? "VELMAR_BENCH_PORTABLE" : "this processor has no wide kernels");
  } else {
    // 16-byte lanes against 32-byte ones: at most 2.5 x the time on every row.
    constexpr double kPortableLimit = 2.5;
    const std::pair<const char*, std::string> rows[] = {
        {"turned, portrait", whole + "4/xStep:2/yStep:480"},
        {"turned clockwise, portrait", whole + "2/xStep:2/yStep:480"},
        {"turned, bottom-up rows", whole + "4/xStep:2/yStep:-480"},
        {"turned, half-turned buffer", whole + "2/xStep:-2/yStep:-480"},
        {"doubling, nothing changed", "BM_DoublingWholeFrame/changed:0"},
        {"doubling, every pixel changed", "BM_DoublingWholeFrame/changed:1"},
    };
    std::printf("\ngoals of the portable kernels: their time as a multiple of the wide kernels' in this run\n");
    for (const auto& [what, name] : rows) {
      const std::string portable = name.substr(0, name.find('/')) + kPortable + name.substr(name.find('/'));
      auto wide = reporter.nsPerIteration.find(name), port = reporter.nsPerIteration.find(portable);
      if (wide == reporter.nsPerIteration.end() || port == reporter.nsPerIteration.end()) continue;
      const double ratio = port->second / wide->second;
      std::printf("%-30s %9.0f ns = %5.2f x wide %9.0f ns   goal <= %.1f %s\n", what, port->second, ratio,
                  wide->second, kPortableLimit, ratio <= kPortableLimit ? "met" : "MISSED");
    }
  }
  benchmark::Shutdown();
  return 0;
}
