// Windows and messages: synchronous create, destroy and focus, the queue's order and the quit sequence.
#include <gtest/gtest.h>

#include "device/headless/headless.h"
#include "device/kernel_objects.h"
#include "device/message_box.h"
#include "tests/device/headless/window_recorder.h"

namespace {

// Drives the window system through the recorder procedure and compares the messages it logged,
// with their order, window and time, against an exact list. A test creates windows, installs
// reactions where the default handling is not enough, posts or scripts events, and then runs the
// loop until a quit, the time limit or a lack of anything to wait for. The log and the reactions
// are shared static state: the fixture resets both before a test, and many tests clear the log
// again after creating their windows so that creation messages stay out of the comparison.
class DeviceWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    StartRecorderDevice();
  }
  // Reactions may capture a test's locals by reference, so they must not stay in the static map
  // after the test returns.
  void TearDown() override { Reactions().clear(); }
};

TEST_F(DeviceWindows, CreateSendsCreateBeforeReturningAndTakesTheFocus) {
  int marker = 7;
  HWND seenInCreate = nullptr;
  // Runs inside CreateWindowExW, so the handle is recorded before the caller has it; the test then
  // checks that both are the same.
  Reactions()[WM_CREATE] = [&](HWND w, WPARAM, LPARAM l) -> LRESULT {
    seenInCreate = w;
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
    EXPECT_EQ(cs->lpCreateParams, &marker);
    EXPECT_EQ(std::u16string(cs->lpszName), u"Quimbel");
    return 0;
  };
  // The class was registered as Velmar; the capitals show that class names match regardless of
  // case.
  HWND w = CreateWindowExW(0, u"VELMAR", u"Quimbel", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           &marker);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(seenInCreate, w);
  // No WM_PAINT yet: painting comes through the message loop, which has not run.
  EXPECT_EQ(ReceivedMessages(), (std::vector<UINT>{WM_CREATE, WM_SETFOCUS}));
  EXPECT_EQ(GetFocus(), w);
  EXPECT_EQ(GetForegroundWindow(), w);
  EXPECT_EQ(FindWindowW(u"Velmar", u"Quimbel"), w);
  EXPECT_EQ(FindWindowW(u"Velmar", u"Other"), nullptr);

  // A second registration of the class fails, as on a restart of the shell.
  WNDCLASSW wc{};
  wc.lpfnWndProc = RecorderProc;
  // Differs from the registered name in case alone, and still counts as the same class.
  wc.lpszClassName = u"velmar";
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(DeviceWindows, CreateRefusedByTheProcedureGivesNull) {
  Reactions()[WM_CREATE] = [](HWND, WPARAM, LPARAM) -> LRESULT { return -1; };
  EXPECT_EQ(CreateRecorderWindow(), nullptr);
  // The refused window is destroyed without ever getting the focus, hence no WM_SETFOCUS between
  // the two.
  EXPECT_EQ(ReceivedMessages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
  // A null title matches any title, so this shows that no window of the class is left.
  EXPECT_EQ(FindWindowW(u"Velmar", nullptr), nullptr);
}

TEST_F(DeviceWindows, QuitSequenceAfterClose) {
  HWND w = CreateRecorderWindow();
  // WM_CLOSE has no reaction and falls to DefWindowProcW, which destroys the window; this handler
  // then posts the quit whose code RunLoop returns.
  Reactions()[WM_DESTROY] = [](HWND, WPARAM, LPARAM) -> LRESULT {
    PostQuitMessage(4);
    return 0;
  };
  ASSERT_TRUE(PostMessageW(w, WM_CLOSE, 0, 0));
  SetTimer(w, 275, 5, nullptr);
  Received().clear();
  EXPECT_EQ(RunLoop(), 4u);
  // The posted close comes before the new window's first paint; the quit ends the loop before that.
  EXPECT_EQ(ReceivedMessages(), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(IsWindow(w));
  // The focus is gone although the list above holds no WM_KILLFOCUS: destroying the focused window
  // clears it silently.
  EXPECT_EQ(GetFocus(), nullptr);
  // The loop ended through the quit, not because it ran out of things to wait for.
  EXPECT_FALSE(HeadlessStarved());
}

TEST_F(DeviceWindows, DestroyKillsTimersAndDropsPostedMessages) {
  HWND a = CreateRecorderWindow(u"a");
  HWND b = CreateRecorderWindow(u"b");
  SetTimer(a, 1, 10, nullptr);
  // Posts to the two windows alternate, so dropping a's messages has to pick them out from around
  // b's.
  PostMessageW(a, WM_USER + 1, 0, 0);
  PostMessageW(b, WM_USER + 2, 0, 0);
  PostMessageW(a, WM_USER + 3, 0, 0);
  Received().clear();
  EXPECT_TRUE(DestroyWindow(a));
  // Window b was created last and holds the focus, so destroying a causes no focus messages.
  EXPECT_EQ(ReceivedMessages(), (std::vector<UINT>{WM_DESTROY}));
  EXPECT_FALSE(DestroyWindow(a));
  EXPECT_FALSE(PostMessageW(a, WM_USER, 0, 0));
  EXPECT_EQ(SendMessageW(a, WM_USER, 0, 0), 0);
  EXPECT_EQ(SetTimer(a, 2, 10, nullptr), 0u);
  EXPECT_FALSE(KillTimer(a, 1));  // killed with the window

  MSG m;
  std::vector<UINT> got;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    got.push_back(m.message);
    // Without this the peek loop would not end: WM_PAINT is reported for as long as the window has
    // an invalid area. The recorder passes it to DefWindowProcW, which validates it.
    if (m.message == WM_PAINT) DispatchMessageW(&m);  // validates b
  }
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 2, WM_PAINT}));
}

TEST_F(DeviceWindows, BadHandlesFailQuietly) {
  HWND madeUp = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  EXPECT_FALSE(PostMessageW(madeUp, WM_USER, 0, 0));
  EXPECT_EQ(SendMessageW(madeUp, WM_USER, 0, 0), 0);
  EXPECT_EQ(SetFocus(madeUp), nullptr);
  EXPECT_FALSE(SetForegroundWindow(madeUp));
  EXPECT_FALSE(ShowWindow(madeUp, SW_SHOW));
  EXPECT_FALSE(SetWindowPos(madeUp, nullptr, 0, 0, 1, 1, 0));
  EXPECT_FALSE(DestroyWindow(nullptr));
  MSG m{madeUp, WM_USER, 0, 0, 0, {0, 0}};
  EXPECT_EQ(DispatchMessageW(&m), 0);
  EXPECT_EQ(DispatchMessageW(nullptr), 0);
  PAINTSTRUCT ps;
  EXPECT_EQ(BeginPaint(madeUp, &ps), nullptr);
  // The recorder class is registered but has no window here, so an entry in the log would mean
  // that a made-up handle reached the procedure.
  EXPECT_TRUE(Received().empty());
}

TEST_F(DeviceWindows, PostedMessagesComeInOrderBeforeTheTimer) {
  HWND w = CreateRecorderWindow();
  MSG m;
  // Takes the new window's first paint out of the way, so that it cannot turn up among the five
  // messages counted below.
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  ASSERT_EQ(m.message, WM_PAINT);
  DispatchMessageW(&m);
  SetTimer(w, 2, 5, nullptr);
  Sleep(50);  // the timer is long due
  for (UINT i = 0; i < 3; ++i) PostMessageW(w, WM_USER + i, i, 0);
  std::vector<UINT> got;
  // Exactly five messages: three posts, the timer, and the post made in answer to it. The clock
  // stands still meanwhile, so the timer's next period has not ended.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    got.push_back(m.message);
    if (m.message == WM_TIMER) {
      EXPECT_EQ(m.wParam, 2u);
      PostMessageW(w, WM_USER + 9, 0, 0);  // posted while handling the timer: comes before the next one
    }
  }
  EXPECT_EQ(got, (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2, WM_TIMER, WM_USER + 9}));
}

TEST_F(DeviceWindows, FocusMessagesOnlyOnARealChange) {
  HWND a = CreateRecorderWindow(u"a");
  HWND b = CreateRecorderWindow(u"b");
  ASSERT_EQ(GetFocus(), b);
  Received().clear();
  EXPECT_EQ(SetFocus(b), b);
  EXPECT_TRUE(Received().empty());
  // SetFocus returns the window that had the focus before. The old window is told first, and each
  // message's wParam names the other window.
  EXPECT_EQ(SetFocus(a), b);
  ASSERT_EQ(Received().size(), 2u);
  EXPECT_EQ(Received()[0].window, b);
  EXPECT_EQ(Received()[0].message, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(Received()[0].wParam, reinterpret_cast<WPARAM>(a));
  EXPECT_EQ(Received()[1].window, a);
  EXPECT_EQ(Received()[1].message, static_cast<UINT>(WM_SETFOCUS));
  EXPECT_EQ(Received()[1].wParam, reinterpret_cast<WPARAM>(b));
  Received().clear();
  EXPECT_TRUE(SetForegroundWindow(a));  // already focused: nothing sent
  EXPECT_TRUE(Received().empty());
}

TEST_F(DeviceWindows, ScriptedInputFocusAndPrivateMessages) {
  HWND w = CreateRecorderWindow();
  // Its first period ends at t0 + 1000, far beyond the limit of t0 + 80, so no WM_TIMER enters the
  // list.
  SetTimer(w, 275, 1000, nullptr);
  uint32_t t0 = HeadlessTime();
  HeadlessScriptKey(t0 + 10, VK_APP1, true);
  // The second true marks a repeat of a key already down, which shows up as KeyPreviousStateBit in
  // got[1].
  HeadlessScriptKey(t0 + 20, VK_APP1, true, true);
  HeadlessScriptKey(t0 + 30, VK_APP1, false);
  HeadlessScriptStylus(t0 + 40, WM_LBUTTONDOWN, 12, 300);
  HeadlessScriptFocusLost(t0 + 50);
  HeadlessScriptKey(t0 + 55, VK_RETURN, true);  // no focus window: dropped
  HeadlessScriptFocusRegained(t0 + 60);
  HeadlessScriptMessage(t0 + 70, u"Velmar", u"Quimbel", 55556, 55555, 513);
  // No window has this title, so the message reaches nobody.
  HeadlessScriptMessage(t0 + 70, u"Velmar", u"Nobody", 3499, 0, 0);
  HeadlessSetTimeLimit(t0 + 80);
  Received().clear();
  RunLoop();
  EXPECT_TRUE(HeadlessTimeLimitReached());
  std::vector<RecordedMessage> got;
  for (const RecordedMessage& m : Received()) {
    if (m.message != WM_PAINT && m.message != WM_ERASEBKGND) got.push_back(m);
  }
  // Nine events are scripted; the key at t0 + 55 and the message to Nobody do not arrive, which
  // leaves seven.
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0].message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(got[0].wParam, VK_APP1);
  EXPECT_EQ(got[0].lParam, 1);
  EXPECT_EQ(got[0].time, t0 + 10);
  EXPECT_EQ(got[1].lParam, static_cast<LPARAM>(KeyPreviousStateBit | 1));
  EXPECT_EQ(got[2].message, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ(got[2].lParam, static_cast<LPARAM>(KeyTransitionBit | KeyPreviousStateBit | 1));
  EXPECT_EQ(got[3].message, static_cast<UINT>(WM_LBUTTONDOWN));
  // The stylus position is packed into lParam, x in the low word and y in the high word.
  EXPECT_EQ(LOWORD(got[3].lParam), 12);
  EXPECT_EQ(HIWORD(got[3].lParam), 300);
  EXPECT_EQ(got[4].message, static_cast<UINT>(WM_KILLFOCUS));
  EXPECT_EQ(got[4].time, t0 + 50);
  EXPECT_EQ(got[5].message, static_cast<UINT>(WM_SETFOCUS));
  EXPECT_EQ(got[5].time, t0 + 60);
  EXPECT_EQ(got[6].message, 55556u);
  EXPECT_EQ(got[6].wParam, 55555u);
  EXPECT_EQ(got[6].lParam, 513);
  EXPECT_EQ(HeadlessCountCalls("DroppedKey"), 1);
}

TEST_F(DeviceWindows, PaintErasesThenValidates) {
  HWND w = CreateRecorderWindow();
  Reactions()[WM_PAINT] = [](HWND win, WPARAM, LPARAM) -> LRESULT {
    PAINTSTRUCT ps;
    BeginPaint(win, &ps);
    FillRect(ps.hdc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(win, &ps);
    return 0;
  };
  // The window's first paint comes at once and this scripted one 100 later, so two paints are
  // expected in all.
  HeadlessScriptPaint(HeadlessTime() + 100);
  HeadlessSetTimeLimit(HeadlessTime() + 200);
  Received().clear();
  RunLoop();
  // Each erase follows its paint because BeginPaint sends WM_ERASEBKGND from within the WM_PAINT
  // handler.
  EXPECT_EQ(ReceivedMessages(), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND, WM_PAINT, WM_ERASEBKGND}));
  EXPECT_EQ(Received()[2].time, Received()[0].time + 100);
  EXPECT_EQ(HeadlessCountCalls("FillRect"), 2);
  (void)w;
}

TEST_F(DeviceWindows, NothingToWaitForEndsTheLoop) {
  CreateRecorderWindow();
  Reactions()[WM_PAINT] = [](HWND win, WPARAM, LPARAM) -> LRESULT {
    PAINTSTRUCT ps;
    BeginPaint(win, &ps);
    EndPaint(win, &ps);
    return 0;
  };
  // No timer, script or time limit is set, so once the first paint is handled GetMessageW returns
  // 0 instead of blocking for good.
  RunLoop();
  EXPECT_TRUE(HeadlessStarved());
}

DWORD PostFromThread(void* param) {
  HWND w = static_cast<HWND>(param);
  // The counter travels in wParam so that the receiver can check the order. WM_CLOSE is posted
  // last, so the loop ends after all 500 have been delivered.
  for (UINT i = 0; i < 500; ++i) PostMessageW(w, WM_USER, i, 0);
  PostMessageW(w, WM_CLOSE, 0, 0);
  return 0;
}

TEST_F(DeviceWindows, PostsFromAnotherThreadArriveInOrder) {
  HWND w = CreateRecorderWindow();
  Reactions()[WM_DESTROY] = [](HWND, WPARAM, LPARAM) -> LRESULT {
    PostQuitMessage(0);
    return 0;
  };
  HANDLE t = CreateThread(nullptr, 0, PostFromThread, w, 0, nullptr);
  ASSERT_NE(t, nullptr);
  // Drops the creation messages alone, even if the thread is already posting: its posts sit in the
  // queue and are logged when RunLoop dispatches them.
  Received().clear();
  RunLoop();
  WPARAM expected = 0;
  for (const RecordedMessage& m : Received()) {
    if (m.message == WM_USER) {
      EXPECT_EQ(m.wParam, expected++);
    }
  }
  // The count ends at 500 just when no message was lost, which the comparison inside the loop
  // would not show by itself.
  EXPECT_EQ(expected, 500u);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  CloseHandle(t);
}

}  // namespace

namespace {

// A modal box runs a nested loop: timer messages keep coming while it is up (which is why the engine's fatal
// reports mark the window inactive first), and a quit waits for the main loop.
TEST_F(DeviceWindows, MessageBoxPumpsTimersWhileUp) {
  HWND w = CreateRecorderWindow();
  Reactions()[WM_PAINT] = [](HWND win, WPARAM, LPARAM) -> LRESULT {
    PAINTSTRUCT ps;
    BeginPaint(win, &ps);
    EndPaint(win, &ps);
    return 0;
  };
  // The box stays up for 100 of virtual time and then answers by itself.
  HeadlessSetMessageBoxPump(100);
  SetTimer(w, 275, 30, nullptr);
  uint32_t t0 = HeadlessTime();
  Received().clear();
  EXPECT_EQ(MessageBoxW(w, u"Failed to open file:\nx\nexiting application.", u"Quimbel", MB_OK), IDOK);
  EXPECT_EQ(HeadlessTime(), t0 + 100);
  int timers = 0;
  for (const RecordedMessage& m : Received()) timers += m.message == WM_TIMER;
  // With a period of 30 the timer fires at 30, 60 and 90 while the box is up; the next would be at
  // 120.
  EXPECT_EQ(timers, 3);
  PostQuitMessage(0);
  Received().clear();
  MessageBoxW(nullptr, u"again", u"Quimbel", MB_OK);  // the quit stays for the main loop
  EXPECT_EQ(RunLoop(), 0u);
  EXPECT_EQ(HeadlessMessageBoxes().size(), 2u);
}

}  // namespace

namespace {

TEST_F(DeviceWindows, StylusGoesToTheCaptureWindowAndPlacementIsKept) {
  HWND a = CreateRecorderWindow(u"a");
  HWND b = CreateRecorderWindow(u"b");  // foreground now
  // The client area comes out as large as the window itself, 240 by 320, as a popup style without
  // a border has no frame to subtract.
  EXPECT_TRUE(SetWindowPos(a, nullptr, 0, 0, 240, 320, 0));
  RECT r;
  ASSERT_TRUE(GetClientRect(a, &r));
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 320);
  uint32_t t0 = HeadlessTime();
  HeadlessScriptStylus(t0 + 1, WM_LBUTTONDOWN, 1, 2);
  // Capture is taken and released between the stylus events, so the down goes to b, the move at t0
  // + 3 to a, and the up to b again.
  HeadlessScriptCall(t0 + 2, [a] { SetCapture(a); });
  HeadlessScriptStylus(t0 + 3, WM_MOUSEMOVE, 3, 4);
  HeadlessScriptCall(t0 + 4, [] { ReleaseCapture(); });
  HeadlessScriptStylus(t0 + 5, WM_LBUTTONUP, 5, 6);
  HeadlessSetTimeLimit(t0 + 10);
  Reactions()[WM_PAINT] = [](HWND win, WPARAM, LPARAM) -> LRESULT {
    PAINTSTRUCT ps;
    BeginPaint(win, &ps);
    EndPaint(win, &ps);
    return 0;
  };
  Received().clear();
  RunLoop();
  std::vector<std::pair<HWND, UINT>> pen;
  for (const RecordedMessage& m : Received()) {
    // The three message numbers are consecutive, so this range takes in exactly the move, the
    // button down and the button up.
    if (m.message >= WM_MOUSEMOVE && m.message <= WM_LBUTTONUP) pen.emplace_back(m.window, m.message);
  }
  EXPECT_EQ(pen, (std::vector<std::pair<HWND, UINT>>{
                     {b, WM_LBUTTONDOWN}, {a, WM_MOUSEMOVE}, {b, WM_LBUTTONUP}}));
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
