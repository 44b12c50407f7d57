// The files of the asset archive while they are being generated: archive name -> contents. Every
// generator adds its files here; the set is then written out as one ZIP archive.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class AssetSet {
 public:
  // Adds or replaces a file. Names use '/' between folders.
  void Put(const std::string& name, std::vector<uint8_t> data);
  void PutText(const std::string& name, const std::string& text);
  bool Has(const std::string& name) const { return mFiles.count(name) != 0; }
  const std::vector<uint8_t>* Find(const std::string& name) const;
  const std::map<std::string, std::vector<uint8_t>>& Files() const { return mFiles; }

  // The archive: text and pictures deflated, everything in name order.
  std::vector<uint8_t> ToZip() const;

 private:
  std::map<std::string, std::vector<uint8_t>> mFiles;
};

// Builds every file of the game's archive into the set (asset_catalog.cpp).
void BuildGameAssets(AssetSet& assets);
