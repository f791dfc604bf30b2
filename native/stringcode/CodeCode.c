/* Coding library ZRV_Yarrik: Code_Code.
 *
 * The key is stretched once by SHA-256 into two 256-byte tables (K and W). Byte i of a call, with
 * p the plain bytes and p[-1] a fixed start byte, codes as
 *     c[i] = p[i] + K[(i + p[i-1]) mod 256] + (W[(i / 256) mod 256] XOR p[i-1])   (mod 256)
 * and decodes by subtracting the same terms, recovering p[i-1] before p[i]. Callers code many
 * small blocks with one password, so each thread keeps the tables of the last key it used and the
 * hash runs only when the key changes. */
#define _POSIX_C_SOURCE 200809L

#include "CodeCode.h"

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <pthread.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#define ZRV_EXPORT __attribute__((visibility("default")))

enum {
  TableSize = 256,
  /* Keys up to this length are kept in the cache and compared byte for byte; longer ones are
   * compared by their SHA-256 seed, which still saves the sixteen expansion hashes. */
  CachedKeyMax = 256,
  StartByte = 0x5A
};

/* Domain label hashed in front of the key, so these tables are not a plain SHA-256 of the key. */
static const char kLabel[] = "ZRV Code_Code keystream 1";

/* K is stored twice in a row, so K[(i + prev) mod 256] is k[i mod 256 + prev] without a mask on
 * the decoder's critical path. */
struct Keystream {
  unsigned char k[2 * TableSize];
  unsigned char w[TableSize];
};

struct KeyCache {
  int valid;
  int32_t keyLength;
  unsigned char key[CachedKeyMax];
  unsigned char seed[SHA256_DIGEST_LENGTH];
  struct Keystream tables;
};

static _Thread_local struct KeyCache tCache;

/* ---- default key -------------------------------------------------------------------------- */

static pthread_once_t gDefaultOnce = PTHREAD_ONCE_INIT;
static const unsigned char* gDefaultKey;
static int32_t gDefaultLength;

static void readDefaultKey(void) {
  gDefaultKey = (const unsigned char*)ZRV_CODE_DEFAULT_KEY;
  gDefaultLength = (int32_t)(sizeof ZRV_CODE_DEFAULT_KEY - 1);
  const char* setting = getenv(ZRV_CODE_DEFAULT_KEY_SETTING);
  if (setting == NULL || setting[0] == '\0') return;
  size_t n = strlen(setting);
  if (n > INT32_MAX) return;
  /* Kept for the life of the process; the environment may change under a later getenv. */
  unsigned char* copy = malloc(n);
  if (copy == NULL) return;
  memcpy(copy, setting, n);
  gDefaultKey = copy;
  gDefaultLength = (int32_t)n;
}

/* ---- keystream ---------------------------------------------------------------------------- */

/* SHA-256 fetched once: implicit fetching (EVP_sha256() in an init, or the one-shot SHA256())
 * looks the algorithm up again at every use, which costs more than hashing a short key. */
static pthread_once_t gShaOnce = PTHREAD_ONCE_INIT;
static EVP_MD* gSha256;

static void fetchSha256(void) { gSha256 = EVP_MD_fetch(NULL, "SHA256", NULL); }

static int digest(EVP_MD_CTX* ctx, const void* a, size_t aLength, const void* b, size_t bLength,
                  unsigned char out[SHA256_DIGEST_LENGTH]) {
  return EVP_DigestInit_ex2(ctx, gSha256, NULL) == 1 && EVP_DigestUpdate(ctx, a, aLength) == 1 &&
         EVP_DigestUpdate(ctx, b, bLength) == 1 && EVP_DigestFinal_ex(ctx, out, NULL) == 1;
}

/* seed = SHA-256(label || key) */
static int seedOf(const unsigned char* key, int32_t keyLength, unsigned char seed[SHA256_DIGEST_LENGTH]) {
  pthread_once(&gShaOnce, fetchSha256);
  if (gSha256 == NULL) return 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (ctx == NULL) return 0;
  int ok = digest(ctx, kLabel, sizeof kLabel - 1, key, (size_t)keyLength, seed);
  EVP_MD_CTX_free(ctx);
  return ok;
}

/* Tables = SHA-256(seed || n) for n = 0 .. 15, K from the first eight blocks, W from the rest. */
static int expand(const unsigned char seed[SHA256_DIGEST_LENGTH], struct Keystream* out) {
  enum { PerTable = TableSize / SHA256_DIGEST_LENGTH };
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (ctx == NULL) return 0;
  int ok = 1;
  for (int n = 0; ok && n < 2 * PerTable; ++n) {
    const unsigned char counter = (unsigned char)n;
    unsigned char* dst = n < PerTable ? out->k + n * SHA256_DIGEST_LENGTH
                                      : out->w + (n - PerTable) * SHA256_DIGEST_LENGTH;
    ok = digest(ctx, seed, SHA256_DIGEST_LENGTH, &counter, 1, dst);
  }
  EVP_MD_CTX_free(ctx);
  memcpy(out->k + TableSize, out->k, TableSize);
  return ok;
}

static const struct Keystream* keystreamFor(const unsigned char* key, int32_t keyLength) {
  struct KeyCache* c = &tCache;
  if (keyLength <= CachedKeyMax) {
    if (c->valid && c->keyLength == keyLength && memcmp(c->key, key, (size_t)keyLength) == 0)
      return &c->tables;
    c->valid = 0;
    if (!seedOf(key, keyLength, c->seed) || !expand(c->seed, &c->tables)) return NULL;
    memcpy(c->key, key, (size_t)keyLength);
  } else {
    unsigned char seed[SHA256_DIGEST_LENGTH];
    if (!seedOf(key, keyLength, seed)) return NULL;
    if (c->valid && c->keyLength == keyLength && memcmp(c->seed, seed, sizeof seed) == 0)
      return &c->tables;
    c->valid = 0;
    memcpy(c->seed, seed, sizeof seed);
    if (!expand(c->seed, &c->tables)) return NULL;
  }
  c->keyLength = keyLength;
  c->valid = 1;
  return &c->tables;
}

/* ---- transform ---------------------------------------------------------------------------- */

/* Both loops run in runs of 256 bytes, inside which i mod 256 is the run offset and the W term is
 * fixed. Encoding reads the previous plain byte from a register, so it works in place; decoding
 * is a chain through the previous plain byte (one table load and two subtractions per byte).
 * Kept out of line: inlined, the tables' thread-local address gets recomputed inside the loop. */
__attribute__((noinline)) static void encode(unsigned char* restrict buffer, size_t length,
                                           const struct Keystream* restrict ks) {
  unsigned prev = StartByte;
  for (size_t base = 0; base < length; base += TableSize) {
    unsigned char* restrict p = buffer + base;
    const size_t run = length - base < TableSize ? length - base : TableSize;
    const unsigned w = ks->w[(base / TableSize) % TableSize];
    for (size_t j = 0; j < run; ++j) {
      const unsigned plain = p[j];
      p[j] = (unsigned char)(plain + ks->k[j + prev] + (w ^ prev));
      prev = plain;
    }
  }
}

__attribute__((noinline)) static void decode(unsigned char* restrict buffer, size_t length,
                                           const struct Keystream* restrict ks) {
  unsigned prev = StartByte;
  for (size_t base = 0; base < length; base += TableSize) {
    unsigned char* restrict p = buffer + base;
    const size_t run = length - base < TableSize ? length - base : TableSize;
    const unsigned w = ks->w[(base / TableSize) % TableSize];
    for (size_t j = 0; j < run; ++j) {
      const unsigned plain = (unsigned char)(p[j] - ks->k[j + prev] - (w ^ prev));
      p[j] = (unsigned char)plain;
      prev = plain;
    }
  }
}

ZRV_EXPORT int32_t Code_Code(unsigned char* buffer, int32_t length, const unsigned char* key,
                             int32_t keyLength, int32_t direction) {
  if (length < 0 || keyLength < 0 || (length > 0 && buffer == NULL)) return -1;
  if (direction != ZRV_CODE_ENCODE && direction != ZRV_CODE_DECODE) return -1;
  if (length == 0) return 0;
  if (key == NULL || keyLength == 0) {
    pthread_once(&gDefaultOnce, readDefaultKey);
    key = gDefaultKey;
    keyLength = gDefaultLength;
  }
  const struct Keystream* ks = keystreamFor(key, keyLength);
  if (ks == NULL) return -1;
  if (direction == ZRV_CODE_ENCODE)
    encode(buffer, (size_t)length, ks);
  else
    decode(buffer, (size_t)length, ks);
  return length;
}
