// Seed corpus of sprite descriptions, naming the pictures the fuzz target's file system holds.
#include "fuzz/seeds/seed_files.h"
#include "tools/format_writers/spr_writer.h"

// Fills three SprSpec values, from nearly full to sparse, and writes each as text through
// WriteSpr; fields left unset keep the defaults of SprSpec.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  SprSpec full;
  full.bmp = "a.bmp";
  full.bmpflags = "GRAYSCALE|FLIPHORZ";
  full.defFlags = "ALPHA_PIXEL|TRANS_COLOR|GRAB_CENTER";
  full.stripes = 2;
  full.defAlpha = 20;
  full.defZoom = 512;
  SprAnimationSpec walk;
  walk.name = "walk";
  walk.delay = 2;
  walk.intro = "AB";
  walk.loop = "BCB";
  // The list copies walk, so its fields must be set before this line.
  full.animations = {walk};
  WriteSeed(argv[1], "full.spr", WriteSpr(full));
  SprSpec beside;
  beside.bmp = "b.bmp";
  beside.defFlags = "BLT_LIGHTEN";
  WriteSeed(argv[1], "beside.spr", WriteSpr(beside));
  SprSpec rl;
  rl.bmp = "c.rl";
  rl.stripes = 3;
  WriteSeed(argv[1], "rl.spr", WriteSpr(rl));
  return 0;
}
