// The three records the game keeps between runs, each stored whole as raw little-endian bytes in a file of
// its own beside the executable: "settings.dat" (GameSettings, 12 bytes), "profile.dat" (PlayerProfile,
// 76 bytes) and "highscores.dat" (HighScoreTable, 120 bytes). The records live in the Game object while the
// program runs; the files are read once at start and only written after that.
//
// The files are outside input: a missing, short or long file gives the defaults (written back at once); a
// file that exists but cannot be read gives the defaults in memory only and is never written over. Values
// read from a file of the right size are taken as stored, but for the holds that keep the game from a
// fault: an orientation other than 2 or 4, more than three strikes, a counter the game adds to near its
// overflow, a high-score title that names no icon frame. Names are kept as stored in their fields, and
// every reader copies them bounded by the field.
#pragma once

#include <cstdint>

constexpr int32_t VolumeFull = 256;

enum PlayMode : int32_t {
  PlayModeCareer = 1,
  PlayModePractice = 2,
};

enum CareerTitle : int32_t {
  CareerTitleLazy = 0,
  CareerTitleJunior = 1,
  CareerTitleSenior = 2,
  CareerTitleLeader = 3,
};

// Sizes of the records in their files.
constexpr uint32_t SettingsFileSize = 12;
constexpr uint32_t ProfileFileSize = 76;
constexpr uint32_t HighScoreEntrySize = 24;
constexpr int32_t HighScoreCount = 5;
constexpr uint32_t HighScoreFileSize = HighScoreEntrySize * HighScoreCount;

constexpr const char16_t* SettingsFileName = u"settings.dat";
constexpr const char16_t* ProfileFileName = u"profile.dat";
constexpr const char16_t* HighScoreFileName = u"highscores.dat";

// Name fields: the game writes them NUL-terminated (at most 7 letters from the name entry, at most 11
// characters in a high-score entry); a stored name may fill its field, and readers stop at its end.
constexpr int32_t ProfileNameSize = 16;
constexpr int32_t HighScoreNameSize = 12;
// Upper bound of the counters the game adds to (weeks, ratings, the week's sum, the practice level) read
// from a file, far beyond any real career, so that a damaged file cannot make them overflow.
constexpr int32_t CounterMax = 99999;
constexpr int32_t StrikesMax = 3;

// Volumes and screen orientation. Written by Game::LoadSettings (defaults) and Game::SaveSettings.
struct GameSettings {
  int32_t musicVolume;  // 0..256
  int32_t soundVolume;  // 0..256
  int32_t orientation;  // OrientationClockwise (2) or OrientationCounterClockwise (4)

  // 192, 192, 2.
  void SetDefaults();
  // Fills the record from a file image; 0 (and the record untouched) unless size is exactly 12. Volumes
  // are taken as stored; an orientation other than 2 or 4 becomes 2.
  int32_t Decode(const uint8_t* data, uint32_t size);
  // The 12-byte file image.
  void Encode(uint8_t out[SettingsFileSize]) const;
};

// The running career and practice state.
struct PlayerProfile {
  char name[ProfileNameSize];
  int32_t careerScore;    // score carried through the career
  int32_t careerGame;     // career step of the mini-game last entered: 1 puzzle .. 5 balloon (0 none)
  int32_t week;           // career week, from 1
  int32_t freshProfile;   // 1 while no career has been started on this profile
  int32_t reserved;       // always 0
  int32_t weekSum;        // sum of the week's mini-game results (percentages)
  int32_t strikes;        // 0..3
  int32_t lazyWeeks;
  int32_t juniorWeeks;
  int32_t seniorWeeks;
  int32_t leaderWeeks;
  int32_t playMode;       // PlayModeCareer or PlayModePractice
  int32_t practiceLevel;  // from 1
  int32_t practiceScore;
  int32_t practiceFailed;  // 1 when the running practice round failed

  // Load.
  PlayerProfile();
  // Reads "profile.dat"; a file of any size but 76 bytes gives Reset, a file that cannot be read the
  // reset values in memory only.
  void Load();
  // "PLAYER", week 1, fresh, career mode, practice level 1, everything else 0; then Save.
  void Reset();
  // Writes "profile.dat".
  void Save() const;

  // The reset values without writing anything.
  void SetDefaults();
  // Fills the record from a file image; 0 (and the record untouched) unless size is exactly 76. Fields
  // as stored, but strikes held to at most 3 and the counters the game adds to (week, the week's sum,
  // the week ratings, the practice level) to at most CounterMax.
  int32_t Decode(const uint8_t* data, uint32_t size);
  void Encode(uint8_t out[ProfileFileSize]) const;
};

struct HighScoreEntry {
  char name[HighScoreNameSize];
  uint32_t score;
  int32_t week;
  int32_t title;  // CareerTitle
};

// The five best careers, best first.
struct HighScoreTable {
  HighScoreEntry entries[HighScoreCount];

  // Load.
  HighScoreTable();
  // Reads "highscores.dat": 120 bytes or more give the table (its first 120 bytes, not re-sorted); a
  // missing or shorter file gives the default table, written at once; a file that cannot be read the
  // default table in memory only.
  void Load();
  // GROMPEL 1000 week 5, TAVI 900 week 4, ZUB 800, BOLO 700, NUKA 600 week 1; random titles.
  void SetDefaults();
  // 1 when some entry's score is lower (unsigned) than score; an equal score does not qualify.
  int32_t Qualifies(uint32_t score) const;
  // Puts the entry above the first lower score (below equal ones); the last entry drops out. An entry
  // that does not qualify changes nothing.
  void Insert(const HighScoreEntry& entry);
  // Writes "highscores.dat".
  void Save() const;

  // Fills the table from a file image of at least 120 bytes; 0 (and the table untouched) otherwise.
  // Names (not necessarily terminated in their 12 bytes), scores and weeks as stored; a title outside
  // 0..3 becomes lazy (0).
  int32_t Decode(const uint8_t* data, uint32_t size);
  void Encode(uint8_t out[HighScoreFileSize]) const;
};

// The title of a career: the most frequent week rating, a tie going to the better title; a profile with
// no rated week is a leader.
int32_t ChooseCareerTitle(const PlayerProfile& profile);

// The save-file buffer: MemRealloc the block to used + length bytes, copy the data behind the used part,
// used += length. The caller frees the block with MemFree.
void AppendToBuffer(uint8_t** buffer, const void* data, uint32_t length, uint32_t* used);
// Plain copy of length bytes; returns length.
uint32_t CopyFromBuffer(void* destination, const void* source, uint32_t length);

// Writes a record image whole to a loose file beside the executable (through gFileSystem, source 0). A
// failed write keeps the record in memory as the truth and is said on stderr, once until a write of that
// file succeeds again. A file kept by ReadSaveFile is not written.
void WriteSaveFile(const char16_t* name, const void* data, uint32_t length);
// Reads a save file whole: the block (MemFree it) and its length; length 0 and null when the file is
// found nowhere or there is no file system. A loose file that exists but cannot be read is kept from
// then on (stderr says so); a later read that finds it readable, or missing, ends that.
uint8_t* ReadSaveFile(const char16_t* name, uint32_t* length);
