// The engine's only own thread: it turns the system's power notifications into window messages
// for the main window, and touches no engine data.
#pragma once

#include <cstdint>

// Posted to gMainWindow. MsgPowerSuspend carries the power-state flags in wParam.
constexpr uint32_t MsgPowerSuspend = 6025;
constexpr uint32_t MsgPowerResume = 6026;

class PowerWatcher {
 public:
  // Starts the thread unless it runs already.
  static void Start();
  // Signals the thread to end and waits for it (at most 1000 ms).
  static void Stop();
};
