// The width of the pixel loops. On x86-64 processors with AVX2 the blitters, the fade and the present run
// 32-byte kernels, chosen once at start; everywhere else they run the portable 16-byte vector code, which
// stays the reference the wide kernels must match bit for bit. Tests switch to the portable code to check
// both on one machine.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define VELMAR_WIDE_LANES 1
// Marks a function compiled for the wide kernels.
#define VELMAR_WIDE_TARGET __attribute__((target("avx2")))
#endif

// The x86 forms of the lane helpers (SSE2 intrinsics, GCC's AVX2 builtins), where the plain vector code
// would compile to longer sequences. A build with VELMAR_GENERIC_LANES takes the plain forms that other
// processors and compilers take instead, so that the tests run those forms on this machine too.
#if defined(__SSE2__) && !defined(VELMAR_GENERIC_LANES)
#define VELMAR_X86_LANES 1
#endif

// Inline helpers of the kernels are forced inline, so that they compile for the width of their caller.
#define VELMAR_LANES_INLINE inline __attribute__((always_inline))

// Whether this processor has the wide kernels.
bool WideLanesSupported();

// Set at start to WideLanesSupported().
extern bool gWideLanes;

// Turns the wide kernels on (where supported) or off; returns whether they are in use now.
bool UseWideLanes(bool on);
