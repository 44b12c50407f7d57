/*
 * Turns canvases into sprite files and builds the text of UI pages. Frames go through AddFrames,
 * which stacks them and records their height, into AddSprite, which puts two files in the set: the
 * BMP and the description that names it. AddButton feeds the same path with three drawn states.
 * UiFile stands apart: its calls append to one writer, so a section has to be opened before the
 * objects that belong in it.
 */
#include "tools/assets/asset_parts.h"

#include "tools/assets/pixel_font.h"

std::string PictureNameFor(const std::string& sprName) {
  std::string base = sprName;
  // The match is case-sensitive and needs at least one character before the ending; any other name
  // keeps its ending and gains ".bmp", so "a.txt" gives "a.txt.bmp".
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".spr") == 0) base.resize(base.size() - 4);
  return base + ".bmp";
}

SpriteOptions Opaque() {
  SpriteOptions o;
  o.flags = "";
  return o;
}

SpriteOptions Animated(std::vector<SprAnimationSpec> animations, const std::string& flags) {
  SpriteOptions o;
  o.flags = flags;
  o.animations = std::move(animations);
  return o;
}

void AddSprite(AssetSet& assets, const std::string& sprName, const Canvas& picture, const SpriteOptions& options) {
  std::string bmp = PictureNameFor(sprName);
  assets.Put(bmp, picture.ToBmp());
  SprSpec spec;
  spec.bmp = bmp;
  spec.defFlags = options.flags;
  // With 0 the spec keeps its own default, which stands for a single frame.
  if (options.stripes > 0) spec.stripes = options.stripes;
  spec.defAlpha = options.defAlpha;
  spec.defPhase = options.defPhase;
  spec.animations = options.animations;
  assets.PutText(sprName, WriteSpr(spec));
}

void AddFrames(AssetSet& assets, const std::string& sprName, const std::vector<Canvas>& frames,
               const SpriteOptions& options) {
  SpriteOptions o = options;
  // Overrides any stripes value the caller set. The first frame speaks for all, as in StackFrames,
  // so the recorded height and the stacking distance agree.
  o.stripes = frames.empty() ? 0 : frames[0].Height();
  AddSprite(assets, sprName, StackFrames(frames), o);
}

std::vector<Canvas> ButtonFrames(const std::string& label, int w, int h, uint32_t colour, int scale) {
  std::vector<Canvas> frames;
  for (int state = 0; state < 3; ++state) {
    Canvas c(w, h);
    // Focus brightens and pressing darkens. For Blue, 0x2F7DE1, 125 percent gives 0x3A9CFF: 225
    // becomes 281 and is clamped to 255.
    uint32_t face = state == 1 ? ScaleColour(colour, 125) : state == 2 ? ScaleColour(colour, 70) : colour;
    uint32_t rim = state == 1 ? Palette::Yellow : Palette::Ink;
    // The face is drawn over the rim, inset by 2, which leaves a 2-pixel border. The corners
    // outside the curve stay KeyColour and so transparent.
    c.FillRoundRect(0, 0, w, h, 6, rim);
    c.FillRoundRect(2, 2, w - 4, h - 4, 5, face);
    // The shine ends at the face colour, so it runs into the flat lower half without an edge.
    c.VerticalGradient(4, 3, w - 8, (h - 6) / 2, MixColour(face, Palette::White, 110), face);
    if (state != 2) c.FillRect(6, h - 4, w - 12, 1, ScaleColour(face, 75));
    // The pressed label moves one pixel down, and one right below, so that it seems to sink with
    // the button.
    int ty = (h - PixelTextHeight(scale)) / 2 + (state == 2 ? 1 : 0);
    DrawPixelTextCentred(c, w / 2 + (state == 2 ? 1 : 0), ty, label, scale, Palette::White, Palette::Cream, Palette::Ink);
    frames.push_back(c);
  }
  return frames;
}

void AddButton(AssetSet& assets, const std::string& sprName, const std::string& label, int w, int h, uint32_t colour,
               int scale) {
  AddFrames(assets, sprName, ButtonFrames(label, w, h, colour, scale));
}

UiFile& UiFile::Page(const std::string& name) {
  // Objects added from here on belong to this page until another Page or Script call opens a new
  // section.
  mWriter.Section(name);
  return *this;
}

UiFile& UiFile::Sprite(const std::string& name, const std::string& file, int x, int y, int z, const std::string& command) {
  mWriter.Line("obj", {"SPRITE", IniQuoted(name), IniQuoted(file), std::to_string(x), std::to_string(y),
                       std::to_string(z), IniQuoted(command)});
  return *this;
}

UiFile& UiFile::Button(const std::string& name, const std::string& file, int x, int y, int z, const std::string& command) {
  mWriter.Line("obj", {"BUTTON", IniQuoted(name), IniQuoted(file), std::to_string(x), std::to_string(y),
                       std::to_string(z), IniQuoted(command)});
  return *this;
}

UiFile& UiFile::PushButton(const std::string& name, const std::string& file, int x, int y, int z,
                           const std::string& command) {
  mWriter.Line("obj", {"PUSHBUTTON", IniQuoted(name), IniQuoted(file), std::to_string(x), std::to_string(y),
                       std::to_string(z), IniQuoted(command)});
  return *this;
}

UiFile& UiFile::Text(const std::string& name, const std::string& font, int x, int y, int z, const std::string& align,
                     int wrap, const std::string& text, const std::string& command, bool shown) {
  // The command is written before the text, the reverse of the parameter order, and the align word
  // goes out unquoted.
  mWriter.Line("obj", {"TEXT", IniQuoted(name), shown ? "SHOW" : "HIDE", IniQuoted(font), std::to_string(x),
                       std::to_string(y), std::to_string(z), align, std::to_string(wrap), IniQuoted(command),
                       IniQuoted(text)});
  return *this;
}

UiFile& UiFile::Script(const std::string& name, const std::vector<std::pair<int, std::vector<std::string>>>& lines) {
  mWriter.Section(name);
  // The frame number is the key. A list of pairs keeps the given order and lets several commands
  // share one frame. Values are not quoted here, so the caller quotes those that need it.
  for (const auto& [frame, values] : lines) mWriter.Line(std::to_string(frame), values);
  return *this;
}

UiFile& UiFile::GoTo(const std::string& scriptName, const std::string& page, const std::string& effect) {
  return Script(scriptName, {{0, {"CHANGEPAGE", IniQuoted(page), effect}}});
}
