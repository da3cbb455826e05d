// Platform compatibility on POSIX: case-insensitive backslash paths, descriptor wrappers, string helpers.
#include "compat.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform.h"

namespace drovane {

namespace {


// Copies a path into a COMPAT_MAX_PATH buffer with slashes; false when too long.
bool copy_native_path(const char* path, char* out)
{
    if (path == nullptr) {
        errno = EINVAL;
        return false;
    }
    size_t length = std::strlen(path);
    if (length >= static_cast<size_t>(COMPAT_MAX_PATH)) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(out, path, length + 1);
    compat_windows_path_to_native(out);
    return true;
}

// As copy_native_path, with the on-disk letter case.
bool prepare_path(const char* path, char* out)
{
    if (!copy_native_path(path, out)) {
        return false;
    }
    compat_resolve_path(out);
    return true;
}

// Copies at most 255 characters of [begin, end) into out when out is not null.
void put_part(char* out, const char* begin, const char* end)
{
    if (out == nullptr) {
        return;
    }
    size_t length = static_cast<size_t>(end - begin);
    if (length > static_cast<size_t>(COMPAT_MAX_PART - 1)) {
        length = COMPAT_MAX_PART - 1;
    }
    std::memcpy(out, begin, length);
    out[length] = '\0';
}

// Appends text to a path of at most COMPAT_MAX_PATH - 1 characters, cutting what does not fit.
void append(char* path, size_t* length, const char* text, size_t count)
{
    size_t room = static_cast<size_t>(COMPAT_MAX_PATH - 1) - *length;
    if (count > room) {
        count = room;
    }
    std::memcpy(path + *length, text, count);
    *length += count;
    path[*length] = '\0';
}

} // namespace

void compat_windows_path_to_native(char* path)
{
    for (char* p = path; *p != '\0'; p++) {
        if (*p == '\\') {
            *p = '/';
        }
    }
}

// Corrects the letter case of path in place. The directories that exist as written are never listed:
// the walk starts below the deepest of them, found from the end (one look-up each). A path that
// exists whole as written is kept; missing says the caller has just failed to open it.
static void resolve_case(char* path, bool missing)
{
    // Longer paths are not supported: leave them as written rather than overrun the directory buffer.
    if (path == nullptr || std::strlen(path) >= static_cast<size_t>(COMPAT_MAX_PATH)) {
        return;
    }
    if (!missing && access(path, F_OK) == 0) {
        return;
    }
    char* component = path;
    // The directory reached so far, as a prefix of the path ("." before the first component).
    size_t dir_length = 0;
    bool absolute = false;
    if (*component == '/') {
        absolute = true;
        component++;
        dir_length = 1;
    }

    for (char* slash = path + std::strlen(path); slash > component;) {
        do {
            slash--;
        } while (slash > component && *slash != '/');
        if (*slash != '/') {
            break;
        }
        *slash = '\0';
        const bool exact = access(path, F_OK) == 0;
        *slash = '/';
        if (exact) {
            component = slash + 1;
            dir_length = static_cast<size_t>(slash - path);
            break;
        }
    }

    while (*component != '\0') {
        char* end = std::strchr(component, '/');
        size_t length = end != nullptr ? static_cast<size_t>(end - component) : std::strlen(component);
        if (length == 0) {
            component++;
            continue;
        }

        char dir[COMPAT_MAX_PATH];
        if (dir_length == 0) {
            std::strcpy(dir, ".");
        } else {
            std::memcpy(dir, path, dir_length);
            dir[dir_length] = '\0';
        }
        DIR* handle = opendir(dir);
        if (handle == nullptr) {
            return;
        }
        bool found = false;
        while (struct dirent* entry = readdir(handle)) {
            if (std::strlen(entry->d_name) == length && compat_strnicmp(entry->d_name, component, length) == 0) {
                std::memcpy(component, entry->d_name, length);
                found = true;
                break;
            }
        }
        closedir(handle);
        if (!found || end == nullptr) {
            return;
        }
        component = end + 1;
        dir_length = static_cast<size_t>(end - path);
        if (dir_length == 0 && absolute) {
            dir_length = 1;
        }
    }
}

void compat_resolve_path(char* path)
{
    resolve_case(path, false);
}

FILE* compat_fopen(const char* path, const char* mode)
{
    if (mode == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    char native[COMPAT_MAX_PATH];
    if (!copy_native_path(path, native)) {
        return nullptr;
    }
    // A path already spelled as on disk opens without reading any directory. A mode that may create
    // takes the written spelling only when that file exists, so that it never makes a second file
    // beside one spelled in another case.
    const bool creates = mode[0] != 'r';
    if (!creates) {
        if (FILE* file = std::fopen(native, mode)) {
            return file;
        }
    } else if (access(native, F_OK) == 0) {
        return std::fopen(native, mode);
    }
    const int as_written_errno = errno;
    char resolved[COMPAT_MAX_PATH];
    std::memcpy(resolved, native, std::strlen(native) + 1);
    resolve_case(resolved, true);
    if (!creates && std::strcmp(resolved, native) == 0) {
        errno = as_written_errno; // resolution found nothing else to try
        return nullptr;
    }
    return std::fopen(resolved, mode);
}

int compat_mkdir(const char* path)
{
    char native[COMPAT_MAX_PATH];
    if (!prepare_path(path, native)) {
        return -1;
    }
    return mkdir(native, 0755);
}

int compat_remove(const char* path)
{
    char native[COMPAT_MAX_PATH];
    if (!prepare_path(path, native)) {
        return -1;
    }
    return std::remove(native);
}

int compat_rename(const char* old_path, const char* new_path)
{
    char old_native[COMPAT_MAX_PATH];
    char new_native[COMPAT_MAX_PATH];
    if (!prepare_path(old_path, old_native) || !prepare_path(new_path, new_native)) {
        return -1;
    }
    return std::rename(old_native, new_native);
}

void compat_splitpath(const char* path, char* drive, char* dir, char* name, char* ext)
{
    const char* p = path != nullptr ? path : "";
    if (p[0] == '/' && p[1] == '/') {
        put_part(drive, p, p + 2);
        p += 2;
        // The server part up to the next full stop or slash belongs to no output.
        while (*p != '\0' && *p != '.' && *p != '/') {
            p++;
        }
    } else {
        put_part(drive, p, p);
    }

    const char* last_slash = std::strrchr(p, '/');
    const char* last_dot = std::strrchr(p, '.');
    // A full stop inside a directory component is not an extension.
    if (last_dot != nullptr && last_slash != nullptr && last_dot < last_slash) {
        last_dot = nullptr;
    }
    const char* name_begin = last_slash != nullptr ? last_slash + 1 : p;
    const char* end = p + std::strlen(p);
    put_part(dir, p, name_begin);
    if (last_dot != nullptr) {
        put_part(name, name_begin, last_dot);
        put_part(ext, last_dot, end);
    } else {
        put_part(name, name_begin, end);
        put_part(ext, end, end);
    }
}

void compat_makepath(char* path, const char* drive, const char* dir, const char* name, const char* ext)
{
    if (path == nullptr) {
        return;
    }
    size_t length = 0;
    path[0] = '\0';
    auto ends_with_slash = [&]() { return length > 0 && path[length - 1] == '/'; };
    auto add_part = [&](const char* part, bool trailing_slash) {
        if (part == nullptr || *part == '\0') {
            return;
        }
        if (ends_with_slash() && *part == '/') {
            part++;
        }
        size_t count = std::strlen(part);
        append(path, &length, part, count);
        if (trailing_slash && !ends_with_slash()) {
            append(path, &length, "/", 1);
        }
    };
    add_part(drive, true);
    add_part(dir, true);
    add_part(name, false);
    if (ext != nullptr && *ext != '\0') {
        if (*ext != '.') {
            append(path, &length, ".", 1);
        }
        append(path, &length, ext, std::strlen(ext));
    }
}

long getFileSize(FILE* stream)
{
    long position = std::ftell(stream);
    if (position < 0) {
        return -1;
    }
    std::fseek(stream, 0, SEEK_END);
    long size = std::ftell(stream);
    std::fseek(stream, position, SEEK_SET);
    return size;
}

int compat_read(int fd, void* buffer, unsigned int size)
{
    return static_cast<int>(read(fd, buffer, size));
}

int compat_write(int fd, const void* data, unsigned int size)
{
    return static_cast<int>(write(fd, data, size));
}

long compat_lseek(int fd, long offset, int whence)
{
    return static_cast<long>(lseek(fd, offset, whence));
}

long compat_tell(int fd)
{
    return compat_lseek(fd, 0, SEEK_CUR);
}

long compat_filelength(int fd)
{
    long position = compat_tell(fd);
    if (position < 0) {
        return -1;
    }
    long size = compat_lseek(fd, 0, SEEK_END);
    compat_lseek(fd, position, SEEK_SET);
    return size;
}

int compat_stricmp(const char* a, const char* b)
{
    return strcasecmp(a, b);
}

int compat_strnicmp(const char* a, const char* b, size_t n)
{
    return strncasecmp(a, b, n);
}

char* compat_strupr(char* text)
{
    for (char* p = text; *p != '\0'; p++) {
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    return text;
}

char* compat_strlwr(char* text)
{
    for (char* p = text; *p != '\0'; p++) {
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    return text;
}

char* compat_itoa(int value, char* buffer, int radix)
{
    if (radix < 2 || radix > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    char digits[COMPAT_ITOA_SIZE];
    int count = 0;
    // Only radix 10 shows a sign; other radixes show the two's-complement bits, as the C library's itoa does.
    bool negative = radix == 10 && value < 0;
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        uint32_t digit = magnitude % static_cast<uint32_t>(radix);
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude != 0);
    int out = 0;
    if (negative) {
        buffer[out++] = '-';
    }
    while (count > 0) {
        buffer[out++] = digits[--count];
    }
    buffer[out] = '\0';
    return buffer;
}

char* compat_strdup(const char* text)
{
    return strdup(text);
}

int compat_stderr_silence()
{
    std::fflush(stderr);
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0) {
        return -1;
    }
    int saved = dup(STDERR_FILENO);
    if (saved >= 0 && dup2(null_fd, STDERR_FILENO) < 0) {
        close(saved);
        saved = -1;
    }
    close(null_fd);
    return saved;
}

void compat_stderr_restore(int saved)
{
    if (saved < 0) {
        return;
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}

unsigned int compat_timeGetTime()
{
    return platform_ticks();
}

} // namespace drovane
