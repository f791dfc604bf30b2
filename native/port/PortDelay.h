/* Port library ZRV_Brindel: the millisecond delay of the port tools and of the time class.
 *
 * Bound by name at the first call (dlopen/dlsym); this header documents the export and gives the
 * pointer type. Direct port input and output is not here: a separate driver library does that. */
#ifndef ZRV_NATIVE_PORTDELAY_H
#define ZRV_NATIVE_PORTDELAY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZRV_PORT_LIBRARY "ZRV_Brindel"

/* Sleeps `milliseconds` ms (resumed after signals until the full time has passed) and returns the
 * argument unchanged. A negative count waits 0 ms: the original platform turned it into a wait of
 * about 49 days ("-1 waits without end"), which no caller means. The calling thread sleeps; it
 * does not run the message loop. */
int16_t Port_Delay(int16_t milliseconds);

typedef int16_t ZrvPortDelayFn(int16_t milliseconds);

#ifdef __cplusplus
}
#endif

#endif
