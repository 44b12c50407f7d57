// Writes the seed corpus of the ZIP reader's fuzz target into the folder given as argv[1].
#include <cstdio>
#include <string>

#include "tools/format_writers/zip_writer.h"

namespace {
// Makes repeatable filler of exactly size bytes: whole words are added until the length is
// reached, then the last is cut. The i / 3 term shifts the pattern, so the first word indexes are
// 0, 2, 4, 2, 4, 1.
std::string Text(size_t size) {
  std::string s;
  static const char* words[] = {"sprite ", "layer ", "scene\n", "[MAIN]\n", "x=1\n"};
  for (size_t i = 0; s.size() < size; ++i) s += words[(i * 7 + i / 3) % 5];
  s.resize(size);
  return s;
}

bool Save(const std::string& folder, const std::string& name, const ZipWriter& w) {
  return w.WriteFile(folder + "/" + name + ".zip");
}
}  // namespace

// Returns 2 for a missing folder argument and 1 when a save failed. Since &= still calls Save
// after a failure, the remaining archives are written anyway.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  bool ok = true;
  {
    ZipWriter w;
    ok &= Save(folder, "empty", w);
  }
  {
    ZipWriter w;
    w.AddStored("a.txt", "alpha");
    ok &= Save(folder, "stored", w);
  }
  {
    ZipWriter w;
    w.AddDeflated("menu_ui.ini", Text(3000));
    ok &= Save(folder, "deflated", w);
  }
  {
    ZipWriter w;
    // This name and the next differ only in case and slash direction, while their contents differ.
    w.AddStored("Data\\Menu\\BG.BMP", "BM....");
    w.AddDeflated("data/menu/bg.bmp", Text(200));
    w.AddDeflated("gfx/bullet.spr", Text(500), 1);
    w.AddStored("empty.txt", "");
    ok &= Save(folder, "mixed", w);
  }
  {
    ZipWriter w;
    w.AddDeflated("fonts/big.fnt", Text(1000), 9);
    w.SetComment("built by the asset tool");
    ok &= Save(folder, "comment", w);
  }
  {
    ZipWriter w;
    w.SetPrefix("stub before the archive");
    w.AddDeflated("level/layout.ini", Text(800));
    ok &= Save(folder, "prefix", w);
  }
  {
    ZipWriter w;
    w.AddStored(std::string(255, 'n'), "long name");
    ok &= Save(folder, "longname", w);
  }
  {
    // Local extra fields longer than the central ones, as the common zip tools write them.
    ZipWriter w;
    // The local extra field is 28 bytes and the central one 24, so finding the data by the central
    // length would land 4 bytes early.
    w.SetExtraFields(std::string(28, 'L'), std::string(24, 'C'));
    w.AddStored("gfx/ball.bmp", "BM stored");
    w.AddDeflated("sounds.ini", Text(400));
    ok &= Save(folder, "extras", w);
  }
  return ok ? 0 : 1;
}
