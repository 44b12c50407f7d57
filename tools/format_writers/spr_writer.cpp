/*
 * Turns a SprSpec into ini text, one line per setting that is present and then one line per
 * animation, in list order.
 */
#include "tools/format_writers/spr_writer.h"

#include "tools/format_writers/ini_writer.h"

std::string WriteSpr(const SprSpec& spec) {
  IniWriter w;
  w.Comment(" sprite description");
  if (spec.bmp) w.Line("bmp", {IniQuoted(*spec.bmp)});
  if (!spec.bmpflags.empty()) w.Line("bmpflags", {spec.bmpflags});
  if (!spec.defFlags.empty()) w.Line("DefFlags", {spec.defFlags});
  // Presence decides, not the value, so a setting of 0 still gets its line.
  auto number = [&w](const char* key, const std::optional<int>& v) {
    if (v) w.Line(key, {std::to_string(*v)});
  };
  number("Stripes", spec.stripes);
  number("DefRotate", spec.defRotate);
  number("DefZoom", spec.defZoom);
  number("DefPhase", spec.defPhase);
  number("DefAlpha", spec.defAlpha);
  for (const SprAnimationSpec& a : spec.animations) {
    std::vector<std::string> values{IniQuoted(a.name)};
    std::vector<std::string> sequences{a.intro, a.loop, a.outro};
    while (!sequences.empty() && sequences.back().empty()) sequences.pop_back();
    // The delay stands before the sequences, so it is filled in as 1 when only they are given.
    // With just a loop, the values are name, 1, an empty intro and the loop.
    if (a.delay || !sequences.empty()) values.push_back(std::to_string(a.delay.value_or(1)));
    for (const std::string& s : sequences) values.push_back(IniQuoted(s));
    w.Line("Animation", values);
  }
  return w.Text();
}
