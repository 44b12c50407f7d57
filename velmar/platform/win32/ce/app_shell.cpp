/*
 * Runs the program from its entry point to its exit and builds and tears down the engine's global
 * objects. WinMainBody makes one pass per run: it checks the device, claims the mutex, creates the
 * window and pumps messages under an exception guard. A non-zero gRestartPending after the loop
 * sends it through the whole pass again, checks included. EngineStartup and EngineShutdown are
 * separate from that pass and share their state through the global file system and cache pointers.
 */
#include "velmar/platform/win32/ce/app_shell.h"

#include "device/device_facts.h"
#include "device/kernel_objects.h"
#include "device/message_box.h"
#include "device/process.h"
#include "device/structured_exceptions.h"
#include "device/window_messages.h"
#include "velmar/core/mem_alloc.h"
#include "velmar/core/strings.h"
#include "velmar/files/file_system.h"
#include "velmar/gfx/gfx_caches.h"
#include "velmar/platform/win32/ce/display_rotation.h"
#include "velmar/platform/win32/ce/input_translation.h"
#include "velmar/platform/win32/ce/power_watcher.h"
#include "velmar/platform/win32/ce/window_proc.h"
#include "velmar/screen/screen_manager.h"
#include "velmar/system/crash_report.h"
#include "velmar/system/fatal_error.h"
#include "velmar/system/game_hooks.h"
#include "velmar/system/memory_reserve.h"

HANDLE gInstanceMutex = nullptr;
int32_t gRestartPending = 0;

namespace {

constexpr DWORD MinimumFreeMemory = 6291456;  // 6 MB

// Ends the process after a refusal at start; the display rotation forced for the run is given back first.
[[noreturn]] void RefuseToStart(const char16_t* text) {
  MessageBoxW(nullptr, text, MainWindowTitle, MB_OK | MB_ICONEXCLAMATION);
  RestoreSystemRotation();
  ExitProcess(0);
}

// GetMessageW returns 0 on WM_QUIT, which is what ends the loop. The unused parameter gives the
// function the shape RunGuarded calls.
intptr_t RunMessageLoop(void*) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

int WinMainExceptionFilter(const ExceptionInfo* info) {
  return LogException(info->code, info->address, info->context);
}

// Ends the process itself, so control does not come back to WinMainBody and a pending restart is
// not acted on.
intptr_t WinMainExceptionHandler(void*) {
  MessageBoxW(gMainWindow, u"Exception occured.\nCallstack dumped to \\crash.txt", MainWindowTitle,
              MB_OK | MB_ICONEXCLAMATION);
  ExitProcess(0);
}

}  // namespace

int WinMainBody(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  // From here on a refused heap request first gives back the reserve (or purges the caches).
  MemSetAllocFailureHook(MemoryReserve::OnAllocFailure);
  MemoryReserve::Maintain();  // the first call takes the 512 KB reserve
  for (;;) {
    // Cleared at the start of each pass, so one request causes one more pass and not an endless
    // series.
    gRestartPending = 0;
    ForcePortraitRotation(1);
    gCurrentScreen = nullptr;

    char16_t oemWide[50] = {};  // 100 bytes
    SystemParametersInfoW(SPI_GETOEMINFO, sizeof(oemWide), oemWide, 0);
    // Guarantees a terminator for WideToNarrow even if the name filled the buffer, leaving at most
    // 49 characters.
    oemWide[49] = 0;
    char oemName[50];
    WideToNarrow(oemWide, oemName);
    IdentifyDevice(oemName);

    // Tested after portrait was forced, so it catches a display that is still wide. 320x240 is
    // refused; 240x320 and a square 240x240 pass.
    if (GetSystemMetrics(SM_CXSCREEN) > GetSystemMetrics(SM_CYSCREEN)) {
      RefuseToStart(
          u"This application can only run in Portrait mode, please change your screen orientation and try "
          u"again.");
    }

    gInstanceMutex = CreateMutexW(nullptr, FALSE, MainWindowTitle);
    // The zero timeout tests ownership without blocking. On a restart this thread already owns the
    // mutex, and a wait by the owner succeeds at once.
    if (WaitForSingleObject(gInstanceMutex, 0) != WAIT_OBJECT_0) {
      HWND other = FindWindowW(MainWindowClassName, MainWindowTitle);
      if (other != nullptr) {
        SetFocus(other);
        SetForegroundWindow(other);
      }
      return 0;
    }

    MEMORYSTATUS memory{};
    memory.dwLength = sizeof(memory);
    GlobalMemoryStatus(&memory);
    if (memory.dwAvailPhys < MinimumFreeMemory) {
      RefuseToStart(
          u"You need at least 6 MB of free RAM to run this game. Please free up some memory or adjust memory "
          u"settings and try again.");
    }

    WNDCLASSW windowClass{};
    windowClass.style = 0;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(101));
    windowClass.hCursor = LoadCursorW(instance, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = MainWindowClassName;
    RegisterClassW(&windowClass);  // fails harmlessly on a restart, where the class exists
    gMainWindow = nullptr;
    // Messages sent during creation already reach MainWindowProc, before this call returns. The
    // returned handle is not used here.
    CreateWindowExW(0, MainWindowClassName, MainWindowTitle, WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                    nullptr, instance, nullptr);

    PowerWatcher::Start();
    RunGuarded(RunMessageLoop, nullptr, WinMainExceptionFilter, WinMainExceptionHandler);
    PowerWatcher::Stop();
    RestoreSystemRotation();
    if (!gRestartPending) break;
  }
  // Reached after the last pass only; the reserve is kept across restarts.
  MemoryReserve::Release();
  if (gInstanceMutex != nullptr) ReleaseMutex(gInstanceMutex);
  return 0;
}

int MyWinMain(HINSTANCE instance, HINSTANCE previousInstance, LPWSTR commandLine, int showCommand) {
  return WinMainBody(instance, previousInstance, commandLine, showCommand);
}

int32_t EngineStartup() {
  gFileSystem = new FileSystem();
  // Pictures first: a shortage of memory purges the caches newest first, the descriptions (which hold
  // pictures) before the pictures.
  gImageCache = new ImageCache();
  gImageCache->fileSystem = gFileSystem;
  gImageCache->keep = 0;
  gSpriteDefCache = new SpriteDefCache();
  gSpriteDefCache->fileSystem = gFileSystem;
  gSpriteDefCache->keep = 0;
  return GameStartup();
}

int32_t EngineShutdown() {
  // The game shuts down first, while the file system and both caches still exist.
  int32_t result = GameShutdown();
  delete gFileSystem;
  gFileSystem = nullptr;
  // Descriptions go before the image cache because they hold pictures.
  delete gSpriteDefCache;
  gSpriteDefCache = nullptr;
  delete gImageCache;
  gImageCache = nullptr;
  return result;
}

// Posted rather than sent, so the call returns at once and the message loop handles the close
// later.
void RequestQuit() { PostMessageW(gMainWindow, WM_CLOSE, 0, 0); }
