// The shell's start-to-close scenario on the desktop backend (SDL's offscreen video driver, real time), and a
// refused second start on a real X server of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "device/core/utf16.h"
#include "device/files.h"
#include "device/process.h"
#include "device/sdl/sdl_backend.h"
#include "device/sdl/single_instance.h"
#include "device/window_messages.h"
#include "tests/support/child_role.h"
#include "tests/support/first_copy.h"
#include "tests/support/game_directory_fixture.h"
#include "tests/velmar/platform/win32/ce/shell_fixture.h"
#include "velmar/files/file_system.h"
#include "velmar/platform/win32/ce/app_shell.h"

namespace {

// A runtime folder and a game directory of the test's own, both removed when this goes: a copy of the game
// running on this machine, or another test's copy on the default game directory (the test program's
// folder, shared by every test program), is then not "another copy" for the test. Made after the device's
// reset, which forgets the game directory.
struct OwnFolders {
  char runtime[40] = "/tmp/velmar_sdl_shell_XXXXXX";
  TempGameDirectory gameDirectory;
  bool made = mkdtemp(runtime) != nullptr && setenv("XDG_RUNTIME_DIR", runtime, 1) == 0 &&
              gameDirectory.Make("velmar_sdl_shell_game");
  ~OwnFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
  }
};

TEST(SdlShell, StartsEntersTheFirstScreenRunsStepsAndClosesOnRequest) {
  ResetShellState();
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  SdlConfig config;
  config.zoom = 1;
  if (StartSdlBackend(config) == nullptr) GTEST_SKIP() << "SDL video cannot start here";
  OwnFolders folders;
  ASSERT_TRUE(folders.made);
  gQuitAfterUpdates = 10;
  int result = WinMainBody(GetModuleHandleW(nullptr), nullptr, nullptr, 0);
  StopSdlBackend();
  HeadlessReset();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gGameStartups, 1);
  EXPECT_EQ(CountEvents("FIRSTSCREEN.Enter(0)"), 1);
  EXPECT_GE(CountEvents("FIRSTSCREEN.Frame"), 1);
  EXPECT_EQ(gGameShutdowns, 1);
  EXPECT_EQ(gFileSystem, nullptr);
}

// A second start while another process is the first copy (it holds the instance lock and answers on its
// window's socket): the shell is refused before it opens anything, so no desktop window appears, and the
// first copy is asked to come to the front (what that does on a real X server is checked below).
TEST(SdlShell, ARefusedSecondStartOpensNoWindowAndBringsTheFirstCopyToTheFront) {
  ResetShellState();
  OwnFolders folders;
  ASSERT_TRUE(folders.made);
  FirstCopy firstCopy;
  ASSERT_TRUE(StartFirstCopy(folders.runtime, MainWindowTitle, &firstCopy));

  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_NE(StartSdlBackend(SdlConfig()), nullptr) << SdlStartError();
  EXPECT_FALSE(SdlWindowOpen());
  gQuitAfterUpdates = 10;
  const int result = WinMainBody(GetModuleHandleW(nullptr), nullptr, nullptr, 0);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(SdlWindowOpen());
  EXPECT_EQ(gGameStartups, 0);
  // SetFocus and SetForegroundWindow each reach the first copy.
  std::string got;
  while (got.size() < 2) {
    pollfd waiting{firstCopy.heard, POLLIN, 0};
    if (poll(&waiting, 1, 10000) != 1) break;  // a guard against a hang only: the calls were sent already
    char buf[8];
    const ssize_t n = read(firstCopy.heard, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "FF");
  StopSdlBackend();
  HeadlessReset();
  StopFirstCopy(&firstCopy);
}

// ---- the first copy's focus and stacking on a real X server ----

// Polls until done() holds; false after 20 s (a guard against a hang, not a measure of speed).
template <class F>
bool WaitFor(F done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// What a command prints on stdout, its last line break removed; *status gets its exit status.
std::string Output(const std::string& command, int* status = nullptr) {
  std::string text;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return text;
  }
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
  const int code = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// A virtual X server of the test's own on a display number it finds free, listening on its local socket
// only; stopped when this goes.
class XServer {
 public:
  // Empty when it started, else why it could not.
  std::string Start() {
    int ready[2];
    if (pipe(ready) != 0) return "no pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    const std::string fd = std::to_string(ready[1]);
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-screen", "0", "1024x768x24"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(ready[0]);
      return "Xvfb cannot be run (" + std::string(strerror(spawned)) + "; scripts/install-deps.sh installs it)";
    }
    // It writes its display number once it accepts clients; an end of file means it stopped.
    std::string number;
    pollfd waiting{ready[0], POLLIN, 0};
    char c;
    while (poll(&waiting, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    close(ready[0]);
    if (number.empty()) return "Xvfb started but gave no display (it stopped or did not answer)";
    display_ = ":" + number;
    const std::string socket = "/tmp/.X11-unix/X" + number;
    if (!WaitFor([&] { return std::filesystem::exists(socket); })) return "Xvfb gave " + display_ + " but no " + socket;
    return "";
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A child process stopped when this goes.
struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Whether it ended, and then its exit status in *status.
  bool Ended(int* status) {
    int s = 0;
    if (pid <= 0 || waitpid(pid, &s, WNOHANG) != pid) return false;
    pid = -1;
    *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return true;
  }
};

// Exit status of the roles below when SDL opens no window on the X server.
constexpr int NoSdlWindow = 3;

// The game's first copy on the X server of DISPLAY, on the game directory args[0]: the shell with the test
// game, on the desktop backend, running until it is killed.
const bool kXFirstCopy = RegisterChildRole("x-first-copy", [](const std::vector<std::string>& args) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ResetShellState();
  if (DeviceSetGameDirectory(args[0].c_str()) != 0) std::_Exit(4);
  if (StartSdlBackend(SdlConfig()) == nullptr) std::_Exit(NoSdlWindow);
  WinMainBody(GetModuleHandleW(nullptr), nullptr, nullptr, 0);
  std::_Exit(0);
});

LRESULT CoverProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Another program's window on DISPLAY, "Cover", of the same size and place as the game's.
const bool kXCover = RegisterChildRole("x-cover", [](const std::vector<std::string>&) {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  HeadlessReset();
  if (StartSdlBackend(SdlConfig()) == nullptr) std::_Exit(NoSdlWindow);
  WNDCLASSW wc{};
  wc.lpfnWndProc = CoverProc;
  wc.lpszClassName = u"Cover";
  RegisterClassW(&wc);
  CreateWindowExW(0, u"Cover", u"Cover", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
  if (!SdlWindowOpen()) std::_Exit(NoSdlWindow);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
  std::_Exit(0);
});

// The one visible window of that title on the display, or "" (xdotool prints its number).
std::string WindowNamed(const std::string& title) {
  int status = 0;
  const std::string ids = Output("xdotool search --onlyvisible --name '^" + title + "$'", &status);
  return status == 0 && ids.find('\n') == std::string::npos ? ids : "";
}

// What X says: the window that has the keyboard focus, and the top window at a point of the screen (the
// pointer is put there, and the server names the window it is in; one connection, so in that order).
std::string FocusWindow() { return Output("xdotool getwindowfocus"); }
std::string TopWindowAt(int x, int y) {
  std::istringstream lines(Output("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                                  " getmouselocation --shell"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("WINDOW=", 0) == 0) return line.substr(7);
  }
  return "";
}

// The same refused second start on a real X server, with the first copy's window covered by another
// program's window that has the keyboard: afterwards the first copy's window has the focus and is on top.
TEST(SdlShellOnX, ARefusedSecondStartGivesTheFirstCopyTheFocusAndTheTop) {
  int status = 0;
  Output("command -v xdotool", &status);
  ASSERT_EQ(status, 0) << "xdotool is missing (scripts/install-deps.sh installs it)";
  XServer server;
  const std::string why = server.Start();
  if (!why.empty()) GTEST_SKIP() << "no X server can start here: " << why;
  auto variable = [](const char* name) { const char* v = getenv(name); return std::string(v != nullptr ? v : ""); };
  const std::string savedDisplay = variable("DISPLAY"), savedDriver = variable("SDL_VIDEODRIVER");
  setenv("DISPLAY", server.Display().c_str(), 1);
  struct Restore {
    std::string display, driver;
    ~Restore() {
      for (const auto& [name, value] : {std::pair{"DISPLAY", display}, std::pair{"SDL_VIDEODRIVER", driver}}) {
        if (value.empty()) unsetenv(name);
        else setenv(name, value.c_str(), 1);
      }
    }
  } restore{savedDisplay, savedDriver};
  // The copies of other tests running at the same time are on neither of these folders.
  OwnFolders folders;
  ASSERT_TRUE(folders.made);
  const char* gameDir = folders.gameDirectory.path.c_str();

  const std::string title = Utf16ToUtf8Lossy(MainWindowTitle);
  Child first, cover;
  // 0 once the child's window shows; the child's exit status when it ended first (-1 when it ended
  // otherwise or went on without a window).
  auto opened = [](Child* child, const std::string& name, std::string* id) {
    int code = -1;
    WaitFor([&] { return child->Ended(&code) || !(*id = WindowNamed(name)).empty(); });
    return child->pid > 0 && !id->empty() ? 0 : (child->pid > 0 || code == 0 ? -1 : code);
  };
  std::string firstWindow, coverWindow;
  first.pid = StartChildRole("x-first-copy", {gameDir});
  ASSERT_GT(first.pid, 0);
  int code = opened(&first, title, &firstWindow);
  if (code == NoSdlWindow) GTEST_SKIP() << "SDL opens no window on the X server " << server.Display() << " here";
  ASSERT_EQ(code, 0) << "the first copy's window did not appear";
  // Its window shows a moment before it answers on the window's socket.
  ASSERT_TRUE(WaitFor([] {
    const int connection = InstanceConnect(MainWindowTitle);
    if (connection >= 0) close(connection);
    return connection >= 0;
  })) << "the first copy does not answer";
  cover.pid = StartChildRole("x-cover", {});
  ASSERT_GT(cover.pid, 0);
  ASSERT_EQ(opened(&cover, "Cover", &coverWindow), 0) << "the covering window did not appear";

  // The covering window on top of the game's and given the keyboard, as by a click on it.
  std::map<std::string, int> geometry;
  std::istringstream lines(Output("xdotool getwindowgeometry --shell " + firstWindow));
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) geometry[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  }
  ASSERT_GT(geometry["WIDTH"], 0);
  const int cx = geometry["X"] + geometry["WIDTH"] / 2, cy = geometry["Y"] + geometry["HEIGHT"] / 2;
  Output("xdotool windowraise " + coverWindow + " windowfocus --sync " + coverWindow);
  ASSERT_EQ(FocusWindow(), coverWindow);
  ASSERT_EQ(TopWindowAt(cx, cy), coverWindow) << "the two windows do not overlap at the game's centre";

  ResetShellState();
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ASSERT_EQ(DeviceSetGameDirectory(gameDir), 0);
  ASSERT_NE(StartSdlBackend(SdlConfig()), nullptr) << SdlStartError();
  const int result = WinMainBody(GetModuleHandleW(nullptr), nullptr, nullptr, 0);
  EXPECT_FALSE(SdlWindowOpen());
  StopSdlBackend();
  HeadlessReset();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gGameStartups, 0);
  EXPECT_TRUE(WaitFor([&] { return FocusWindow() == firstWindow; }))
      << "the focus is on " << FocusWindow() << ", not on the first copy's window " << firstWindow;
  EXPECT_EQ(TopWindowAt(cx, cy), firstWindow) << "the first copy's window is not on top";
  EXPECT_EQ(WindowNamed(title), firstWindow);  // and the second start showed no window of its own
}

}  // namespace
