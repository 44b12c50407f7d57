// A fresh headless device with an empty game directory of its own, for the system-service tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "device/headless/headless.h"
#include "tests/support/game_directory_fixture.h"

class GameDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessReset();
    ASSERT_TRUE(gameDirectory_.Make("velmar_system"));
    dir_ = gameDirectory_.path;
  }
  void TearDown() override { gameDirectory_.Remove(); }

  // Contents of a real file below the game directory, or "<none>".
  std::string ReadReal(const std::string& relative) const { return gameDirectory_.Read(relative); }
  void WriteReal(const std::string& relative, const std::string& data) const {
    gameDirectory_.Write(relative, data);
  }

  TempGameDirectory gameDirectory_;
  std::string dir_;
};
