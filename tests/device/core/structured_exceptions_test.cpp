// Guarded execution against a real processor fault: the filter learns the code and the address of the
// faulting instruction (not the address the instruction tried to read), on every processor built.
#include "device/structured_exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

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
  gSeen = ExceptionInfo{};
  EXPECT_EQ(RunGuarded(ReadNowhere, nullptr, Remember, Handled), -1);
  EXPECT_EQ(gSeen.code, EXCEPTION_ACCESS_VIOLATION);
  EXPECT_NE(gSeen.context, nullptr);
  // The read is among the first instructions of ReadThrough (the function's address without the Thumb
  // bit of 32-bit ARM); the address it read is 0.
  const uintptr_t start = reinterpret_cast<uintptr_t>(&ReadThrough) & ~uintptr_t{1};
  EXPECT_GE(gSeen.address, start);
  EXPECT_LT(gSeen.address, start + 64) << std::hex << gSeen.address << " against " << start;
}

}  // namespace
