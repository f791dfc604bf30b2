/* Port library ZRV_Brindel: Port_Out and Port_Inp.
 *
 * On x86 the thread asks for access to the one port (ioperm) and uses the in and out
 * instructions; elsewhere, and where ioperm is refused for a reason other than permission, the
 * kernel's port device carries the byte. */
#define _GNU_SOURCE

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "PortDelay.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define ZRV_HAVE_IOPERM 1
#endif

#define ZRV_EXPORT __attribute__((visibility("default")))

static int portDevice(int32_t address, unsigned char* byte, int write) {
  int fd = open("/dev/port", (write ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return errno;
  ssize_t n = write ? pwrite(fd, byte, 1, address) : pread(fd, byte, 1, address);
  int result = n == 1 ? 0 : (n < 0 ? errno : EIO);
  close(fd);
  return result;
}

ZRV_EXPORT int32_t Port_Out(int32_t address, int32_t value) {
  if (address < 0 || address > 0xFFFF) return EINVAL;
  unsigned char byte = (unsigned char)(value & 0xFF);
#ifdef ZRV_HAVE_IOPERM
  if (ioperm((unsigned long)address, 1, 1) == 0) {
    outb(byte, (unsigned short)address);
    return 0;
  }
  if (errno == EPERM) return EPERM;
#endif
  return portDevice(address, &byte, 1);
}

ZRV_EXPORT int32_t Port_Inp(int32_t address, int32_t* value) {
  if (!value) return EINVAL;
  *value = 0;
  if (address < 0 || address > 0xFFFF) return EINVAL;
#ifdef ZRV_HAVE_IOPERM
  if (ioperm((unsigned long)address, 1, 1) == 0) {
    *value = inb((unsigned short)address);
    return 0;
  }
  if (errno == EPERM) return EPERM;
#endif
  unsigned char byte = 0;
  int result = portDevice(address, &byte, 0);
  if (result == 0) *value = byte;
  return result;
}
