// The three save files: their byte layouts, defaults, round trips, damaged and wrongly sized files, the
// range each stored value is held to, the high-score table's order and the end of a career.
#include "game/saved_data.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "device/headless/headless.h"
#include "game/game.h"
#include "tests/game/core/game_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/plain_user.h"

namespace {

using SavedDataTest = GameCoreTest;

// Three int32 values in file order give the 12 bytes that a usable settings file must have.
std::vector<uint8_t> SettingsImage(int32_t music, int32_t sound, int32_t orientation) {
  return Bytes().I32(music).I32(sound).I32(orientation).data;
}

// fields[i] lies at byte 16 + 4 * i of the file, after the 16-byte name. So fields[2], the week,
// is at 24, fields[6], the strikes, at 40, and fields[14], practiceFailed, at 72. The defaults
// describe a career in progress, so that a loaded file can be told from a reset profile.
struct ProfileValues {
  std::string name = "ANNA";
  int32_t fields[15] = {4321, 3, 7, 0, 0, 250, 2, 1, 2, 3, 4, 2, 5, 1200, 1};
};
// A 16-byte name and fifteen int32 values make 76 bytes. A field added to the record or moved
// within it has to change here, in ProfileValues and in every fixed offset the tests read.
std::vector<uint8_t> ProfileImage(const ProfileValues& v) {
  Bytes b;
  b.Text(v.name, 16);
  for (int32_t f : v.fields) b.I32(f);
  return b.data;
}

// One entry takes 12 + 4 + 4 + 4 = 24 bytes, so entry i starts at 24 * i, with its score at +12,
// its week at +16 and its title at +20.
struct EntryValues {
  std::string name;
  uint32_t score;
  int32_t week;
  int32_t title;
};
std::vector<uint8_t> TableImage(const std::vector<EntryValues>& entries) {
  Bytes b;
  for (const EntryValues& e : entries) b.Text(e.name, 12).U32(e.score).I32(e.week).I32(e.title);
  return b.data;
}
// Scores fall from entry to entry, as the table requires, and the gaps of 1000 leave room for a
// career score to land between two of them. All titles are within 0 to 3, so loading changes
// nothing.
const std::vector<EntryValues> kStoredTable = {
    {"ONE", 5000, 9, 3}, {"TWO", 4000, 8, 2}, {"THREE", 3000, 7, 1}, {"FOUR", 2000, 6, 0}, {"FIVE", 1000, 5, 2}};

TEST_F(SavedDataTest, FreshStartWritesProfileHighScoresAndSettingsWithTheirDefaults) {
  gGame = new Game();
  // With no files present each record saves its own defaults while Game is built, so the list also
  // fixes the order: profile, high scores, settings.
  EXPECT_EQ(disk->writes, (std::vector<std::string>{"profile.dat", "highscores.dat", "settings.dat"}));

  EXPECT_EQ(ReadFile("settings.dat"), SettingsImage(192, 192, 2));

  ProfileValues fresh;
  fresh.name = "PLAYER";
  // The non-zero values are week (index 2), freshProfile (3), playMode (11) and practiceLevel
  // (12). Weeks and practice levels count from 1, not from 0.
  const int32_t reset[15] = {0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0};
  std::memcpy(fresh.fields, reset, sizeof(reset));
  EXPECT_EQ(ReadFile("profile.dat"), ProfileImage(fresh));

  std::vector<uint8_t> table = ReadFile("highscores.dat");
  ASSERT_EQ(table.size(), 120u);
  const char* names[5] = {"GROMPEL", "TAVI", "ZUB", "BOLO", "NUKA"};
  for (int i = 0; i < 5; ++i) {
    const uint8_t* e = table.data() + 24 * i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e)), names[i]);
    // The rest of the name field must be zero up to its twelfth byte, so no stray memory reaches
    // the file.
    for (size_t k = std::strlen(names[i]); k < 12; ++k) EXPECT_EQ(e[k], 0) << i << " byte " << k;
    // Scores run 1000, 900, 800, 700, 600 and weeks 5, 4, 3, 2, 1.
    EXPECT_EQ(LeI32(table, 24 * i + 12), 1000 - 100 * i);
    EXPECT_EQ(LeI32(table, 24 * i + 16), 5 - i);
    // The title of a default entry is checked for its range alone: no particular value may be
    // relied on here.
    int32_t title = LeI32(table, 24 * i + 20);
    EXPECT_TRUE(title >= 0 && title <= 3) << title;
  }
  // The in-memory records match what was written.
  EXPECT_EQ(gGame->settings.orientation, OrientationClockwise);
  // The display's own orientation must follow the setting as soon as the game is built, without a
  // separate call.
  EXPECT_EQ(gDisplayOrientation, OrientationClockwise);
  EXPECT_STREQ(gGame->profile.name, "PLAYER");
  EXPECT_EQ(gGame->highScores.entries[4].score, 600u);
}

TEST_F(SavedDataTest, ProfileRoundTripKeepsEveryFieldAtItsOffset) {
  ProfileValues stored;
  PutFile("profile.dat", ProfileImage(stored));
  // The constructor does the loading, and it needs no Game object.
  PlayerProfile profile;
  EXPECT_TRUE(disk->writes.empty());  // a usable file is only read
  EXPECT_STREQ(profile.name, "ANNA");
  EXPECT_EQ(profile.careerScore, 4321);
  EXPECT_EQ(profile.careerGame, 3);
  EXPECT_EQ(profile.week, 7);
  EXPECT_EQ(profile.weekSum, 250);
  EXPECT_EQ(profile.strikes, 2);
  EXPECT_EQ(profile.lazyWeeks, 1);
  EXPECT_EQ(profile.leaderWeeks, 4);
  EXPECT_EQ(profile.playMode, PlayModePractice);
  EXPECT_EQ(profile.practiceLevel, 5);
  EXPECT_EQ(profile.practiceScore, 1200);
  EXPECT_EQ(profile.practiceFailed, 1);

  profile.week = 8;
  profile.strikes = 3;
  std::strcpy(profile.name, "BOB");
  profile.Save();
  // The bytes are read back at literal offsets rather than through PlayerProfile. A load and a
  // save that shared the same wrong layout would still agree with each other, but not with these
  // numbers.
  std::vector<uint8_t> written = ReadFile("profile.dat");
  ASSERT_EQ(written.size(), 76u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data())), "BOB");
  EXPECT_EQ(LeI32(written, 24), 8);
  EXPECT_EQ(LeI32(written, 40), 3);
  EXPECT_EQ(LeI32(written, 16), 4321);
  EXPECT_EQ(LeI32(written, 72), 1);

  // Loading what was just saved must give the same record byte for byte, including the part of the
  // name field behind the terminator.
  PlayerProfile again;
  EXPECT_EQ(std::memcmp(&again, &profile, sizeof(PlayerProfile)), 0);
}

TEST_F(SavedDataTest, HighScoreTableRoundTripIsTakenAsStored) {
  PutFile("highscores.dat", TableImage(kStoredTable));
  HighScoreTable table;
  EXPECT_TRUE(disk->writes.empty());
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(table.entries[i].name, kStoredTable[i].name.c_str());
    EXPECT_EQ(table.entries[i].score, kStoredTable[i].score);
    EXPECT_EQ(table.entries[i].week, kStoredTable[i].week);
    EXPECT_EQ(table.entries[i].title, kStoredTable[i].title);
  }
  // Saving a table that nobody changed must reproduce the file exactly, so a load followed by a
  // save is harmless.
  table.Save();
  EXPECT_EQ(ReadFile("highscores.dat"), TableImage(kStoredTable));
}

// ---- sizes ----

struct SizeCase {
  const char* file;
  size_t size;
  bool usable;
};

// Each case runs with one save file present at the given size; the other two are missing.
class SaveFileSizeTest : public SavedDataTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SaveFileSizeTest, OnlyTheRightSizeIsReadAnythingElseGivesTheDefaultsWrittenBack) {
  const SizeCase& c = GetParam();
  std::string file = c.file;
  std::vector<uint8_t> image;
  if (file == "settings.dat") image = SettingsImage(64, 128, 4);
  if (file == "profile.dat") image = ProfileImage(ProfileValues());
  if (file == "highscores.dat") image = TableImage(kStoredTable);
  // A smaller size cuts the valid image short, a larger one appends 0x5A bytes. The leading values
  // stay good, so a rejected file is rejected for its size and not for its contents.
  image.resize(c.size, 0x5A);
  PutFile(file, image);

  gGame = new Game();
  int written = 0;
  // The two missing files are written with their defaults in every case, so writes are counted for
  // the file under test alone. A usable file gets none, an unusable one exactly one.
  for (const std::string& w : disk->writes) written += w == file;
  EXPECT_EQ(written, c.usable ? 0 : 1);
  if (file == "settings.dat") {
    EXPECT_EQ(gGame->settings.musicVolume, c.usable ? 64 : 192);
    EXPECT_EQ(gGame->settings.soundVolume, c.usable ? 128 : 192);
    EXPECT_EQ(gGame->settings.orientation, c.usable ? 4 : 2);
    if (!c.usable) {
      EXPECT_EQ(ReadFile(file), SettingsImage(192, 192, 2));
    }
  } else if (file == "profile.dat") {
    EXPECT_STREQ(gGame->profile.name, c.usable ? "ANNA" : "PLAYER");
    EXPECT_EQ(gGame->profile.week, c.usable ? 7 : 1);
    if (!c.usable) {
      EXPECT_EQ(ReadFile(file).size(), 76u);
    }
  } else {
    EXPECT_EQ(gGame->highScores.entries[0].score, c.usable ? 5000u : 1000u);
    EXPECT_STREQ(gGame->highScores.entries[4].name, c.usable ? "FIVE" : "NUKA");
    if (!c.usable) {
      EXPECT_EQ(ReadFile(file).size(), 120u);
    }
  }
}

// Settings and profile must match their size exactly: 13 and 77 bytes are refused. The high-score
// table needs at least 120 bytes: 119 is refused, while 130 is accepted and its last 10 bytes are
// ignored.
INSTANTIATE_TEST_SUITE_P(Sizes, SaveFileSizeTest,
                         ::testing::Values(SizeCase{"settings.dat", 0, false}, SizeCase{"settings.dat", 11, false},
                                           SizeCase{"settings.dat", 12, true}, SizeCase{"settings.dat", 13, false},
                                           SizeCase{"profile.dat", 75, false}, SizeCase{"profile.dat", 76, true},
                                           SizeCase{"profile.dat", 77, false}, SizeCase{"profile.dat", 4, false},
                                           SizeCase{"highscores.dat", 100, false},
                                           SizeCase{"highscores.dat", 119, false},
                                           SizeCase{"highscores.dat", 120, true},
                                           SizeCase{"highscores.dat", 130, true}),
                         [](const auto& info) {
                           // googletest needs a distinct name for each case, made of letters,
                           // digits and underscores. The file alone repeats, so the size is added
                           // to it.
                           return case_names::Word(info.param.file) +
                                  case_names::Number(static_cast<int64_t>(info.param.size));
                         });

// ---- values inside a file of the right size ----

struct SettingsValueCase {
  int32_t music, sound, orientation;
  int32_t wantMusic, wantSound, wantOrientation;
};

class SettingsValueTest : public SavedDataTest, public ::testing::WithParamInterface<SettingsValueCase> {};

// Volumes pass through without a limit, even 300, -5 or INT32_MIN. Orientation keeps 2 and 4, and
// the other values tried (1, 3, 0x7FFFFFFF) become 2. No case here expects an error or a rejected
// file.
TEST_P(SettingsValueTest, VolumesAreTakenAsStoredAndOnlyTheTwoTurnedPicturesAreKept) {
  const SettingsValueCase& c = GetParam();
  PutFile("settings.dat", SettingsImage(c.music, c.sound, c.orientation));
  gGame = new Game();
  EXPECT_EQ(gGame->settings.musicVolume, c.wantMusic);
  EXPECT_EQ(gGame->settings.soundVolume, c.wantSound);
  EXPECT_EQ(gGame->settings.orientation, c.wantOrientation);
  // The display must get the corrected orientation and not the stored one: a stored 3 has to
  // arrive as 2.
  EXPECT_EQ(gDisplayOrientation, c.wantOrientation);
}

INSTANTIATE_TEST_SUITE_P(Values, SettingsValueTest,
                         ::testing::Values(SettingsValueCase{0, 256, 4, 0, 256, 4},
                                           SettingsValueCase{300, -5, 2, 300, -5, 2},
                                           SettingsValueCase{INT32_MIN, INT32_MAX, 3, INT32_MIN, INT32_MAX, 2},
                                           SettingsValueCase{100, 200, 1, 100, 200, 2},
                                           SettingsValueCase{64, 64, 0x7FFFFFFF, 64, 64, 2}),
                         [](const auto& info) {
                           const SettingsValueCase& c = info.param;
                           return "Music" + case_names::Number(c.music) + "Sound" + case_names::Number(c.sound) +
                                  "Orientation" + case_names::Number(c.orientation);
                         });

struct ProfileValueCase {
  // Serves the test name and the failure message; the index alone decides which value is changed.
  const char* field;
  int index;  // in ProfileValues::fields
  int32_t stored;
  int32_t want;
};

// Counts on from careerScore, so it relies on the fifteen int32 members standing in PlayerProfile
// in file order with nothing between them. The index must be 0 to 14. Reordering the members would
// make this read the wrong one.
int32_t FieldOf(const PlayerProfile& p, int index) {
  const int32_t* fields = &p.careerScore;
  return fields[index];
}

class ProfileValueTest : public SavedDataTest, public ::testing::WithParamInterface<ProfileValueCase> {};

TEST_P(ProfileValueTest, FieldsAreTakenAsStoredButForTheHoldsThatPreventAFault) {
  const ProfileValueCase& c = GetParam();
  ProfileValues stored;
  stored.fields[c.index] = c.stored;
  PutFile("profile.dat", ProfileImage(stored));
  PlayerProfile profile;
  EXPECT_EQ(FieldOf(profile, c.index), c.want) << c.field;
  // The other fields keep their stored values.
  ProfileValues plain;
  // Holding one value must not disturb its neighbours: the other fourteen are compared with an
  // unchanged ProfileValues.
  for (int i = 0; i < 15; ++i) {
    if (i != c.index) {
      EXPECT_EQ(FieldOf(profile, i), plain.fields[i]) << "field " << i;
    }
  }
}

// The upper limit is 99999 for the counters and 3 for strikes, so a week of INT32_MAX loads as
// 99999 and 4 strikes load as 3. careerScore has no such limit: 100000 stays 100000. There is no
// lower limit either: strikes of -1 and a weekSum of -10 load unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileValueTest,
    // Held: strikes above 3 (the career could never end) and the counters the game adds to, near their
    // overflow. Everything else as stored.
    ::testing::Values(ProfileValueCase{"careerScore", 0, -1, -1}, ProfileValueCase{"careerScore", 0, 100000, 100000},
                      ProfileValueCase{"careerScore", 0, 99999, 99999},
                      ProfileValueCase{"careerGame", 1, 5, 5}, ProfileValueCase{"careerGame", 1, 6, 6},
                      ProfileValueCase{"careerGame", 1, -3, -3}, ProfileValueCase{"week", 2, 0, 0},
                      ProfileValueCase{"week", 2, INT32_MAX, 99999}, ProfileValueCase{"freshProfile", 3, 7, 7},
                      ProfileValueCase{"reserved", 4, 55, 55}, ProfileValueCase{"weekSum", 5, 501, 501},
                      ProfileValueCase{"weekSum", 5, INT32_MAX, 99999},
                      ProfileValueCase{"weekSum", 5, -10, -10}, ProfileValueCase{"strikes", 6, 4, 3},
                      ProfileValueCase{"strikes", 6, INT32_MAX, 3},
                      ProfileValueCase{"strikes", 6, -1, -1}, ProfileValueCase{"lazyWeeks", 7, -2, -2},
                      ProfileValueCase{"juniorWeeks", 8, INT32_MAX, 99999},
                      ProfileValueCase{"seniorWeeks", 9, INT32_MAX, 99999},
                      ProfileValueCase{"leaderWeeks", 10, INT32_MAX, 99999},
                      ProfileValueCase{"playMode", 11, 0, 0},
                      ProfileValueCase{"playMode", 11, 3, 3},
                      ProfileValueCase{"practiceLevel", 12, 0, 0},
                      ProfileValueCase{"practiceLevel", 12, INT32_MAX, 99999},
                      ProfileValueCase{"practiceScore", 13, -5, -5},
                      ProfileValueCase{"practiceFailed", 14, -1, -1}),
    [](const auto& info) { return case_names::Word(info.param.field) + case_names::Number(info.param.stored); });

// A name may fill its field completely and then has no terminator. Code that reads a loaded name
// has to bound the length by the field size, as strnlen does here; a plain string read would run
// on into the score that follows.
TEST_F(SavedDataTest, NamesWithoutTerminatorAreKeptWholeInTheirField) {
  ProfileValues stored;
  stored.name = "ABCDEFGHIJKLMNOP";  // 16 letters, no NUL
  PutFile("profile.dat", ProfileImage(stored));
  PlayerProfile profile;
  EXPECT_EQ(std::string(profile.name, strnlen(profile.name, ProfileNameSize)), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(profile.careerScore, 4321);  // the next field is untouched

  std::vector<EntryValues> table = kStoredTable;
  table[2].name = "XXXXXXXXXXXX";  // 12 letters, no NUL
  PutFile("highscores.dat", TableImage(table));
  HighScoreTable scores;
  EXPECT_EQ(std::string(scores.entries[2].name, strnlen(scores.entries[2].name, HighScoreNameSize)), "XXXXXXXXXXXX");
  EXPECT_EQ(scores.entries[2].score, 3000u);  // the next field is untouched
}

// A title picks an icon frame and must lie in 0 to 3; 4 and -1 both fall back to CareerTitleLazy.
// Scores and weeks are not checked against a range: the highest uint32 score, week 0 and week -7
// all load as they are.
TEST_F(SavedDataTest, HighScoreScoresAndWeeksAreTakenAsStoredAndTitlesHeldToTheIconFrames) {
  std::vector<EntryValues> table = kStoredTable;
  table[0].score = 0xFFFFFFFFu;
  table[1].title = 4;
  table[2].title = -1;
  table[3].week = 0;
  table[4].week = -7;
  PutFile("highscores.dat", TableImage(table));
  HighScoreTable scores;
  EXPECT_EQ(scores.entries[0].score, 0xFFFFFFFFu);
  EXPECT_EQ(scores.entries[1].title, CareerTitleLazy);
  EXPECT_EQ(scores.entries[2].title, CareerTitleLazy);
  EXPECT_EQ(scores.entries[3].week, 0);
  EXPECT_EQ(scores.entries[4].week, -7);
  EXPECT_EQ(scores.entries[4].title, 2);  // a good value stays
}

// ---- the table's order ----

struct InsertCase {
  uint32_t score;
  int place;  // -1: does not qualify
};

class HighScoreInsertTest : public SavedDataTest, public ::testing::WithParamInterface<InsertCase> {};

// Qualifies and Insert have to agree. Insert is called even for a score that does not qualify, and
// must then leave the table as it was.
TEST_P(HighScoreInsertTest, NewEntryGoesBelowEqualScoresAndTheLastDropsOut) {
  const InsertCase& c = GetParam();
  const std::vector<EntryValues> defaults = {
      {"A", 1000, 5, 0}, {"B", 900, 4, 0}, {"C", 800, 3, 0}, {"D", 700, 2, 0}, {"E", 600, 1, 0}};
  PutFile("highscores.dat", TableImage(defaults));
  HighScoreTable table;
  EXPECT_EQ(table.Qualifies(c.score), c.place >= 0 ? 1 : 0);
  // Zeroes the whole entry first, so the name bytes after "NEW" are defined.
  HighScoreEntry entry{};
  std::strcpy(entry.name, "NEW");
  entry.score = c.score;
  entry.week = 9;
  entry.title = 2;
  table.Insert(entry);
  // Expected table: the old entries with the new one at its place and the old last one gone.
  std::vector<std::string> want;
  for (const EntryValues& e : defaults) want.push_back(e.name);
  if (c.place >= 0) {
    // Insert first, then drop the last: for 850 at place 2 the names go from A B C D E to A B NEW
    // C D E and then to A B NEW C D.
    want.insert(want.begin() + c.place, "NEW");
    want.pop_back();
  }
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(table.entries[i].name, want[i].c_str()) << i;
  if (c.place >= 0) {
    EXPECT_EQ(table.entries[c.place].score, c.score);
    EXPECT_EQ(table.entries[c.place].week, 9);
  }
}

// Equal scores mark the borders. 600 ties with the last entry and gets no place, while 601 takes
// place 4. 1000 ties with the first and goes below it to place 1, while 1001 takes place 0. The
// highest uint32 value must compare as unsigned, or it would count as -1 and not qualify.
INSTANTIATE_TEST_SUITE_P(Places, HighScoreInsertTest,
                         ::testing::Values(InsertCase{600, -1}, InsertCase{0, -1}, InsertCase{601, 4},
                                           InsertCase{1000, 1}, InsertCase{1001, 0}, InsertCase{850, 2},
                                           InsertCase{0xFFFFFFFFu, 0}),
                         [](const auto& info) { return "Score" + case_names::Number(info.param.score); });

// The title numbers follow the order of the counters: 0 lazy, 1 junior, 2 senior, 3 leader, so a
// higher number is the better title.
struct TitleCase {
  int32_t lazy, junior, senior, leader;
  int32_t title;
};

// Derives from googletest's own base and not from the game fixture, so there is no game directory
// behind these cases.
class CareerTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(CareerTitleTest, MostFrequentRatingWinsATieGoesToTheBetterTitle) {
  const TitleCase& c = GetParam();
  PlayerProfile profile;  // no file system here: the reset values, nothing written
  profile.lazyWeeks = c.lazy;
  profile.juniorWeeks = c.junior;
  profile.seniorWeeks = c.senior;
  profile.leaderWeeks = c.leader;
  EXPECT_EQ(ChooseCareerTitle(profile), c.title);
}

// In {2, 2, 1, 0} lazy and junior tie and junior wins, giving 1. In {1, 0, 5, 5} leader wins over
// senior, giving 3. A career without any rated week is a tie of all four at zero and so ends as
// leader, 3.
INSTANTIATE_TEST_SUITE_P(Titles, CareerTitleTest,
                         ::testing::Values(TitleCase{2, 2, 1, 0, 1}, TitleCase{3, 1, 1, 1, 0}, TitleCase{0, 0, 0, 0, 3},
                                           TitleCase{1, 0, 5, 5, 3}, TitleCase{0, 4, 1, 0, 1}),
                         [](const auto& info) {
                           const TitleCase& c = info.param;
                           return "Lazy" + case_names::Number(c.lazy) + "Junior" + case_names::Number(c.junior) +
                                  "Senior" + case_names::Number(c.senior) + "Leader" + case_names::Number(c.leader);
                         });

// ---- end of a career ----

TEST_F(SavedDataTest, EndCareerEntersAQualifyingCareerAndResetsTheProfile) {
  ProfileValues stored;
  stored.name = "LONGERNAMETHAN";  // 14 letters: 11 reach the table
  stored.fields[0] = 2500;  // careerScore
  stored.fields[2] = 12;    // week
  PutFile("profile.dat", ProfileImage(stored));
  PutFile("highscores.dat", TableImage(kStoredTable));
  gGame = new Game();
  // Building the game has already written the missing settings file; clearing the list leaves just
  // what EndCareer writes.
  disk->writes.clear();

  gGame->EndCareer();
  // The order matters: the table entry is taken from the profile and saved before the profile is
  // reset.
  EXPECT_EQ(disk->writes, (std::vector<std::string>{"highscores.dat", "profile.dat"}));
  // 2500 lies between 3000 and 2000, so the career takes index 3, FOUR moves down to index 4 and
  // FIVE drops out.
  const HighScoreEntry& e = gGame->highScores.entries[3];
  // The profile's name field has 16 bytes, the table's has 12. A longer name is cut to 11 letters
  // and a terminator.
  EXPECT_STREQ(e.name, "LONGERNAMET");
  EXPECT_EQ(e.score, 2500u);
  EXPECT_EQ(e.week, 12);
  EXPECT_EQ(e.title, CareerTitleLeader);  // lazy 1, junior 2, senior 3, leader 4
  EXPECT_STREQ(gGame->highScores.entries[4].name, "FOUR");
  std::vector<uint8_t> table = ReadFile("highscores.dat");
  ASSERT_EQ(table.size(), 120u);
  // Entry 3 starts at byte 3 * 24 = 72, and its score follows the 12 name bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(table.data() + 72)), "LONGERNAMET");
  EXPECT_EQ(LeI32(table, 72 + 12), 2500);

  EXPECT_STREQ(gGame->profile.name, "PLAYER");
  EXPECT_EQ(gGame->profile.week, 1);
  EXPECT_EQ(gGame->profile.freshProfile, 1);
  EXPECT_EQ(gGame->profile.careerScore, 0);
  // Offset 24 is the week: the reset must reach the file and not just the record in memory.
  EXPECT_EQ(LeI32(ReadFile("profile.dat"), 24), 1);
}

TEST_F(SavedDataTest, EndCareerWithoutAPlaceOnlyResetsTheProfile) {
  ProfileValues stored;
  stored.fields[0] = 1000;  // equal to the last score: no place
  PutFile("profile.dat", ProfileImage(stored));
  PutFile("highscores.dat", TableImage(kStoredTable));
  gGame = new Game();
  disk->writes.clear();
  gGame->EndCareer();
  // Without a place the table is unchanged and is not written at all.
  EXPECT_EQ(disk->writes, (std::vector<std::string>{"profile.dat"}));
  EXPECT_EQ(ReadFile("highscores.dat"), TableImage(kStoredTable));
  EXPECT_STREQ(gGame->profile.name, "PLAYER");
  EXPECT_EQ(gGame->profile.freshProfile, 1);
}

// The block starts as a null pointer with zero bytes used. Both are passed by address because each
// append updates them, so a copy of the pointer taken earlier must not be used afterwards. The
// caller owns the block and releases it with MemFree.
TEST(SaveBufferTest, AppendGrowsTheBlockAndKeepsWhatWasThere) {
  uint8_t* buffer = nullptr;
  uint32_t used = 0;
  const char first[] = "abc";
  const char second[] = "defgh";
  AppendToBuffer(&buffer, first, 3, &used);
  AppendToBuffer(&buffer, second, 5, &used);
  ASSERT_EQ(used, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), used), "abcdefgh");
  char out[8];
  EXPECT_EQ(CopyFromBuffer(out, buffer, 8), 8u);
  EXPECT_EQ(std::memcmp(out, "abcdefgh", 8), 0);
  MemFree(buffer);
}

// ---- save files that exist but cannot be read; values as stored ----

TEST_F(SavedDataTest, ASaveFileThatExistsButCannotBeReadIsPlayedWithDefaultsAndNeverWrittenOver) {
  struct Kind {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture anything and get the path as
    // their argument.
    void (*make)(const std::string& path);
    bool unprivileged;  // checked as a plain user: the superuser reads a file without read permission
  };
  const Kind kinds[] = {
      {"folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }, false},
      {"link leading nowhere", [](const std::string& path) { ASSERT_EQ(symlink("nowhere.dat", path.c_str()), 0); },
       false},
      {"no permission",
       [](const std::string& path) {
         // 76 bytes is the right size for a profile. If it could be read it would load, and the
         // name would not be PLAYER.
         std::ofstream(path, std::ios::binary) << std::string(76, '\x7f');
         ASSERT_EQ(chmod(path.c_str(), 0), 0);
       },
       true},
  };
  // A save file of each kind that exists but cannot be read, for all three save files: the game plays with
  // the defaults, says so, never writes over them, and writes its defaults again once they are gone.
  auto check = [this](void (*make)(const std::string& path)) {
    const char* const names[] = {"settings.dat", "profile.dat", "highscores.dat"};
    struct stat before[3];
    for (int i = 0; i < 3; ++i) {
      make(dir + "/" + names[i]);
      // lstat looks at the link itself; stat would follow the link that leads nowhere and fail.
      ASSERT_EQ(lstat((dir + "/" + names[i]).c_str(), &before[i]), 0);
    }
    testing::internal::CaptureStderr();
    gGame = new Game();
    std::string said = testing::internal::GetCapturedStderr();
    for (const char* name : names) {
      EXPECT_NE(said.find(std::string(name) + " exists but cannot be read"), std::string::npos);
    }
    // The defaults, in memory only.
    EXPECT_EQ(gGame->settings.musicVolume, 192);
    EXPECT_EQ(gGame->settings.orientation, OrientationClockwise);
    EXPECT_EQ(std::string(gGame->profile.name), "PLAYER");
    EXPECT_EQ(gGame->profile.week, 1);
    EXPECT_EQ(std::string(gGame->highScores.entries[0].name), "GROMPEL");
    // Every later save leaves the files alone.
    gGame->profile.week = 5;
    gGame->profile.Save();
    gGame->profile.Reset();
    gGame->SaveSettings();
    // 5000 beats the default top score of 1000, so EndCareer has a table entry to save as well as
    // the profile reset, and both saves must be held back.
    gGame->profile.careerScore = 5000;
    gGame->EndCareer();
    EXPECT_TRUE(disk->writes.empty());
    for (int i = 0; i < 3; ++i) {
      struct stat after;
      ASSERT_EQ(lstat((dir + "/" + names[i]).c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, before[i].st_mode) << names[i];
      // A save that renames a new file over the old one would change the inode even if the mode
      // stayed the same.
      EXPECT_EQ(after.st_ino, before[i].st_ino) << names[i];
    }
    // Once the files are gone, the next start writes its defaults again.
    delete gGame;
    gGame = nullptr;
    for (const char* name : names) std::filesystem::remove(dir + "/" + name);
    disk->writes.clear();
    testing::internal::CaptureStderr();
    gGame = new Game();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(disk->writes, (std::vector<std::string>{"profile.dat", "highscores.dat", "settings.dat"}));
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    // googletest runs SetUp and TearDown once per test, so the loop runs them itself to start each
    // kind afresh. The last SetUp is matched by googletest's own TearDown.
    TearDown();
    SetUp();
    if (!kind.unprivileged) {
      check(kind.make);
      continue;
    }
    // In a child that runs as the unprivileged user "nobody" when the suite runs as root, owning the game
    // directory; its failures are printed by the child and its exit status says whether there were any.
    fflush(stdout);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The directory must change hands while the process is still root, since a plain user may
      // not give it away. Without ownership the child could neither create nor remove files there.
      if ((geteuid() == 0 && chown(dir.c_str(), PlainUserId, PlainGroupId) != 0) || !BecomePlainUser()) _exit(3);
      check(kind.make);
      fflush(stdout);
      // _exit ends the child at once, so it does not go on to run the rest of the suite or the
      // fixture's cleanup. It does not flush stdout either, hence the flush just before. Failures
      // recorded in the child stay in its own memory, so the parent learns of them through this
      // status.
      _exit(HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended by exiting, not by a signal.
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged child did not exit";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: it could not become an unprivileged user, 1: a check failed (above)";
  }
}

TEST_F(SavedDataTest, TemporaryFilesLeftByKilledSavesNeverStopASave) {
  // Kills between a save's write and its rename leave "<name>.<n>.tmp"; 64 of them once took every name.
  const char* const names[] = {"settings.dat", "profile.dat", "highscores.dat"};
  const size_t sizes[] = {12, 76, 120};
  // 64 leftovers take the numbers 0 to 63, and 65 add number 64, so both the full set of names and
  // one past it are tried.
  for (int leftovers : {64, 65}) {
    SCOPED_TRACE(std::to_string(leftovers) + " leftovers of each");
    TearDown();
    SetUp();
    std::filesystem::create_directory(dir + "/outside");
    for (const char* name : names) {
      for (int n = 0; n < leftovers; ++n) PutFile(std::string(name) + "." + std::to_string(n) + ".tmp", {1, 2});
      // A link among them, leading out of the game directory to nothing: it is neither followed nor removed.
      const std::string link = dir + "/" + name + ".9.tmp";
      // symlink fails if the name is taken, so the ordinary leftover number 9 has to go first.
      std::filesystem::remove(link);
      ASSERT_EQ(symlink((dir + "/outside/" + name).c_str(), link.c_str()), 0);
    }
    testing::internal::CaptureStderr();
    gGame = new Game();  // a fresh start writes all three
    gGame->profile.week = 4;
    gGame->profile.Save();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (int i = 0; i < 3; ++i) {
      const std::string name = names[i];
      EXPECT_EQ(ReadFile(name).size(), sizes[i]) << name;
      EXPECT_TRUE(std::filesystem::is_symlink(dir + "/" + name + ".9.tmp")) << name;
      // Writing through the link would have created its target in the outside folder, so the
      // missing target shows that the link was not followed.
      EXPECT_FALSE(std::filesystem::exists(dir + "/outside/" + name)) << name;
      // The ordinary leftovers at both ends of the range, 0 and 63, must be cleared away, while
      // the link at 9 stays.
      EXPECT_FALSE(HasFile(name + ".0.tmp")) << name;
      EXPECT_FALSE(HasFile(name + ".63.tmp")) << name;
    }
    EXPECT_EQ(LeI32(ReadFile("profile.dat"), 24), 4);
    std::filesystem::remove_all(dir + "/outside");
  }
}

TEST_F(SavedDataTest, ASaveThatCannotBeWrittenSaysSoOnceUntilOneSucceeds) {
  // Every temporary name of the profile is held by a folder, which no save removes.
  for (int n = 0; n < 64; ++n) {
    ASSERT_EQ(mkdir((dir + "/profile.dat." + std::to_string(n) + ".tmp").c_str(), 0755), 0);
  }
  const std::string line =
      "profile.dat could not be saved in the game directory: play goes on, and every later save tries again\n";
  testing::internal::CaptureStderr();
  // A fresh start saves the default profile, so the first failure happens here. The two saves
  // below fail as well but must add no second line.
  gGame = new Game();
  gGame->profile.week = 2;
  gGame->profile.Save();
  gGame->profile.Save();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
  EXPECT_FALSE(HasFile("profile.dat"));
  EXPECT_EQ(ReadFile("settings.dat").size(), 12u);  // the other files are saved
  EXPECT_EQ(gGame->profile.week, 2);                // the record in memory stays
  // A name comes free: the next save writes the file, and a later failure is said again.
  ASSERT_EQ(rmdir((dir + "/profile.dat.0.tmp").c_str()), 0);
  testing::internal::CaptureStderr();
  gGame->profile.Save();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(LeI32(ReadFile("profile.dat"), 24), 2);
  // mkdir succeeds here only because the save before renamed its temporary file away and left the
  // name free.
  ASSERT_EQ(mkdir((dir + "/profile.dat.0.tmp").c_str(), 0755), 0);
  testing::internal::CaptureStderr();
  // The successful save in between has rearmed the message, so two more failures give exactly one
  // more line.
  gGame->profile.Save();
  gGame->profile.Save();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
}

TEST_F(SavedDataTest, ASaveWhoseDataCannotReachTheDiskKeepsTheOldFileAndSaysSoOnce) {
  gGame = new Game();
  gGame->profile.week = 2;
  gGame->profile.Save();
  const std::vector<uint8_t> saved = ReadFile("profile.dat");
  ASSERT_EQ(LeI32(saved, 24), 2);
  // From here on, flushing a save to disk reports failure until the call below turns it off again.
  HeadlessFailFlushes(true, false);
  testing::internal::CaptureStderr();
  gGame->profile.week = 3;
  gGame->profile.Save();
  gGame->profile.Save();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "profile.dat could not be saved in the game directory: play goes on, and every later save tries again\n");
  // The new data goes to a temporary file first, and profile.dat is replaced only after the flush
  // succeeds. The old week 2 therefore survives, and the temporary file is removed.
  EXPECT_EQ(ReadFile("profile.dat"), saved);
  EXPECT_FALSE(HasFile("profile.dat.0.tmp"));
  HeadlessFailFlushes(false, false);
  // Week 3 was kept in memory through the failures, so the first save that works writes it without
  // any further change to the record.
  gGame->profile.Save();
  EXPECT_EQ(LeI32(ReadFile("profile.dat"), 24), 3);
}

TEST_F(SavedDataTest, AStoredVolumeAboveFullIsKeptAndStepsFromWhereItIs) {
  PutFile("settings.dat", SettingsImage(300, 300, 4));
  gGame = new Game();
  EXPECT_EQ(gGame->settings.musicVolume, 300);
  gGame->RaiseMusicVolume(64);  // at or above full: left as it is
  EXPECT_EQ(gGame->settings.musicVolume, 300);
  // The step starts from the stored value: 300 - 64 = 236. Pulling the volume down to full before
  // the step would give a smaller result.
  gGame->LowerMusicVolume(64);
  EXPECT_EQ(gGame->settings.musicVolume, 236);
  gGame->LowerSoundVolume(64);
  EXPECT_EQ(gGame->settings.soundVolume, 236);
  // A settings file of the right size is not written back.
  EXPECT_EQ(std::count(disk->writes.begin(), disk->writes.end(), "settings.dat"), 0);
}

}  // namespace
