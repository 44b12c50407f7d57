// The three save files over arbitrary bytes, read the way the game reads them at start (through a file
// system whose only source holds the input under all three names), and every value checked against the
// range the screens rely on.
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

bool Terminated(const char* field, int32_t size) { return std::memchr(field, 0, static_cast<size_t>(size)) != nullptr; }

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
  Check(settings.musicVolume >= 0 && settings.musicVolume <= VolumeFull);
  Check(settings.soundVolume >= 0 && settings.soundVolume <= VolumeFull);
  Check(settings.orientation == 2 || settings.orientation == 4);

  PlayerProfile profile;
  Check(Terminated(profile.name, ProfileNameSize));
  Check(profile.careerScore >= 0 && profile.careerScore <= ScoreMax);
  Check(profile.careerGame >= 0 && profile.careerGame <= CareerGameMax);
  Check(profile.week >= 1 && profile.week <= CounterMax);
  Check(profile.strikes >= 0 && profile.strikes <= StrikesMax);
  Check(profile.weekSum >= 0 && profile.weekSum <= WeekSumMax);
  Check(profile.playMode == PlayModeCareer || profile.playMode == PlayModePractice);
  Check(profile.practiceLevel >= 1 && profile.practiceScore >= 0 && profile.practiceScore <= ScoreMax);
  Check(ChooseCareerTitle(profile) >= CareerTitleLazy && ChooseCareerTitle(profile) <= CareerTitleLeader);

  HighScoreTable table;
  for (const HighScoreEntry& e : table.entries) {
    Check(Terminated(e.name, HighScoreNameSize));
    Check(e.score <= static_cast<uint32_t>(ScoreMax));
    Check(e.week >= 1 && e.week <= CounterMax);
    Check(e.title >= CareerTitleLazy && e.title <= CareerTitleLeader);
  }
  HighScoreEntry entry{};
  std::memcpy(entry.name, profile.name, HighScoreNameSize - 1);
  entry.score = static_cast<uint32_t>(profile.careerScore);
  if (table.Qualifies(entry.score)) table.Insert(entry);

  gFileSystem = saved;
  return 0;
}
