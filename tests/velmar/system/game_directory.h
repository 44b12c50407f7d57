// A fresh headless device with an empty game directory of its own, for the system-service tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "device/files.h"
#include "device/headless/headless.h"

class GameDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    char pattern[] = "/tmp/velmar_system_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(DeviceSetGameDirectory(dir_.c_str()), 0);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Contents of a real file below the game directory, or "<none>".
  std::string ReadReal(const std::string& relative) const {
    std::ifstream in(dir_ + "/" + relative, std::ios::binary);
    if (!in) return "<none>";
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void WriteReal(const std::string& relative, const std::string& data) const {
    std::ofstream(dir_ + "/" + relative, std::ios::binary) << data;
  }

  std::string dir_;
};
