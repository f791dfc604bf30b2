/* File length library ZRV_Glenwick: sets the length of a file by name.
 *
 * The class library's file tools use it to cut or extend a file in place. It is bound by name at
 * the first call (dlopen/dlsym), so this header only documents the export; callers declare the
 * pointer type from it. The export also exists under the decorated name programs of the original
 * platform look up, ZRV_FILE_CUT_DECORATED, as an alias of the same function. */
#ifndef ZRV_NATIVE_FILECUT_H
#define ZRV_NATIVE_FILECUT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZRV_FILE_CUT_LIBRARY "ZRV_Glenwick"
#define ZRV_FILE_CUT_DECORATED "W?File_Cut$n(pnal)v"

/* Opens the file `name` for reading and writing, creating it when missing (permission bits 0660
 * before the umask), sets its length to `length` bytes (cutting or extending with zero bytes) and
 * closes it again, in every case. Nothing is reported: a null name does nothing, a negative length
 * leaves the (possibly just created) file as it is.
 *
 * `name` is the host file name as bytes (UTF-8 on this system). The caller maps the framework's
 * Windows path and its 1252 text to the host form first, as for every other file it opens. */
void File_Cut(const char* name, int32_t length);

typedef void ZrvFileCutFn(const char* name, int32_t length);

#ifdef __cplusplus
}
#endif

#endif
