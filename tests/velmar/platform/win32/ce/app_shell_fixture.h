// The whole program run on the headless device with the shell's test game, in a game directory of its own
// per test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "device/files.h"
#include "device/process.h"
#include "device/window_messages.h"
#include "tests/velmar/platform/win32/ce/shell_fixture.h"
#include "velmar/files/file_system.h"
#include "velmar/platform/win32/ce/app_shell.h"
#include "velmar/system/fatal_error.h"
#include "velmar/platform/win32/ce/power_watcher.h"

class AppShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShellState();
    dir_ = std::filesystem::temp_directory_path() /
           ("quimbel_shell_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_EQ(DeviceSetGameDirectory(dir_.c_str()), 0);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void Start(const HeadlessProfile& profile) {
    ResetShellState(profile);
    ASSERT_EQ(DeviceSetGameDirectory(dir_.c_str()), 0);
  }
  // Runs the whole program; a close is posted at closeAt unless something else ends it first.
  int Run(uint32_t closeAt) {
    if (closeAt != 0) {
      HeadlessScriptCall(closeAt, [] { PostMessageW(gMainWindow, WM_CLOSE, 0, 0); });
    }
    HeadlessSetTimeLimit(HeadlessTime() + 60000);
    return WinMainBody(GetModuleHandleW(nullptr), nullptr, nullptr, 0);
  }
  // Runs a program that is expected to end through ExitProcess; returns the exit code.
  UINT RunToExit(uint32_t limitAfter) {
    HeadlessSetTimeLimit(HeadlessTime() + limitAfter);
    try {
      WinMainBody(GetModuleHandleW(nullptr), nullptr, nullptr, 0);
    } catch (const HeadlessExit& exit) {
      // The process would be gone: give back what the run left behind.
      PowerWatcher::Stop();
      if (gFileSystem != nullptr) EngineShutdown();
      return exit.code;
    }
    ADD_FAILURE() << "the program did not exit";
    return 0xFFFFFFFF;
  }
  std::string ReadFile(const char* name) {
    std::ifstream in(dir_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  uint32_t TimeOf(const std::string& what) {
    for (const ShellEvent& e : gShellEvents) {
      if (e.what == what) return e.time;
    }
    return 0;
  }

  std::filesystem::path dir_;
};
