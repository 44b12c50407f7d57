// Builds sprite description (.spr) text for tests, fuzz seeds and tools.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct SprAnimationSpec {
  std::string name;
  std::optional<int> delay;                // omitted when empty
  std::string intro, loop, outro;          // written as quoted strings; trailing empty ones are left out
};

struct SprSpec {
  std::optional<std::string> bmp;          // the picture name; no line when empty
  std::string bmpflags;                    // value tokens as written (named constants or numbers)
  std::string defFlags;
  std::optional<int> stripes, defRotate, defZoom, defPhase, defAlpha;
  std::vector<SprAnimationSpec> animations;
};

std::string WriteSpr(const SprSpec& spec);
