// The hashing library's exported functions and their status codes.

#pragma once

// The hashing library: file digests over libcrypto, exported with C linkage
// and bound by name at run time by the program (dlopen / dlsym).
//
// Every digest function returns a status code: 0 when all went well, else one
// of the PTHASH_* codes below. A digest that did not complete leaves the result
// buffer untouched (the caller hands it over zeroed).

#include <pthread.h>
#include <stdint.h>

#ifdef __cplusplus
#define PTHASH_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define PTHASH_EXPORT __attribute__((visibility("default")))
#endif

#define PTHASH_OK 0x00000000u
#define PTHASH_INVALID_SIGNATURE 0x80000000u
#define PTHASH_OPEN_FAILED 0x80000001u
#define PTHASH_WRONG_SIGNATURE_LENGTH 0x80000002u
#define PTHASH_READ_FAILED 0x80000003u
#define PTHASH_UNKNOWN_ALGORITHM 0x80000004u
#define PTHASH_CANCELLED 0x80000009u
// The file changed while it was read (its size, times or content length
// differ between the start and the end of the read): the bytes read may never
// have stood in the file together, so no digest is given.
#define PTHASH_CHANGED_WHILE_READ 0x8000000Au
// The memory a digest needs could not be had: no digest is given, and
// nothing is said of the file itself.
#define PTHASH_OUT_OF_MEMORY 0x8000000Bu
// The process (or the system) has no descriptor left for the file, even
// after the library closed every one it held: nothing is said of the file
// itself.
#define PTHASH_NO_DESCRIPTORS 0x8000000Cu

// Progress of a file digest, called on the caller's thread from inside the
// digest call: once before the first block is read and once after every block.
// `blockCnt` rises to `blockTot` (0 for an empty file). Setting `*cancel` to a
// non-zero value stops the digest after this call; the digest then returns
// PTHASH_CANCELLED. A non-zero result of the callback is ignored.
typedef int32_t (*PTHashProgress)(void *context, int32_t fileCnt, int32_t fileTot, int32_t blockCnt, int32_t blockTot,
                                  int32_t *cancel);

// The version text. Called with (NULL, 0) it returns the text's length in
// bytes (without the terminating NUL). Called with a buffer of `size` bytes it
// copies at most `size` bytes of the text (with a NUL when there is room) and
// returns the number of text bytes copied.
PTHASH_EXPORT int32_t PTHashDescA(char *buffer, int32_t size);

// Bytes a streaming context of each digest type takes.
PTHASH_EXPORT int32_t PTMD5CtxLen(void);
PTHASH_EXPORT int32_t PTSHA1CtxLen(void);
PTHASH_EXPORT int32_t PTSHA224CtxLen(void);
PTHASH_EXPORT int32_t PTSHA256CtxLen(void);
PTHASH_EXPORT int32_t PTSHA384CtxLen(void);
PTHASH_EXPORT int32_t PTSHA512CtxLen(void);

// Digest length in bytes of each type.
PTHASH_EXPORT int32_t PTMD5SigLen(void);
PTHASH_EXPORT int32_t PTSHA1SigLen(void);
PTHASH_EXPORT int32_t PTSHA224SigLen(void);
PTHASH_EXPORT int32_t PTSHA256SigLen(void);
PTHASH_EXPORT int32_t PTSHA384SigLen(void);
PTHASH_EXPORT int32_t PTSHA512SigLen(void);

// The size of one read from a file.
PTHASH_EXPORT int32_t PTHashIOBlock(void);

// Names the file that will be asked for next (A: bytes of the system's
// file-name encoding, W: UTF-16, both NUL-terminated). A small file may then
// be read on a helper thread while the caller hashes the current one; the
// later digest call uses those bytes only when its own open finds the very
// same, unchanged file, and otherwise reads the file itself. Only a hint:
// results, status codes and progress calls are the same with or without it.
PTHASH_EXPORT void PTHashPrefetchA(const char *fileName);
PTHASH_EXPORT void PTHashPrefetchW(const uint16_t *fileName);

// Starts `body(argument)` on a new thread and hands its handle back in
// `*thread`: 0 when it started, else the errno value of the refusal (nothing
// started).
typedef int32_t (*PTHashThreadStart)(void *(*body)(void *), void *argument, pthread_t *thread);

// The library starts its helper threads (the read-ahead of the next small
// file, the read one block ahead of a large file) through `start` (null:
// pthread_create). A start that is refused is not asked for again until
// the next call of this function: meanwhile the library reads on the
// digesting thread. Only a saving: results, status codes and progress calls
// are the same with or without the helpers.
PTHASH_EXPORT void PTHashSetThreadStart(PTHashThreadStart start);

// Descriptors of the calling thread's digests closed in groups. While
// deferring (`enable` non-zero), a file's descriptor stays open after its
// digest and is closed together with those of the next files, at the latest
// after sixteen files, at PTHashCloseDeferred, when deferring ends
// (`enable` 0) or when the thread ends. Meant for a thread with a descriptor table of its own: its
// files get numbers that follow one another, and one system call closes a
// group. Results, status codes and progress calls stay the same.
PTHASH_EXPORT void PTHashDeferClose(int32_t enable);
PTHASH_EXPORT void PTHashCloseDeferred(void);

// Opens the files the calling thread will digest next (up to sixteen, in the
// order it will ask for them) in one go, where the system allows; each digest
// call of one of them then uses its descriptor instead of opening the file
// again. A name asked for out of order closes those opened before it; what
// is not asked for is closed at the next call, at PTHashCloseDeferred, when
// deferring ends or when the thread ends. Only a hint: results, status codes
// and progress calls are the same with or without it.
PTHASH_EXPORT void PTHashOpenAheadA(const char *const *fileNames, int32_t count);
PTHASH_EXPORT void PTHashOpenAheadW(const uint16_t *const *fileNames, int32_t count);

// Digest of one file. The W form takes the name as NUL-terminated UTF-16, in
// which U+DC80..U+DCFF standing alone stand for the bytes 0x80..0xFF of a name
// that is not valid UTF-8 (any other lone surrogate fails the call); the
// A form as NUL-terminated bytes of the system's file-name encoding. `digest`
// receives the type's digest length in bytes. `callback` may be NULL; it gets
// `context` back on every call. `flags` is accepted and not used.
// Only regular files are read: the type a name leads to is found before any
// open (by a look-up of the name, or from a listing of its folder read a
// moment before), and anything else (a folder, a FIFO, a socket, a device)
// fails at once with PTHASH_OPEN_FAILED without being opened; a FIFO that
// takes a listed file's place in that moment is opened without waiting and
// fails unread. So does a file on a virtual file system (proc, sysfs and the
// like), which is opened but never read.
// A file whose size, modification or change time at the end of the read differ
// from those at its open, or that gave more or fewer bytes than its size, is
// read once more when it fits into one block; otherwise (or when it changes
// again) the call returns PTHASH_CHANGED_WHILE_READ; so does a file cut short
// while it is read.
PTHASH_EXPORT uint32_t PTMD5FileProgW(const uint16_t *fileName, uint8_t *digest, PTHashProgress callback, void *context,
                                      int32_t flags);
PTHASH_EXPORT uint32_t PTMD5FileProgA(const char *fileName, uint8_t *digest, PTHashProgress callback, void *context,
                                      int32_t flags);
PTHASH_EXPORT uint32_t PTSHA1FileProgW(const uint16_t *fileName, uint8_t *digest, PTHashProgress callback,
                                       void *context, int32_t flags);
PTHASH_EXPORT uint32_t PTSHA1FileProgA(const char *fileName, uint8_t *digest, PTHashProgress callback, void *context,
                                       int32_t flags);
PTHASH_EXPORT uint32_t PTSHA224FileProgW(const uint16_t *fileName, uint8_t *digest, PTHashProgress callback,
                                         void *context, int32_t flags);
PTHASH_EXPORT uint32_t PTSHA224FileProgA(const char *fileName, uint8_t *digest, PTHashProgress callback, void *context,
                                         int32_t flags);
PTHASH_EXPORT uint32_t PTSHA256FileProgW(const uint16_t *fileName, uint8_t *digest, PTHashProgress callback,
                                         void *context, int32_t flags);
PTHASH_EXPORT uint32_t PTSHA256FileProgA(const char *fileName, uint8_t *digest, PTHashProgress callback, void *context,
                                         int32_t flags);
PTHASH_EXPORT uint32_t PTSHA384FileProgW(const uint16_t *fileName, uint8_t *digest, PTHashProgress callback,
                                         void *context, int32_t flags);
PTHASH_EXPORT uint32_t PTSHA384FileProgA(const char *fileName, uint8_t *digest, PTHashProgress callback, void *context,
                                         int32_t flags);
PTHASH_EXPORT uint32_t PTSHA512FileProgW(const uint16_t *fileName, uint8_t *digest, PTHashProgress callback,
                                         void *context, int32_t flags);
PTHASH_EXPORT uint32_t PTSHA512FileProgA(const char *fileName, uint8_t *digest, PTHashProgress callback, void *context,
                                         int32_t flags);
