// Guarded execution against a real processor fault: the filter learns the code and the address of the
// faulting instruction (not the address the instruction tried to read), on every processor built.
#include "device/structured_exceptions.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// A page that may not be read: every read of it faults.
int* volatile gNowhere = nullptr;
ExceptionInfo gSeen{};

[[gnu::noinline]] int ReadThrough(int* volatile* where) { return **where; }

intptr_t ReadNowhere(void*) { return ReadThrough(&gNowhere); }

int Remember(const ExceptionInfo* info) {
  gSeen = *info;
  return EXCEPTION_EXECUTE_HANDLER;
}

intptr_t Handled(void*) { return -1; }

TEST(StructuredExceptions, AFaultNamesTheInstructionThatFaulted) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* closed = mmap(nullptr, page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(closed, MAP_FAILED);
  gNowhere = static_cast<int*>(closed);
  gSeen = ExceptionInfo{};
  EXPECT_EQ(RunGuarded(ReadNowhere, nullptr, Remember, Handled), -1);
  munmap(closed, page);
  EXPECT_EQ(gSeen.code, EXCEPTION_ACCESS_VIOLATION);
  EXPECT_NE(gSeen.context, nullptr);
  // The read is among the instructions of ReadThrough, a short function (the function's address without the Thumb
  // bit of 32-bit ARM), not the page it read.
  const uintptr_t start = reinterpret_cast<uintptr_t>(&ReadThrough) & ~uintptr_t{1};
  EXPECT_GE(gSeen.address, start);
  EXPECT_LT(gSeen.address, start + 1024) << std::hex << gSeen.address << " against " << start;
}

}  // namespace
