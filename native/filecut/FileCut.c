/* File length library ZRV_Glenwick: File_Cut, also exported under its decorated name.
 *
 * Plain POSIX calls: open with O_CREAT, ftruncate, close. The function reports nothing by
 * contract, so every failure simply ends it; the descriptor is closed on every path. */
#define _POSIX_C_SOURCE 200809L

#include "FileCut.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#define ZRV_EXPORT __attribute__((visibility("default")))

ZRV_EXPORT void File_Cut(const char* name, int32_t length) {
  if (name == NULL || name[0] == '\0') return;
  int fd = open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  if (fd < 0) return;
  /* A negative length makes ftruncate fail with EINVAL; nothing to report either way. */
  (void)ftruncate(fd, (off_t)length);
  (void)close(fd);
}

/* The decorated name is no C identifier, so it is made with a quoted assembler alias (both the GNU
 * assembler and clang's integrated one accept quoted symbol names). It gets default visibility,
 * being a global symbol that no visibility directive hides. */
__asm__(".globl \"W?File_Cut$n(pnal)v\"\n"
        ".type \"W?File_Cut$n(pnal)v\", @function\n"
        ".set \"W?File_Cut$n(pnal)v\", File_Cut\n");
