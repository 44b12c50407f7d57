// Seed corpus of the ini parser: every value kind, rows, blocks, sections and constants.
#include "fuzz/seeds/seed_files.h"
#include "tools/format_writers/ini_writer.h"

// Three files are built through IniWriter and one from a raw string, all written to the folder in
// argv[1].
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  IniWriter kinds;
  kinds.Line("k", {"0x1F", "#00FF00", "-12", "'A'", "_1.5", IniQuoted("a\nb\"c"), "ALPHA_PIXEL|TRANS_COLOR", "", "; c"});
  WriteSeed(argv[1], "kinds.ini", kinds.Text());
  IniWriter rows;
  // "Level1" and "level1" differ only in case, and "row" repeats within one section.
  rows.Line("top", {"1"}).Section("Level1").Line("row", {"1", "\"0.5\""}).Line("row", {"2", "\"-1.25\""});
  rows.Section("level1").Line("ROW", {"3"}).Section("").Line("top", {"2"});
  WriteSeed(argv[1], "rows.ini", rows.Text());
  IniWriter block;
  block.Block("text", {"first ", "second"}, ", 7").Comment(" done").Raw("junk line");
  WriteSeed(argv[1], "block.ini", block.Text());
  // Written without IniWriter because its quotes, brace and section bracket stay unclosed.
  WriteSeed(argv[1], "edges.ini", std::string("k = '\nq = \"open\nb = {\n\"x\"\n[unclosed\n= 5\n"));
  return 0;
}
