// Platform compatibility: backslash paths in any letter case, descriptor wrappers, string helpers, a steady clock.
#pragma once

#include <cstdint>
#include <cstdio>

namespace drovane {

// Longest path (259 characters plus the terminator); longer paths are refused with ENAMETOOLONG.
constexpr int COMPAT_MAX_PATH = 260;
// Size of each part buffer given to compat_splitpath (a part is cut to 255 characters).
constexpr int COMPAT_MAX_PART = 256;
// Buffer size that compat_itoa needs at worst (32 binary digits, a sign and the terminator).
constexpr int COMPAT_ITOA_SIZE = 34;

void compat_windows_path_to_native(char* path);
// Corrects the letter case of the existing leading part of a slash path, in place.
void compat_resolve_path(char* path);

FILE* compat_fopen(const char* path, const char* mode);
int compat_mkdir(const char* path);
int compat_remove(const char* path);
int compat_rename(const char* old_path, const char* new_path);
// Any output may be null; each written part holds at most 255 characters and its terminator.
void compat_splitpath(const char* path, char* drive, char* dir, char* name, char* ext);
// Writes at most COMPAT_MAX_PATH - 1 characters and the terminator into path.
void compat_makepath(char* path, const char* drive, const char* dir, const char* name, const char* ext);
long getFileSize(FILE* stream);

int compat_read(int fd, void* buffer, unsigned int size);
int compat_write(int fd, const void* data, unsigned int size);
long compat_lseek(int fd, long offset, int whence);
long compat_tell(int fd);
long compat_filelength(int fd);

int compat_stricmp(const char* a, const char* b);
int compat_strnicmp(const char* a, const char* b, size_t n);
char* compat_strupr(char* text);
char* compat_strlwr(char* text);
// The buffer must hold COMPAT_ITOA_SIZE bytes.
char* compat_itoa(int value, char* buffer, int radix);
char* compat_strdup(const char* text);

// Sends standard error to the null device until compat_stderr_restore, for libraries that print pages of
// messages while probing for devices; the caller reports the outcome in one line of its own. Returns the saved
// descriptor for compat_stderr_restore, or -1 (standard error left as it was).
int compat_stderr_silence();
void compat_stderr_restore(int saved);

// Whole milliseconds of the platform clock (platform_ticks).
unsigned int compat_timeGetTime();

} // namespace drovane
