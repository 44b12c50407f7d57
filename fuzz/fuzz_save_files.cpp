// The three save files over arbitrary bytes, read the way the game reads them at start (through a file
// system whose only source holds the input under all three names), and the values held where a stored
// value would lead to a fault checked.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/saved_data.h"
#include "tests/support/memory_file_source.h"
#include "velmar/files/file_system.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  FileSystem files{FileSystem::NoSources{}};
  MemoryFileSource* source = new MemoryFileSource();
  source->Put("settings.dat", bytes);
  source->Put("profile.dat", bytes);
  source->Put("highscores.dat", bytes);
  files.AddSource(source);
  FileSystem* saved = gFileSystem;
  gFileSystem = &files;

  GameSettings settings;
  settings.SetDefaults();
  uint32_t length = 0;
  uint8_t* image = ReadSaveFile(SettingsFileName, &length);
  settings.Decode(image, length);
  MemFree(image);
  // Volumes are taken as stored; only the orientation is held.
  Check(settings.orientation == 2 || settings.orientation == 4);

  PlayerProfile profile;
  // Taken as stored but for what would lead to a fault: strikes beyond the third, and counters the game
  // adds to near their overflow.
  Check(profile.strikes <= StrikesMax);
  Check(profile.week <= CounterMax && profile.weekSum <= CounterMax && profile.practiceLevel <= CounterMax);
  Check(profile.lazyWeeks <= CounterMax && profile.juniorWeeks <= CounterMax && profile.seniorWeeks <= CounterMax &&
        profile.leaderWeeks <= CounterMax);
  Check(ChooseCareerTitle(profile) >= CareerTitleLazy && ChooseCareerTitle(profile) <= CareerTitleLeader);

  HighScoreTable table;
  for (const HighScoreEntry& e : table.entries) {
    // The title picks an icon frame; name, score and week are as stored.
    Check(e.title >= CareerTitleLazy && e.title <= CareerTitleLeader);
  }
  HighScoreEntry entry{};
  std::memcpy(entry.name, profile.name, HighScoreNameSize - 1);
  entry.score = static_cast<uint32_t>(profile.careerScore);
  if (table.Qualifies(entry.score)) table.Insert(entry);

  gFileSystem = saved;
  return 0;
}
