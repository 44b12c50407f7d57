// Pieces of the names of parameterised test cases, made from the values of the case: letters and digits only,
// so that a case has the same name in every build and on every processor (never an address or raw bytes).
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace case_names {

// A word of the name: the letters and digits of text, each run starting with a capital ("settings.dat" gives
// "SettingsDat", "careerScore" gives "CareerScore").
inline std::string Word(std::string_view text) {
  std::string word;
  bool start = true;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) == 0) {
      start = true;
      continue;
    }
    word += start ? static_cast<char>(std::toupper(u)) : c;
    start = false;
  }
  return word;
}

// A number of the name: "Minus" before a negative one ('-' may not appear in a name).
inline std::string Number(int64_t value) {
  return value < 0 ? "Minus" + std::to_string(-static_cast<uint64_t>(value)) : std::to_string(value);
}

}  // namespace case_names
