// Shared set-up of the mini-game tests: a headless device with the main window and a display surface, a
// file system whose first source is the temporary game directory (the save files land there) and whose
// second holds the generated assets, the two caches, and the Game with recording screens under every
// name a mini-game may change to. Writers for the pictures, sprite descriptions, fonts, UI pages and
// effects that the layouts name.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "device/files.h"
#include "device/headless/audio_recording_kit.h"
#include "device/headless/headless.h"
#include "device/window_messages.h"
#include "game/game.h"
#include "tests/support/engine_files_fixture.h"
#include "tests/support/fatal_text.h"
#include "tests/support/ini_text_edit.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/memory_file_source.h"
#include "tools/format_writers/bmp_writer.h"
#include "tools/format_writers/font_writer.h"
#include "tools/format_writers/ini_writer.h"
#include "tools/format_writers/spr_writer.h"
#include "tools/format_writers/ui_writer.h"
#include "tools/format_writers/wav_writer.h"
#include "velmar/files/disk_source.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/fade_layer.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/gfx/scene.h"
#include "velmar/gfx/sprite.h"
#include "velmar/gfx/sprite_layer.h"
#include "velmar/platform/win32/ce/display_binding.h"
#include "velmar/platform/win32/ce/window_proc.h"
#include "velmar/screen/screen.h"
#include "velmar/system/fatal_error.h"
#include "velmar/ui/ui_element.h"
#include "velmar/ui/ui_page.h"
#include "velmar/ui/ui_page_manager.h"

// A screen that only counts its entries: where a mini-game's screen changes lead.
class RecordingScreen : public Screen {
 public:
  RecordingScreen(DisplaySurface* display, const char* screenName) : Screen(display, screenName) {}
  void Enter(int32_t param) override {
    ++enters;
    lastParam = param;
  }
  int32_t enters = 0;
  int32_t lastParam = -1;
};

// Every effect a mini-game plays, each with a sample of its own length so that the log tells them apart.
inline const std::vector<std::string>& MiniGameEffectNames() {
  static const std::vector<std::string> names = {
      "fired",       "popballoon",   "steam",        "flame",       "puzzleshuffle", "puzzleselect",
      "puzzledrop1", "puzzledrop2",  "puzzlehint",   "memoryreveal", "memoryhide",   "memorymatch",
      "memoryhint",  "crane1down",   "crane2down",   "cranegrab",   "crane1endup",   "crane2endup",
      "correct1",    "correct2",     "correct3",     "correct4",    "wrong1",        "wrong2",
      "wrong3",      "break1",       "break2",       "break3",      "break4",        "break5",
      "break6",      "break7",       "break8",       "break9",      "beltappear1",   "beltappear2",
      "beltinbox1",  "beltinbox2",   "beltselector"};
  return names;
}

class MiniGameTest : public ::testing::Test {
 protected:
  static constexpr const char* ButtonFile = "gfx/button.spr";

  void SetUp() override {
    HeadlessReset();
    // Loose files of the game directory (the save files) come before the files in memory.
    ASSERT_TRUE(engine_.Start("quimbel_minigame", nullptr, new DiskSource()));
    dir_ = engine_.gameDirectory.path;
    files_ = engine_.files;
    ASSERT_NE(OpenMainWindow(), nullptr);
    gCurrentScreen = nullptr;
    surface_ = new DisplaySurface;
    surface_->Open(OrientationCounterClockwise, BackBufferWidth, BackBufferHeight);

    PutFont("namefont");
    PutFont("cap");
    PutSprite("commongfx/boss", 40, 30, 3);
    PutSprite("gfx/digits", 8, 10, 10);
    PutSprite("gfx/button", 20, 20, 3);
    PutSprite("gfx/rating", 16, 16, 4);
    PutSprite("gfx/hintnum", 10, 10, 10);
    PutSprite("gfx/alarm", 10, 10, 2, {}, {{"LoopAlarm", 1, "", "AB", ""}, {"LoopAlarmFast", 1, "", "BA", ""}});
    for (int kind = 1; kind <= 6; ++kind) PutSprite("balloon/balloon" + std::to_string(kind) + "_piece", 6, 6);
    PutEffects();
    PutMusic("tune.xm");
  }

  void TearDown() override {
    delete gGame;  // the screens with it
    gGame = nullptr;
    gCurrentScreen = nullptr;
    engine_.Stop();
    CloseDisplaySurface(surface_);
    CloseMainWindow();
  }

  // The Game (reading the save files of the game directory) with a recording screen under each name but
  // the ones listed in `skip` (the screens under test take those).
  void MakeGame(const std::vector<std::string>& skip) {
    gGame = new Game();
    const char* names[] = {"MENUSCREEN",     "PUZZLESCREEN",  "PICKERSCREEN", "MEMORYSCREEN",
                           "SELECTORSCREEN", "BALLOONSCREEN", "LEVELSCREEN",  "NAMESCREEN"};
    for (const char* name : names) {
      bool skipped = false;
      for (const std::string& s : skip) skipped = skipped || s == name;
      if (skipped) continue;
      RecordingScreen* screen = new RecordingScreen(surface_, name);
      recorders_[name] = screen;
      gGame->AddScreen(screen);
    }
  }

  // MakeGame with the tested screen, of type S and named `name`, in place of its recorder.
  template <typename S>
  S* MakeGameWith(const char* name) {
    MakeGame({name});
    S* screen = new S(surface_);
    gGame->AddScreen(screen);
    return screen;
  }

  RecordingScreen* Recorder(const std::string& name) { return recorders_.at(name); }

  // A picture of w x (h * frames) pixels; frame f is filled with FrameColour(f) and the listed pixels
  // (x, y in the whole picture) are magenta.
  static uint32_t FrameColour(int frame) { return 0x204060u + static_cast<uint32_t>(frame) * 0x0C0C0Cu; }
  void PutBmp(const std::string& name, int w, int h, int frames = 1,
              const std::vector<std::pair<int, int>>& keyPixels = {}) {
    files_->Put(name, WriteFramesBmp(w, h, frames, FrameColour, keyPixels));
  }

  // "<base>.spr" over "<base>.bmp" with frames of h rows; returns the .spr name.
  std::string PutSprite(const std::string& base, int w, int h, int frames = 1,
                        const std::vector<std::pair<int, int>>& keyPixels = {},
                        const std::vector<SprAnimationSpec>& animations = {{"Loop", 1, "", "A", ""}}) {
    PutBmp(base + ".bmp", w, h, frames, keyPixels);
    SprSpec spec;
    std::string leaf = base.substr(base.find_last_of('/') + 1);
    spec.bmp = leaf + ".bmp";
    spec.stripes = h;
    spec.defFlags = "TRANS_COLOR";
    spec.animations = animations;
    files_->Put(base + ".spr", WriteSpr(spec));
    return base + ".spr";
  }

  // "fonts/<name>.fnt": A..Z and digits, 3 x 6 glyphs between separator columns.
  void PutFont(const std::string& name) {
    for (const auto& [file, bytes] : WriteBlockFontFiles(name)) files_->Put(file, bytes);
  }

  // "sounds.ini" naming one WAV per effect, of 100 + 10 * i frames for effect i.
  void PutEffects() {
    IniWriter ini;
    ini.Section("SFX");
    const std::vector<std::string>& names = MiniGameEffectNames();
    for (size_t i = 0; i < names.size(); ++i) {
      ini.Line(names[i], {IniQuoted(names[i] + ".wav")});
      files_->Put("sfx/" + names[i] + ".wav", MakeConstantWav(11025, 100 + 10 * static_cast<int>(i), 1000));
    }
    files_->Put("sounds.ini", ini.Text());
  }

  void PutMusic(const std::string& name) { files_->Put("music/" + name, std::string(64, 'x')); }

  // From now on EffectsPlayed lists only what plays after this point.
  void MarkEffects() { effectsMark_ = AllEffectsPlayed().size(); }
  // The effects played since the last MarkEffects, in order, told apart by their samples.
  std::vector<std::string> EffectsPlayed() {
    std::vector<std::string> all = AllEffectsPlayed();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(effectsMark_, all.size())),
                                    all.end());
  }
  std::vector<std::string> AllEffectsPlayed() {
    RecordingAudioKit* kit = HeadlessAudioKit();
    std::vector<std::string> samples;  // by load order: s1, s2, ...
    std::vector<std::string> played;
    const std::vector<std::string>& names = MiniGameEffectNames();
    for (const std::string& line : kit->calls) {
      if (line.rfind("LoadSample ", 0) == 0) {
        std::string who = "?";
        int length = std::stoi(line.substr(line.find_last_of(' ') + 1));
        for (size_t i = 0; i < names.size(); ++i) {
          if (static_cast<int>(MakeConstantWav(11025, 100 + 10 * static_cast<int>(i), 1000).size()) == length) {
            who = names[i];
          }
        }
        samples.push_back(who);
      } else if (line.rfind("PlaySample ", 0) == 0) {
        size_t at = line.find(" s");
        if (at == std::string::npos) continue;
        size_t index = static_cast<size_t>(std::stoi(line.substr(at + 2))) - 1;
        played.push_back(index < samples.size() ? samples[index] : "?");
      }
    }
    return played;
  }
  // EffectsPlayed with the numbers of numbered effects taken off ("correct3" is "correct").
  std::vector<std::string> EffectKinds() {
    std::vector<std::string> kinds = EffectsPlayed();
    for (std::string& k : kinds) {
      while (!k.empty() && k.back() >= '0' && k.back() <= '9') k.pop_back();
    }
    return kinds;
  }
  int Played(const std::string& effect) {
    int n = 0;
    for (const std::string& e : EffectsPlayed()) n += e == effect;
    return n;
  }

  // The HUD file: "EXIT" button at (300, 0), "HINT" button at (300, 40), "RATING" (4 frames) at (0, 220),
  // "HINTNUM" (10 frames) at (20, 220), "ALARM" at (40, 220), all 20 x 20 or smaller, on "PAGE_GAME".
  std::string HudText() {
    UiWriter ui;
    ui.Section("PAGE_GAME");
    ui.Picture("BUTTON", "EXIT", ButtonFile, 300, 0, 5);
    ui.Picture("BUTTON", "HINT", ButtonFile, 300, 40, 5);
    ui.Picture("SPRITE", "RATING", "gfx/rating.spr", 0, 220, 5);
    ui.Picture("SPRITE", "HINTNUM", "gfx/hintnum.spr", 20, 220, 5);
    ui.Picture("SPRITE", "ALARM", "gfx/alarm.spr", 40, 220, 5);
    return ui.Text();
  }
  // The pause file: "MENU" at (100, 100), "RESUME" at (100, 150) on "PAGE_PAUSE" (or another page name).
  std::string PauseText(const std::string& page = "PAGE_PAUSE") {
    UiWriter ui;
    ui.Section(page);
    ui.Picture("BUTTON", "MENU", ButtonFile, 100, 100, 5);
    ui.Picture("BUTTON", "RESUME", ButtonFile, 100, 150, 5);
    return ui.Text();
  }

  // A tap: pen down and pen up at the same point.
  static void Tap(Screen* screen, int32_t x, int32_t y) {
    screen->OnPointer(InputPenDown, x, y);
    screen->OnPointer(InputPenUp, x, y);
  }
  static void Steps(Screen* screen, int n) {
    for (int i = 0; i < n; ++i) screen->Update();
  }

  // The scene drawn whole into a 320 x 240 picture.
  static std::vector<Rgb565> Render(Scene* scene) {
    std::vector<Rgb565> pixels(BackBufferWidth * BackBufferHeight, 0);
    DrawTarget target{16, 2, BackBufferWidth * 2, reinterpret_cast<uint8_t*>(pixels.data()), 0, 0,
                      BackBufferWidth, BackBufferHeight};
    scene->InvalidateAll();
    scene->Render(&target);
    scene->ResetDirty();
    return pixels;
  }
  static Rgb565 To565(uint32_t rgb) {
    return static_cast<Rgb565>(((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 | ((rgb >> 3) & 0x1F));
  }

  // The bytes of a file of the game directory; empty when it does not exist.
  std::vector<uint8_t> GameFile(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void RemoveGameFile(const std::string& name) {
    std::error_code ignored;
    std::filesystem::remove(dir_ + "/" + name, ignored);
  }
  static int32_t Le32(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                                static_cast<uint32_t>(bytes[offset + 3]) << 24);
  }

  static std::u16string MissingFileText(const std::string& name) {
    return u"Failed to open file:\n" + std::u16string(name.begin(), name.end()) + u"\nexiting application.";
  }
  // The missing-file report of a name the layout file must give: "<layout file>: <key>".
  static std::u16string LayoutKeyText(const std::string& layoutFile, const std::string& key) {
    return MissingFileText(layoutFile + ": " + key);
  }
  // In the layout file, the key's lines lose their first value (made "") or, with remove, go whole.
  void BlankLayoutKey(const std::string& file, const std::string& key, bool remove) {
    files_->Put(file, IniWithKeyBlanked(files_->Text(file), key, remove));
  }

  // Career or practice at the given week or level, with the score carried in.
  void SetCareer(int32_t week, int32_t strikes, int32_t score) {
    PlayerProfile& p = gGame->profile;
    p.playMode = PlayModeCareer;
    p.week = week;
    p.strikes = strikes;
    p.careerScore = score;
  }
  void SetPractice(int32_t level, int32_t score) {
    PlayerProfile& p = gGame->profile;
    p.playMode = PlayModePractice;
    p.practiceLevel = level;
    p.practiceScore = score;
    p.practiceFailed = 0;
  }

  EngineFilesFixture engine_;
  std::string dir_;
  DisplaySurface* surface_ = nullptr;
  MemoryFileSource* files_ = nullptr;
  std::map<std::string, RecordingScreen*> recorders_;
  size_t effectsMark_ = 0;
};
