// The game's sounds: effects synthesised as short WAV samples with "sounds.ini" naming them, and the
// music as small XM modules of our own (a lead and a bass voice of each tune's own, synthesised drums)
// written note by note from chord progressions.
#include <array>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/assets/asset_parts.h"
#include "tools/format_writers/ini_writer.h"
#include "tools/format_writers/wav_writer.h"

namespace {

// Sample rate of the effects in Hz. Lengths in milliseconds become sample counts through it, and
// ToWav writes it into the file.
constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979;

// A deterministic noise source, so that every build writes the same archive.
class Noise {
 public:
  // A state of 0 would stay 0 through the shifts and xors below, so a zero seed is replaced by 1.
  explicit Noise(uint32_t seed) : mState(seed ? seed : 1) {}
  double Next() {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    // Takes the low 16 bits and maps them to -1.0 up to just below 1.0: 0 gives -1, 32768 gives 0.
    return (mState & 0xFFFF) / 32768.0 - 1.0;
  }

 private:
  uint32_t mState;
};

using Samples = std::vector<double>;

// The square is made quieter than the others in WaveAt: it swings between -0.6 and 0.6, the sine
// and triangle between -1 and 1.
enum class Wave { Sine, Square, Triangle };

double WaveAt(Wave wave, double phase) {
  // The phase counts whole periods, so just its fraction matters: 3.25 gives 0.25, a quarter of
  // the way through the wave.
  double p = phase - std::floor(phase);
  switch (wave) {
    case Wave::Square: return p < 0.5 ? 0.6 : -0.6;
    case Wave::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    default: return std::sin(2 * Pi * p);
  }
}

// A tone gliding from f0 to f1 with a short attack and an exponential decay (decay: fraction of the
// level left at the end).
Samples Tone(double f0, double f1, int ms, Wave wave, double level, double decay = 0.2) {
  // Multiplies before dividing to keep short lengths exact: 80 ms gives 22050 * 80 / 1000 = 1764
  // samples. A fraction of a sample is dropped.
  int n = Rate * ms / 1000;
  Samples out(n);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    double f = f0 + (f1 - f0) * t;
    // Adds up the phase sample by sample, so the pitch can glide without a jump in the wave.
    // Working out the phase from the current frequency times the time would give a wrong pitch
    // during a glide.
    phase += f / Rate;
    // The level rises from 0 over the first 4 ms (about 88 samples), which avoids a click at the
    // start. The power then falls from 1 to the decay value: with 0.2, the level is about 0.45
    // halfway through.
    double env = std::pow(decay, t) * std::min(1.0, i / (Rate * 0.004));
    out[i] = WaveAt(wave, phase) * level * env;
  }
  return out;
}

// Noise with a one-pole low pass (smooth 0..1: higher is darker).
Samples NoiseBurst(int ms, double level, double smooth, double decay, uint32_t seed) {
  int n = Rate * ms / 1000;
  Samples out(n);
  Noise noise(seed);
  double y = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    y = y * smooth + noise.Next() * (1 - smooth);
    // The low pass takes away much of the level, so bursts with smooth above 0.5 are made three
    // times louder. This is a sudden step: of the "break" sounds, numbers 7 to 9 (0.52 to 0.64)
    // get it and number 6 (0.46) does not.
    out[i] = y * level * std::pow(decay, t) * std::min(1.0, i / (Rate * 0.002)) * (smooth > 0.5 ? 3.0 : 1.0);
  }
  return out;
}

// Puts b after a, with gapMs of silence between them. The first argument is a copy, so the
// caller's samples stay unchanged.
Samples Then(Samples a, const Samples& b, int gapMs = 0) {
  a.insert(a.end(), static_cast<size_t>(Rate * gapMs / 1000), 0.0);
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Adds b onto a from offsetMs onwards and lengthens the result if b reaches past the end. The sum
// is not limited here and may pass 1.0; ToWav cuts it.
Samples Mix(Samples a, const Samples& b, int offsetMs = 0) {
  size_t offset = static_cast<size_t>(Rate * offsetMs / 1000);
  if (a.size() < offset + b.size()) a.resize(offset + b.size(), 0.0);
  for (size_t i = 0; i < b.size(); ++i) a[offset + i] += b[i];
  return a;
}

// Twelve semitones double the frequency: 3 gives about 523 Hz, 12 gives 880 Hz and -9 about 262
// Hz.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// Notes one after another (semitones from A4, or -100 for a rest), each ms long.
Samples Melody(const std::vector<int>& notes, int ms, Wave wave, double level) {
  Samples out;
  // A rest is computed with the same sample count as a tone, so the notes after it stay in time.
  // Every tone has its own attack and decay, which keeps repeated notes apart.
  for (int n : notes) out = Then(out, n == -100 ? Samples(Rate * ms / 1000, 0.0) : Tone(Note(n), Note(n), ms, wave, level, 0.35));
  return out;
}

std::vector<uint8_t> ToWav(const Samples& s) {
  std::vector<int> values;
  values.reserve(s.size());
  // Clamps before scaling, so loud mixes are cut flat instead of wrapping round. Full level is
  // 30000, a little under the 16-bit limit of 32767.
  for (double v : s) values.push_back(static_cast<int>(std::lround(std::clamp(v, -1.0, 1.0) * 30000)));
  return MakeWav(Rate, 1, 16, values);
}

}  // namespace

// Collects all effects first, then writes the WAV files and the ini lines in one loop at the end,
// so each key and its file name come from the same string.
void AddSounds(AssetSet& assets) {
  std::vector<std::pair<std::string, Samples>> effects;
  auto add = [&effects](const std::string& key, Samples s) { effects.emplace_back(key, std::move(s)); };
  // The pitch scales the thump alone, while the seed changes the crackle. The three pop variants
  // therefore differ in both.
  auto pop = [](double pitch, uint32_t seed) {
    return Mix(NoiseBurst(70, 0.9, 0.2, 0.01, seed), Tone(180 * pitch, 60 * pitch, 80, Wave::Sine, 0.6, 0.05));
  };
  add("popballoon", pop(1.0, 11));
  add("popballoon1", pop(1.25, 12));
  add("popballoon2", pop(0.8, 13));
  add("popname", Melody({3, 7, 10, 15}, 60, Wave::Square, 0.35));
  add("fired", Melody({-2, -3, -4}, 260, Wave::Square, 0.4));
  // Adds a long falling tone to the sound added last, so this line must directly follow the one
  // that adds "fired".
  effects.back().second = Then(effects.back().second, Tone(Note(-5), Note(-8), 700, Wave::Square, 0.4, 0.1));
  add("steam", NoiseBurst(700, 0.5, 0.05, 0.2, 21));
  add("flame", NoiseBurst(700, 0.8, 0.9, 0.3, 22));
  add("stamp", Mix(Tone(110, 50, 160, Wave::Sine, 0.9, 0.02), NoiseBurst(40, 0.6, 0.3, 0.01, 23)));
  add("lazyfanfare", Melody({3, 0, -4, -9}, 220, Wave::Triangle, 0.5));
  add("lazylevel", Then(Tone(Note(-14), Note(-16), 300, Wave::Square, 0.35, 0.5), Tone(Note(-16), Note(-20), 500, Wave::Square, 0.35, 0.1)));
  add("juniorfanfare", Melody({3, 7, 10, -100, 10, 15}, 120, Wave::Square, 0.35));
  add("seniorfanfare", Melody({3, 7, 10, 15, -100, 10, 15}, 120, Wave::Square, 0.38));
  add("seniorlevel", Melody({15, 19, 22, 27, 22, 27}, 70, Wave::Sine, 0.4));
  add("leaderfanfare", Then(Melody({3, 3, 3, 7, -100, 10, 15}, 110, Wave::Square, 0.4), Tone(Note(15), Note(15), 600, Wave::Square, 0.4, 0.3)));
  {
    Samples cheer = NoiseBurst(900, 0.35, 0.6, 0.3, 31);
    // Six chirps start 130 ms apart, each two semitones above the one before and gliding up by
    // six. The last ends at 5 * 130 + 90 = 740 ms, inside the 900 ms of noise, so the length stays
    // the same.
    for (int i = 0; i < 6; ++i) cheer = Mix(cheer, Tone(Note(20 + i * 2), Note(26 + i * 2), 90, Wave::Sine, 0.3, 0.1), i * 130);
    add("leaderlevel", cheer);
  }
  add("memorymatch", Mix(Tone(Note(19), Note(19), 250, Wave::Sine, 0.5, 0.1), Tone(Note(26), Note(26), 300, Wave::Sine, 0.4, 0.1), 90));
  add("memoryhide", Tone(700, 350, 90, Wave::Triangle, 0.4, 0.1));
  add("memoryhint", Melody({24, 28, 31, 36}, 50, Wave::Sine, 0.35));
  add("memoryreveal", Mix(NoiseBurst(30, 0.4, 0.3, 0.05, 41), Tone(500, 900, 70, Wave::Triangle, 0.35, 0.2)));
  add("puzzlehint", Melody({19, 24, 28}, 70, Wave::Sine, 0.4));
  {
    Samples shuffle;
    // Then puts the gap before the new burst, even when nothing has been added yet, so the sound
    // opens with 35 ms of silence. Eight rounds of 60 ms make about 480 ms.
    for (int i = 0; i < 8; ++i) shuffle = Then(shuffle, NoiseBurst(25, 0.5, 0.4, 0.02, 50 + i), 35);
    add("puzzleshuffle", shuffle);
  }
  add("puzzledrop1", Tone(240, 160, 90, Wave::Sine, 0.8, 0.02));
  add("puzzledrop2", Tone(200, 130, 100, Wave::Sine, 0.8, 0.02));
  add("puzzleselect", Tone(880, 990, 45, Wave::Square, 0.3, 0.3));
  add("crane1down", Tone(320, 160, 320, Wave::Square, 0.25, 0.5));
  add("crane2down", Tone(280, 140, 420, Wave::Square, 0.25, 0.5));
  add("crane1endup", Tone(180, 520, 350, Wave::Triangle, 0.4, 0.5));
  add("crane2endup", Tone(160, 480, 400, Wave::Triangle, 0.4, 0.5));
  add("cranegrab", Mix(Tone(130, 90, 120, Wave::Square, 0.4, 0.05), NoiseBurst(50, 0.5, 0.3, 0.02, 61)));
  // Two notes five semitones apart, and each variant is two semitones higher: the first plays 12
  // and 17, the fourth 18 and 23.
  for (int i = 1; i <= 4; ++i) add("correct" + std::to_string(i), Melody({10 + i * 2, 15 + i * 2}, 80, Wave::Square, 0.3));
  // The variants get lower: the first falls from 100 to 90 Hz, the third from 80 to 70 Hz.
  for (int i = 1; i <= 3; ++i) add("wrong" + std::to_string(i), Tone(110 - i * 10, 100 - i * 10, 260, Wave::Square, 0.4, 0.5));
  // Higher numbers are longer and darker, from 145 ms for the first to 345 ms for the ninth. Each
  // has its own noise seed.
  for (int i = 1; i <= 9; ++i)
    add("break" + std::to_string(i), Mix(NoiseBurst(120 + i * 25, 0.8, 0.1 + i * 0.06, 0.02, 70 + i),
                                         Tone(900 + i * 90, 300, 60, Wave::Triangle, 0.3, 0.05)));
  add("beltappear1", Tone(200, 600, 110, Wave::Sine, 0.5, 0.3));
  add("beltappear2", Tone(240, 700, 110, Wave::Sine, 0.5, 0.3));
  // A dull thump with a bell note 50 ms later; the second variant is higher in both parts.
  add("beltinbox1", Mix(Tone(150, 90, 80, Wave::Sine, 0.7, 0.05), Tone(Note(22), Note(22), 200, Wave::Sine, 0.3, 0.1), 50));
  add("beltinbox2", Mix(Tone(170, 100, 80, Wave::Sine, 0.7, 0.05), Tone(Note(26), Note(26), 200, Wave::Sine, 0.3, 0.1), 50));
  add("beltselector", Mix(NoiseBurst(20, 0.5, 0.2, 0.05, 91), Tone(1200, 1000, 30, Wave::Square, 0.2, 0.2)));

  IniWriter ini;
  ini.Comment(" Sound effects: key = file in the sfx folder. Numbered keys are variants picked at random.");
  ini.Section("SFX");
  for (const auto& [key, samples] : effects) {
    ini.Line(key, {IniQuoted(key + ".wav")});
    assets.Put("sfx/" + key + ".wav", ToWav(samples));
  }
  assets.PutText("sounds.ini", ini.Text());
}

// --- Music ---

namespace {

// Keeps the low 8 bits and drops the rest. Put16 relies on this when it passes the whole value for
// its first byte.
void Put8(std::vector<uint8_t>& out, uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
// Low byte first, as the XM format wants: 0x0104 is written as 04 01.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  Put8(out, v);
  Put8(out, v >> 8);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// Writes exactly width bytes: longer text is cut and shorter text is filled with zeros. Text that
// fills the field gets no closing zero.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// A cell left at its defaults is empty, and WriteXm stores it as a single byte.
struct XmCell {
  int note = 0;        // 1..96, 97 key off, 0 none
  int instrument = 0;  // 1-based
  int volume = -1;     // 0..64, -1 none
};

constexpr int Channels = 4;
// Part makes 16 rows per chord, so one pattern holds four chords.
constexpr int Rows = 64;
using XmPattern = std::vector<std::array<XmCell, Channels>>;

struct XmInstrument {
  std::string name;
  std::vector<int8_t> sample;
  bool loop = false;
  // WriteXm has room for 12 points, so an envelope must not be longer than that.
  std::vector<std::pair<int, int>> envelope;  // (tick, level 0..64); empty: none
};

// The module plays the patterns in the order given (a pattern may come more than once), then loops.
std::vector<uint8_t> WriteXm(const std::string& name, int bpm, const std::vector<XmPattern>& patterns,
                             const std::vector<int>& order, const std::vector<XmInstrument>& instruments) {
  // The fields are written strictly in the order of the XM format, with no names or offsets to
  // find them by. One byte too many or too few shifts everything after it.
  std::vector<uint8_t> out;
  PutText(out, "Extended Module: ", 17);
  PutText(out, name, 20);
  Put8(out, 0x1A);
  PutText(out, "make_assets", 20);
  Put16(out, 0x0104);
  // Header size, counted from this field itself: 4 bytes here, eight 16-bit values and the
  // 256-byte order table, 4 + 16 + 256 = 276.
  Put32(out, 276);
  Put16(out, static_cast<uint32_t>(order.size()));  // song length
  Put16(out, 0);
  Put16(out, Channels);
  Put16(out, static_cast<uint32_t>(patterns.size()));
  Put16(out, static_cast<uint32_t>(instruments.size()));
  // Flag 1 selects the linear frequency table. The 6 that follows is the speed in ticks per row,
  // then comes the tempo.
  Put16(out, 1);
  Put16(out, 6);
  Put16(out, static_cast<uint32_t>(bpm));
  // The order table has a fixed size of 256 bytes. Unused places are 0, and the song length above
  // tells the player where to stop.
  for (int i = 0; i < 256; ++i) Put8(out, i < static_cast<int>(order.size()) ? static_cast<uint32_t>(order[i]) : 0);
  for (const XmPattern& p : patterns) {
    std::vector<uint8_t> packed;
    for (const auto& row : p)
      for (const XmCell& cell : row) {
        // The top bit marks a packed cell and the low bits tell which fields follow. A kick with
        // note 49, instrument 3 and volume 64 becomes 87 31 03 50 in hex; an empty cell is just
        // 80.
        uint8_t flags = 0x80;
        if (cell.note) flags |= 0x01;
        if (cell.instrument) flags |= 0x02;
        // Tested against 0 and not for being non-zero, because volume 0 is a real setting and -1
        // means none. Volumes are stored from 0x10 up.
        if (cell.volume >= 0) flags |= 0x04;
        Put8(packed, flags);
        if (cell.note) Put8(packed, static_cast<uint32_t>(cell.note));
        if (cell.instrument) Put8(packed, static_cast<uint32_t>(cell.instrument));
        if (cell.volume >= 0) Put8(packed, static_cast<uint32_t>(0x10 + cell.volume));
      }
    // Length of the pattern header: 4 + 1 + 2 + 2 bytes. The size of the packed data must be known
    // before that data is written, hence the separate buffer.
    Put32(out, 9);
    Put8(out, 0);
    Put16(out, static_cast<uint32_t>(p.size()));
    Put16(out, static_cast<uint32_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
  }
  for (const XmInstrument& ins : instruments) {
    // Instrument header size, from this field up to the sample header. Change any field below and
    // this number has to follow.
    Put32(out, 263);
    PutText(out, ins.name, 22);
    Put8(out, 0);
    Put16(out, 1);
    Put32(out, 40);
    // Every one of the 96 notes uses sample 0, the single sample that each instrument has.
    for (int i = 0; i < 96; ++i) Put8(out, 0);
    // Twelve points of tick and level take up their full space whatever the envelope's length; the
    // number really used is written after the panning envelope.
    for (int i = 0; i < 12; ++i) {
      bool used = i < static_cast<int>(ins.envelope.size());
      Put16(out, used ? static_cast<uint32_t>(ins.envelope[i].first) : 0);
      Put16(out, used ? static_cast<uint32_t>(ins.envelope[i].second) : 0);
    }
    for (int i = 0; i < 48; ++i) Put8(out, 0);  // panning envelope
    Put8(out, static_cast<uint32_t>(ins.envelope.size()));
    Put8(out, 0);
    for (int i = 0; i < 6; ++i) Put8(out, 0);  // sustain and loop points
    Put8(out, ins.envelope.empty() ? 0 : 1);  // volume envelope on
    Put8(out, 0);
    for (int i = 0; i < 4; ++i) Put8(out, 0);  // vibrato
    Put16(out, 0x400);                         // fade-out after a key off
    for (int i = 0; i < 22; ++i) Put8(out, 0);
    Put32(out, static_cast<uint32_t>(ins.sample.size()));
    // Loop start and loop length: a looping sample repeats from its first byte to its last.
    // Lengths are in bytes, which equals frames for 8-bit samples.
    Put32(out, 0);
    Put32(out, ins.loop ? static_cast<uint32_t>(ins.sample.size()) : 0);
    Put8(out, 64);
    Put8(out, 0);
    Put8(out, ins.loop ? 1 : 0);
    Put8(out, 128);
    Put8(out, 0);
    Put8(out, 0);
    PutText(out, ins.name, 22);
    int8_t previous = 0;
    for (int8_t v : ins.sample) {
      // XM stores the difference from the sample before, cut to 8 bits. The lead's step from 70 to
      // -70 is -140, which wraps to 116; a player adding in 8 bits gets 70 + 116 = 186, which is
      // -70 again.
      Put8(out, static_cast<uint8_t>(static_cast<int8_t>(v - previous)));
      previous = v;
    }
  }
  return out;
}

// A voice of a tune: the shape of one cycle of its wave (32 sample frames: middle C at the module's 8363
// Hz reference rate) and its volume envelope. Each tune has a lead and a bass of its own; the drums are
// shared.
struct Voice {
  std::string name;
  enum class Shape { Harmonics, Pulse, Saw, Triangle } shape = Shape::Harmonics;
  std::vector<double> harmonics;  // strengths of harmonics 1, 2, ... (Harmonics)
  double duty = 0.5;              // part of the cycle that is high (Pulse)
  std::vector<std::pair<int, int>> envelope;
};

// One cycle of the voice's wave without a constant part (no click where a note starts or stops), scaled
// to a root-mean-square level, but never beyond a peak: voices of any shape sound about as loud as each
// other and the mix of a tune keeps the headroom it always had.
std::vector<int8_t> Cycle(const Voice& voice, double rmsLevel, double peakLevel) {
  constexpr int Frames = 32;
  std::vector<double> wave(Frames);
  for (int n = 0; n < Frames; ++n) {
    const double p = static_cast<double>(n) / Frames;
    switch (voice.shape) {
      case Voice::Shape::Pulse: wave[n] = p < voice.duty ? 1.0 : -1.0; break;
      case Voice::Shape::Saw: wave[n] = 1.0 - 2.0 * p; break;
      case Voice::Shape::Triangle: wave[n] = p < 0.5 ? 4 * p - 1 : 3 - 4 * p; break;
      case Voice::Shape::Harmonics:
        wave[n] = 0;
        for (size_t k = 0; k < voice.harmonics.size(); ++k)
          wave[n] += voice.harmonics[k] * std::sin(2 * Pi * static_cast<double>(k + 1) * p);
        break;
    }
  }
  double mean = 0;
  for (double v : wave) mean += v / Frames;
  double sumSquares = 0, peak = 0;
  for (double& v : wave) {
    v -= mean;
    sumSquares += v * v / Frames;
    peak = std::max(peak, std::abs(v));
  }
  const double scale = std::min(rmsLevel / std::sqrt(sumSquares), peakLevel / peak);
  std::vector<int8_t> out;
  for (double v : wave) out.push_back(static_cast<int8_t>(std::lround(std::clamp(v * scale, -127.0, 127.0))));
  return out;
}

// Envelopes of the voices: a pluck that dies away, a held reed or pipe, a brass swell, the plain lead
// and bass the tunes began with.
const std::vector<std::pair<int, int>> kPluck = {{0, 64}, {3, 44}, {16, 18}, {60, 0}};
const std::vector<std::pair<int, int>> kHeld = {{0, 48}, {4, 60}, {40, 44}, {110, 0}};
const std::vector<std::pair<int, int>> kSwell = {{0, 36}, {4, 64}, {24, 46}, {90, 0}};
const std::vector<std::pair<int, int>> kLead = {{0, 64}, {6, 48}, {30, 24}, {90, 0}};
const std::vector<std::pair<int, int>> kBass = {{0, 64}, {20, 40}, {70, 0}};
const std::vector<std::pair<int, int>> kBassPluck = {{0, 64}, {8, 34}, {50, 0}};

std::vector<XmInstrument> Instruments(const Voice& leadVoice, const Voice& bassVoice) {
  XmInstrument lead{leadVoice.name, Cycle(leadVoice, 62, 92), true, leadVoice.envelope};
  XmInstrument bass{bassVoice.name, Cycle(bassVoice, 58, 92), true, bassVoice.envelope};
  XmInstrument kick{"kick", {}, false, {}};
  double phase = 0;
  for (int i = 0; i < 1600; ++i) {
    double t = i / 1600.0;
    phase += (140.0 - 100.0 * t) / 8363.0;
    kick.sample.push_back(static_cast<int8_t>(std::lround(std::sin(2 * Pi * phase) * 110 * (1 - t))));
  }
  XmInstrument snare{"snare", {}, false, {}};
  Noise noise(777);
  for (int i = 0; i < 1400; ++i) {
    double t = i / 1400.0;
    snare.sample.push_back(static_cast<int8_t>(std::lround(noise.Next() * 90 * (1 - t) * (1 - t))));
  }
  return {lead, bass, kick, snare};
}

struct Chord {
  int root;   // semitones above C
  bool minor;
};

// How a part of a song is played.
enum class PartStyle {
  Verse,   // the motif over the chords, bass on the beats, a quiet broken chord
  Chorus,  // busier drums, the bass walking in octaves, the motif an octave up on the strong steps
  Bridge,  // half time: long bass notes, the lead only on every other step, the broken chord running
};

// One part: every chord takes 16 rows; the lead follows the motif (shifted by `shift` steps) over the
// chord's notes, the bass plays its root, channel 2 the drums and channel 3 a broken chord.
std::vector<std::array<XmCell, Channels>> Part(const std::vector<Chord>& chords, const std::vector<int>& motif,
                                               int shift, PartStyle style) {
  std::vector<std::array<XmCell, Channels>> rows;
  for (size_t c = 0; c < chords.size(); ++c) {
    const Chord& chord = chords[c];
    const int third = chord.minor ? 3 : 4;
    // Semitones above the root, picked by the motif's values: 0 root, 1 third, 2 fifth, 3 octave,
    // and so on. In a motif, -1 leaves the cell empty so that the last note rings on, and -2
    // writes a key off.
    const int tones[8] = {0, third, 7, 12, 12 + third, 19, 24, -12};
    for (int r = 0; r < 16; ++r) {
      std::array<XmCell, Channels> row{};
      // The starting point in the motif moves on by shift with each chord: with shift 3, the first
      // chord starts at step 3 and the second at step 6. With shift 0, each starts at the
      // beginning. The motif must not be empty, because its size is the divisor.
      int m = motif[(r + static_cast<int>(c) * shift + shift) % motif.size()];
      bool leadStep = style != PartStyle::Bridge || r % 2 == 0;
      int lift = style == PartStyle::Chorus && r % 4 == 0 ? 12 : 0;
      if (leadStep && m >= 0) row[0] = {61 + chord.root + tones[m % 8] + lift, 1, style == PartStyle::Bridge ? 40 : 48};
      else if (leadStep && m == -2) row[0] = {97, 0, -1};
      switch (style) {
        case PartStyle::Verse:
          // The extra bass note on row 14 comes with every second chord and leads into the next
          // one.
          if (r == 0 || r == 8 || (r == 14 && c % 2)) row[1] = {37 + chord.root, 2, 56};
          if (r % 8 == 0 || r == 10) row[2] = {49, 3, 64};
          else if (r % 8 == 4) row[2] = {61, 4, 40};
          if (r % 2 == 0) row[3] = {49 + chord.root + tones[(r / 2) % 3], 1, 18};
          break;
        case PartStyle::Chorus:
          // Rows 0 and 8 take the low root, rows 4 and 12 the octave above it.
          if (r % 4 == 0) row[1] = {37 + chord.root + (r % 8 ? 12 : 0), 2, 56};
          // Row 14 would also match the snare test below, but the kick is checked first and takes
          // it. The snare is left with rows 2, 6 and 10, and row 6 is the loud one.
          if (r % 4 == 0 || r == 14) row[2] = {49, 3, 64};
          else if (r % 4 == 2) row[2] = {61, 4, r % 8 == 6 ? 44 : 24};
          if (r % 4 == 2) row[3] = {61 + chord.root + tones[(r / 4) % 3], 1, 20};
          break;
        case PartStyle::Bridge:
          if (r == 0) row[1] = {37 + chord.root, 2, 60};
          if (r == 0) row[2] = {49, 3, 56};
          else if (r == 8) row[2] = {61, 4, 36};
          // The index runs 0, 3, 2, 1 and repeats, so the broken chord goes root, octave, fifth,
          // third on every row.
          row[3] = {49 + chord.root + tones[(r * 3) % 4], 1, 16};
          break;
      }
      rows.push_back(row);
    }
  }
  return rows;
}

// A song of sections, each a whole number of 64-row patterns: verse, chorus, the verse again with the
// motif moved on, the chorus varied, a half-time bridge and the chorus once more before it loops (about
// 770 rows: a minute and more at the tempos used here). Progressions of four chords are played twice.
std::vector<uint8_t> Song(const std::string& name, int bpm, const std::vector<Chord>& verse,
                          const std::vector<Chord>& chorus, const std::vector<int>& motif,
                          const std::vector<int>& chorusMotif, int variation, const Voice& lead, const Voice& bass) {
  auto eight = [](std::vector<Chord> chords) {
    while (chords.size() % 8 != 0) chords.insert(chords.end(), chords.begin(), chords.end());
    return chords;
  };
  const std::vector<Chord> v = eight(verse), ch = eight(chorus);
  std::vector<Chord> bridge(v.rbegin(), v.rend());
  std::vector<XmPattern> patterns;
  // Cuts a part into patterns; returns the indices of its patterns.
  auto add = [&patterns](const std::vector<std::array<XmCell, Channels>>& rows) {
    std::vector<int> indices;
    for (size_t start = 0; start < rows.size(); start += Rows) {
      XmPattern p(rows.begin() + static_cast<std::ptrdiff_t>(start),
                  rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), start + Rows)));
      p.resize(Rows);
      indices.push_back(static_cast<int>(patterns.size()));
      patterns.push_back(p);
    }
    return indices;
  };
  const std::vector<int> verse1 = add(Part(v, motif, 0, PartStyle::Verse));
  const std::vector<int> chorus1 = add(Part(ch, chorusMotif, variation, PartStyle::Chorus));
  const std::vector<int> verse2 = add(Part(v, motif, variation + 5, PartStyle::Verse));
  const std::vector<int> chorus2 = add(Part(ch, chorusMotif, variation + 3, PartStyle::Chorus));
  const std::vector<int> bridge1 = add(Part(bridge, motif, variation + 1, PartStyle::Bridge));
  std::vector<int> order;
  for (const std::vector<int>* section : {&verse1, &chorus1, &verse2, &chorus2, &bridge1, &chorus1})
    order.insert(order.end(), section->begin(), section->end());
  return WriteXm(name, bpm, patterns, order, Instruments(lead, bass));
}

}  // namespace

void AddMusic(AssetSet& assets) {
  const Chord C{0, false}, Dm{2, true}, Em{4, true}, F{5, false}, G{7, false}, Am{9, true};
  const std::vector<int> happy = {0, -1, 2, 1, 2, -1, 3, -2, 2, -1, 1, 0, 1, -1, 2, -2};
  const std::vector<int> bouncy = {0, 2, 1, 2, 3, 2, 1, 2, 0, -1, 2, -1, 4, 3, 2, -2};
  const std::vector<int> calm = {2, -1, -1, 1, 0, -1, -1, -2, 3, -1, 2, -1, 1, -1, -1, -2};
  const std::vector<int> busy = {0, 1, 2, 3, 2, 1, 0, 1, 2, 4, 3, 2, 1, 2, 3, -2};
  using Shape = Voice::Shape;
  // Leads: a bright square, a brass swell, a soft flute, a hollow clarinet, a pipe organ, a nasal thin
  // pulse, a wider pulse and a plucked saw. Basses: triangle, an octave bass, an organ pedal, a reedy
  // fifth, a saw bass, a pulse bass, a square bass, a reed.
  const Voice square{"square lead", Shape::Pulse, {}, 0.5, kLead};
  const Voice brass{"brass lead", Shape::Harmonics, {1, 1, 0.8, 0.3, 0.1}, 0.5, kSwell};
  const Voice flute{"flute lead", Shape::Harmonics, {1, 0.25, 0.08}, 0.5, kHeld};
  const Voice clarinet{"clarinet lead", Shape::Harmonics, {1, 0, 0.75, 0, 0.5, 0, 0.25}, 0.5, kHeld};
  const Voice organ{"organ lead", Shape::Harmonics, {1, 0.6, 0, 0.5, 0, 0, 0, 0.3}, 0.5, kHeld};
  const Voice thin{"thin pulse lead", Shape::Pulse, {}, 0.125, kLead};
  const Voice wide{"pulse lead", Shape::Pulse, {}, 0.25, kPluck};
  const Voice saw{"plucked saw lead", Shape::Saw, {}, 0.5, kPluck};
  const Voice triangle{"triangle bass", Shape::Triangle, {}, 0.5, kBass};
  const Voice octave{"octave bass", Shape::Harmonics, {1, 0.8}, 0.5, kBass};
  const Voice pedal{"organ bass", Shape::Harmonics, {1, 0, 0, 0.6}, 0.5, kBass};
  const Voice fifth{"fifth bass", Shape::Harmonics, {1, 0.3, 0.9}, 0.5, kBassPluck};
  const Voice sawBass{"saw bass", Shape::Harmonics, {1, 0.5, 0.33}, 0.5, kBassPluck};
  const Voice pulseBass{"pulse bass", Shape::Pulse, {}, 0.3, kBassPluck};
  const Voice squareBass{"square bass", Shape::Harmonics, {1, 0, 0.45, 0, 0.2}, 0.5, kBass};
  const Voice reed{"reed bass", Shape::Harmonics, {0.6, 1, 0.3}, 0.5, kBass};
  assets.Put("music/quimbel_title.xm", Song("Quimbel", 125, {C, Am, F, G, C, Am, Dm, G}, {F, G, Em, Am, F, G, C, C},
                                            happy, bouncy, 3, square, triangle));
  assets.Put("music/level.xm", Song("Level", 140, {C, F, G, C, F, G, C, C}, {Am, F, C, G}, bouncy, happy, 5, brass, octave));
  assets.Put("music/nameenter.xm", Song("Name", 110, {C, Em, F, G}, {Am, F, C, G}, calm, happy, 2, flute, pedal));
  assets.Put("music/puzzle.xm", Song("Puzzle", 130, {Am, F, C, G, Am, F, G, G}, {F, G, C, Am, F, G, Em, Am}, busy,
                                     calm, 3, clarinet, fifth));
  assets.Put("music/memory.xm",
             Song("Memory", 120, {Dm, G, C, Am, Dm, G, C, C}, {F, C, G, Am}, happy, busy, 7, organ, sawBass));
  assets.Put("music/picker.xm",
             Song("Picker", 150, {C, G, Am, F}, {Dm, G, Em, Am, Dm, G, C, C}, busy, bouncy, 5, thin, pulseBass));
  assets.Put("music/selector.xm",
             Song("Selector", 145, {F, G, Em, Am, F, G, C, C}, {C, Am, Dm, G}, bouncy, busy, 1, wide, squareBass));
  assets.Put("music/balloon.xm",
             Song("Balloon", 140, {F, G, Em, Am}, {C, G, F, C, Dm, Em, F, G}, bouncy, happy, 3, saw, reed));
}
