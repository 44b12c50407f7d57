// Shared pieces of the asset generators: sprite files from pictures, labelled buttons, UI page text,
// and the generator of each part of the archive.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/assets/asset_set.h"
#include "tools/assets/canvas.h"
#include "tools/format_writers/ini_writer.h"
#include "tools/format_writers/spr_writer.h"

// The picture of "x/y.spr" is "x/y.bmp".
std::string PictureNameFor(const std::string& sprName);

struct SpriteOptions {
  int stripes = 0;                    // frame height; 0: one frame
  std::string flags = "TRANS_COLOR";  // DefFlags
  std::vector<SprAnimationSpec> animations;
  std::optional<int> defAlpha;
  std::optional<int> defPhase;
};
// Options of an opaque picture (no colour key) and of an animated colour-keyed one.
SpriteOptions Opaque();
SpriteOptions Animated(std::vector<SprAnimationSpec> animations, const std::string& flags = "TRANS_COLOR");
// Writes the picture and its description; the picture is named after the description.
void AddSprite(AssetSet& assets, const std::string& sprName, const Canvas& picture, const SpriteOptions& options = {});
// A sprite of frames of equal size (stacked, Stripes = their height).
void AddFrames(AssetSet& assets, const std::string& sprName, const std::vector<Canvas>& frames,
               const SpriteOptions& options = {});

// A rounded button with a label: frames normal, focused, pressed.
std::vector<Canvas> ButtonFrames(const std::string& label, int w, int h, uint32_t colour, int scale = 1);
void AddButton(AssetSet& assets, const std::string& sprName, const std::string& label, int w, int h, uint32_t colour,
               int scale = 1);

// Text of a UI page file.
class UiFile {
 public:
  UiFile& Page(const std::string& name);
  UiFile& Sprite(const std::string& name, const std::string& file, int x, int y, int z, const std::string& command = "");
  UiFile& Button(const std::string& name, const std::string& file, int x, int y, int z, const std::string& command = "");
  UiFile& PushButton(const std::string& name, const std::string& file, int x, int y, int z,
                     const std::string& command = "");
  // align: "0", "CENTER" or "JUSTIFY"; x or y -1 centres; wrap -1 is the scene width.
  UiFile& Text(const std::string& name, const std::string& font, int x, int y, int z, const std::string& align, int wrap,
               const std::string& text, const std::string& command = "", bool shown = true);
  // A script section: lines of (frame, command values as written).
  UiFile& Script(const std::string& name, const std::vector<std::pair<int, std::vector<std::string>>>& lines);
  // A script that only changes the page.
  UiFile& GoTo(const std::string& scriptName, const std::string& page, const std::string& effect = "0");
  const std::string& Text() const { return mWriter.Text(); }

 private:
  IniWriter mWriter;
};

// Colours of the art.
namespace Palette {
constexpr uint32_t Ink = 0x1A1A2E;
constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Cream = 0xFFF4D6;
constexpr uint32_t Yellow = 0xFFD23F;
constexpr uint32_t Orange = 0xFF8C1A;
constexpr uint32_t Red = 0xE8302A;
constexpr uint32_t Pink = 0xFF6FA8;
constexpr uint32_t Purple = 0x8A4FD8;
constexpr uint32_t Blue = 0x2F7DE1;
constexpr uint32_t Sky = 0x8FD3FF;
constexpr uint32_t Cyan = 0x2CD4D9;
constexpr uint32_t Green = 0x3CB44B;
constexpr uint32_t DarkGreen = 0x1E6B30;
constexpr uint32_t Brown = 0x8B5A2B;
constexpr uint32_t Grey = 0x8C8C99;
constexpr uint32_t DarkGrey = 0x3C3C48;
// The six balloon colours, in frame order (the burst pieces use the same order).
constexpr uint32_t Balloon[6] = {Red, Yellow, Blue, Green, Purple, Orange};
}  // namespace Palette

// Names shared between generators.
namespace AssetNames {
inline const std::string Digits = "commongfx/digits.spr";
inline const std::string TimeBalloon = "commongfx/timeballoon.spr";
inline const std::string Steam = "commongfx/steam.spr";
inline const std::string Flame = "commongfx/flame.spr";
inline const std::string MenuBalloons = "balloon/balloons.spr";
}  // namespace AssetNames

// The generators, one per part of the game.
void AddFonts(AssetSet& assets);
void AddCommonArt(AssetSet& assets);       // digits, boss, time balloon, steam and flame, HUD pieces
void AddBalloonArt(AssetSet& assets);      // balloons and their burst pieces
void AddFireworksArt(AssetSet& assets);    // rockets, sparks, explosions
void AddSequencePictures(AssetSet& assets);
void AddMenuScreen(AssetSet& assets);
void AddLevelScreen(AssetSet& assets);
void AddNameScreen(AssetSet& assets);
void AddPuzzleGame(AssetSet& assets);
void AddMemoryGame(AssetSet& assets);
void AddBalloonGame(AssetSet& assets);
void AddPickerGame(AssetSet& assets);
void AddSelectorGame(AssetSet& assets);
void AddSounds(AssetSet& assets);
void AddMusic(AssetSet& assets);

// The full-screen pictures of the intro (the title, the engine's splash) and of the exit, with their texts
// drawn in (the pixel font, outlined in Ink, centred on cx with the outline's top at y).
struct SequenceText {
  std::string text;
  int cx = 0, y = 0, scale = 1;
  uint32_t top = 0, bottom = 0;
};
struct SequencePicture {
  std::string sprName;
  std::vector<SequenceText> texts;
};
std::vector<SequencePicture> SequencePictures();

// The pause page file every mini-game shares ("<folder>/ui_pause.ini").
void AddGamePauseFile(AssetSet& assets, const std::string& folder);
// The tile puzzle's pictures, 192 x 192, with something to see in every tile of every size the levels
// cut (puzzle_pictures.cpp). Each is a scene: its large parts drawn into the picture, then its details,
// each a small picture of its own placed once.
constexpr int PuzzlePictureCount = 6;
struct PuzzleDetail {
  int x = 0, y = 0;  // top-left corner in the picture
  Canvas look;       // transparent around the detail
};
struct PuzzleScene {
  Canvas picture;
  std::vector<PuzzleDetail> details;
  // Draws the detail into the picture and records it.
  void Add(int x, int y, const Canvas& look);
};
PuzzleScene PuzzleSceneOf(int index);
Canvas PuzzlePicture(int index);
// A full-screen background picture for a game's HUD page, with the HUD bar across its top HudBarHeight
// rows (the bar with its yellow edge line).
constexpr int HudBarHeight = 25;
Canvas GameBackground(uint32_t top, uint32_t bottom);
