// .cut scripts over arbitrary text: each input is loaded into a script screen and run for a few hundred
// updates with stylus and key events in between. The file system holds a few sprites, a font, a sound
// and a module; the recording audio kit takes the sound lines, and the quit requests are drained from
// the main window's queue.

#include <cstdint>
#include <string>
#include <vector>

#include "device/audio_kit.h"
#include "device/headless/audio_recording_kit.h"
#include "device/headless/headless.h"
#include "device/window_messages.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/font_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/font.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/script/script_screen.h"
#include "velmar/sound/sound_manager.h"
#include "velmar/system/fatal_error.h"

namespace {


// Set once by SetUpEngine and shared by every input after that, so whatever a script leaves in the
// screen or the layer would carry over into the next run.
MemoryFileSource* gFiles = nullptr;
ScriptScreen* gScreen = nullptr;
SpriteLayer* gLayer = nullptr;

// Writes a picture and its description as a pair. The frames are stacked vertically: "cuts/logo"
// at 12 by 6 with 3 frames becomes a bitmap 12 wide and 18 high with a stripe height of 6.
void PutSprite(const std::string& base, int32_t w, int32_t h, int32_t frames, const std::string& flags) {
  BmpSpec bmp;
  bmp.width = w;
  bmp.height = h * frames;
  bmp.bitCount = 24;
  bmp.pixels.assign(static_cast<size_t>(bmp.width * bmp.height), 0x00336699u);
  gFiles->Put(base + ".bmp", WriteBmp(bmp));
  SprSpec spr;
  size_t slash = base.find_last_of('/');
  // The description holds the bare file name, so "cuts/logo" refers to "logo.bmp" although the
  // bitmap is stored as "cuts/logo.bmp".
  spr.bmp = (slash == std::string::npos ? base : base.substr(slash + 1)) + ".bmp";
  if (frames > 1) spr.stripes = h;
  spr.defFlags = flags;
  spr.animations.push_back({"spin", 1, "A", "BA", "B"});
  gFiles->Put(base + ".spr", WriteSpr(spr));
}

void PutFont() {
  FontSpec spec = WhiteFontSpec("f", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.", 3, 5);
  spec.mode = "3";
  spec.charsName = "fonts/f_chars.txt";
  spec.spriteName = "fonts/f_strip.spr";
  spec.bmpName = "fonts/f_strip.bmp";
  for (const auto& [name, bytes] : WriteFontFiles(spec)) gFiles->Put(name, bytes);
}

void SetUpEngine() {
  HeadlessReset();
  SelectAudioKit(nullptr);
  // Kept for the whole run; the game directory, where fatal reports write their error file, goes at exit.
  static EngineFilesFixture* engine = new EngineFilesFixture();
  engine->Start("velmar_fuzz_cut");
  engine->gameDirectory.RemoveAtExit();
  // PutSprite and PutFont write through this pointer, so it has to be set before the first of them
  // runs.
  gFiles = engine->files;
  PutSprite("ball", 10, 8, 1, "");
  PutSprite("cuts/logo", 12, 6, 3, "GRAB_HCENTER|GRAB_VCENTER");
  PutSprite("slider", 100, 10, 5, "");
  PutSprite("empty", 1, 1, 1, "");
  PutFont();
  gFiles->Put("sfx/pop.wav", std::vector<uint8_t>(100, 1));
  gFiles->Put("music/a.xm", std::vector<uint8_t>(300, 3));

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.lpszClassName = u"FuzzCut";
  RegisterClassW(&windowClass);
  gMainWindow = CreateWindowExW(0, u"FuzzCut", u"fuzz", 0, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);

  SoundManager* sound = new SoundManager();
  sound->Configure(2, 192, 192);
  Font* font = new Font();
  font->Load(u"f", 0);
  gLayer = new SpriteLayer();
  gScreen = new ScriptScreen(nullptr, "FUZZ");
  gScreen->scriptLayer = gLayer;
  gScreen->soundManager = sound;
  gScreen->font = font;
  gScreen->secondFont = font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The comma expression makes the static's initialiser run the setup on the first call only.
  static bool ready = (SetUpEngine(), true);
  (void)ready;
  gFiles->Put("cuts/f.cut", std::string(reinterpret_cast<const char*>(data), size));
  try {
    if (gScreen->LoadScript(u"cuts/f.cut")) {
      // The last point lies left of the 240 by 320 window, so positions outside it are tried too.
      static const int32_t points[][2] = {{10, 10}, {15, 12}, {60, 105}, {200, 50}, {0, 0}, {-5, 300}};
      for (int32_t update = 0; update < 300; ++update) {
        gScreen->Update();
        if (update % 7 == 0) {
          const int32_t* p = points[(update / 7) % 6];
          // Pointer events step through three consecutive codes: InputPenDown - 1 at update 0,
          // InputPenDown at 7, InputPenDown + 1 at 14. As six points are a multiple of three
          // codes, a given point gets the same code each time.
          gScreen->OnPointer(InputPenDown + (update / 7) % 3 - 1, p[0], p[1]);
        }
        // Key codes run from 0 to 6, one every 11 updates.
        if (update % 11 == 0) gScreen->OnKey(InputKeyDown, (update / 11) % 7, 0);
        if (update % 50 == 0) {
          volatile int32_t taken = gScreen->TakeEvent("CHANGESCREEN");
          (void)taken;
        }
      }
    }
  } catch (const HeadlessExit&) {
    static int reports = 0;
    // Only inputs that ended in a fatal exit count here; the reset keeps their records from piling
    // up over a long run.
    if (++reports % 1000 == 0) HeadlessReset();
  }
  // Reached after a finished run, a refused script and a fatal exit alike, so a script cut off
  // halfway is also cleared away.
  gScreen->Leave();
  gLayer->Clear();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  // Objects or sprites that outlive the cleanup stop the run here, on the input that left them.
  if (gScreen->objects.count != 0 || gLayer->Count() != 0) __builtin_trap();
  return 0;
}
