/*
 * Runs a sine wave through libvorbis and libogg and gathers the finished pages in one byte vector.
 * The three header packets are paged out first, then samples go in by pieces of up to 1024 frames.
 * After each piece, ready blocks are drained into packets and packets into pages. Once all frames
 * are in, a zero-length write makes the encoder finish, and the last page ends the loop.
 */
#include "tools/format_writers/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {
void Append(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}
}  // namespace

std::vector<uint8_t> MakeOggTone(int rate, int channels, int milliseconds, double frequency, double amplitude) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  // A rate and channel count the encoder has no mode for gives an empty result; only info needs
  // clearing this early.
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 12345);  // a fixed serial keeps the output the same run after run

  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  // Flushing closes the header pages even when part-filled, because Vorbis audio must start on a
  // fresh page.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

  // The product is taken in 64 bits so long tones don't overflow int, and the division rounds
  // down: 44100 Hz for 15 ms gives 661 frames.
  const long total = static_cast<long>(static_cast<int64_t>(rate) * milliseconds / 1000);
  const double step = 2.0 * M_PI * frequency / rate;
  long written = 0;
  bool end = false;
  while (!end) {
    long count = std::min<long>(1024, total - written);
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      for (long i = 0; i < count; ++i) {
        // The phase comes from the index in the whole tone, so the wave has no jump between
        // pieces.
        float v = static_cast<float>(amplitude * std::sin(step * static_cast<double>(written + i)));
        for (int c = 0; c < channels; ++c) buffer[c][i] = v;
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(count));
      written += count;
    } else {
      vorbis_analysis_wrote(&dsp, 0);  // end of stream
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          Append(out, page);
          if (ogg_page_eos(&page)) end = true;
        }
      }
    }
    // Without an end page after the zero-length write, what is left is flushed and the loop
    // stopped, or it would never end.
    if (count <= 0 && !end) {
      while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);
      end = true;
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}
