// Seed corpus of font descriptions and texts for the font target: eight rendering bytes, a description
// naming the target's strip and character list, a zero byte, then a 16-bit text.
#include <string>

#include "fuzz/seeds/seed_files.h"

namespace {
std::string Seed(const std::string& params, const std::string& description, const std::u16string& text) {
  std::string out = params + description + std::string(1, '\0');
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string plain =
      "Chars = \"fonts/test_chars.txt\"\nSprite = \"fonts/test.spr\"\nMode = MAGENTA\nCharDist = 1\n";
  WriteSeed(argv[1], "plain", Seed(std::string("\x05\xF8\x00\x00\x00\x00\x00\x00", 8), plain, u"Ab e1\nab"));
  WriteSeed(argv[1], "justify",
            Seed(std::string("\x06\x00\x02\x03\x40\x01\x00\x00", 8), plain + "DoColor = 1\nColor = #F800\n",
                 u"a b a b\ra b"));
  WriteSeed(argv[1], "wrap", Seed(std::string("\x02\x10\x01\x01\x10\x03\x00\x00", 8),
                                  "Chars = \"fonts/test_chars.txt\"\nSprite = \"fonts/test.spr\"\nMode = ALPHA\n",
                                  u"aaaaaaaaaaaaaaaaaaaa bbbbbbbbbb"));
  return 0;
}
