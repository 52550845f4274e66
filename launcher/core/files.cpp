/*
 * Thin wrappers that turn the DOS layer's integer results into true or false, and close any handle
 * they open before returning.
 */
#include "launcher/core/files.h"

#include "host/dos.h"

bool launcher_file_readable(const std::string& path) {
    int h = dos_open(path.c_str(), DOS_OPEN_READ);
    if (h < 0) return false;
    dos_close(h);
    return true;
}

bool launcher_read_file(const std::string& path, std::string& out, size_t limit) {
    int h = dos_open(path.c_str(), DOS_OPEN_READ);
    if (h < 0) return false;
    out.clear();
    char buf[4096];
    // The last value of n tells how the loop ended: 0 is the end of the file, a negative one a
    // failed read. A file over the limit stops it at most one buffer late, and out then still
    // holds the part read.
    int n;
    while ((n = dos_read(h, buf, sizeof buf)) > 0 && out.size() <= limit) out.append(buf, size_t(n));
    dos_close(h);
    return n == 0 && out.size() <= limit;
}

bool launcher_delete_file(const std::string& path) {
    return dos_unlink(path.c_str()) == 0;
}

bool launcher_create_directory(const std::string& path) {
    return dos_mkdir(path.c_str()) == 0;
}

bool launcher_remove_directory(const std::string& path) {
    return dos_rmdir(path.c_str()) == 0;
}

bool launcher_set_current_directory(const std::string& path) {
    // The drive is switched first, so it stays switched when the directory change then fails.
    if (path.size() >= 2 && path[1] == ':' && dos_set_drive(path[0]) != 0) return false;
    return dos_chdir(path.c_str()) == 0;
}

std::string launcher_current_directory() {
    return dos_getcwd();
}

bool launcher_host_path(const std::string& path, std::string& host) {
    return dos_resolve(path.c_str(), true, host);
}
