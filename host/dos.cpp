#include "host/dos.h"

#include "host/dos_faults.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Drive {
    bool mapped = false;
    std::string root;             // host directory, no trailing slash
    std::vector<std::string> cwd; // host names of the current directory's components
};
Drive g_drives[26];
char g_current = 'C';

struct Handle {
    bool used = false;
    int fd = -1;
};
Handle g_handles[DOS_MAX_HANDLES];

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool iequal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::string upper_str(std::string s) {
    for (char& c : s) c = upper(c);
    return s;
}

Drive* drive_of(char letter) {
    letter = upper(letter);
    if (letter < 'A' || letter > 'Z') return nullptr;
    Drive& d = g_drives[letter - 'A'];
    return d.mapped ? &d : nullptr;
}

bool is_dir(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An open host file descriptor, closed when it goes out of scope.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept {
        reset(o.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(-1); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

DosRefusalLog g_refusal_log = nullptr;

// Every path that meets a symbolic link is refused with one line: a link can lead
// anywhere on the host, and a save folder handed on by someone can carry one.
void log_refusal(const std::string& dos_path, const std::string& what) {
    static bool in_log = false;
    std::string line = "DOS: " + dos_path + " is refused: " + what;
    std::fprintf(stderr, "%s\n", line.c_str());
    // The game's log is written through this layer; a log file that is itself a
    // link must not report itself for ever.
    if (!g_refusal_log || in_log) return;
    in_log = true;
    g_refusal_log(line.c_str());
    in_log = false;
}

// Opens a directory below dir (never following a link) for listing and as the base
// of the next step.
Fd open_dir_at(int dir, const std::string& name) {
    return Fd(
        ::openat(dir, name.empty() ? "." : name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The entry names of an open directory, "." and ".." left out.
std::vector<std::string> list_names(int dir) {
    std::vector<std::string> names;
    Fd own = open_dir_at(dir, "");
    if (!own.ok()) return names;
    DIR* d = ::fdopendir(own.get());
    if (!d) return names;
    own.release();
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

// Finds the entry of dir whose name equals comp ignoring case: 1 found,
// 0 missing, -1 two or more candidates.
int match_component(int dir, const std::string& comp, std::string& found) {
    int count = 0;
    for (const std::string& n : list_names(dir)) {
        if (iequal(n, comp) && ++count == 1) found = n;
    }
    return count > 1 ? -1 : count;
}

// Splits a DOS path into drive and the component list it names (relative
// components resolved against the drive's current directory, "." and ".." applied).
bool split_path(const char* path, char& letter, std::vector<std::string>& parts, std::string* why) {
    if (!path) {
        if (why) *why = "no path";
        return false;
    }
    std::string p = path;
    letter = g_current;
    if (p.size() >= 2 && p[1] == ':') {
        letter = upper(p[0]);
        p = p.substr(2);
    }
    Drive* d = drive_of(letter);
    if (!d) {
        if (why) *why = std::string("drive ") + letter + ": is not mapped";
        return false;
    }
    bool relative = p.empty() || (p[0] != '\\' && p[0] != '/');
    parts.clear();
    if (relative) parts = d->cwd; // host names already
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find_first_of("\\/", i);
        if (j == std::string::npos) j = p.size();
        std::string c = p.substr(i, j - i);
        i = j + 1;
        if (c.empty() || c == ".") continue;
        if (c == "..") {
            if (parts.empty()) {
                if (why) *why = "the path leaves the drive's root";
                return false;
            }
            parts.pop_back();
            continue;
        }
        if (c.find_first_of("*?<>|\"") != std::string::npos || c.find(':') != std::string::npos) {
            if (why) *why = "the name '" + c + "' holds a character DOS does not allow";
            return false;
        }
        parts.push_back(c);
    }
    return true;
}

// A DOS path walked from its drive's root one directory handle at a time. Since no
// step follows a link, ".." taken on the DOS names and the handles agree, and
// nothing below a drive reaches outside its host directory.
struct Resolved {
    char letter = 0;
    Fd dir;                              // the last component's directory (the root for the root)
    std::string name;                    // the last component's host name, empty for the root
    std::string host;                    // its host path
    std::vector<std::string> host_parts; // host names from the root down
    bool exists = false;
    struct stat st {}; // of the last component, not followed, when it exists
    bool is_root() const { return host_parts.empty(); }
};

bool resolve(const char* path, bool for_create, Resolved& r, std::string* why) {
    std::vector<std::string> parts;
    if (!split_path(path, r.letter, parts, why)) return false;
    const Drive* d = drive_of(r.letter);
    r.dir = Fd(::open(d->root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!r.dir.ok()) {
        if (why) *why = "the drive's host directory cannot be opened";
        return false;
    }
    r.host = d->root;
    r.host_parts.clear();
    r.name.clear();
    r.exists = ::fstat(r.dir.get(), &r.st) == 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        bool last = k + 1 == parts.size();
        std::string found;
        int m = match_component(r.dir.get(), parts[k], found);
        if (m < 0) {
            if (why) *why = "the name '" + parts[k] + "' matches two host files";
            return false;
        }
        struct stat st {};
        if (m == 1 && ::fstatat(r.dir.get(), found.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) m = 0;
        if (m == 0 && !(last && for_create)) {
            if (why) *why = "'" + parts[k] + "' does not exist";
            return false;
        }
        if (m == 1 && S_ISLNK(st.st_mode)) {
            std::string what = "'" + found + "' is a symbolic link, which the DOS layer does not follow";
            log_refusal(path, what);
            if (why) *why = what;
            return false;
        }
        std::string host_name = m == 1 ? found : upper_str(parts[k]);
        r.host += "/" + host_name;
        r.host_parts.push_back(host_name);
        if (last) {
            r.name = host_name;
            r.exists = m == 1;
            r.st = st;
            break;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (why) *why = "'" + found + "' is not a directory";
            return false;
        }
        Fd next = open_dir_at(r.dir.get(), found);
        if (!next.ok()) {
            if (why) *why = "'" + found + "' cannot be opened";
            return false;
        }
        r.dir = std::move(next);
    }
    return true;
}

// A host path on the CD: a CD is read-only whatever the host directory allows.
bool on_cd(const std::string& host) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!g_drives[letter - 'A'].mapped || !dos_drive_is_cd(letter)) continue;
        const std::string& root = g_drives[letter - 'A'].root;
        if (host.compare(0, root.size(), root) == 0 &&
            (host.size() == root.size() || host[root.size()] == '/'))
            return true;
    }
    return false;
}

// New entries may be made in, and entries taken from, the last component's directory.
bool parent_writable(const Resolved& r) {
    struct stat st;
    return ::fstat(r.dir.get(), &st) == 0 && (st.st_mode & S_IWUSR) && !on_cd(r.host);
}

// The directory a resolved path names, opened for listing.
Fd open_named_dir(const Resolved& r) {
    if (r.is_root()) return open_dir_at(r.dir.get(), "");
    if (!r.exists || !S_ISDIR(r.st.st_mode)) return Fd();
    return open_dir_at(r.dir.get(), r.name);
}

int new_handle(int fd) {
    for (int i = 0; i < DOS_MAX_HANDLES; ++i) {
        if (!g_handles[i].used) {
            g_handles[i].used = true;
            g_handles[i].fd = fd;
            return i;
        }
    }
    ::close(fd);
    return -1;
}

Handle* handle_of(int h) {
    if (h < 0 || h >= DOS_MAX_HANDLES || !g_handles[h].used) return nullptr;
    return &g_handles[h];
}

// A listing is taken whole when it starts; entries are looked at without following
// links, and a link is never listed.
struct FindEntry {
    std::string name;
    struct stat st;
};
struct FindState {
    std::vector<FindEntry> entries;
    size_t next = 0;
    bool dos_form = false; // the attribute-masked listing of dos_find_first_attr
    uint8_t mask = 0;
};

// A name a DOS directory entry can hold: one to eight characters, optionally a dot
// and one to three more, none of them a blank, a control character or a separator.
bool is_dos_name(const std::string& n) {
    if (n == "." || n == "..") return true;
    size_t dot = n.find('.');
    std::string base = n.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : n.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string::npos && ext.empty()) return false;
    for (char c : base + ext)
        if (uint8_t(c) <= ' ' || std::strchr("\"*+,./:;<=>?[\\]|", c)) return false;
    return true;
}

bool fill_find(FindState* st, DosFind* f) {
    while (st->next < st->entries.size()) {
        const std::string& n = st->entries[st->next].name;
        const struct stat& s = st->entries[st->next++].st;
        if (st->dos_form && !is_dos_name(n)) continue;
        if (!S_ISDIR(s.st_mode) && !S_ISREG(s.st_mode)) continue;
        std::memset(f->name, 0, sizeof f->name);
        std::strncpy(f->name, (st->dos_form ? upper_str(n) : n).c_str(), sizeof f->name - 1);
        f->attrib = 0;
        if (S_ISDIR(s.st_mode))
            f->attrib |= DOS_ATTR_DIRECTORY;
        else
            f->attrib |= DOS_ATTR_ARCHIVE;
        if (!(s.st_mode & S_IWUSR)) f->attrib |= DOS_ATTR_READONLY;
        if (n[0] == '.' && !st->dos_form) f->attrib |= DOS_ATTR_HIDDEN;
        // DOS lists hidden, system and directory entries only when the mask names them.
        uint8_t special = f->attrib & (DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM | DOS_ATTR_DIRECTORY);
        if (st->dos_form && (special & ~st->mask)) continue;
        f->size = S_ISREG(s.st_mode) ? uint32_t(s.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFll : s.st_size) : 0;
        return true;
    }
    return false;
}

} // namespace

bool dos_map_drive(char letter, const std::string& host_dir) {
    letter = upper(letter);
    if (letter < 'A' || letter > 'Z' || !is_dir(host_dir)) return false;
    Drive& d = g_drives[letter - 'A'];
    d.mapped = true;
    d.root = host_dir;
    while (d.root.size() > 1 && d.root.back() == '/') d.root.pop_back();
    d.cwd.clear();
    return true;
}

void dos_unmap_all() {
    for (Drive& d : g_drives) d = Drive{};
    for (Handle& h : g_handles) {
        if (h.used) ::close(h.fd);
        h = Handle{};
    }
    g_current = 'C';
}

void dos_set_refusal_log(DosRefusalLog log) {
    g_refusal_log = log;
}

bool dos_drive_mapped(char letter) {
    return drive_of(letter) != nullptr;
}

std::string dos_drive_root(char letter) {
    Drive* d = drive_of(letter);
    return d ? d->root : std::string();
}

int dos_set_drive(char letter) {
    if (!drive_of(letter)) return -1;
    g_current = upper(letter);
    return 0;
}

char dos_get_drive() {
    return g_current;
}

int dos_chdir(const char* path) {
    Resolved r;
    if (!resolve(path, false, r, nullptr)) return -1;
    if (!r.is_root() && !S_ISDIR(r.st.st_mode)) return -1;
    drive_of(r.letter)->cwd = r.host_parts;
    return 0;
}

std::string dos_getcwd() {
    Drive* d = drive_of(g_current);
    std::string s = std::string(1, g_current) + ":\\";
    if (!d) return s;
    for (size_t i = 0; i < d->cwd.size(); ++i) s += (i ? "\\" : "") + upper_str(d->cwd[i]);
    return s;
}

bool dos_resolve(const char* path, bool for_create, std::string& host_path, std::string* why) {
    Resolved r;
    if (!resolve(path, for_create, r, why)) return false;
    host_path = r.host;
    return true;
}

int dos_open(const char* path, int mode) {
    if (!dos_fault_pass(DOS_CALL_OPEN)) return -1;
    int flags = 0;
    switch (mode) {
    case DOS_OPEN_READ: flags = O_RDONLY; break;
    case DOS_OPEN_WRITE: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case DOS_OPEN_APPEND: flags = O_WRONLY | O_CREAT | O_APPEND; break;
    case DOS_OPEN_READWRITE: flags = O_RDWR; break;
    default: return -1;
    }
    Resolved r;
    if (!resolve(path, flags & O_CREAT, r, nullptr) || r.is_root()) return -1;
    // Only plain files: a device or a pipe under a drive would block or never end.
    if (r.exists && !S_ISREG(r.st.st_mode)) return -1;
    if (mode != DOS_OPEN_READ) {
        // The read-only attribute and a read-only medium hold for every user, root included.
        if (r.exists && !(r.st.st_mode & S_IWUSR)) return -1;
        if (on_cd(r.host)) return -1;
        if (!r.exists && !parent_writable(r)) return -1;
    }
    Fd fd(::openat(r.dir.get(), r.name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    struct stat st;
    if (!fd.ok() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return new_handle(fd.release());
}

int dos_read(int h, void* buffer, uint32_t size) {
    Handle* hd = handle_of(h);
    if (!hd || !dos_fault_pass(DOS_CALL_READ)) return -1;
    uint32_t done = 0;
    while (done < size) {
        ssize_t r = ::read(hd->fd, static_cast<char*>(buffer) + done, size - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return done ? int(done) : -1;
        }
        if (r == 0) break;
        done += uint32_t(r);
    }
    return int(done);
}

int dos_write(int h, const void* buffer, uint32_t size) {
    Handle* hd = handle_of(h);
    if (!hd) return -1;
    size = dos_fault_write(size); // a write cut short returns the bytes it wrote
    uint32_t done = 0;
    while (done < size) {
        ssize_t r = ::write(hd->fd, static_cast<const char*>(buffer) + done, size - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += uint32_t(r);
    }
    return int(done);
}

int32_t dos_seek(int h, int32_t offset, int origin) {
    Handle* hd = handle_of(h);
    if (!hd) return -1;
    int wh = origin == DOS_SEEK_SET   ? SEEK_SET
             : origin == DOS_SEEK_CUR ? SEEK_CUR
             : origin == DOS_SEEK_END ? SEEK_END
                                      : -1;
    if (wh < 0) return -1;
    off_t r = ::lseek(hd->fd, offset, wh);
    if (r < 0 || r > 0x7FFFFFFF) return -1;
    return int32_t(r);
}

int32_t dos_file_length(int h) {
    Handle* hd = handle_of(h);
    if (!hd) return -1;
    struct stat st;
    if (::fstat(hd->fd, &st) != 0 || st.st_size > 0x7FFFFFFF) return -1;
    return int32_t(st.st_size);
}

int dos_close(int h) {
    Handle* hd = handle_of(h);
    if (!hd) return -1;
    bool pass = dos_fault_pass(DOS_CALL_CLOSE); // a failed close still releases the handle
    int r = ::close(hd->fd);
    *hd = Handle{};
    return r == 0 && pass ? 0 : -1;
}

int dos_stat(const char* path, DosStat* out) {
    Resolved r;
    if (!resolve(path, false, r, nullptr) || !r.exists) return -1;
    const struct stat& st = r.st;
    if (out) {
        out->size = S_ISREG(st.st_mode) ? uint32_t(st.st_size) : 0;
        out->attrib = S_ISDIR(st.st_mode) ? DOS_ATTR_DIRECTORY : DOS_ATTR_ARCHIVE;
        if (!(st.st_mode & S_IWUSR)) out->attrib |= DOS_ATTR_READONLY;
        out->mtime = uint32_t(st.st_mtime);
    }
    return 0;
}

int dos_chmod(const char* path, bool read_only) {
    if (!dos_fault_pass(DOS_CALL_ATTRIB)) return -1;
    Resolved r;
    if (!resolve(path, false, r, nullptr) || !r.exists || r.is_root() || on_cd(r.host)) return -1;
    // The entry itself, held without following a link, is what changes; its
    // descriptor path under /proc names exactly that entry.
    Fd entry(::openat(r.dir.get(), r.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!entry.ok() || ::fstat(entry.get(), &st) != 0 || S_ISLNK(st.st_mode)) return -1;
    mode_t m = st.st_mode & 07777;
    m = read_only ? (m & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (m | S_IWUSR);
    std::string self = "/proc/self/fd/" + std::to_string(entry.get());
    return ::chmod(self.c_str(), m) == 0 ? 0 : -1;
}

int dos_unlink(const char* path) {
    if (!dos_fault_pass(DOS_CALL_DELETE)) return -1;
    Resolved r;
    if (!resolve(path, false, r, nullptr) || !r.exists || S_ISDIR(r.st.st_mode)) return -1;
    if (!(r.st.st_mode & S_IWUSR) || !parent_writable(r)) return -1;
    return ::unlinkat(r.dir.get(), r.name.c_str(), 0) == 0 ? 0 : -1;
}

int dos_rename(const char* from, const char* to) {
    if (!dos_fault_pass(DOS_CALL_RENAME)) return -1;
    Resolved a, b;
    if (!resolve(from, false, a, nullptr) || !resolve(to, true, b, nullptr)) return -1;
    if (a.is_root() || b.is_root() || !a.exists) return -1;
    if (!parent_writable(a) || !parent_writable(b)) return -1;
    if (b.exists && !(b.st.st_mode & S_IWUSR)) return -1;
    return ::renameat(a.dir.get(), a.name.c_str(), b.dir.get(), b.name.c_str()) == 0 ? 0 : -1;
}

int dos_mkdir(const char* path) {
    if (!dos_fault_pass(DOS_CALL_MKDIR)) return -1;
    Resolved r;
    if (!resolve(path, true, r, nullptr) || r.is_root() || r.exists || !parent_writable(r)) return -1;
    return ::mkdirat(r.dir.get(), r.name.c_str(), 0755) == 0 ? 0 : -1;
}

int dos_rmdir(const char* path) {
    if (!dos_fault_pass(DOS_CALL_RMDIR)) return -1;
    Resolved r;
    if (!resolve(path, false, r, nullptr) || r.is_root() || !S_ISDIR(r.st.st_mode)) return -1;
    if (!parent_writable(r)) return -1;
    return ::unlinkat(r.dir.get(), r.name.c_str(), AT_REMOVEDIR) == 0 ? 0 : -1;
}

bool dos_wildcard_match(const char* pattern, const char* name) {
    if (std::strcmp(pattern, "*.*") == 0) return true;
    const char* p = pattern;
    const char* n = name;
    const char* star = nullptr;
    const char* back = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            back = n;
        } else if (*p == '?' || (*p && upper(*p) == upper(*n))) {
            ++p;
            ++n;
        } else if (star) {
            p = star + 1;
            n = ++back;
        } else {
            return false;
        }
    }
    while (*p == '*' || (*p == '.' && p[1] == '*')) ++p;
    return *p == 0;
}

static int find_first(const char* pattern, DosFind* f, bool dos_form, uint8_t mask_attr) {
    if (!f) return -1;
    f->state = nullptr;
    std::string pat = pattern ? pattern : "";
    size_t cut = pat.find_last_of("\\/");
    std::string dirpart, mask;
    if (cut == std::string::npos) {
        size_t colon = pat.size() >= 2 && pat[1] == ':' ? 2 : 0;
        dirpart = pat.substr(0, colon);
        mask = pat.substr(colon);
        if (dirpart.empty())
            dirpart = ".";
        else
            dirpart += ".";
    } else {
        dirpart = pat.substr(0, cut + 1);
        mask = pat.substr(cut + 1);
        if (dirpart.size() == 1 || (dirpart.size() == 3 && dirpart[1] == ':')) dirpart += ".";
    }
    Resolved r;
    if (!resolve(dirpart.c_str(), false, r, nullptr)) return -1;
    Fd dir = open_named_dir(r);
    if (!dir.ok()) return -1;
    auto* st = new FindState;
    st->dos_form = dos_form;
    st->mask = mask_attr;
    std::vector<std::string> names;
    for (std::string& n : list_names(dir.get()))
        if (dos_wildcard_match(mask.c_str(), n.c_str())) names.push_back(std::move(n));
    std::sort(names.begin(), names.end());
    // A DOS subdirectory begins with its "." and ".." entries; a drive's root has neither.
    if (dos_form && !r.is_root() && dos_wildcard_match(mask.c_str(), "."))
        names.insert(names.begin(), {".", ".."});
    for (std::string& n : names) {
        FindEntry e{std::move(n), {}};
        if (::fstatat(dir.get(), e.name.c_str(), &e.st, AT_SYMLINK_NOFOLLOW) == 0)
            st->entries.push_back(std::move(e));
    }
    f->state = st;
    if (!fill_find(st, f)) {
        dos_find_close(f);
        return -1;
    }
    return 0;
}

int dos_find_first(const char* pattern, DosFind* f) {
    return find_first(pattern, f, false, 0);
}

int dos_find_first_attr(const char* pattern, uint8_t attributes, DosFind* f) {
    return find_first(pattern, f, true, attributes);
}

int dos_find_next(DosFind* f) {
    if (!f || !f->state) return -1;
    if (!fill_find(static_cast<FindState*>(f->state), f)) return -1;
    return 0;
}

void dos_find_close(DosFind* f) {
    if (!f || !f->state) return;
    delete static_cast<FindState*>(f->state);
    f->state = nullptr;
}

bool dos_read_whole(const char* path, std::string& out) {
    int h = dos_open(path, DOS_OPEN_READ);
    if (h < 0) return false;
    int32_t len = dos_file_length(h);
    if (len < 0) {
        dos_close(h);
        return false;
    }
    out.assign(size_t(len), '\0');
    int r = len ? dos_read(h, out.data(), uint32_t(len)) : 0;
    dos_close(h);
    return r == len;
}
