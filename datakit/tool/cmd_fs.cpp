// "fs build|list|extract": data archives DATA\<name>.FS.
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"

#include <cstdio>
#include <algorithm>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Manifest lines: "ENTRY PATH" or "PATH" (the entry named after the file); '#' starts a
// comment; paths are relative to the manifest's folder.
void add_manifest(kit::FsEntries& entries, const fs::path& manifest) {
    // source_lines hands over the first word of a line as key and leaves the remaining words in
    // rest, with the line number kept for error messages.
    for (kit::SourceLine& line : kit::source_lines(kit::read_file(manifest))) {
        const int number = line.number;
        const std::string& a = line.key;
        // A third word is refused. As words are split at blanks, a path with a blank in it cannot
        // be written in a manifest: its second half would be taken for another word.
        std::string b, extra;
        line.rest >> b >> extra;
        if (!extra.empty())
            throw kit::Error(manifest.string() + ":" + std::to_string(number) +
                             ": expected ENTRY PATH or PATH");
        // With one word, a is the path; with two, a is the entry name and b the path. So
        // "pics/MAP.PIC" is stored as MAP.PIC, and "TITLE.PIC pics/MAP.PIC" stores the same file
        // as TITLE.PIC. An absolute path replaces the manifest's folder.
        fs::path src = manifest.parent_path() / (b.empty() ? a : b);
        std::string name = b.empty() ? fs::path(a).filename().string() : a;
        // Caught here only to put the manifest name and line number in front of the message;
        // fs_build prints it.
        try {
            kit::add_fs_entry(entries, name, src);
        } catch (const kit::Error& e) {
            throw kit::Error(manifest.string() + ":" + std::to_string(number) + ": " + e.what());
        }
    }
}

int fs_build(const TvkitArgs& args) {
    // "OUT.FS --manifest" without a file has two arguments, so it is read as a folder named
    // "--manifest".
    if (args.size() == 2 || (args.size() == 3 && args[1] == "--manifest")) {
        try {
            kit::FsEntries entries;
            if (args.size() == 3) {
                add_manifest(entries, args[2]);
            } else {
                if (!fs::is_directory(args[1])) throw kit::Error(args[1] + ": not a folder");
                kit::add_fs_folder(entries, args[1]);
            }
            // The image is built completely before the write starts, so an error in an entry
            // leaves an existing OUT.FS as it was.
            kit::write_file_atomic(args[0], kit::fs_image(entries));
        } catch (const kit::Error& e) {
            std::fprintf(stderr, "tvkit fs build: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: tvkit fs build OUT.FS DIR | OUT.FS --manifest FILE\n");
    return 2;
}

int fs_list(const TvkitArgs& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tvkit fs list FILE.FS\n");
        return 2;
    }
    try {
        for (const kit::FsListed& e : kit::fs_directory(kit::read_file(args[0]), args[0]))
            std::printf("%-12s %10u %10u\n", e.name.c_str(), e.offset, e.size);
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit fs list: %s\n", e.what());
        return 1;
    }
    return 0;
}

// Entries ending in ".LZ" come out unpacked (as "fs build" takes them) unless --raw.
int fs_extract(const TvkitArgs& args) {
    std::vector<std::string> rest;
    bool raw = false;
    // --raw may stand anywhere; the other arguments keep their order: archive, folder, then entry
    // names.
    for (const std::string& a : args) {
        if (a == "--raw")
            raw = true;
        else
            rest.push_back(a);
    }
    if (rest.size() < 2) {
        std::fprintf(stderr, "usage: tvkit fs extract FILE.FS OUTDIR [--raw] [ENTRY...]\n");
        return 2;
    }
    try {
        std::string image = kit::read_file(rest[0]);
        std::vector<kit::FsListed> dir = kit::fs_directory(image, rest[0]);
        std::vector<std::string> wanted(rest.begin() + 2, rest.end());
        // The names are brought to dos_name's form first, because the comparisons below are exact.
        for (std::string& w : wanted) w = kit::dos_name(w);
        // Every requested name is looked up before the first file is written, so a mistyped one
        // leaves OUTDIR untouched.
        for (const std::string& w : wanted) {
            bool found = false;
            for (const auto& e : dir) found = found || e.name == w;
            if (!found) throw kit::Error(rest[0] + ": no entry " + w);
        }
        for (const kit::FsListed& e : dir) {
            // With no names given, everything is extracted.
            if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), e.name) == wanted.end()) continue;
            kit::dos_name(e.name); // an entry name must not lead out of OUTDIR
            std::string bytes = image.substr(e.offset, e.size);
            // Unpacking changes only the contents: the file is still written under its ".LZ" name.
            if (!raw && kit::ends_with_lz(e.name)) bytes = kit::lzw_unpack_bytes(bytes, e.name);
            kit::write_file_atomic(fs::path(rest[1]) / e.name, bytes);
        }
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit fs extract: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

// The second argument repeats the usage text printed by the function, so a changed option has to
// be edited in both places.
TVKIT_COMMAND("fs build", "OUT.FS DIR | OUT.FS --manifest FILE", fs_build);
TVKIT_COMMAND("fs list", "FILE.FS", fs_list);
TVKIT_COMMAND("fs extract", "FILE.FS OUTDIR [--raw] [ENTRY...]", fs_extract);
