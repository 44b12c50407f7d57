// Seeds of the save-file target: a settings image, a profile image and a high-score table image of the
// right sizes, and a few sizes around them.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/seeds/seed_files.h"
#include "tools/format_writers/little_endian.h"

namespace {

void PutText(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::vector<uint8_t> settings;
  for (int32_t v : {192, 64, 4}) Put32(settings, v);
  WriteSeed(argv[1], "settings", settings);

  std::vector<uint8_t> profile;
  PutText(profile, "ANNA", 16);
  for (int32_t v : {1234, 3, 2, 0, 0, 180, 1, 1, 0, 0, 0, 1, 1, 0, 0}) Put32(profile, v);
  WriteSeed(argv[1], "profile", profile);

  std::vector<uint8_t> table;
  const char* names[5] = {"GROMPEL", "TAVI", "ZUB", "BOLO", "NUKA"};
  for (int i = 0; i < 5; ++i) {
    PutText(table, names[i], 12);
    Put32(table, 1000 - 100 * i);
    Put32(table, 5 - i);
    Put32(table, i % 4);
  }
  WriteSeed(argv[1], "highscores", table);
  std::vector<uint8_t> longer = table;
  longer.resize(130, 0xFF);
  WriteSeed(argv[1], "highscores_long", longer);
  settings.pop_back();
  WriteSeed(argv[1], "settings_short", settings);
  return 0;
}
