#include "host/dos.h"

#include "host/dos_faults.h"

#include <algorithm>
#include <cerrno>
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

// Finds the host entry of dir whose name equals comp ignoring case: 1 found,
// 0 missing, -1 two or more candidates.
int match_component(const std::string& dir, const std::string& comp, std::string& found) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    int count = 0;
    while (dirent* e = ::readdir(d)) {
        if (iequal(e->d_name, comp)) {
            if (++count == 1) found = e->d_name;
        }
    }
    ::closedir(d);
    return count > 1 ? -1 : count;
}

// Splits a DOS path into drive and the component list it names (relative
// components resolved against the drive's current directory, "." and ".." applied).
bool split_path(const char* path, char& letter, std::vector<std::string>& parts, bool& raw_rel,
                std::string* why) {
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
    raw_rel = p.empty() || (p[0] != '\\' && p[0] != '/');
    parts.clear();
    if (raw_rel) parts = d->cwd; // host names already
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

bool resolve_parts(char letter, const std::vector<std::string>& parts, bool for_create, std::string& host,
                   std::vector<std::string>* host_parts, std::string* why) {
    Drive* d = drive_of(letter);
    std::string cur = d->root;
    std::vector<std::string> hp;
    for (size_t k = 0; k < parts.size(); ++k) {
        std::string found;
        int m = match_component(cur, parts[k], found);
        if (m < 0) {
            if (why) *why = "the name '" + parts[k] + "' matches two host files";
            return false;
        }
        bool last = k + 1 == parts.size();
        if (m == 0) {
            if (last && for_create) {
                found = upper_str(parts[k]);
            } else {
                if (why) *why = "'" + parts[k] + "' does not exist";
                return false;
            }
        }
        cur += "/" + found;
        hp.push_back(found);
        if (!last && !is_dir(cur)) {
            if (why) *why = "'" + found + "' is not a directory";
            return false;
        }
    }
    host = cur;
    if (host_parts) *host_parts = hp;
    return true;
}

std::string parent_of(const std::string& host) {
    size_t s = host.find_last_of('/');
    return s == std::string::npos ? std::string(".") : host.substr(0, s);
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

bool writable(const std::string& host) {
    struct stat st;
    return ::stat(host.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) && !on_cd(host);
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

struct FindState {
    std::vector<std::string> names;
    std::string dir;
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
    while (st->next < st->names.size()) {
        const std::string& n = st->names[st->next++];
        if (st->dos_form && !is_dos_name(n)) continue;
        std::string full = st->dir + "/" + n;
        struct stat s;
        if (::lstat(full.c_str(), &s) != 0) continue;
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
    char letter;
    std::vector<std::string> parts;
    bool rel;
    if (!split_path(path, letter, parts, rel, nullptr)) return -1;
    std::string host;
    std::vector<std::string> hp;
    if (!resolve_parts(letter, parts, false, host, &hp, nullptr) || !is_dir(host)) return -1;
    drive_of(letter)->cwd = hp;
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
    char letter;
    std::vector<std::string> parts;
    bool rel;
    if (!split_path(path, letter, parts, rel, why)) return false;
    return resolve_parts(letter, parts, for_create, host_path, nullptr, why);
}

int dos_open(const char* path, int mode) {
    if (!dos_fault_pass(DOS_CALL_OPEN)) return -1;
    std::string host;
    bool create = mode == DOS_OPEN_WRITE || mode == DOS_OPEN_APPEND;
    if (!dos_resolve(path, create, host)) return -1;
    struct stat st;
    bool exists = ::stat(host.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return -1;
    int flags = 0;
    switch (mode) {
    case DOS_OPEN_READ: flags = O_RDONLY; break;
    case DOS_OPEN_WRITE: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case DOS_OPEN_APPEND: flags = O_WRONLY | O_CREAT | O_APPEND; break;
    case DOS_OPEN_READWRITE: flags = O_RDWR; break;
    default: return -1;
    }
    if (mode != DOS_OPEN_READ) {
        // The read-only attribute and a read-only medium hold for every user, root included.
        if (exists && !(st.st_mode & S_IWUSR)) return -1;
        if (exists && on_cd(host)) return -1;
        if (!exists && !writable(parent_of(host))) return -1;
    }
    int fd = ::open(host.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    return new_handle(fd);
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
    std::string host;
    if (!dos_resolve(path, false, host)) return -1;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return -1;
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
    std::string host;
    if (!dos_resolve(path, false, host)) return -1;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0 || on_cd(host)) return -1;
    mode_t m = st.st_mode & 07777;
    m = read_only ? (m & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (m | S_IWUSR);
    return ::chmod(host.c_str(), m) == 0 ? 0 : -1;
}

int dos_unlink(const char* path) {
    if (!dos_fault_pass(DOS_CALL_DELETE)) return -1;
    std::string host;
    if (!dos_resolve(path, false, host)) return -1;
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    if (!(st.st_mode & S_IWUSR) || !writable(parent_of(host))) return -1;
    return ::unlink(host.c_str()) == 0 ? 0 : -1;
}

int dos_rename(const char* from, const char* to) {
    if (!dos_fault_pass(DOS_CALL_RENAME)) return -1;
    std::string a, b;
    if (!dos_resolve(from, false, a) || !dos_resolve(to, true, b)) return -1;
    if (!writable(parent_of(a)) || !writable(parent_of(b))) return -1;
    struct stat st;
    if (::stat(b.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return -1;
    return ::rename(a.c_str(), b.c_str()) == 0 ? 0 : -1;
}

int dos_mkdir(const char* path) {
    if (!dos_fault_pass(DOS_CALL_MKDIR)) return -1;
    std::string host;
    if (!dos_resolve(path, true, host)) return -1;
    if (!writable(parent_of(host))) return -1;
    return ::mkdir(host.c_str(), 0755) == 0 ? 0 : -1;
}

int dos_rmdir(const char* path) {
    if (!dos_fault_pass(DOS_CALL_RMDIR)) return -1;
    std::string host;
    if (!dos_resolve(path, false, host) || !is_dir(host)) return -1;
    if (!writable(parent_of(host))) return -1;
    return ::rmdir(host.c_str()) == 0 ? 0 : -1;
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
    std::string host;
    if (!dos_resolve(dirpart.c_str(), false, host) || !is_dir(host)) return -1;
    auto* st = new FindState;
    st->dir = host;
    st->dos_form = dos_form;
    st->mask = mask_attr;
    if (DIR* d = ::opendir(host.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
            if (dos_wildcard_match(mask.c_str(), e->d_name)) st->names.push_back(e->d_name);
        }
        ::closedir(d);
    }
    std::sort(st->names.begin(), st->names.end());
    // A DOS subdirectory begins with its "." and ".." entries; a drive's root has neither.
    if (dos_form &&
        host != dos_drive_root(dirpart.size() >= 2 && dirpart[1] == ':' ? dirpart[0] : g_current) &&
        dos_wildcard_match(mask.c_str(), ".")) {
        st->names.insert(st->names.begin(), {".", ".."});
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
