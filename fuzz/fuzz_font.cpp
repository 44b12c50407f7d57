// Font descriptions and texts. The input's first eight bytes choose the rendering (wrap, spacing,
// alignment, outline, colour, in place); the rest, up to a zero byte, is a font description parsed over a
// small file system with good strips and character lists; after the zero byte comes the text rendered with
// it. A description naming missing files takes the fatal path, which the headless device turns into an
// exception that ends only this input.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "device/headless/headless.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/font_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"

namespace {

MemoryFileSource* gFiles = nullptr;

void SetUpEngine() {
  HeadlessReset();
  // Kept for the whole run; the game directory, where fatal reports write their error file, goes at exit.
  static EngineFilesFixture* engine = new EngineFilesFixture();
  engine->Start("velmar_fuzz_font");
  engine->gameDirectory.RemoveAtExit();
  gFiles = engine->files;
  FontSpec spec;
  spec.characters = "#Ae1 ab\n";
  for (int32_t w : {2, 5, 3, 1, 4, 6, 0 + 2, 3}) spec.glyphs.push_back({w, 0xF80000u + static_cast<uint32_t>(w)});
  spec.glyphs[2].hollowTopRow = true;
  for (const auto& [name, bytes] : WriteFontFiles(spec)) gFiles->Put(name, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (SetUpEngine(), true);
  (void)ready;
  if (size < 8) return 0;
  const int32_t wrap = static_cast<int8_t>(data[0]) * 4;
  const int32_t spacing = static_cast<int8_t>(data[1]) / 8;
  const int32_t align = data[2] % 3;
  const int32_t outline = data[3] % 4;
  const uint32_t colour = static_cast<uint32_t>(data[4]) * 0x010203u;
  const int32_t colourise = data[5] & 1;
  const int32_t inPlace = data[5] & 2;
  data += 8;
  size -= 8;
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  size_t descriptionSize = split != nullptr ? static_cast<size_t>(split - data) : size;
  gFiles->Put("fonts/fuzz.fnt", std::string(reinterpret_cast<const char*>(data), descriptionSize));
  std::u16string text;
  for (size_t i = descriptionSize + 1; i < size && text.size() < 4096; i += 2) {
    text.push_back(static_cast<char16_t>(data[i] | (i + 1 < size ? data[i + 1] << 8 : 0)));
  }
  try {
    Font font;
    font.Load(u"fuzz", 0);
    Sprite* sprite = font.RenderText(text.data(), wrap, colourise, colour, outline, align, spacing, inPlace);
    if (sprite != nullptr) {
      const Image* image = sprite->GetImage();
      if (image == nullptr || image->width <= 0 || image->height <= 0) __builtin_trap();
      delete sprite;
    }
  } catch (const HeadlessExit&) {
    static int reports = 0;
    if (++reports % 1000 == 0) HeadlessReset();
  }
  return 0;
}
