// The sprite blitters side by side with what a user would pick instead, on the same pixels in one run:
// SDL2's surface blits on RGB565 surfaces, pixman's compositing (r5g6b5 source, a8 mask), and memcpy of
// the same bytes as the physical limit. After the runs it prints each of ours as a ratio to each
// reference (below 1 means ours is faster), and the goal tables: ours against the references, and, where the
// processor has the wide kernels, every row of ours again with the portable kernels as a multiple of the wide
// ones. VELMAR_BENCH_PORTABLE=1 runs everything with the portable kernels (as a processor without the wide
// kernels would). With --benchmark_repetitions=N the tables take each run's median.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tools/format_writers/rl_writer.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/wide_lanes.h"
#include "velmar/gfx/blit/blit.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"

namespace {

constexpr int32_t TargetW = 320, TargetH = 240;
// Short runs keep the whole program to a few seconds; VELMAR_BENCH_MIN_TIME asks for longer ones.
double gMinTime = 0.02;

// The back buffer every draw goes to, as ours, SDL's and pixman's view of the same memory.
struct Target {
  std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(TargetW) * TargetH, 0x4208);
  DrawTarget target{16, 2, TargetW * 2, reinterpret_cast<uint8_t*>(pixels.data()), 0, 0, TargetW, TargetH};
  SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), TargetW, TargetH, 16, TargetW * 2,
                                                        SDL_PIXELFORMAT_RGB565);
  pixman_image_t* pix = pixman_image_create_bits(PIXMAN_r5g6b5, TargetW, TargetH,
                                                 reinterpret_cast<uint32_t*>(pixels.data()), TargetW * 2);
};

Target& TheTarget() {
  static Target t;
  return t;
}

// A w x h source picture with about a fifth of its pixels keyed and an alpha plane of levels 0..32, with
// SDL and pixman views of the same pixels and the plane as an a8 mask.
struct Source {
  int32_t w, h;
  Image* image;
  Sprite sprite;
  SDL_Surface* sdl;
  pixman_image_t* pix;
  std::vector<uint8_t> mask8;  // the plane as 0..255 for pixman
  pixman_image_t* mask;

  Source(int32_t width, int32_t height) : w(width), h(height) {
    std::mt19937 rng(uint32_t(width * 1000 + height));
    image = new Image;
    image->width = w;
    image->height = h;
    image->pixels = static_cast<Rgb565*>(MemAlloc(uint32_t(w * h * 2)));
    image->alpha = static_cast<uint8_t*>(MemAlloc(uint32_t(w * h)));
    mask8.resize(size_t(w) * h);
    for (int32_t i = 0; i < w * h; ++i) {
      image->pixels[i] = rng() % 5 == 0 ? ColorKey : uint16_t(rng());
      image->alpha[i] = uint8_t(rng() % 33);
      mask8[size_t(i)] = uint8_t(image->alpha[i] >= 32 ? 255 : image->alpha[i] * 8);
    }
    sprite.AttachImage(image);
    sdl = SDL_CreateRGBSurfaceWithFormatFrom(image->pixels, w, h, 16, w * 2, SDL_PIXELFORMAT_RGB565);
    pix = pixman_image_create_bits(PIXMAN_r5g6b5, w, h, reinterpret_cast<uint32_t*>(image->pixels), w * 2);
    mask = pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(mask8.data()), w);
  }
};

Source& SourceOf(int32_t w, int32_t h) {
  static std::map<std::pair<int32_t, int32_t>, Source*> sources;
  Source*& s = sources[{w, h}];
  if (s == nullptr) s = new Source(w, h);
  return *s;
}

const BlitClip FullClip{0, 0, 0, 0, TargetW, TargetH};

void Ours(benchmark::State& state, int32_t w, int32_t h, uint32_t flags, uint8_t alpha) {
  Target& t = TheTarget();
  Source& s = SourceOf(w, h);
  s.sprite.flags = flags;
  s.sprite.alpha = alpha;
  for (auto _ : state) {
    BlitSprite(nullptr, &t.target, &s.sprite, &FullClip);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

// The fade of the whole target towards a colour, as a full-scene fade draws it.
void OursFade(benchmark::State& state, Rgb565 color, int32_t level) {
  Target& t = TheTarget();
  FadeLayer fade;
  fade.SetColor(color);
  fade.SetLevel(level);
  fade.w = TargetW;
  fade.h = TargetH;
  for (auto _ : state) {
    fade.Draw(&t.target);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * TargetW * TargetH);
}

enum class SdlOp { Copy, Key, SurfaceAlpha, Add };

void Sdl(benchmark::State& state, int32_t w, int32_t h, SdlOp op) {
  Target& t = TheTarget();
  Source& s = SourceOf(w, h);
  SDL_SetColorKey(s.sdl, op == SdlOp::Key ? SDL_TRUE : SDL_FALSE, ColorKey);
  SDL_SetSurfaceAlphaMod(s.sdl, op == SdlOp::SurfaceAlpha ? 128 : 255);
  SDL_SetSurfaceBlendMode(s.sdl, op == SdlOp::SurfaceAlpha ? SDL_BLENDMODE_BLEND
                                 : op == SdlOp::Add        ? SDL_BLENDMODE_ADD
                                                           : SDL_BLENDMODE_NONE);
  SDL_Rect at{0, 0, w, h};
  for (auto _ : state) {
    SDL_Rect dst = at;
    SDL_BlitSurface(s.sdl, nullptr, t.sdl, &dst);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

enum class PixOp { Src, OverSolid, OverMask, Add };

void Pixman(benchmark::State& state, int32_t w, int32_t h, PixOp op) {
  Target& t = TheTarget();
  Source& s = SourceOf(w, h);
  const pixman_color_t half{0, 0, 0, 0x8000};
  pixman_image_t* solid = pixman_image_create_solid_fill(&half);
  for (auto _ : state) {
    switch (op) {
      case PixOp::Src: pixman_image_composite32(PIXMAN_OP_SRC, s.pix, nullptr, t.pix, 0, 0, 0, 0, 0, 0, w, h); break;
      case PixOp::OverSolid:
        pixman_image_composite32(PIXMAN_OP_OVER, s.pix, solid, t.pix, 0, 0, 0, 0, 0, 0, w, h);
        break;
      case PixOp::OverMask:
        pixman_image_composite32(PIXMAN_OP_OVER, s.pix, s.mask, t.pix, 0, 0, 0, 0, 0, 0, w, h);
        break;
      case PixOp::Add: pixman_image_composite32(PIXMAN_OP_ADD, s.pix, nullptr, t.pix, 0, 0, 0, 0, 0, 0, w, h); break;
    }
    benchmark::ClobberMemory();
  }
  pixman_image_unref(solid);
  state.SetItemsProcessed(state.iterations() * w * h);
}

void Memcpy(benchmark::State& state, int32_t w, int32_t h) {
  Target& t = TheTarget();
  Source& s = SourceOf(w, h);
  for (auto _ : state) {
    std::memcpy(t.pixels.data(), s.image->pixels, size_t(w) * h * 2);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

// RL pictures of 320 x 240: runs of 8..40 pixels, a quarter of them skips; every pixel its own palette
// entry (single codes); or runs of exactly 24 pixels and no skips, whose codes a processor can predict.
enum class RlKind { Runs, Singles, EvenRuns };

struct RlSource {
  Sprite sprite;
  explicit RlSource(RlKind kind) {
    std::mt19937 rng(kind == RlKind::Runs ? 11 : kind == RlKind::Singles ? 12 : 13);
    RlSpec spec;
    spec.width = TargetW;
    spec.height = TargetH;
    for (int32_t i = 0; i < 256; ++i) spec.palette.push_back(uint16_t(rng()));
    for (int32_t y = 0; y < TargetH; ++y) {
      int32_t x = 0;
      while (x < TargetW) {
        const int32_t len = kind == RlKind::Runs ? 8 + int32_t(rng() % 33) : kind == RlKind::Singles ? 1 : 24;
        const int32_t v = kind == RlKind::Runs && rng() % 4 == 0 ? RlTransparent : 1 + int32_t(rng() % 253);
        for (int32_t k = 0; k < len && x < TargetW; ++k, ++x) spec.pixels.push_back(v);
      }
    }
    const std::vector<uint8_t> file = WriteRl(spec);
    sprite.AttachImage(DecodeImage(file.data(), uint32_t(file.size()), LoadOutput565));
  }
};

void OursRl(benchmark::State& state, RlKind kind, int32_t clipLeft) {
  static RlSource runSource(RlKind::Runs), singleSource(RlKind::Singles), evenSource(RlKind::EvenRuns);
  Target& t = TheTarget();
  Sprite& sprite = kind == RlKind::Runs ? runSource.sprite : kind == RlKind::Singles ? singleSource.sprite : evenSource.sprite;
  const BlitClip clip{0, 0, 0, clipLeft, TargetW, TargetH};
  for (auto _ : state) {
    BlitSprite(nullptr, &t.target, &sprite, &clip);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (TargetW - clipLeft) * TargetH);
}

// memcpy of the same rows into the target's layout: the limit for a rectangle inside a wider target.
void MemcpyRows(benchmark::State& state, int32_t w, int32_t h, int32_t sourceW, int32_t sourceH) {
  Target& t = TheTarget();
  Source& s = SourceOf(sourceW, sourceH);
  for (auto _ : state) {
    for (int32_t y = 0; y < h; ++y) std::memcpy(&t.pixels[size_t(y) * TargetW], s.image->pixels + y * sourceW, size_t(w) * 2);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * w * h);
}

// Scaled and turned draws of a 100 x 100 picture, counted per target pixel.
constexpr int32_t ScaledSide = 100;

int64_t ScaledPixels(int32_t zoom) {
  const int64_t side = (int64_t(zoom) * ScaledSide + 512) >> 10;
  return side * side;
}

// The side of the square box a turned picture covers.
int32_t TurnedBox(int32_t zoom, double degrees) {
  if (degrees == 0) return int32_t((int64_t(zoom) * ScaledSide + 512) >> 10);
  const double rad = degrees * 3.14159265358979 / 180.0;
  return int32_t(ScaledSide * (std::fabs(std::cos(rad)) + std::fabs(std::sin(rad))) * zoom / 1024);
}

void OursZoom(benchmark::State& state, int32_t zoom, int kind, double degrees) {
  Target& t = TheTarget();
  Source& s = SourceOf(ScaledSide, ScaledSide);
  s.sprite.flags = kind == 1 ? uint32_t(ALPHA_PIXEL) : 0u;
  s.sprite.alpha = AlphaOpaque;
  s.sprite.zoom = zoom;
  s.sprite.angle = Fixed16(degrees * 65536);
  s.sprite.x = kind == 2 ? TargetW / 2 : 0;
  s.sprite.y = kind == 2 ? TargetH / 2 : 0;
  for (auto _ : state) {
    if (kind == 0) BlitSpriteZoomed(nullptr, &t.target, &s.sprite, &FullClip);
    if (kind == 1) BlitSpriteZoomedHq(nullptr, &t.target, &s.sprite, &FullClip);
    if (kind == 2) BlitSpriteRotoZoomed(nullptr, &t.target, &s.sprite, &FullClip);
    benchmark::ClobberMemory();
  }
  s.sprite.zoom = ZoomOne;
  s.sprite.angle = 0;
  s.sprite.x = s.sprite.y = 0;
  const int64_t box = TurnedBox(zoom, degrees);
  state.SetItemsProcessed(state.iterations() * (kind == 2 ? box * box : ScaledPixels(zoom)));
}

void SdlScaled(benchmark::State& state, int32_t zoom) {
  Target& t = TheTarget();
  Source& s = SourceOf(ScaledSide, ScaledSide);
  SDL_SetColorKey(s.sdl, SDL_FALSE, 0);
  SDL_SetSurfaceAlphaMod(s.sdl, 255);
  SDL_SetSurfaceBlendMode(s.sdl, SDL_BLENDMODE_NONE);
  const int32_t side = int32_t((int64_t(zoom) * ScaledSide + 512) >> 10);
  for (auto _ : state) {
    SDL_Rect dst{0, 0, side, side};
    SDL_BlitScaled(s.sdl, nullptr, t.sdl, &dst);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ScaledPixels(zoom));
}

// pixman with a transform from target to source: scale by 1024 / zoom, turned by the angle about the
// picture's centre; nearest or bilinear sampling.
void PixmanTransformed(benchmark::State& state, int32_t zoom, double degrees, bool bilinear) {
  Target& t = TheTarget();
  Source& s = SourceOf(ScaledSide, ScaledSide);
  pixman_transform_t m;
  pixman_transform_init_identity(&m);
  const double inv = 1024.0 / zoom, rad = degrees * 3.14159265358979 / 180.0;
  const int32_t box = TurnedBox(zoom, degrees);
  // target (x, y) -> source: translate to the box centre, turn back, scale, translate to the picture centre.
  pixman_transform_translate(&m, nullptr, pixman_double_to_fixed(-box / 2.0), pixman_double_to_fixed(-box / 2.0));
  pixman_transform_rotate(&m, nullptr, pixman_double_to_fixed(std::cos(-rad)), pixman_double_to_fixed(std::sin(-rad)));
  pixman_transform_scale(&m, nullptr, pixman_double_to_fixed(inv), pixman_double_to_fixed(inv));
  pixman_transform_translate(&m, nullptr, pixman_double_to_fixed(ScaledSide / 2.0), pixman_double_to_fixed(ScaledSide / 2.0));
  pixman_image_set_transform(s.pix, &m);
  pixman_image_set_filter(s.pix, bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
  // The transform must land on the picture, or pixman would measure an empty draw.
  std::fill(t.pixels.begin(), t.pixels.end(), uint16_t(0x0001));
  pixman_image_composite32(PIXMAN_OP_SRC, s.pix, nullptr, t.pix, 0, 0, 0, 0, 0, 0, box, box);
  const auto drawn = std::count_if(t.pixels.begin(), t.pixels.end(), [](uint16_t p) { return p != 0x0001; });
  if (drawn < int64_t(box) * box / 3) state.SkipWithError("transform misses the picture");
  for (auto _ : state) {
    pixman_image_composite32(degrees == 0 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, s.pix, nullptr, t.pix, 0, 0, 0, 0, 0, 0,
                             box, box);
    benchmark::ClobberMemory();
  }
  pixman_image_set_transform(s.pix, nullptr);
  pixman_image_set_filter(s.pix, PIXMAN_FILTER_NEAREST, nullptr, 0);
  state.SetItemsProcessed(state.iterations() * int64_t(box) * box);
}

// The portable kernels for the life of one benchmark run, the choice made before restored afterwards.
struct PortableLanes {
  const bool before = gWideLanes;
  PortableLanes() { UseWideLanes(false); }
  ~PortableLanes() { UseWideLanes(before); }
};

// Keeps every run's time per item (ns per pixel) for the ratio table: the median of the repetitions when
// there are several, else the single run's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> nsPerPixel;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      auto it = r.counters.find("items_per_second");
      std::string name = r.benchmark_name();
      name = name.substr(0, name.find("/min_time"));
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      if (!median && medians_.count(name)) continue;
      if (median) medians_[name] = true;
      if (it != r.counters.end() && it->second.value > 0) nsPerPixel[name] = 1e9 / it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  std::map<std::string, bool> medians_;
};

struct Comparison {
  std::string ours;
  std::vector<std::string> references;
};

// A goal of the drawing paths: ours as a multiple of a reference measured in the same run.
struct Goal {
  const char* what;
  std::string ours, reference;
  double limit;
};

}  // namespace

int main(int argc, char** argv) {
  if (const char* t = std::getenv("VELMAR_BENCH_MIN_TIME")) gMinTime = std::atof(t);
  const char* forced = std::getenv("VELMAR_BENCH_PORTABLE");
  if (forced != nullptr && std::strcmp(forced, "0") != 0) UseWideLanes(false);
  // Every one of ours runs a second time with the portable kernels when the wide ones are in use.
  const bool both = gWideLanes;
  const std::string portable = "_portable";
  std::vector<Comparison> table;
  auto add = [&](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)->MinTime(gMinTime);
    if (both && name.size() > 5 && name.compare(name.size() - 5, 5, "/ours") == 0) {
      benchmark::RegisterBenchmark((name + portable).c_str(), [fn](benchmark::State& s) {
        PortableLanes lanes;
        fn(s);
      })->MinTime(gMinTime);
    }
  };
  const std::pair<int32_t, int32_t> sizes[] = {{16, 16}, {64, 64}, {320, 240}};
  for (const auto& size : sizes) {
    // Plain locals, not structured bindings: clang before 16 lets no lambda capture a binding.
    const int32_t w = size.first, h = size.second;
    const std::string sz = "/" + std::to_string(w) + "x" + std::to_string(h);
    add("copy" + sz + "/ours", [=](benchmark::State& s) { Ours(s, w, h, 0, 32); });
    add("copy" + sz + "/memcpy", [=](benchmark::State& s) { Memcpy(s, w, h); });
    add("copy" + sz + "/memcpy_rows", [=](benchmark::State& s) { MemcpyRows(s, w, h, w, h); });
    add("copy" + sz + "/sdl", [=](benchmark::State& s) { Sdl(s, w, h, SdlOp::Copy); });
    add("copy" + sz + "/pixman", [=](benchmark::State& s) { Pixman(s, w, h, PixOp::Src); });
    table.push_back({"copy" + sz + "/ours", {"copy" + sz + "/memcpy", "copy" + sz + "/memcpy_rows", "copy" + sz + "/sdl",
                                             "copy" + sz + "/pixman"}});
    add("colorkey" + sz + "/ours", [=](benchmark::State& s) { Ours(s, w, h, TRANS_COLOR, 32); });
    add("colorkey" + sz + "/sdl", [=](benchmark::State& s) { Sdl(s, w, h, SdlOp::Key); });
    table.push_back({"colorkey" + sz + "/ours", {"colorkey" + sz + "/sdl", "copy" + sz + "/memcpy"}});
    add("layeralpha16" + sz + "/ours", [=](benchmark::State& s) { Ours(s, w, h, ALPHA_LAYER, 16); });
    add("layeralpha16" + sz + "/sdl", [=](benchmark::State& s) { Sdl(s, w, h, SdlOp::SurfaceAlpha); });
    add("layeralpha16" + sz + "/pixman", [=](benchmark::State& s) { Pixman(s, w, h, PixOp::OverSolid); });
    table.push_back({"layeralpha16" + sz + "/ours", {"layeralpha16" + sz + "/sdl", "layeralpha16" + sz + "/pixman"}});
    add("pixelalpha" + sz + "/ours", [=](benchmark::State& s) { Ours(s, w, h, ALPHA_PIXEL, 32); });
    add("pixelalpha" + sz + "/pixman", [=](benchmark::State& s) { Pixman(s, w, h, PixOp::OverMask); });
    table.push_back({"pixelalpha" + sz + "/ours", {"pixelalpha" + sz + "/pixman"}});
    add("lighten" + sz + "/ours", [=](benchmark::State& s) { Ours(s, w, h, BLT_LIGHTEN, 32); });
    add("darken" + sz + "/ours", [=](benchmark::State& s) { Ours(s, w, h, BLT_DARKEN, 32); });
    add("lighten" + sz + "/sdl_add", [=](benchmark::State& s) { Sdl(s, w, h, SdlOp::Add); });
    add("lighten" + sz + "/pixman_add", [=](benchmark::State& s) { Pixman(s, w, h, PixOp::Add); });
    table.push_back({"lighten" + sz + "/ours", {"lighten" + sz + "/sdl_add", "lighten" + sz + "/pixman_add"}});
    table.push_back({"darken" + sz + "/ours", {"copy" + sz + "/memcpy"}});
  }
  // RL: the drawn part of 320 x 240 with 200 columns clipped away on the left.
  add("rl_runs/clip200/ours", [](benchmark::State& s) { OursRl(s, RlKind::Runs, 200); });
  add("rl_singles/clip200/ours", [](benchmark::State& s) { OursRl(s, RlKind::Singles, 200); });
  // Where the time of the runs goes: the same count of codes made predictable, and the walk alone (one
  // visible column, so that nearly every code is walked and almost nothing drawn; per drawn pixel it is
  // the cost of a whole row).
  add("rl_even_runs/clip200/ours", [](benchmark::State& s) { OursRl(s, RlKind::EvenRuns, 200); });
  add("rl_runs/clip319/ours", [](benchmark::State& s) { OursRl(s, RlKind::Runs, 319); });
  add("rl/clip200/memcpy_rows", [](benchmark::State& s) { MemcpyRows(s, 120, TargetH, TargetW, TargetH); });
  add("rl/clip200/ours_keyed_bmp", [](benchmark::State& s) { Ours(s, 120, TargetH, TRANS_COLOR, 32); });
  table.push_back({"rl_runs/clip200/ours", {"rl/clip200/memcpy_rows", "rl/clip200/ours_keyed_bmp"}});
  table.push_back({"rl_singles/clip200/ours", {"rl/clip200/memcpy_rows", "rl/clip200/ours_keyed_bmp"}});
  table.push_back({"rl_even_runs/clip200/ours", {"rl/clip200/memcpy_rows", "rl/clip200/ours_keyed_bmp"}});
  table.push_back({"rl_runs/clip319/ours", {"rl_runs/clip200/ours"}});
  // Scaled and turned, per target pixel.
  for (int32_t zoom : {512, 1536, 2048}) {
    const std::string z = "zoom" + std::to_string(zoom);
    add(z + "/ours", [=](benchmark::State& s) { OursZoom(s, zoom, 0, 0); });
    add(z + "/sdl", [=](benchmark::State& s) { SdlScaled(s, zoom); });
    add(z + "/pixman", [=](benchmark::State& s) { PixmanTransformed(s, zoom, 0, false); });
    table.push_back({z + "/ours", {z + "/sdl", z + "/pixman"}});
  }
  add("zoomhq1536/ours", [](benchmark::State& s) { OursZoom(s, 1536, 1, 0); });
  add("zoomhq1536/pixman_bilinear", [](benchmark::State& s) { PixmanTransformed(s, 1536, 0, true); });
  table.push_back({"zoomhq1536/ours", {"zoomhq1536/pixman_bilinear"}});
  for (double degrees : {30.0, 45.0}) {
    const std::string r = "rotate" + std::to_string(int(degrees));
    add(r + "/ours", [=](benchmark::State& s) { OursZoom(s, 1024, 2, degrees); });
    add(r + "/pixman", [=](benchmark::State& s) { PixmanTransformed(s, 1024, degrees, false); });
    table.push_back({r + "/ours", {r + "/pixman"}});
  }

  add("fade16/320x240/ours", [](benchmark::State& s) { OursFade(s, 0, 16); });
  add("fade16tint/320x240/ours", [](benchmark::State& s) { OursFade(s, 0x4008, 16); });
  table.push_back({"fade16/320x240/ours", {"copy/320x240/memcpy"}});
  table.push_back({"fade16tint/320x240/ours", {"copy/320x240/memcpy"}});

  const std::string m = "copy/320x240/memcpy", plainZoom = "zoom1536/ours";
  const Goal goals[] = {
      {"copy (mode 0), keep", "copy/320x240/ours", m, 1.1},
      {"colour key", "colorkey/320x240/ours", m, 2.5},
      {"layer alpha 16", "layeralpha16/320x240/ours", m, 4},
      {"pixel alpha", "pixelalpha/320x240/ours", m, 4},
      {"lighten", "lighten/320x240/ours", m, 4},
      {"darken", "darken/320x240/ours", m, 4},
      {"RL runs, 200-column clip", "rl_runs/clip200/ours", "rl/clip200/ours_keyed_bmp", 2},
      {"RL even runs (predictable)", "rl_even_runs/clip200/ours", "rl/clip200/ours_keyed_bmp", 2},
      {"HQ zoom 1.5", "zoomhq1536/ours", plainZoom, 6},
      {"rotation 30 degrees", "rotate30/ours", plainZoom, 2},
      {"rotation 45 degrees", "rotate45/ours", plainZoom, 2},
      {"full-scene fade", "fade16/320x240/ours", m, 3},
      {"full-scene fade, tinted", "fade16tint/320x240/ours", m, 3},
  };

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nours / reference, time per pixel (below 1: ours is faster)\n");
  for (const Comparison& c : table) {
    auto ours = reporter.nsPerPixel.find(c.ours);
    if (ours == reporter.nsPerPixel.end()) continue;
    std::printf("%-28s %7.3f ns/px", c.ours.c_str(), ours->second);
    for (const std::string& ref : c.references) {
      auto it = reporter.nsPerPixel.find(ref);
      if (it != reporter.nsPerPixel.end()) std::printf("   vs %s %.2f", ref.substr(ref.rfind('/') + 1).c_str(), ours->second / it->second);
    }
    std::printf("\n");
  }

  std::printf("\ngoals: ours as a multiple of the reference, time per pixel in this run\n");
  for (const Goal& g : goals) {
    auto ours = reporter.nsPerPixel.find(g.ours), ref = reporter.nsPerPixel.find(g.reference);
    if (ours == reporter.nsPerPixel.end() || ref == reporter.nsPerPixel.end()) continue;
    const double ratio = ours->second / ref->second;
    std::printf("%-26s %7.3f ns/px = %5.2f x %-26s goal <= %.1f %s\n", g.what, ours->second, ratio,
                g.reference.c_str(), g.limit, ratio <= g.limit ? "met" : "MISSED");
  }

  if (!both) {
    std::printf("\nthe portable kernels ran every row (%s)\n",
                WideLanesSupported() ? "VELMAR_BENCH_PORTABLE" : "this processor has no wide kernels");
  } else {
    // 16-byte lanes against 32-byte ones: at most 2.5 x the time on every row, and the RL rows no faster
    // than the wide kernels. An RL draw is mostly the walk of its codes, the same code in both widths, so
    // those rows are equal within how much a run varies (3 %).
    constexpr double kPortableLimit = 2.5, kRlFloor = 0.97;
    std::printf("\ngoals of the portable kernels: their time as a multiple of the wide kernels' in this run\n");
    for (const Comparison& c : table) {
      auto wide = reporter.nsPerPixel.find(c.ours), port = reporter.nsPerPixel.find(c.ours + portable);
      if (wide == reporter.nsPerPixel.end() || port == reporter.nsPerPixel.end()) continue;
      const double ratio = port->second / wide->second;
      const bool rl = c.ours.compare(0, 2, "rl") == 0;
      const bool met = ratio <= kPortableLimit && (!rl || ratio >= kRlFloor);
      std::printf("%-28s %7.3f ns/px = %5.2f x wide %7.3f ns/px   goal <= %.1f%s %s\n", c.ours.c_str(), port->second,
                  ratio, wide->second, kPortableLimit, rl ? ", >= 0.97" : "", met ? "met" : "MISSED");
    }
  }
  benchmark::Shutdown();
  return 0;
}
