// Sprites: frames, copies, the animation machine and the draw rectangle.
#include "velmar/gfx/sprite.h"

#include <cmath>
#include <string>

#include "gfx_fixture.h"
#include "velmar/gfx/fixed_sin.h"

namespace {

// Angles are 16.16 fixed point degrees: Deg(30) is 1966080. The product is an int, so whole
// degrees must stay below 32768.
constexpr Fixed16 Deg(int d) { return d * 65536; }

class SpriteTest : public GfxTest {
 protected:
  // 4 pixels wide, eight 8-pixel stripes; every pixel holds its frame number.
  SpriteDef* EightFrames(std::vector<AnimSpec> anims = {}) {
    // Frame n covers rows 8n to 8n + 7, so the pixel at a frame's offset tells which frame that
    // offset really points to.
    Image* image = MakeImage(4, 64, [](int, int y) { return static_cast<Rgb565>(y / 8); });
    return MakeDef(image, 8, 0, anims);
  }
};

// Without a description there are no frames or animations to choose from, so the calls below have
// to return without touching the state, even for the random frame -1.
TEST_F(SpriteTest, EmptySpriteHasNoExtent) {
  Sprite sprite;
  EXPECT_EQ(sprite.description, nullptr);
  EXPECT_EQ(sprite.w, 0);
  EXPECT_EQ(sprite.h, 0);
  EXPECT_EQ(sprite.zoom, ZoomOne);
  EXPECT_EQ(sprite.alpha, AlphaOpaque);
  EXPECT_EQ(sprite.animation, SpriteNoAnimation);
  sprite.SetFrame(2);
  sprite.SetFrame(-1);
  EXPECT_EQ(sprite.frame, 0);
  sprite.PlayAnimation("walk");
  sprite.UpdateAnimation();
  EXPECT_EQ(sprite.animation, SpriteNoAnimation);
}

TEST_F(SpriteTest, FramesAreStripes) {
  Sprite sprite;
  UseDef(&sprite, EightFrames());
  EXPECT_EQ(sprite.w, 4);
  EXPECT_EQ(sprite.h, 8);
  EXPECT_EQ(sprite.frame, 0);
  sprite.SetFrame(5);
  EXPECT_EQ(sprite.frame, 5);
  // The offset counts pixels, not bytes: five stripes of 4 x 8 give 160, and the pixel there must
  // read 5.
  EXPECT_EQ(sprite.frameOffset, 5 * 4 * 8);
  EXPECT_EQ(sprite.GetImage()->pixels[sprite.frameOffset], 5);
  // Out of range and negative frames are ignored.
  for (int bad : {8, 9, -2, 1000}) {
    sprite.SetFrame(bad);
    EXPECT_EQ(sprite.frame, 5) << bad;
    EXPECT_EQ(sprite.frameOffset, 5 * 4 * 8);
  }
  // -1 picks a frame in range.
  std::vector<int> seen(8, 0);
  // With 400 fairly even picks from eight frames, missing one by chance is practically impossible,
  // so a gap in seen means the pick does not cover the range.
  for (int i = 0; i < 400; ++i) {
    sprite.SetFrame(-1);
    ASSERT_GE(sprite.frame, 0);
    ASSERT_LT(sprite.frame, 8);
    EXPECT_EQ(sprite.frameOffset, sprite.frame * 32);
    seen[sprite.frame] = 1;
  }
  for (int f = 0; f < 8; ++f) EXPECT_TRUE(seen[f]) << f;
}

TEST_F(SpriteTest, WithoutStripesOrFramesSetFrameDoesNothing) {
  Sprite whole;
  // A stripe height of 0 means the whole picture is one frame. Frame 1 does not exist and a random
  // pick can only give 0 again, so the sprite must not become dirty.
  UseDef(&whole, MakeDef(MakeImage(4, 64, [](int, int) { return Rgb565(7); }), 0));
  EXPECT_EQ(whole.h, 64);
  whole.SetFrame(1);
  whole.SetFrame(-1);
  EXPECT_EQ(whole.frame, 0);
  EXPECT_EQ(whole.dirty, 0);

  // Stripes taller than the picture: no frame at all, so a random pick has nothing to choose from.
  Sprite tall;
  // 6 rows / 8 per stripe is 0 in whole numbers, so there is no frame to show. The sprite reports
  // frame -1, and its offset stays at 0, inside the picture.
  UseDef(&tall, MakeDef(MakeImage(4, 6, [](int, int) { return Rgb565(7); }), 8));
  tall.SetFrame(-1);
  tall.SetFrame(0);
  EXPECT_EQ(tall.frame, -1);
  EXPECT_EQ(tall.frameOffset, 0);
}

// The copy shares the description and takes frame, alpha, zoom, angle and flags. Position, running
// animation, layer and dirty state start afresh. The frame is still 3 because PlayAnimation
// changes nothing visible until the next tick.
TEST_F(SpriteTest, CopyKeepsTheLookButNotThePlace) {
  Sprite source;
  UseDef(&source, EightFrames({{"walk", 0, nullptr, "AB", nullptr}}));
  source.SetFrame(3);
  source.SetPosition(10, 20, 5);
  source.SetAlpha(12);
  source.SetZoom(2048);
  source.SetAngle(Deg(30));
  source.AddFlags(TRANS_COLOR);
  source.PlayAnimation("walk");
  Sprite copy(source);
  EXPECT_EQ(copy.description, source.description);
  EXPECT_EQ(copy.frame, 3);
  EXPECT_EQ(copy.frameOffset, 3 * 32);
  EXPECT_EQ(copy.alpha, 12);
  EXPECT_EQ(copy.zoom, 2048);
  EXPECT_EQ(copy.angle, Deg(30));
  EXPECT_EQ(copy.flags, static_cast<uint32_t>(TRANS_COLOR));
  EXPECT_EQ(copy.x, 0);
  EXPECT_EQ(copy.y, 0);
  EXPECT_EQ(copy.z, 0u);
  EXPECT_EQ(copy.animation, SpriteNoAnimation);
  EXPECT_EQ(copy.layer, nullptr);
  EXPECT_EQ(copy.dirty, 0);
}

// One step of an animation script: an action before the tick, then the frame and animation after it.
struct Step {
  const char* play;  // animation to play before the tick, "" none, "!" stop
  int frame;
  int animation;
};

// Each step does its action, then one tick, then compares. An empty name means no call at all,
// which matters because playing an unknown name would clear the queue. Ticks are counted from 1 in
// the messages.
void RunSteps(Sprite* sprite, const std::vector<Step>& steps, const char* label) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (std::string(s.play) == "!") {
      sprite->StopAnimation();
    } else if (s.play[0] != 0) {
      sprite->PlayAnimation(s.play);
    }
    sprite->UpdateAnimation();
    EXPECT_EQ(sprite->frame, s.frame) << label << " tick " << i + 1;
    EXPECT_EQ(sprite->animation, s.animation) << label << " tick " << i + 1;
  }
}

TEST_F(SpriteTest, AnimationFrameTable) {
  // A row holds name, delay, intro, loop and outro, and letter A stands for frame 0. So walk shows
  // frames 0 and 1 once, repeats 2 and 3, and leaves through 4.
  const std::vector<AnimSpec> anims = {
      {"walk", 0, "AB", "CD", "E"},  // 0
      {"jump", 0, "F", "G", "H"},    // 1
      {"slow", 2, nullptr, "AB", nullptr},  // 2
      {"once", 0, nullptr, nullptr, "CB"},  // 3
      {"bare", 0, nullptr, nullptr, nullptr},  // 4
      {"odd", 0, nullptr, "A?ZB", nullptr},  // 5: "?" and "Z" name no frame
  };
  struct Script {
    const char* label;
    std::vector<Step> steps;
  };
  // A stop or a new name is queued, and the current pass runs to its end first. In the first
  // script the stop comes at C, so D still plays before the outro E. The queued value takes over
  // on the outro's last letter, which is why frame 4 already shows the stop marker or animation 1.
  // During the intro a queued name skips the loop altogether. A letter without a frame still uses
  // up its tick, so "A?ZB" holds frame 0 for three ticks.
  const Script scripts[] = {
      {"intro, loop, stop, outro",
       {{"walk", 0, 0}, {"", 1, 0}, {"", 2, 0}, {"", 3, 0}, {"", 2, 0}, {"", 3, 0},
        {"!", 2, 0}, {"", 3, 0}, {"", 4, SpriteStopMarker}, {"", 4, SpriteNoAnimation},
        {"", 4, SpriteNoAnimation}}},
      {"stop in the middle of a loop pass",
       {{"walk", 0, 0}, {"", 1, 0}, {"", 2, 0}, {"!", 3, 0}, {"", 4, SpriteStopMarker},
        {"", 4, SpriteNoAnimation}}},
      {"queued behind the running one",
       {{"walk", 0, 0}, {"", 1, 0}, {"", 2, 0}, {"jump", 3, 0}, {"", 4, 1}, {"", 5, 1}, {"", 6, 1},
        {"", 6, 1}}},
      {"queued during the intro goes to the outro",
       {{"walk", 0, 0}, {"jump", 1, 0}, {"", 4, 1}, {"", 5, 1}}},
      {"unknown name clears the queue",
       {{"walk", 0, 0}, {"", 1, 0}, {"jump", 2, 0}, {"nothing", 3, 0}, {"", 2, 0}, {"", 3, 0}}},
      {"unknown name cancels a queued stop",
       {{"walk", 0, 0}, {"", 1, 0}, {"!", 2, 0}, {"Nothing", 3, 0}, {"", 2, 0}}},
      {"names ignore case", {{"WaLk", 0, 0}, {"", 1, 0}}},
      {"delay keeps a frame delay + 1 ticks",
       {{"slow", 0, 2}, {"", 0, 2}, {"", 0, 2}, {"", 1, 2}, {"", 1, 2}, {"", 1, 2}, {"", 0, 2}}},
      {"outro only plays once", {{"once", 2, 3}, {"", 1, SpriteNoAnimation}, {"", 1, SpriteNoAnimation}}},
      {"no sequences ends at once", {{"bare", 0, SpriteNoAnimation}}},
      {"letters that name no frame are skipped", {{"odd", 0, 5}, {"", 0, 5}, {"", 0, 5}, {"", 1, 5}, {"", 0, 5}}},
  };
  // A fresh sprite for each script keeps a queue, delay or position left by one from reaching the
  // next.
  for (const Script& script : scripts) {
    Sprite sprite;
    UseDef(&sprite, EightFrames(anims));
    RunSteps(&sprite, script.steps, script.label);
  }
}

// The delay of the new animation counts from the switch. Tick 2 shows A and switches, ticks 3 and
// 4 use up the delay of 2, and tick 5 shows B, frame 1.
TEST_F(SpriteTest, QueuedAnimationStartsWithItsOwnDelay) {
  Sprite sprite;
  UseDef(&sprite, EightFrames({{"walk", 0, nullptr, "A", nullptr}, {"slow", 2, nullptr, "BC", nullptr}}));
  sprite.PlayAnimation("walk");
  sprite.UpdateAnimation();  // A; the loop ends and repeats
  sprite.PlayAnimation("slow");
  sprite.UpdateAnimation();  // A again; the pass ends with a queue and no outro: switch, delay 2
  EXPECT_EQ(sprite.animation, 1);
  EXPECT_EQ(sprite.frame, 0);
  sprite.UpdateAnimation();
  sprite.UpdateAnimation();
  EXPECT_EQ(sprite.frame, 0);
  sprite.UpdateAnimation();
  EXPECT_EQ(sprite.frame, 1);
}

TEST_F(SpriteTest, LongSequencesPlayToTheEnd) {
  // 300 letters: positions beyond 127 must still index the sequence.
  std::string loop;
  // The step of 7 / 3 in whole numbers gives an uneven pattern (A, C, E, H, B and so on), so a
  // position that is off by a few letters shows up as a wrong frame.
  for (int i = 0; i < 300; ++i) loop += static_cast<char>('A' + (i * 7 / 3) % 8);
  Sprite sprite;
  UseDef(&sprite, EightFrames({{"long", 0, nullptr, loop.c_str(), nullptr}}));
  sprite.PlayAnimation("long");
  // With delay 0 each tick takes one letter, so 700 ticks cover two full passes and 100 letters of
  // a third, including the wrap from letter 299 back to 0.
  for (int tick = 0; tick < 700; ++tick) {
    sprite.UpdateAnimation();
    int expected = (loop[tick % 300] - 'A');
    // Consecutive equal letters leave the frame as it was, which is the same value.
    ASSERT_EQ(sprite.frame, expected) << "tick " << tick;
    ASSERT_EQ(sprite.animation, 0);
  }
}

TEST_F(SpriteTest, AnimationIndexFromAnEarlierDescriptionIsDropped) {
  Sprite sprite;
  UseDef(&sprite, EightFrames({{"a", 0, nullptr, "AB", nullptr}, {"b", 0, nullptr, "CD", nullptr}}));
  sprite.PlayAnimation("b");
  sprite.UpdateAnimation();
  ASSERT_EQ(sprite.animation, 1);
  // A new description with a single animation; the state is kept, as a reload keeps it.
  SpriteDef* other = EightFrames({{"a", 0, nullptr, "AB", nullptr}});
  // The swap is done by hand so that the animation state survives it. The sprite needs its own
  // reference to the new description, because it releases whatever it holds when it is destroyed.
  gSpriteDefCache->AddRef(other);
  gSpriteDefCache->Release(sprite.description);
  sprite.description = other;
  // Index 1 was valid in the old description, but the new one has just index 0. The tick has to
  // check the index before using it, and then ends the animation.
  sprite.UpdateAnimation();
  EXPECT_EQ(sprite.animation, SpriteNoAnimation);
}

// StepAlpha clamps to 0 through 32 and returns 1 only if the value changed: 32 + 5 stays 32 and
// gives 0, while 32 - 40 becomes 0 and gives 1. SetAlpha does not clamp in this way but keeps the
// low 8 bits, so 265 becomes 9.
TEST_F(SpriteTest, StepAlphaAndSetters) {
  Sprite sprite;
  UseDef(&sprite, EightFrames());
  EXPECT_EQ(sprite.StepAlpha(5), 0);  // already 32
  EXPECT_EQ(sprite.StepAlpha(-40), 1);
  EXPECT_EQ(sprite.alpha, 0);
  EXPECT_EQ(sprite.StepAlpha(-1), 0);
  EXPECT_EQ(sprite.StepAlpha(7), 1);
  EXPECT_EQ(sprite.alpha, 7);
  sprite.SetAlpha(256 + 9);  // low 8 bits
  EXPECT_EQ(sprite.alpha, 9);
  sprite.SetPosition(3, 4, 5);
  // KeepCoord leaves a coordinate as it is, so y can change while x and z stay.
  sprite.SetPosition(KeepCoord, 40, KeepCoord);
  EXPECT_EQ(sprite.x, 3);
  EXPECT_EQ(sprite.y, 40);
  EXPECT_EQ(sprite.z, 5u);
  sprite.SetVisible(false);
  EXPECT_FALSE(sprite.IsVisible());
  EXPECT_TRUE(sprite.flags & INVISIBLE);
  sprite.SetVisible(true);
  EXPECT_TRUE(sprite.IsVisible());
}

// The draw rectangle, computed by hand from the placement rules.
struct RectCase {
  const char* label;
  uint32_t flags;
  int32_t w, h, zoom;
  Fixed16 angle;
  int32_t ox, oy;
  Rect expected;
};

TEST_F(SpriteTest, DrawRectTable) {
  // With the sprite at (50, 40), a zoomed box gets two spare pixels: 20 x 10 at 200% is 40 + 2 by
  // 20 + 2, so it ends at (92, 62). Two anchor bits on one axis cancel out and act like none. A
  // turned box lies around the position instead: a 20 x 10 frame at 90 degrees is 20 tall and
  // needs rows 30 to 50, which 29 to 51 holds.
  const RectCase cases[] = {
      {"top left", 0, 20, 10, 1024, 0, 0, 0, {50, 40, 70, 50}},
      {"origin", 0, 20, 10, 1024, 0, 5, -3, {45, 43, 65, 53}},
      {"right", GRAB_RIGHT, 20, 10, 1024, 0, 0, 0, {30, 40, 50, 50}},
      {"bottom", GRAB_BOTTOM, 20, 10, 1024, 0, 0, 0, {50, 30, 70, 40}},
      {"hcenter is one wider", GRAB_HCENTER, 20, 10, 1024, 0, 0, 0, {40, 40, 61, 50}},
      {"vcenter is one taller", GRAB_VCENTER, 20, 10, 1024, 0, 0, 0, {50, 35, 70, 46}},
      {"center", GRAB_CENTER, 20, 10, 1024, 0, 0, 0, {40, 35, 61, 46}},
      {"both horizontal bits", GRAB_RIGHT | GRAB_HCENTER, 20, 10, 1024, 0, 0, 0, {50, 40, 70, 50}},
      {"both vertical bits", GRAB_BOTTOM | GRAB_VCENTER, 20, 10, 1024, 0, 0, 0, {50, 40, 70, 50}},
      {"zoom ignored unscaled", 0, 20, 10, 2048, Deg(45), 0, 0, {50, 40, 70, 50}},
      {"zoomed 200%", RZ_ZOOMED, 20, 10, 2048, 0, 0, 0, {50, 40, 92, 62}},
      {"zoomed 150%", RZ_ZOOMED, 20, 10, 1536, 0, 0, 0, {50, 40, 82, 57}},
      {"hq zoomed 50% centred", RZ_HQZOOMED | GRAB_CENTER, 20, 10, 512, 0, 0, 0, {44, 36, 57, 44}},
      {"zoomed right bottom", RZ_ZOOMED | GRAB_RIGHT | GRAB_BOTTOM, 20, 10, 2048, 0, 0, 0, {8, 18, 50, 40}},
      {"turned 45", RZ_ROTOZOOMED, 20, 20, 1024, Deg(45), 0, 0, {34, 24, 67, 57}},
      // Negative angles are judged like the same turn folded into 0..180 degrees.
      {"turned -45", RZ_ROTOZOOMED, 20, 20, 1024, Deg(-45), 0, 0, {34, 24, 67, 57}},
      {"turned -135", RZ_ROTOZOOMED, 20, 20, 1024, Deg(-135), 0, 0, {34, 24, 67, 57}},
      {"turned 15", RZ_ROTOZOOMED, 20, 10, 1024, Deg(15), 0, 0, {34, 31, 67, 49}},
      {"turned 0 at 200%", RZ_ROTOZOOMED, 20, 10, 2048, 0, 0, 0, {22, 26, 78, 55}},
      // A quarter turn of a wide frame is taller than the estimate: the turned box is held.
      {"turned 90", RZ_ROTOZOOMED, 20, 10, 1024, Deg(90), 0, 0, {34, 29, 67, 51}},
      {"turned -90", RZ_ROTOZOOMED, 20, 10, 1024, Deg(-90), 0, 0, {34, 29, 67, 51}},
      // Zoomed and turned bits together at 100 % are drawn unscaled at the anchor: that box is held.
      {"combination at 100%", RZ_ZOOMED | RZ_ROTOZOOMED, 20, 10, 1024, 0, 0, 0, {36, 32, 70, 50}},
  };
  for (const RectCase& c : cases) {
    Image* image = MakeImage(c.w, c.h, [](int, int) { return Rgb565(1); });
    Sprite sprite;
    UseDef(&sprite, MakeDef(image, 0));
    // The fields are written directly and after UseDef, so each row's values stand as given. Zoom
    // and angle count only if the matching flag is set.
    sprite.flags = c.flags;
    sprite.zoom = c.zoom;
    sprite.angle = c.angle;
    sprite.x = 50;
    sprite.y = 40;
    Rect r;
    // The return value repeats the right edge and must agree with the rectangle.
    int32_t right = sprite.GetDrawRect(&r, c.ox, c.oy);
    EXPECT_EQ(r.left, c.expected.left) << c.label;
    EXPECT_EQ(r.top, c.expected.top) << c.label;
    EXPECT_EQ(r.right, c.expected.right) << c.label;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.label;
    EXPECT_EQ(right, r.right) << c.label;
  }
}

// The turned rectangle holds the turned frame at every angle, negative ones included, and whatever the
// proportions: the corners of the frame, turned and scaled, lie inside it.
TEST_F(SpriteTest, TurnedRectHoldsTheTurnedFrame) {
  // The sizes include very flat, very tall and single-pixel frames, since a box estimated from one
  // side alone would fail on those.
  const int sizes[][2] = {{20, 20}, {40, 6}, {6, 40}, {1, 1}, {33, 17}};
  const int zooms[] = {256, 1024, 1536, 3000};
  for (const auto& size : sizes) {
    Image* image = MakeImage(size[0], size[1], [](int, int) { return Rgb565(1); });
    SpriteDef* def = MakeDef(image, 0);
    for (int zoom : zooms) {
      // Two full turns each way in steps of 5 degrees also cover angles that have to be folded
      // more than once.
      for (int deg = -720; deg <= 720; deg += 5) {
        Sprite sprite;
        UseDef(&sprite, def);
        sprite.flags = RZ_ROTOZOOMED;
        sprite.zoom = zoom;
        // The extra 1234, about 0.02 degrees, keeps the angles off whole degrees, so the fraction
        // takes part in the calculation. The floating-point angle below adds the same amount.
        sprite.angle = Deg(deg) + 1234;
        sprite.x = 100;
        sprite.y = 100;
        Rect r;
        sprite.GetDrawRect(&r, 0, 0);
        double a = (deg + 1234.0 / 65536.0) * 3.14159265358979323846 / 180.0;
        double s = zoom / 1024.0;
        // Half the width of the turned frame is the sum of both sides projected on the x axis. For
        // 40 x 6 near 90 degrees at zoom 1024 that is about 3 across and 20 down.
        double hx = (std::fabs(std::cos(a)) * size[0] + std::fabs(std::sin(a)) * size[1]) * s / 2;
        double hy = (std::fabs(std::sin(a)) * size[0] + std::fabs(std::cos(a)) * size[1]) * s / 2;
        // The checks are one-sided: the box may be larger than the frame but never smaller, as a
        // smaller one would leave pixels of the old picture on screen. The table above fixes the
        // exact sizes.
        EXPECT_LE(r.left, 100 - hx) << size[0] << "x" << size[1] << " zoom " << zoom << " angle " << deg;
        EXPECT_GE(r.right, 100 + hx) << size[0] << "x" << size[1] << " zoom " << zoom << " angle " << deg;
        EXPECT_LE(r.top, 100 - hy) << size[0] << "x" << size[1] << " zoom " << zoom << " angle " << deg;
        EXPECT_GE(r.bottom, 100 + hy) << size[0] << "x" << size[1] << " zoom " << zoom << " angle " << deg;
      }
    }
  }
}

}  // namespace
