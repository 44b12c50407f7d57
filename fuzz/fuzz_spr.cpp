// Sprite descriptions over arbitrary text. The image cache sees a small file system of good and bad
// pictures; a description whose picture is missing or broken takes the fatal path, which the headless
// device turns into an exception that ends only this input.

#include <cstdint>
#include <string>
#include <vector>

#include "device/headless/headless.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/rl_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite_def.h"

namespace {

void SetUpEngine() {
  HeadlessReset();
  // Kept for the whole run; the game directory, where fatal reports write their error file, goes at exit.
  static EngineFilesFixture* engine = new EngineFilesFixture();
  engine->Start("velmar_fuzz_spr");
  engine->gameDirectory.RemoveAtExit();
  MemoryFileSource* files = engine->files;
  BmpSpec bmp;
  bmp.width = 4;
  bmp.height = 8;
  bmp.bitCount = 32;
  bmp.pixels.assign(32, 0x80FF00FF);
  files->Put("a.bmp", WriteBmp(bmp));
  bmp.bitCount = 24;
  files->Put("dir/b.bmp", WriteBmp(bmp));
  RlSpec rl;
  rl.width = 3;
  rl.height = 6;
  rl.palette = {0, 0xFFFF};
  rl.alphas = {32, 16};
  rl.pixels.assign(18, 1);
  files->Put("c.rl", WriteRl(rl));
  files->Put("bad.bmp", std::string("BM broken"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (SetUpEngine(), true);
  (void)ready;
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    SpriteDef* def = ParseSpriteDef(text.c_str(), u"dir/x.spr", gImageCache);
    if (def != nullptr) {
      volatile uint32_t sum = 0;
      for (const SpriteAnimation& a : def->animations) {
        sum = sum + a.name[0] + static_cast<uint32_t>(a.delay);
        for (const char* s : {a.intro, a.loop, a.outro}) {
          if (s != nullptr) sum = sum + s[0];
        }
      }
      if (def->Stripes < 0 || def->Stripes > def->image->height || def->DefAlpha > 32) __builtin_trap();
      def->Destroy();
      delete def;
    }
  } catch (const HeadlessExit&) {
    // A missing or broken required picture: the fatal report ran. Forget its records.
    static int reports = 0;
    if (++reports % 1000 == 0) HeadlessReset();
  }
  return 0;
}
