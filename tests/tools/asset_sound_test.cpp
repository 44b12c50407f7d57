// The sounds play on the desktop audio kit: every effect decodes to audible frames, and every piece of
// music renders through the module player to a song of a minute or more, in sections, that is not silent.
#include <algorithm>
#include <cstdlib>

#include "device/sdl/audio_module_player.h"
#include "device/sdl/audio_wav.h"
#include "tests/tools/asset_fixture.h"

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int Peak(const std::vector<int16_t>& frames) {
  int peak = 0;
  for (int16_t v : frames) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

}  // namespace

using AssetSoundTest = AssetArchiveFixture;

TEST_F(AssetSoundTest, EveryEffectDecodesToAnAudibleSample) {
  int effects = 0;
  for (const std::string& name : EntryNames()) {
    if (!EndsWith(name, ".wav")) continue;
    SCOPED_TRACE(name);
    ++effects;
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadFile(name, &data));
    std::vector<int16_t> frames;
    ASSERT_TRUE(DecodeWavToMono16(data.data(), static_cast<int>(data.size()), 22050, &frames));
    EXPECT_GT(frames.size(), 22050u / 50) << "shorter than 20 ms";
    EXPECT_LT(frames.size(), 22050u * 3) << "an effect of more than 3 s";
    EXPECT_GT(Peak(frames), 3000) << "too quiet to hear";
  }
  EXPECT_GE(effects, 40);
}

TEST_F(AssetSoundTest, EveryModulePlaysASongThatIsNotSilent) {
  int songs = 0;
  for (const std::string& name : EntryNames()) {
    if (!EndsWith(name, ".xm")) continue;
    SCOPED_TRACE(name);
    ++songs;
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadFile(name, &data));
    AudioModulePlayer player;
    ASSERT_TRUE(player.Load(data.data(), static_cast<int>(data.size()), false));
    std::vector<int16_t> song, chunk(4096);
    for (int n; (n = player.Render(22050, 1, 4096, chunk.data())) > 0 && song.size() < 22050u * 120;)
      song.insert(song.end(), chunk.begin(), chunk.begin() + n);
    EXPECT_GE(song.size(), 22050u * 60) << "a tune that loops within a minute grows repetitive over a game";
    EXPECT_LT(song.size(), 22050u * 120) << "the song does not end (it is looped by the player's flag only)";
    EXPECT_GT(Peak(song), 3000);
    // Sound all the way through, not one note and silence: every second has some level.
    for (size_t s = 0; s + 22050 <= song.size(); s += 22050) {
      std::vector<int16_t> second(song.begin() + s, song.begin() + s + 22050);
      EXPECT_GT(Peak(second), 1000) << "silent second " << s / 22050;
    }
  }
  EXPECT_GE(songs, 1);
}

TEST_F(AssetSoundTest, EveryModulePlaysMoreThanOneSection) {
  for (const std::string& name : EntryNames()) {
    if (!EndsWith(name, ".xm")) continue;
    SCOPED_TRACE(name);
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadFile(name, &data));
    // The header: song length at 64, pattern count at 70, the order table from 80.
    ASSERT_GE(data.size(), 80u + 256u);
    const int length = data[64] | (data[65] << 8), patterns = data[70] | (data[71] << 8);
    ASSERT_LE(length, 256);
    std::vector<int> order(data.begin() + 80, data.begin() + 80 + length);
    for (int p : order) EXPECT_LT(p, patterns);
    std::sort(order.begin(), order.end());
    const long distinct = std::unique(order.begin(), order.end()) - order.begin();
    // A section is a pair of patterns at least; one pattern looped is no tune.
    EXPECT_GE(distinct, 4) << "too few different patterns to hold more than one section";
    EXPECT_GT(length, distinct) << "no section comes back";
  }
}
