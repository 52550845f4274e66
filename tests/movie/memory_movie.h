// A movie file held in memory, read through the video library's read and seek functions.
#pragma once
#include "host/movie.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace movietest {

// Serves a string as a movie file by passing itself as the context pointer of the read and seek
// callbacks. Both share the position at, and the object must outlive any movie opened on it.
struct MemoryFile {
    std::string bytes;
    int64_t at = 0;
    HostMovieFile file{this, &MemoryFile::read, &MemoryFile::seek, 0};

    explicit MemoryFile(std::string b) : bytes(std::move(b)) { file.size = uint32_t(bytes.size()); }
    // A copied file member would still point at the object it came from.
    MemoryFile(const MemoryFile&) = delete;

    static int32_t read(void* o, void* buffer, uint32_t count) {
        auto* m = static_cast<MemoryFile*>(o);
        // Reads at the end are short: 5 bytes, position 3 and count 10 give 2, then 0.
        int64_t n = std::clamp<int64_t>(int64_t(m->bytes.size()) - m->at, 0, count);
        std::memcpy(buffer, m->bytes.data() + m->at, size_t(n));
        m->at += n;
        return int32_t(n);
    }
    static int32_t seek(void* o, int32_t offset, int whence) {
        auto* m = static_cast<MemoryFile*>(o);
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : int64_t(m->bytes.size());
        int64_t to = base + offset;
        // The end itself is a valid position; a refused seek leaves the old one.
        if (to < 0 || to > int64_t(m->bytes.size())) return -1;
        m->at = to;
        return int32_t(to);
    }
};

} // namespace movietest
