/* Port library ZRV_Brindel: Port_Delay.
 *
 * Sleeps against an absolute deadline on the monotonic clock, so a signal that interrupts the
 * sleep neither shortens the wait nor, by re-sleeping the full remainder, drifts it. */
#define _POSIX_C_SOURCE 200809L

#include "PortDelay.h"

#include <errno.h>
#include <time.h>

#define ZRV_EXPORT __attribute__((visibility("default")))

ZRV_EXPORT int16_t Port_Delay(int16_t milliseconds) {
  if (milliseconds <= 0) return milliseconds;
  struct timespec deadline;
  if (clock_gettime(CLOCK_MONOTONIC, &deadline) != 0) return milliseconds;
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += (long)(milliseconds % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  int saved = errno;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, NULL) == EINTR) {
  }
  errno = saved;
  return milliseconds;
}
