// make_assets OUTPUT_DIR: writes the game's asset archive OUTPUT_DIR/data.zip, every file of it made
// here from code.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/assets/asset_set.h"
#include "tools/format_writers/zip_writer.h"

// Builds the whole asset set in memory, then writes it as data.zip in the given directory. It
// returns 2 for wrong arguments, 1 when the archive can't be written and 0 on success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  // With an error_code the call doesn't throw; if the directory is missing afterwards, the fopen
  // below fails and reports it.
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  AssetSet assets;
  BuildGameAssets(assets);
  std::vector<uint8_t> zip = assets.ToZip();
  std::string path = (std::filesystem::path(argv[1]) / "data.zip").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(zip.data(), 1, zip.size(), f) != zip.size()) {
    std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
    if (f) std::fclose(f);
    return 1;
  }
  // Buffered bytes may reach the disk only here, so a full disk can first show up at the close.
  if (std::fclose(f) != 0) {
    std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("make_assets: %s, %zu files, %zu bytes\n", path.c_str(), assets.Files().size(), zip.size());
  return 0;
}
