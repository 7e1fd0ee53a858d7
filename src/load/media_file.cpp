// SPDX-License-Identifier: MIT
// Reading media files: opened without blocking, held to regular files, read
// whole into memory.
#include "load/media_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef O_NONBLOCK
// Where the platform lacks one of these flags, 0 leaves the OR passed to open() unchanged.
#define O_NONBLOCK 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif

// O_NONBLOCK keeps open() from waiting for a FIFO's writer; fstat on the
// descriptor then judges the very file that was opened, and st keeps what it
// said for the reader.
static int open_regular(const char* path, struct stat& st, Why& why)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_BINARY);
    if (fd < 0) {
        std::snprintf(why.text, sizeof why.text, "%s", std::strerror(errno));
        return -1;
    }
    // fstat comes first because st means nothing until it succeeds; the phrase is copied into why
    // before close() can disturb strerror's text.
    const char* refused = fstat(fd, &st) != 0  ? std::strerror(errno)
                        : S_ISDIR(st.st_mode)  ? "a folder, not a file"
                        : !S_ISREG(st.st_mode) ? "not a regular file"
                                               : nullptr;
    if (refused != nullptr) {
        std::snprintf(why.text, sizeof why.text, "%s", refused);
        close(fd);
        return -1;
    }
    return fd;
}

// Loops because read() may return fewer bytes than asked. A file that ends before size bytes fails
// too, with errno left as it was.
static bool read_all(int fd, std::uint8_t* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const auto n = read(fd, data + done, unsigned(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool read_media_file(const char* path, std::size_t limit, FileBytes& out, Why& why)
{
    // Drops the old pointer without freeing it, so a caller reusing out frees it first. Every
    // failure leaves out empty.
    out = {};
    struct stat st;
    const int fd = open_regular(path, st, why);
    if (fd < 0)
        return false;
    if (std::uint64_t(st.st_size) > limit) {
        std::snprintf(why.text, sizeof why.text, "%lld bytes, more than such a file can need",
                      static_cast<long long>(st.st_size));
        close(fd);
        return false;
    }
    out.size = std::size_t(st.st_size);
    // malloc(0) may return null, which would pass for a failure; one byte lets an empty file
    // succeed with size 0.
    out.data = static_cast<std::uint8_t*>(std::malloc(out.size > 0 ? out.size : 1));
    // Reaching the end early sets no errno, so a stale one would be reported in place of "cannot
    // be read".
    errno = 0;
    const bool ok = out.data != nullptr && read_all(fd, out.data, out.size);
    if (!ok) {
        std::snprintf(why.text, sizeof why.text, "%s",
                      errno != 0 ? std::strerror(errno) : "cannot be read");
        free_media_file(out);
    }
    close(fd);
    return ok;
}

// Leaves null and 0 behind, so a second call does nothing.
void free_media_file(FileBytes& file)
{
    std::free(file.data);
    file = {};
}

std::uint32_t read_u16(const FileBytes& f, std::size_t at)
{
    // The first test keeps f.size - at from wrapping: with size 10, at 12 would otherwise give a
    // huge remainder.
    if (at > f.size || f.size - at < 2)
        return 0;
    return std::uint32_t(f.data[at] | f.data[at + 1] << 8);
}

// A field only partly inside gives 0, not its low half. Bytes 78 56 34 12 (hex) give 0x5678 |
// 0x1234 << 16 = 0x12345678.
std::uint32_t read_u32(const FileBytes& f, std::size_t at)
{
    if (at > f.size || f.size - at < 4)
        return 0;
    return read_u16(f, at) | read_u16(f, at + 2) << 16;
}
