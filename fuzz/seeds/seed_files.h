// Writes one seed file into the corpus folder.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Binary mode keeps each \n a single byte, and an existing file is replaced. The folder must
// already exist, as std::ofstream creates none. The text overload forwards here.
inline void WriteSeed(const char* dir, const std::string& name, const std::vector<uint8_t>& data) {
  std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline void WriteSeed(const char* dir, const std::string& name, const std::string& text) {
  WriteSeed(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
}
