// Seed corpus of .cut scripts using every kind of line, naming the files the fuzz target's file system
// holds.
#include "fuzz/seeds/seed_files.h"

// Writes four scripts into the folder named by argv[1], and returns 1 with nothing written when
// that argument is absent. Each script is one string joined from adjacent literals, so a script
// line ends only where its own \n stands. The leading numbers need not ascend.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  WriteSeed(argv[1], "moves.cut",
            "[MAIN]\n0 = SET, SPRITE, \"ball.spr\", \"ball\"\n0 = BLEND, POS, 10, 20, 1\n10 = SET, POS, 110, 20\n"
            "0 = BLEND, ALPHA, 0\n12 = SET, ALPHA, 32\n2 = BLEND, RELPOS, 5, 5\n9 = BLEND, ZOOM, 512\n"
            "20 = SET, ZOOM, 2048\n3 = SET, AUTOZ, 1\n4 = SET, ROTATE, 45\n4 = BLEND, PHASE, 3\n8 = SET, PHASE, 9\n"
            "30 = GOTO, 0, 5\n");
  // Section A is started as "A" but ended as "a", so the seed also holds a name that differs only
  // in letter case. Section B starts a text without setting a sprite first.
  WriteSeed(argv[1], "objects.cut",
            "[MAIN]\n0 = START, SCRIPT, \"A\"\n0 = START, SCRIPT, \"B\"\n5 = END, SCRIPT, \"a\"\n"
            "6 = SET, EVENT, \"CHANGESCREEN\"\n8 = START, SOUND, \"sfx/pop.wav\", 128\n9 = START, MUSIC, \"music/a.xm\"\n"
            "12 = END, MUSIC\n20 = FINISH\n"
            "[A]\n0 = SET, SPRITE, \"logo.spr\"\n0 = START, ANIM, \"spin\"\n3 = END, ANIM\n"
            "1 = START, TEXT, \"Hello there\", 255, 4, -3\n2 = START, TEXT2, \"Bye\"\n4 = END, TEXT\n"
            "[B]\n0 = START, TEXT, \"no sprite\"\n1 = KILLFOCUS\n2 = INPUTON\n3 = SET, MOUSE, SCRIPT, \"A\"\n"
            "4 = SET, COLOR, 0xFF00FF\n40 = END, FILE\n");
  // MAIN starts one section per widget; the last widget is given an empty name.
  WriteSeed(argv[1], "widgets.cut",
            "[MAIN]\n0 = START, SCRIPT, \"S\"\n0 = START, SCRIPT, \"K\"\n0 = START, SCRIPT, \"U\"\n"
            "[S]\n0 = SET, SLIDER, \"slider.spr\", \"volume\"\n0 = SET, POS, 10, 100\n"
            "[K]\n0 = SET, CHECK, \"ball.spr\", \"check\"\n0 = SET, POS, 10, 10\n0 = START, TEXT, \"on\"\n"
            "[U]\n0 = SET, BUTTON, \"cuts/logo.spr\", \"ok\"\n0 = SET, POS, 200, 50\n"
            "0 = SET, BUTTON2, \"empty.spr\", \"\"\n");
  WriteSeed(argv[1], "chain.cut",
            "[MAIN]\n0 = SET, SPRITE, \"logo.spr\"\n3 = START, FILE, \"cuts/f.cut\"\n-1 = SET, POS, 1, 1\n");
  return 0;
}
