/* Port library ZRV_Brindel: the millisecond delay of the port tools and of the time class, and
 * raw input and output on hardware I/O ports.
 *
 * Bound by name at the first call (dlopen/dlsym); this header documents the exports and gives the
 * pointer types. */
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

/* Writes the low byte of `value` to the I/O port at `address` (0 to 65535). Returns 0, or the
 * errno of the refusal: the kernel grants port access to root only (ioperm on x86, the port device
 * /dev/port elsewhere), and EINVAL stands for an address out of range. The callers decide whether
 * raw port access is allowed at all; this library only carries it out. */
int32_t Port_Out(int32_t address, int32_t value);

/* Reads the byte at the I/O port `address` into *value. Returns 0 or the errno as Port_Out. */
int32_t Port_Inp(int32_t address, int32_t* value);

typedef int32_t ZrvPortOutFn(int32_t address, int32_t value);
typedef int32_t ZrvPortInpFn(int32_t address, int32_t* value);

#ifdef __cplusplus
}
#endif

#endif
