// A fixed ring of interleaved 16-bit frames between the decoder thread (writer) and the mixer (reader). The
// storage is allocated once when the source is created; both ends run under the mixer's lock, so the ring itself
// needs no atomics.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

class AudioRing {
public:
  void Allocate(int frames, int channels) {
    channels_ = channels;
    capacity_ = std::max(frames, 1);
    data_.assign(static_cast<size_t>(capacity_) * static_cast<size_t>(channels_), 0);
    Clear();
  }
  void Clear() { read_ = write_ = 0; }
  int Channels() const { return channels_; }
  int Capacity() const { return capacity_; }
  int Available() const { return static_cast<int>(write_ - read_); }
  int Free() const { return capacity_ - Available(); }

  // Appends up to frames frames; returns how many fitted.
  int Write(const int16_t* frames, int count) {
    count = std::min(count, Free());
    for (int done = 0; done < count;) {
      int at = static_cast<int>(write_ % capacity_);
      int run = std::min(count - done, capacity_ - at);
      std::memcpy(&data_[static_cast<size_t>(at) * channels_], frames + static_cast<size_t>(done) * channels_,
                  sizeof(int16_t) * static_cast<size_t>(run) * channels_);
      done += run;
      write_ += run;
    }
    return count;
  }

  // The longest contiguous run of readable frames (at most count); Consume moves past it.
  const int16_t* Peek(int count, int* run) const {
    int at = static_cast<int>(read_ % capacity_);
    *run = std::min({count, Available(), capacity_ - at});
    return &data_[static_cast<size_t>(at) * channels_];
  }
  void Consume(int count) { read_ += count; }

private:
  std::vector<int16_t> data_;
  int channels_ = 1;
  int capacity_ = 1;
  int64_t read_ = 0;
  int64_t write_ = 0;
};
