/*
 * Holds the generated files in memory, sorted by name, and packs them into a ZIP on request. The
 * sorted map makes the archive's order independent of the order in which generators ran.
 */
#include "tools/assets/asset_set.h"

#include "tools/format_writers/zip_writer.h"

void AssetSet::Put(const std::string& name, std::vector<uint8_t> data) { mFiles[name] = std::move(data); }

void AssetSet::PutText(const std::string& name, const std::string& text) {
  mFiles[name] = std::vector<uint8_t>(text.begin(), text.end());
}

const std::vector<uint8_t>* AssetSet::Find(const std::string& name) const {
  auto it = mFiles.find(name);
  // The pointer leads into the map: adding other names leaves it valid, while putting the same
  // name again changes the contents behind it.
  return it == mFiles.end() ? nullptr : &it->second;
}

std::vector<uint8_t> AssetSet::ToZip() const {
  ZipWriter zip;
  for (const auto& [name, data] : mFiles) {
    // Music and sound samples barely shrink; everything else (ini text, flat-coloured pictures) does.
    bool raw = name.size() > 4 && (name.compare(name.size() - 4, 4, ".wav") == 0);
    zip.Add(name, data.data(), data.size(), raw ? ZipWriter::Stored : ZipWriter::Deflated, 9);
  }
  return zip.Finish();
}
