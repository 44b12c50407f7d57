// Shared set-up of the menu, level and name entry screen tests: a headless device with the main window and
// the display, the two resource caches, a file system over files generated in memory (which also records
// what the game writes), the Game object with the screen under test and stand-ins for the screens it
// changes to, and helpers to read what the screens show.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "device/headless/headless.h"
#include "device/window_messages.h"
#include "game/game.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/font_writer.h"
#include "tools/format_writers/ini_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "velmar/core/strings.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/image.h"
#include "velmar/gfx/sprite.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/window_proc.h"
#include "velmar/screen/screen.h"
#include "velmar/screen/screen_manager.h"
#include "velmar/script/sequence_screen.h"
#include "velmar/sound/sound_manager.h"
#include "velmar/system/fatal_error.h"
#include "velmar/ui/ui_element.h"
#include "velmar/ui/ui_page.h"
#include "velmar/ui/ui_page_manager.h"

// Files in memory; whatever the game writes is kept (so it can be read back) and its name logged.
class RecordingFiles : public MemoryFileSource {
 public:
  int32_t WriteWholeFile(const char16_t* name, const void* data, uint32_t size) override {
    std::string narrow;
    for (const char16_t* c = name; *c != 0; ++c) narrow.push_back(static_cast<char>(*c));
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy(bytes, bytes + size);
    Put(narrow, copy);
    written[narrow] = copy;
    writes.push_back(narrow);
    return FileResultOk;
  }
  int32_t Writes(const std::string& name) const {
    int32_t n = 0;
    for (const std::string& w : writes) n += w == name ? 1 : 0;
    return n;
  }
  std::vector<std::string> writes;
  std::map<std::string, std::vector<uint8_t>> written;
};

// Stands in for the screens the tested screen changes to.
class StubScreen : public Screen {
 public:
  StubScreen(DisplaySurface* display, const char* screenName) : Screen(display, screenName) {}
  void Enter(int32_t param) override {
    ++enters;
    lastParam = param;
  }
  int32_t enters = 0;
  int32_t lastParam = -1;
};

// The glyph colours of the test fonts: every character its own RGB565 value, so that a rendered text can
// be read back from its pixels.
inline Rgb565 GlyphColour(int32_t index) { return static_cast<Rgb565>(0x0841 + index * 0x0821); }
inline uint32_t Rgb565To24(Rgb565 v) {
  const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
  return (r << 3) << 16 | (g << 2) << 8 | (b << 3);
}
constexpr int32_t TestGlyphWidth = 2;
constexpr Rgb565 TestSeparator = 0xF81F;  // the font writer's magenta separator
inline const std::string& TestFontCharacters() {
  // The first glyph's span takes in the strip's separator column 0: a filler that no test renders. The
  // font draws a space as a blank as wide as 'e'.
  static const std::string chars = "#ABCDEFGHIJKLMNOPQRSTUVWXYZ[0123456789 kew.";
  return chars;
}

class GameScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    ASSERT_NE(OpenMainWindow(), nullptr);
    gCurrentScreen = nullptr;
    files = new RecordingFiles();
    // A game directory of the test's own: a fatal report's error file goes there, not to the test
    // program's folder.
    ASSERT_TRUE(engine.Start("quimbel_screen", files));

    AddFont("namefont");
    AddFont("uifont");
    // Sound effects resolve to file names the sound manager remembers even when they do not exist.
    IniWriter sounds;
    sounds.Section("SFX");
    for (const char* key : {"popballoon", "popballoon1", "popballoon2", "popname", "stamp", "lazyfanfare",
                            "lazylevel", "juniorfanfare", "seniorfanfare", "seniorlevel", "leaderfanfare",
                            "leaderlevel"}) {
      sounds.Line(key, {IniQuoted(std::string(key) + ".wav")});
    }
    files->Put("sounds.ini", sounds.Text());
    // Buttons and level sprites: 20 x 10 frames, four of them.
    AddSprite("ui/button.spr", "button.bmp", 20, 10, 4);
    AddSprite("ui/level.spr", "level.bmp", 20, 10, 5);
  }

  void TearDown() override {
    // A fatal path ends in a message box: none is expected unless the test says so.
    for (const HeadlessMessageBox& box : HeadlessMessageBoxes()) {
      if (fatalExpected) break;
      ADD_FAILURE() << "message box: " << std::string(box.text.begin(), box.text.end());
    }
    delete gGame;
    gGame = nullptr;
    gSequenceScreen = nullptr;
    gCurrentScreen = nullptr;
    CloseDisplaySurface(surface);
    engine.Stop();
    CloseMainWindow();
    gDisplayOrientation = OrientationCounterClockwise;
  }

  // A fresh start for the next case of a test whose cases end in a fatal report on purpose: the report of
  // the case before is not held against it, nor is the next one.
  void RestartExpectingAFatalReport() {
    fatalExpected = true;
    TearDown();
    SetUp();
  }

  // A font "fonts/<name>.fnt" over the test characters, each glyph TestGlyphWidth columns of its colour.
  void AddFont(const std::string& name) {
    FontSpec spec;
    spec.name = name;
    spec.characters = TestFontCharacters();
    for (size_t i = 0; i < spec.characters.size(); ++i) {
      spec.glyphs.push_back(FontGlyphSpec{TestGlyphWidth, Rgb565To24(GlyphColour(static_cast<int32_t>(i)))});
    }
    spec.charDist = "0";
    spec.charsName = "fonts/" + name + "_chars.txt";
    // The strip's description names its picture beside itself: both at the top.
    spec.spriteName = name + "_strip.spr";
    spec.bmpName = name + "_strip.bmp";
    for (auto& [file, data] : WriteFontFiles(spec)) files->Put(file, data);
  }

  // A sprite description over a w x (h * frames) picture bmpName beside it; the pixel (0, 0) of every frame is ColorKey
  // when keyedCorner is set, the rest a plain colour.
  void AddSprite(const std::string& sprName, const std::string& bmpName, int32_t w, int32_t h, int32_t frames,
                 bool keyedCorner = false) {
    BmpSpec bmp;
    bmp.width = w;
    bmp.height = h * frames;
    for (int32_t y = 0; y < h * frames; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        bmp.pixels.push_back(keyedCorner && x == 0 && y % h == 0 ? 0xFF00FFu : 0x204080u);
      }
    }
    // The description names its picture relative to its own folder.
    const size_t slash = sprName.find_last_of('/');
    files->Put(slash == std::string::npos ? bmpName : sprName.substr(0, slash + 1) + bmpName, WriteBmp(bmp));
    SprSpec spr;
    spr.bmp = bmpName;
    if (frames > 1) spr.stripes = h;
    files->Put(sprName, WriteSpr(spr));
  }

  // The display, the Game (which reads the save files present now) and its screens: the tested screen
  // under its name and stubs for every other name the game changes to.
  void StartGame(Screen* (*makeTested)(DisplaySurface*), const char* testedName) {
    surface = CreateDisplaySurface();
    gGame = new Game();
    const char* names[] = {"MENUSCREEN", "PUZZLESCREEN", "MEMORYSCREEN", "PICKERSCREEN", "SELECTORSCREEN",
                           "BALLOONSCREEN", "LEVELSCREEN", "NAMESCREEN"};
    for (const char* name : names) {
      if (std::strcmp(name, testedName) == 0) {
        tested = makeTested(surface);
        gGame->AddScreen(tested);
      } else {
        StubScreen* stub = new StubScreen(surface, name);
        stubs[name] = stub;
        gGame->AddScreen(stub);
      }
    }
  }

  // Effects played since the last call, as the file names the sound manager was asked for (its cache of
  // samples; each name once).
  std::vector<std::string> TakePlayedEffects() {
    std::vector<std::string> names;
    for (SoundSample* sample : gGame->soundManager->samples) {
      std::string name;
      for (const char16_t* c = sample->name; *c != 0; ++c) name.push_back(static_cast<char>(*c));
      names.push_back(name);
    }
    gGame->soundManager->UnloadAllSamples();
    return names;
  }
  static bool Contains(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& s : list) {
      if (s == item) return true;
    }
    return false;
  }

  // Reads the text a test font rendered back from the sprite's top row.
  static std::string ReadText(const Sprite* sprite) {
    std::string text;
    if (sprite == nullptr || sprite->GetImage() == nullptr) return text;
    const Image* image = sprite->GetImage();
    const std::string& chars = TestFontCharacters();
    int32_t x = 0;
    while (x < image->width) {
      const Rgb565 pixel = image->pixels[x];
      int32_t run = 1;
      while (x + run < image->width && image->pixels[x + run] == pixel) ++run;
      if (pixel == TestSeparator || pixel == 0) text.append(static_cast<size_t>(run / TestGlyphWidth), ' ');
      for (size_t i = 0; i < chars.size(); ++i) {
        if (GlyphColour(static_cast<int32_t>(i)) == pixel) {
          text.append(static_cast<size_t>(run / TestGlyphWidth), chars[i]);
          break;
        }
      }
      x += run;
    }
    // The picture may be wider than the glyphs.
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  // A stylus tap (down, then up) at the point, through the current screen.
  static void Tap(Screen* screen, int32_t x, int32_t y) {
    screen->OnPointer(InputPenDown, x, y);
    screen->OnPointer(InputPenUp, x, y);
  }
  // A tap on the middle of an element of the page manager's current page.
  static void Click(Screen* screen, UiPageManager& pages, const char* elementName) {
    UiElement* element = pages.FindElement(elementName);
    ASSERT_NE(element, nullptr) << elementName;
    ASSERT_NE(element->sprite, nullptr) << elementName;
    Tap(screen, element->sprite->x + element->sprite->w / 2, element->sprite->y + element->sprite->h / 2);
  }

  // Reads a 32-bit little-endian field of a written save file.
  int32_t SavedField(const std::string& file, uint32_t offset) {
    const std::vector<uint8_t>& data = files->written[file];
    if (data.size() < offset + 4) return INT32_MIN;
    return static_cast<int32_t>(data[offset] | data[offset + 1] << 8 | data[offset + 2] << 16 |
                                static_cast<uint32_t>(data[offset + 3]) << 24);
  }

  // A settings file image.
  static std::vector<uint8_t> SettingsBytes(int32_t music, int32_t sound, int32_t orientation) {
    std::vector<uint8_t> out;
    for (int32_t v : {music, sound, orientation}) {
      for (int32_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
    return out;
  }

  EngineFilesFixture engine;
  RecordingFiles* files = nullptr;  // owned by gFileSystem
  DisplaySurface* surface = nullptr;
  bool fatalExpected = false;  // the test ends in a fatal report on purpose
  Screen* tested = nullptr;
  std::map<std::string, StubScreen*> stubs;  // owned by gGame
};
