// The audio mixer: one second of output with all 48 channels busy plus a playing module, as a share of one core
// (core_percent: 100 would be exactly real time). Beside it, what a user of SDL would otherwise write (SDL's own
// SDL_MixAudioFormat over the same 48 buffers), the module alone, and the bare copy of the same sample bytes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "device/sdl/audio_mixer_kit.h"
#include "tools/format_writers/module_writer.h"
#include "tools/format_writers/wav_writer.h"

namespace {

constexpr int Channels = 48;
constexpr int BufferFrames = 1024;

struct Setup {
  int mixerType;
  int rate;
};
const Setup kSetups[] = {{AudioMixerQualityMono, 22050}, {AudioMixerQualityAutodetect, 44100}};

void ReportShareOfCore(benchmark::State& state, double seconds) {
  // Each iteration makes one second of audio.
  state.counters["core_percent"] = 100.0 * seconds / static_cast<double>(state.iterations());
}

// Every channel loops its own 0.37 s sample at a different volume; the module loops as well.
void BM_Mixer48ChannelsAndModule(benchmark::State& state) {
  const Setup& setup = kSetups[state.range(0)];
  const bool withModule = state.range(1) != 0;
  MixerAudioKit kit(MixerAudioKit::Output::Manual);
  kit.SelectMixer(setup.mixerType);
  if (!kit.Init(setup.rate, Channels, 0)) {
    state.SkipWithError("init failed");
    return;
  }
  std::vector<std::vector<uint8_t>> wavs;
  for (int c = 0; c < Channels; ++c) {
    std::vector<int> values(8192);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>((i * (c + 3) * 37) % 20000) - 10000;
    wavs.push_back(MakeWav(22050, 1, 16, values));
    AudioSample* sample = kit.LoadSample(AudioSampleUnmanaged, wavs.back().data(), AudioModeSampleFromMemory, 0,
                                         static_cast<int>(wavs.back().size()));
    int channel = kit.PlaySample(AudioAnyChannel, sample, nullptr, true);
    kit.SetLoopMode(channel, AudioLoopNormal);
    kit.SetChannelVolume(channel, 40 + c * 4);
    kit.SetChannelPaused(channel, false);
  }
  std::vector<uint8_t> xm = MakeXm();
  if (withModule) {
    AudioModule* module = kit.LoadModule(xm.data(), 0, static_cast<int>(xm.size()), AudioModeMusicFromMemory, nullptr);
    kit.SetModuleMasterVolume(module, 192);
    kit.StartModule(module);
  }
  std::vector<int16_t> out(static_cast<size_t>(BufferFrames) * kit.OutputChannels());
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int done = 0; done < setup.rate; done += BufferFrames) kit.RenderManual(out.data(), BufferFrames);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(out.data());
  }
  ReportShareOfCore(state, seconds);
}
BENCHMARK(BM_Mixer48ChannelsAndModule)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"setup", "module"})
    ->Unit(benchmark::kMicrosecond);

// The same 48 buffers mixed with SDL's own routine, the way an SDL program without a mixer of its own would.
void BM_SdlMixAudioFormat48(benchmark::State& state) {
  const Setup& setup = kSetups[state.range(0)];
  const int outputChannels = setup.mixerType == AudioMixerQualityMono ? 1 : 2;
  const int values = BufferFrames * outputChannels;
  std::vector<std::vector<int16_t>> sources(Channels, std::vector<int16_t>(static_cast<size_t>(values)));
  for (int c = 0; c < Channels; ++c)
    for (int i = 0; i < values; ++i) sources[c][i] = static_cast<int16_t>((i * (c + 3) * 37) % 20000 - 10000);
  std::vector<int16_t> out(static_cast<size_t>(values));
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int done = 0; done < setup.rate; done += BufferFrames) {
      std::memset(out.data(), 0, out.size() * sizeof(int16_t));
      for (int c = 0; c < Channels; ++c)
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(sources[c].data()),
                           AUDIO_S16SYS, static_cast<Uint32>(values * sizeof(int16_t)), (40 + c * 4) / 2);
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(out.data());
  }
  ReportShareOfCore(state, seconds);
}
BENCHMARK(BM_SdlMixAudioFormat48)->Arg(0)->Arg(1)->ArgName("setup")->Unit(benchmark::kMicrosecond);

// The physical limit: copying the 48 channels' bytes of one second once.
void BM_Memcpy48Channels(benchmark::State& state) {
  const Setup& setup = kSetups[state.range(0)];
  const int outputChannels = setup.mixerType == AudioMixerQualityMono ? 1 : 2;
  const size_t bytes = static_cast<size_t>(BufferFrames) * outputChannels * sizeof(int16_t);
  std::vector<std::vector<uint8_t>> sources(Channels, std::vector<uint8_t>(bytes, 1));
  std::vector<uint8_t> out(bytes);
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int done = 0; done < setup.rate; done += BufferFrames)
      for (int c = 0; c < Channels; ++c) {
        std::memcpy(out.data(), sources[c].data(), bytes);
        benchmark::ClobberMemory();
      }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(out.data());
  }
  ReportShareOfCore(state, seconds);
}
BENCHMARK(BM_Memcpy48Channels)->Arg(0)->Arg(1)->ArgName("setup")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
