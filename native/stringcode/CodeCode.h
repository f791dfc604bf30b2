/* Coding library ZRV_Yarrik: the keyed, length-preserving byte coding behind the string coder's
 * CRYPT/DECRYPT and every password-coded file of the framework.
 *
 * Bound by name at the first call (dlopen/dlsym); this header documents the export, its constants
 * and the pointer type. The algorithm is described in docs/CODING.md. It is obfuscation, not
 * protection: anyone holding a coded file and this library can read it with enough plain text. */
#ifndef ZRV_NATIVE_CODECODE_H
#define ZRV_NATIVE_CODECODE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZRV_CODE_LIBRARY "ZRV_Yarrik"

/* Directions of Code_Code. */
#define ZRV_CODE_ENCODE 0
#define ZRV_CODE_DECODE 1

/* The built-in key used when the caller passes an empty key. Changing it (here or through the
 * setting below) makes every file coded with an empty password unreadable with the new value:
 * keep it fixed for the life of the file formats. */
#define ZRV_CODE_DEFAULT_KEY "ZRV.StringCode.DefaultKey.1"
/* Environment variable that replaces the built-in key for a whole installation when set and not
 * empty. It is read once per process, at the first coding with an empty key. */
#define ZRV_CODE_DEFAULT_KEY_SETTING "ZRV_CODE_DEFAULT_KEY"

/* Codes `length` bytes of `buffer` in place with `key` (`keyLength` bytes; a null key or a length
 * of 0 means the default key), in `direction` ZRV_CODE_ENCODE or ZRV_CODE_DECODE. Every call
 * starts afresh at offset 0, so data coded in blocks must be decoded with the same blocks.
 * Returns `length`, or -1 (buffer untouched) for a negative length or key length, a null buffer
 * with a positive length, an unknown direction, or when the keystream cannot be derived. */
int32_t Code_Code(unsigned char* buffer, int32_t length, const unsigned char* key, int32_t keyLength,
                  int32_t direction);

typedef int32_t ZrvCodeCodeFn(unsigned char* buffer, int32_t length, const unsigned char* key,
                              int32_t keyLength, int32_t direction);

#ifdef __cplusplus
}
#endif

#endif
