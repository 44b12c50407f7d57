// The sounds play on the desktop audio kit: every effect decodes to audible frames, and every piece of
// music renders through the module player to a song of a minute or more, in sections, that is not silent,
// with a lead and a bass of its own at the loudness the tunes always had.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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


// What the tests need of an XM module, read from its bytes: every instrument's first sample (as signed
// values), and for each channel how many notes each instrument plays there.
struct XmVoices {
  std::vector<std::vector<int>> samples;       // by instrument, 0-based
  std::vector<std::map<int, int>> notesByChannel;  // channel -> instrument (1-based) -> notes
};

bool ReadXm(const std::vector<uint8_t>& d, XmVoices* out) {
  auto u16 = [&](size_t at) { return at + 2 <= d.size() ? d[at] | (d[at + 1] << 8) : -1; };
  auto u32 = [&](size_t at) -> long {
    return at + 4 <= d.size() ? static_cast<long>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24)) : -1;
  };
  if (d.size() < 80) return false;
  const long headerSize = u32(60);
  const int channels = u16(68), patterns = u16(70), instruments = u16(72);
  if (headerSize < 20 || channels <= 0 || channels > 32) return false;
  out->notesByChannel.assign(static_cast<size_t>(channels), {});
  size_t at = 60 + static_cast<size_t>(headerSize);
  for (int p = 0; p < patterns; ++p) {
    const long length = u32(at);
    const int rows = u16(at + 5), packed = u16(at + 7);
    if (length < 9 || rows < 0 || packed < 0) return false;
    size_t cell = at + static_cast<size_t>(length), end = cell + static_cast<size_t>(packed);
    if (end > d.size()) return false;
    for (int i = 0; cell < end; ++i) {
      const int channel = i % channels;
      int note = 0, instrument = 0;
      uint8_t first = d[cell];
      if (first & 0x80) {
        ++cell;
        if ((first & 0x01) && cell < end) note = d[cell++];
        if ((first & 0x02) && cell < end) instrument = d[cell++];
        for (int bit = 2; bit < 5; ++bit)
          if (first & (1 << bit)) ++cell;
      } else {
        if (cell + 5 > end) return false;
        note = d[cell], instrument = d[cell + 1];
        cell += 5;
      }
      if (note > 0 && note < 97 && instrument > 0) ++out->notesByChannel[static_cast<size_t>(channel)][instrument];
    }
    at = end;
  }
  for (int i = 0; i < instruments; ++i) {
    const long size = u32(at);
    const int samples = u16(at + 27);
    if (size < 29) return false;
    std::vector<int> wave;
    if (samples > 0) {
      const long sampleHeader = u32(at + 29);
      const long length = u32(at + static_cast<size_t>(size));
      size_t data = at + static_cast<size_t>(size) + static_cast<size_t>(sampleHeader) * static_cast<size_t>(samples);
      long total = 0;
      for (int s = 0; s < samples; ++s) total += u32(at + static_cast<size_t>(size) + static_cast<size_t>(s * sampleHeader));
      if (length < 0 || data + static_cast<size_t>(total) > d.size()) return false;
      int value = 0;  // 8-bit deltas
      for (long k = 0; k < length; ++k) {
        value = static_cast<int8_t>(static_cast<uint8_t>(value + d[data + static_cast<size_t>(k)]));
        wave.push_back(value);
      }
      at = data + static_cast<size_t>(total);
    } else {
      at += static_cast<size_t>(size);
    }
    out->samples.push_back(wave);
  }
  return true;
}

// The instrument (1-based) that plays most notes in the channel, 0 for none.
int MainInstrument(const XmVoices& voices, size_t channel) {
  int best = 0, most = 0;
  if (channel >= voices.notesByChannel.size()) return 0;
  for (auto [instrument, notes] : voices.notesByChannel[channel])
    if (notes > most) best = instrument, most = notes;
  return best;
}

// The timbre of a looped one-cycle wave: the strengths of its first eight harmonics, scaled so that
// they add up to 1. Two voices that differ only in loudness or length of cycle have the same timbre.
std::vector<double> Timbre(const std::vector<int>& wave) {
  const double pi = 3.14159265358979;
  std::vector<double> h(8, 0.0);
  if (wave.empty()) return h;
  double sum = 0;
  for (int k = 1; k <= 8; ++k) {
    double re = 0, im = 0;
    for (size_t n = 0; n < wave.size(); ++n) {
      re += wave[n] * std::cos(2 * pi * k * static_cast<double>(n) / static_cast<double>(wave.size()));
      im += wave[n] * std::sin(2 * pi * k * static_cast<double>(n) / static_cast<double>(wave.size()));
    }
    h[static_cast<size_t>(k - 1)] = std::sqrt(re * re + im * im);
    sum += h[static_cast<size_t>(k - 1)];
  }
  for (double& v : h) v = sum > 0 ? v / sum : 0;
  return h;
}

double TimbreDistance(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (size_t i = 0; i < a.size(); ++i) d += std::abs(a[i] - b[i]);
  return d;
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

// The tunes are told apart by ear: the lead (the voice of most notes in channel 0) and the bass (channel
// 1) of every tune have a timbre of their own, clearly apart from the lead and the bass of every other
// tune. And the loudness stays where it was with the first voices (a square lead and a triangle bass in
// every tune, rendered here to a peak of -8.2 dB): within a dB of that, far from clipping.
TEST_F(AssetSoundTest, EachTuneHasItsOwnLeadAndBassAtTheSameLoudness) {
  struct Tune {
    std::string name;
    std::vector<double> lead, bass;
  };
  std::vector<Tune> tunes;
  for (const std::string& name : EntryNames()) {
    if (!EndsWith(name, ".xm")) continue;
    SCOPED_TRACE(name);
    std::vector<uint8_t> data;
    ASSERT_TRUE(ReadFile(name, &data));
    XmVoices voices;
    ASSERT_TRUE(ReadXm(data, &voices)) << "the module does not parse";
    const int lead = MainInstrument(voices, 0), bass = MainInstrument(voices, 1);
    ASSERT_GT(lead, 0) << "no lead in channel 0";
    ASSERT_GT(bass, 0) << "no bass in channel 1";
    ASSERT_LE(static_cast<size_t>(std::max(lead, bass)), voices.samples.size());
    tunes.push_back({name, Timbre(voices.samples[static_cast<size_t>(lead - 1)]), Timbre(voices.samples[static_cast<size_t>(bass - 1)])});
    AudioModulePlayer player;
    ASSERT_TRUE(player.Load(data.data(), static_cast<int>(data.size()), false));
    std::vector<int16_t> chunk(4096);
    int peak = 0;
    long frames = 0;
    for (int n; (n = player.Render(22050, 1, 4096, chunk.data())) > 0 && frames < 22050L * 120; frames += n)
      peak = std::max(peak, Peak(std::vector<int16_t>(chunk.begin(), chunk.begin() + n)));
    const double db = 20 * std::log10(peak / 32768.0);
    EXPECT_LT(db, -7.2) << "peaks at " << db << " dB";
    EXPECT_GT(db, -9.2) << "peaks at " << db << " dB";
  }
  ASSERT_GE(tunes.size(), 8u);
  for (size_t a = 0; a < tunes.size(); ++a)
    for (size_t b = a + 1; b < tunes.size(); ++b) {
      EXPECT_GT(TimbreDistance(tunes[a].lead, tunes[b].lead), 0.25) << tunes[a].name << " and " << tunes[b].name << " share a lead";
      EXPECT_GT(TimbreDistance(tunes[a].bass, tunes[b].bass), 0.25) << tunes[a].name << " and " << tunes[b].name << " share a bass";
    }
}
