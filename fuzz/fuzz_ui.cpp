// UI page files over arbitrary text: the pages are built, shown, changed with every transition, driven
// by stylus and key events chosen from the input, run their scripts for a number of frames, are drawn,
// and unloaded (sometimes in the middle of a transition or a script). Every picture, description and
// font a file names exists: a total file source serves a small picture, a sprite description or a
// font for any name, so that only the parser and the UI code are exercised.

#include <cstdint>
#include <string>
#include <vector>

#include "device/headless/headless.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/ui/ui_element.h"
#include "velmar/ui/ui_page.h"
#include "velmar/ui/ui_page_manager.h"

namespace {


// Serves the UI file by its own name and one of a few generated files for any other name.
class TotalSource : public MemoryFileSource {
 public:
  int32_t ReadWholeFile(const char16_t* name, uint8_t** data, uint32_t* size) override {
    return MemoryFileSource::ReadWholeFile(Served(name).c_str(), data, size);
  }
  int32_t Open(const char16_t* name, FileHandle** handle) override {
    return MemoryFileSource::Open(Served(name).c_str(), handle);
  }

 private:
  static std::u16string Served(const char16_t* name) {
    std::u16string n = name != nullptr ? name : u"";
    if (n == u"fuzz_ui.ini" || n.rfind(u"fz_", 0) == 0) return n;
    if (n.size() >= 4 && n.compare(n.size() - 4, 4, u".fnt") == 0) return u"fz_font.fnt";
    uint32_t hash = 0;
    for (char16_t c : n) hash = hash * 31u + c;
    if (n.find(u".bmp") != std::u16string::npos) return hash & 1 ? u"fz_keyed.bmp" : u"fz_plain.bmp";
    const char16_t* descriptions[] = {u"fz_button.spr", u"fz_multi.spr", u"fz_keyed.spr", u"fz_turned.spr"};
    return descriptions[hash % 4];
  }
};

std::vector<uint8_t> Picture(int w, int h, bool keyed) {
  BmpSpec spec;
  spec.width = w;
  spec.height = h;
  spec.bitCount = 24;
  for (int i = 0; i < w * h; ++i) spec.pixels.push_back(keyed && i % 3 == 0 ? 0xFF00FFu : 0x204060u + i);
  return WriteBmp(spec);
}

Scene* gScene = nullptr;
TotalSource* gFiles = nullptr;
std::vector<Rgb565> gPixels(BackBufferWidth * BackBufferHeight);

void SetUpEngine() {
  HeadlessReset();
  // Kept for the whole run; the game directory, where fatal reports write their error file, goes at exit.
  static EngineFilesFixture* engine = new EngineFilesFixture();
  engine->Start("velmar_fuzz_ui", new TotalSource());
  engine->gameDirectory.RemoveAtExit();
  gFiles = static_cast<TotalSource*>(engine->files);
  gFiles->Put("fz_plain.bmp", Picture(12, 18, false));
  gFiles->Put("fz_keyed.bmp", Picture(12, 18, true));
  auto spr = [](const char* bmp, int stripes, const char* flags) {
    SprSpec spec;
    spec.bmp = bmp;
    spec.stripes = stripes;
    spec.defFlags = flags;
    spec.animations.push_back({"spin", 1, "A", "BC", "A"});
    return WriteSpr(spec);
  };
  gFiles->Put("fz_button.spr", spr("fz_plain.bmp", 6, ""));
  gFiles->Put("fz_multi.spr", spr("fz_plain.bmp", 2, ""));
  gFiles->Put("fz_keyed.spr", spr("fz_keyed.bmp", 6, "TRANS_COLOR"));
  gFiles->Put("fz_turned.spr", spr("fz_keyed.bmp", 9, "TRANS_COLOR|RZ_ROTOZOOMED"));
  BmpSpec strip;
  strip.width = 4 * 4 + 1;
  strip.height = 5;
  strip.bitCount = 24;
  for (int i = 0; i < strip.width * strip.height; ++i) strip.pixels.push_back((i % strip.width) % 4 == 0 ? 0 : 0xFFFFFFu);
  gFiles->Put("fz_strip.bmp", WriteBmp(strip));
  SprSpec stripSpec;
  stripSpec.bmp = "fz_strip.bmp";
  gFiles->Put("fz_strip.spr", WriteSpr(stripSpec));
  gFiles->Put("fz_chars.txt", std::string("AB 1"));
  gFiles->Put("fz_font.fnt", std::string("Chars = \"fz_chars.txt\"\r\nSprite = \"fz_strip.spr\"\r\nMode = MAGENTA\r\n"));
  gScene = new Scene();
  gScene->SetSize(BackBufferWidth, BackBufferHeight);
}

void Render() {
  DrawTarget target{16, 2, BackBufferWidth * 2, reinterpret_cast<uint8_t*>(gPixels.data()), 0, 0,
                    BackBufferWidth, BackBufferHeight};
  gScene->InvalidateAll();
  gScene->Render(&target);
  gScene->ResetDirty();
}

// Small deterministic generator over the input's hash.
struct Chooser {
  uint32_t state;
  uint32_t Next(uint32_t range) {
    state = state * 1103515245u + 12345u;
    return range == 0 ? 0 : (state >> 8) % range;
  }
};

void Drive(UiPageManager& m, Chooser& choose) {
  if (m.pages.count > 0) m.ChangePage(m.pages[0]->name, 0);
  for (int step = 0; step < 80; ++step) {
    switch (choose.Next(10)) {
      case 0:
      case 1:
        m.OnPointer(InputPenDown, static_cast<int32_t>(choose.Next(340)) - 10, static_cast<int32_t>(choose.Next(260)) - 10);
        break;
      case 2:
        m.OnPointer(InputPenMove, static_cast<int32_t>(choose.Next(320)), static_cast<int32_t>(choose.Next(240)));
        break;
      case 3:
        m.OnPointer(InputPenUp, static_cast<int32_t>(choose.Next(320)), static_cast<int32_t>(choose.Next(240)));
        break;
      case 4:
        m.OnKey(choose.Next(2) ? InputKeyDown : InputKeyUp, static_cast<int32_t>(choose.Next(8)));
        break;
      case 5:
        if (m.pages.count > 0 && choose.Next(4) == 0) {
          m.ChangePage(m.pages[static_cast<int32_t>(choose.Next(static_cast<uint32_t>(m.pages.count)))]->name,
                       static_cast<int32_t>(choose.Next(12)));
        }
        break;
      case 6:
        if (m.sections.count > 0) {
          const char* name = m.sections[static_cast<int32_t>(choose.Next(static_cast<uint32_t>(m.sections.count)))]->name;
          if (name != nullptr) m.StartScript(name);
        }
        break;
      default:
        break;
    }
    m.Update();
    if (step % 20 == 19) Render();
    if (choose.Next(200) == 0) break;  // unload wherever it stands
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (SetUpEngine(), true);
  (void)ready;
  gFiles->Put("fuzz_ui.ini", std::vector<uint8_t>(data, data + size));
  Chooser choose{static_cast<uint32_t>(size)};
  for (size_t i = 0; i < size; ++i) choose.state = choose.state * 16777619u ^ data[i];
  try {
    UiPageManager m;
    m.Load("fuzz_ui.ini", gScene, 1);
    Drive(m, choose);
    m.Unload();
    Render();
    if (gScene->LayerCount() != 0) __builtin_trap();
  } catch (const HeadlessExit&) {
    // A picture name too long for any file source: the fatal report ran. Forget its records.
    static int reports = 0;
    if (++reports % 1000 == 0) HeadlessReset();
  }
  return 0;
}
