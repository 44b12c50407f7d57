// Seed corpus of UI page files: every element kind, groups, transitions, scripts and focus scripts.
#include "fuzz/seeds/seed_files.h"
#include "tools/format_writers/ui_writer.h"

// Builds two page files in memory and writes each with one WriteSeed call at its end. In both, a
// button's last argument names a script section further down, and that script's page change leads
// to the other page, so the pages form a loop.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  UiWriter menu;
  menu.Section("PAGE_MAIN");
  menu.Picture("SPRITE", "back", "gfx/back.bmp", 0, 0, 0);
  menu.Picture("BUTTON", "play", "gfx/play.spr", 100, 60, 2, "toplay");
  menu.Picture("PUSHBUTTON", "sound", "gfx/sound.spr", 100, 100, 2);
  menu.MultiButton("mode", "SHOW", "gfx/mode.spr", 100, 140, 2, "", "icon1");
  // icon1 and icon2 share a picture and a position, one shown and one hidden; mode above names
  // icon1 as its last argument.
  menu.MultiButton("icon1", "SHOW", "gfx/icon.spr", 160, 140, 2, "", "");
  menu.MultiButton("icon2", "HIDE", "gfx/icon.spr", 160, 140, 2, "", "");
  // Both step buttons name label1 and differ in direction, so the name must match the text element
  // added below.
  menu.StepButton("next", "gfx/arrow.spr", 200, 180, 2, "label1", "NEXTTEXT");
  menu.StepButton("prev", "gfx/arrow.spr", 20, 180, 2, "label1", "PREVTEXT");
  menu.Text("label1", "SHOW", "small", -1, 180, 3, "CENTER", -1, "", "AB");
  menu.Text("label2", "HIDE", "small", -1, 180, 3, "JUSTIFY", 60, "", "B A");
  menu.Picture("SLIDER", "volume", "gfx/slider.spr", 10, 220, 1);
  menu.Section("PAGE_PLAY").Picture("BUTTON", "back", "gfx/back.spr", 0, 0, 0, "tomain");
  menu.Text("score", "SHOW", "small", 10, -1, 0, "0", 200, "scored", "1");
  // The page change stands at 5, after the move entered at 0, and leads to PAGE_PLAY; "tomain"
  // leads back.
  menu.Section("toplay").At("0", "BLENDPOS", {UiQ("play"), "-1", "0", "5"}).At("5", "CHANGEPAGE", {UiQ("PAGE_PLAY"), "SCROLLLEFT_EFFECT"});
  menu.Section("tomain").At("0", "CHANGEPAGE", {UiQ("PAGE_MAIN"), "HBREAK_EFFECT"});
  menu.Section("scored").At("0", "SETTEXT", {UiQ("score"), UiQ("BA1")}).At("1", "SETZOOM", {UiQ("score"), "2048"});
  // The focus sections take the page's name plus a numbered suffix, so renaming PAGE_MAIN means
  // renaming them too.
  menu.Section("PAGE_MAIN_FOCUS2").At("0", "BLENDALPHA", {UiQ("sound"), "8", "4"}).At("4", "BLENDZOOM", {UiQ("sound"), "512", "3"});
  menu.Section("PAGE_MAIN_FOCUS3").At("0", "INCPOS", {UiQ("mode"), UiQ("1.5"), UiQ("-2")}).At("0", "SETALPHA", {UiQ("mode"), "20"});
  WriteSeed(argv[1], "menu.ini", menu.Text());

  UiWriter effects;
  effects.Section("PAGE_ONE").Picture("BUTTON", "go", "gfx/go.spr", 10, 10, 0, "cycle");
  effects.Picture("SPRITE", "anim", "gfx/anim.spr", 50, 50, 0);
  effects.Section("PAGE_TWO").Picture("BUTTON", "back", "gfx/go.spr", 200, 100, 0, "home");
  // The entries run from 0 to 8 and end with the change to PAGE_TWO, whose button names "home" to
  // return.
  effects.Section("cycle");
  effects.At("0", "PLAYANIM", {UiQ("anim"), UiQ("spin")}).At("2", "SETPHASE", {UiQ("anim"), "1"});
  effects.At("3", "INCPHASE", {UiQ("anim"), "-1", "TRUE"}).At("4", "STOPANIM", {UiQ("anim"), "0"});
  effects.At("6", "SETPOS", {UiQ("go"), "40", "40"}).At("8", "CHANGEPAGE", {UiQ("PAGE_TWO"), "VCONNECT_EFFECT"});
  effects.Section("home").At("0", "CHANGEPAGE", {UiQ("PAGE_ONE"), "FADE_EFFECT"});
  WriteSeed(argv[1], "effects.ini", effects.Text());
  return 0;
}
