// The save files: fixed little-endian images of the three records, read once at start and written whole.
#include "game/saved_data.h"

#include <cstdio>
#include <cstring>

#include "device/files.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/strings.h"
#include "velmar/core/types.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/sprite_tools.h"

static_assert(sizeof(GameSettings) == SettingsFileSize, "settings record and file share one layout");
static_assert(sizeof(PlayerProfile) == ProfileFileSize, "profile record and file share one layout");
static_assert(sizeof(HighScoreEntry) == HighScoreEntrySize, "high-score entry and file share one layout");
static_assert(sizeof(HighScoreTable) == HighScoreFileSize, "high-score table and file share one layout");

namespace {

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }
void WriteU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
void WriteI32(uint8_t* p, int32_t v) { WriteU32(p, static_cast<uint32_t>(v)); }

// Counters the game adds to (weeks, week ratings, the week's sum) are held below this, so that no
// stored value can make an addition overflow; everything else is taken as stored.
int32_t HoldBelow(int32_t v, int32_t hi) { return v > hi ? hi : v; }

// Bounded copy of a NUL-terminated text into a field of size bytes, the rest zero.
void SetName(char* out, int32_t size, const char* text) {
  std::memset(out, 0, static_cast<size_t>(size));
  for (int32_t i = 0; i < size - 1 && text[i] != 0; ++i) out[i] = text[i];
}

// Writes a record image through a save buffer, the way every save file is written.
void WriteRecord(const char16_t* name, const uint8_t* image, uint32_t length) {
  uint8_t* buffer = nullptr;
  uint32_t used = 0;
  AppendToBuffer(&buffer, image, length, &used);
  WriteSaveFile(name, buffer, used);
  MemFree(buffer);
}

}  // namespace

void AppendToBuffer(uint8_t** buffer, const void* data, uint32_t length, uint32_t* used) {
  if (length == 0) return;
  *buffer = static_cast<uint8_t*>(MemRealloc(*buffer, *used + length));
  std::memcpy(*buffer + *used, data, length);
  *used += length;
}

uint32_t CopyFromBuffer(void* destination, const void* source, uint32_t length) {
  std::memcpy(destination, source, length);
  return length;
}

namespace {

// The save files that exist but could not be read at start: they are never written over while the
// program runs (the player's career may still be in them).
constexpr int32_t SaveFileCount = 3;
const char16_t* const SaveFileNames[SaveFileCount] = {SettingsFileName, ProfileFileName, HighScoreFileName};
int32_t gSaveFileKept[SaveFileCount] = {};
// Set once a write of the file failed and stderr said so; cleared by the next write that succeeds (and by
// every read), so that a failing file is named once, not at every save.
int32_t gSaveFileFailing[SaveFileCount] = {};

int32_t SaveFileIndex(const char16_t* name) {
  for (int32_t i = 0; i < SaveFileCount; ++i) {
    const char16_t* a = SaveFileNames[i];
    const char16_t* b = name;
    while (*a != 0 && *a == *b) ++a, ++b;
    if (*a == 0 && *b == 0) return i;
  }
  return -1;
}

// Called by every read of a save file with whether it gave any data. When it gave none and the loose
// file exists but cannot be read (for instance no permission), the file is kept: never written over
// while the program runs, and stderr says so. Otherwise the file is not kept (any longer).
void KeepUnreadableSaveFile(const char16_t* name, int32_t readSomething) {
  int32_t index = SaveFileIndex(name);
  int32_t kept = !readSomething && gFileSystem != nullptr && gFileSystem->Probe(name, 0) == FileResultReadError;
  if (index >= 0) {
    gSaveFileKept[index] = kept;
    gSaveFileFailing[index] = 0;
  }
  if (kept) {
    char narrow[64];
    WideToNarrowBounded(name, narrow, sizeof narrow);
    std::fprintf(stderr, "%s exists but cannot be read: playing with the defaults, the file is left as it is\n",
                 narrow);
  }
}

int32_t IsSaveFileKept(const char16_t* name) {
  int32_t index = SaveFileIndex(name);
  return index >= 0 ? gSaveFileKept[index] : 0;
}

// A save that could not be written is said once on stderr; the record in memory stays the truth.
void NoteSaveResult(const char16_t* name, int32_t written) {
  int32_t index = SaveFileIndex(name);
  if (written) {
    if (index >= 0) gSaveFileFailing[index] = 0;
    return;
  }
  if (index >= 0 && gSaveFileFailing[index]) return;
  if (index >= 0) gSaveFileFailing[index] = 1;
  // A game directory that takes no files was named at start, with its reason: one line for all the saves.
  if (!DeviceGameDirectoryWritable()) return;
  char narrow[64];
  WideToNarrowBounded(name, narrow, sizeof narrow);
  std::fprintf(stderr, "%s could not be saved in the game directory: play goes on, and every later save tries again\n",
               narrow);
}

}  // namespace

void WriteSaveFile(const char16_t* name, const void* data, uint32_t length) {
  if (gFileSystem == nullptr || IsSaveFileKept(name)) return;
  NoteSaveResult(name, gFileSystem->WriteWholeFile(name, data, length, 0) == FileResultOk);
}

uint8_t* ReadSaveFile(const char16_t* name, uint32_t* length) {
  *length = 0;
  if (gFileSystem == nullptr) return nullptr;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  gFileSystem->ReadWholeFile(name, &data, &size);
  KeepUnreadableSaveFile(name, data != nullptr);
  if (data == nullptr) return nullptr;
  *length = size;
  return data;
}

// --- GameSettings ---

void GameSettings::SetDefaults() {
  musicVolume = 192;
  soundVolume = 192;
  orientation = OrientationClockwise;
}

int32_t GameSettings::Decode(const uint8_t* data, uint32_t size) {
  if (data == nullptr || size != SettingsFileSize) return 0;
  musicVolume = ReadI32(data + 0);
  soundVolume = ReadI32(data + 4);
  int32_t code = ReadI32(data + 8);
  // Only the two turned pictures can be chosen on the settings page; any other code would leave the
  // player without a way to turn the screen.
  orientation = (code == OrientationClockwise || code == OrientationCounterClockwise) ? code : OrientationClockwise;
  return 1;
}

void GameSettings::Encode(uint8_t out[SettingsFileSize]) const {
  WriteI32(out + 0, musicVolume);
  WriteI32(out + 4, soundVolume);
  WriteI32(out + 8, orientation);
}

// --- PlayerProfile ---

PlayerProfile::PlayerProfile() { Load(); }

void PlayerProfile::SetDefaults() {
  std::memset(static_cast<void*>(this), 0, sizeof(*this));
  SetName(name, ProfileNameSize, "PLAYER");
  week = 1;
  freshProfile = 1;
  playMode = PlayModeCareer;
  practiceLevel = 1;
}

void PlayerProfile::Reset() {
  SetDefaults();
  Save();
}

void PlayerProfile::Save() const {
  uint8_t image[ProfileFileSize];
  Encode(image);
  WriteRecord(ProfileFileName, image, ProfileFileSize);
}

void PlayerProfile::Load() {
  uint32_t length = 0;
  uint8_t* data = ReadSaveFile(ProfileFileName, &length);
  int32_t ok = Decode(data, length);
  MemFree(data);
  if (!ok) Reset();
}

int32_t PlayerProfile::Decode(const uint8_t* data, uint32_t size) {
  if (data == nullptr || size != ProfileFileSize) return 0;
  // The name is kept as stored; every reader copies it bounded by its field.
  std::memcpy(name, data, ProfileNameSize);
  careerScore = ReadI32(data + 16);
  // A step outside 1..5 means no game was entered: the menu's CONTINUE then does nothing.
  careerGame = ReadI32(data + 20);
  week = HoldBelow(ReadI32(data + 24), CounterMax);
  freshProfile = ReadI32(data + 28);
  reserved = ReadI32(data + 32);
  weekSum = HoldBelow(ReadI32(data + 36), CounterMax);
  // More than three strikes would never end the career: the third strike is what ends it.
  strikes = HoldBelow(ReadI32(data + 40), StrikesMax);
  lazyWeeks = HoldBelow(ReadI32(data + 44), CounterMax);
  juniorWeeks = HoldBelow(ReadI32(data + 48), CounterMax);
  seniorWeeks = HoldBelow(ReadI32(data + 52), CounterMax);
  leaderWeeks = HoldBelow(ReadI32(data + 56), CounterMax);
  playMode = ReadI32(data + 60);
  practiceLevel = HoldBelow(ReadI32(data + 64), CounterMax);
  practiceScore = ReadI32(data + 68);
  practiceFailed = ReadI32(data + 72);
  return 1;
}

void PlayerProfile::Encode(uint8_t out[ProfileFileSize]) const {
  std::memcpy(out, name, ProfileNameSize);
  const int32_t fields[] = {careerScore, careerGame,  week,        freshProfile, reserved,      weekSum,
                            strikes,     lazyWeeks,   juniorWeeks, seniorWeeks,  leaderWeeks,   playMode,
                            practiceLevel, practiceScore, practiceFailed};
  for (uint32_t i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i) WriteI32(out + 16 + 4 * i, fields[i]);
}

int32_t ChooseCareerTitle(const PlayerProfile& profile) {
  const int32_t counts[4] = {profile.lazyWeeks, profile.juniorWeeks, profile.seniorWeeks, profile.leaderWeeks};
  int32_t best = 0;
  int32_t title = CareerTitleLazy;
  for (int32_t k = 0; k < 4; ++k) {
    if (counts[k] >= best) {
      best = counts[k];
      title = k;
    }
  }
  return title;
}

// --- HighScoreTable ---

HighScoreTable::HighScoreTable() { Load(); }

void HighScoreTable::SetDefaults() {
  static const char* const names[HighScoreCount] = {"GROMPEL", "TAVI", "ZUB", "BOLO", "NUKA"};
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    SetName(entries[i].name, HighScoreNameSize, names[i]);
    entries[i].score = static_cast<uint32_t>(1000 - 100 * i);
    entries[i].week = 5 - i;
    entries[i].title = static_cast<int32_t>(RandomRange(0, 3));
  }
}

void HighScoreTable::Load() {
  uint32_t length = 0;
  uint8_t* data = ReadSaveFile(HighScoreFileName, &length);
  int32_t ok = Decode(data, length);
  MemFree(data);
  if (!ok) {
    SetDefaults();
    Save();
  }
}

int32_t HighScoreTable::Decode(const uint8_t* data, uint32_t size) {
  if (data == nullptr || size < HighScoreFileSize) return 0;
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    const uint8_t* p = data + HighScoreEntrySize * i;
    HighScoreEntry& e = entries[i];
    // Name, score and week as stored; the menu copies the name bounded by its field.
    std::memcpy(e.name, p, HighScoreNameSize);
    e.score = ReadU32(p + 12);
    e.week = ReadI32(p + 16);
    // The title picks a frame of the row's icon: one outside 0..3 would pick none.
    int32_t title = ReadI32(p + 20);
    e.title = (title >= CareerTitleLazy && title <= CareerTitleLeader) ? title : CareerTitleLazy;
  }
  return 1;
}

void HighScoreTable::Encode(uint8_t out[HighScoreFileSize]) const {
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    uint8_t* p = out + HighScoreEntrySize * i;
    std::memcpy(p, entries[i].name, HighScoreNameSize);
    WriteU32(p + 12, entries[i].score);
    WriteI32(p + 16, entries[i].week);
    WriteI32(p + 20, entries[i].title);
  }
}

int32_t HighScoreTable::Qualifies(uint32_t score) const {
  for (int32_t i = 0; i < HighScoreCount; ++i) {
    if (entries[i].score < score) return 1;
  }
  return 0;
}

void HighScoreTable::Insert(const HighScoreEntry& entry) {
  int32_t place = 0;
  while (place < HighScoreCount && entries[place].score >= entry.score) ++place;
  if (place >= HighScoreCount) return;
  for (int32_t i = HighScoreCount - 1; i > place; --i) entries[i] = entries[i - 1];
  entries[place] = entry;
  entries[place].name[HighScoreNameSize - 1] = 0;
}

void HighScoreTable::Save() const {
  uint8_t image[HighScoreFileSize];
  Encode(image);
  WriteRecord(HighScoreFileName, image, HighScoreFileSize);
}
