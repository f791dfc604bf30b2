// The run time's one shared pseudo-random generator (Rnd and Randomize).
//
// Components draw random orderings, temporary names and picks from it. Like the platform's, it is
// deterministic until seeded, so a program that never calls randomize() sees the same sequence on
// every run; each thread has its own state, as each thread of the platform has its own run time.
#pragma once

#include <cstdint>

namespace zrv::random {

// The next number in [0, 1), single precision (Rnd).
float next();
// Rnd with an argument: negative repeats the sequence for that number, 0 gives the last number
// again, positive the next one.
float rnd(float argument);
// Seeds from a number (Randomize n) or from the timer (Randomize).
void randomize(double seed);
void randomize();
// A random 32-bit number from the operating system, for GUIDs and names that must not repeat
// across processes.
uint32_t secureWord();

}  // namespace zrv::random
