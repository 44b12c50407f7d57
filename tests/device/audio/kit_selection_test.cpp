// Which kit the engine reaches: the recording kit on the headless backend unless one was selected explicitly.
#include <gtest/gtest.h>

#include "device/audio_kit.h"
#include "device/headless/audio_recording_kit.h"
#include "device/headless/headless.h"

namespace {

TEST(AudioKitSelection, KitFollowsTheBackendUnlessSelected) {
  HeadlessReset();
  SelectAudioKit(nullptr);
  EXPECT_EQ(GetAudioKit(), HeadlessAudioKit());

  RecordingAudioKit mine;
  SelectAudioKit(&mine);
  EXPECT_EQ(GetAudioKit(), &mine);
  HeadlessReset();
  EXPECT_EQ(GetAudioKit(), &mine);

  SelectAudioKit(nullptr);
  EXPECT_EQ(GetAudioKit(), HeadlessAudioKit());
}

}  // namespace
