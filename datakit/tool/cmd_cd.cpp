// "cd build": the bundled CD tree from the content and generated folders.
//   DATA\<NAME>.FS   from content/fs/<NAME>/ and gen/fs/<NAME>/ (the standard set always)
//   DATA\UNITS.FSU   from content/fsu/ and gen/fsu/
//   everything else  copied from content/cd/ and gen/cd/
// Everything is built in memory first and each file is replaced whole, so a bad
// source leaves the previous tree as it was.
#include "datakit/tool/command.h"
#include "datakit/tool/kit.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const char* const STANDARD_ARCHIVES[] = {"COMMON",  "TEXTS",   "INFO",     "MUSIC",
                                         "SAMPLES", "SPEAKER", "RESEARCH", "MOVIE"};
const char* const FILE_LIST = ".tvkit-files"; // what the last build wrote, to remove what is gone

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

std::string archive_name(const fs::path& folder) {
    std::string n = folder.filename().string();
    std::string up = kit::dos_name(n);
    if (up.find('.') != std::string::npos)
        throw kit::Error(folder.string() + ": an archive folder name has no dot");
    return up;
}

// The visible files below root, by their path relative to it ('/' separators).
void walk_cd(const fs::path& root, std::map<std::string, fs::path>& files,
             std::map<std::string, std::string>& seen) {
    if (!fs::is_directory(root)) return;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string leaf = it->path().filename().string();
        if (!leaf.empty() && leaf[0] == '.') {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory()) continue;
        std::string rel = fs::relative(it->path(), root).generic_string();
        // DOS names ignore case: two sources that differ only in case are one file.
        std::string key = upper(rel);
        if (auto s = seen.find(key); s != seen.end())
            throw kit::Error("CD file " + rel + " comes from both " + s->second + " and " +
                             it->path().string());
        seen[key] = it->path().string();
        files[rel] = it->path();
    }
}

int cd_build(const TvkitArgs& args) {
    std::string content, gen, out;
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--content")
            content = args[i + 1];
        else if (args[i] == "--gen")
            gen = args[i + 1];
        else if (args[i] == "--out")
            out = args[i + 1];
        else
            out.clear(), i = args.size();
    }
    if (out.empty() || content.empty() || args.size() % 2) {
        std::fprintf(stderr, "usage: tvkit cd build --content DIR [--gen DIR] --out DIR\n");
        return 2;
    }
    try {
        std::vector<fs::path> sources = {content};
        if (!gen.empty()) sources.push_back(gen);

        std::map<std::string, kit::FsEntries> archives;
        for (const char* n : STANDARD_ARCHIVES) archives[n];
        for (const fs::path& src : sources) {
            fs::path dir = src / "fs";
            if (!fs::is_directory(dir)) continue;
            std::vector<fs::path> folders;
            for (const auto& e : fs::directory_iterator(dir))
                if (e.path().filename().string()[0] != '.') folders.push_back(e.path());
            std::sort(folders.begin(), folders.end());
            for (const fs::path& f : folders) {
                if (!fs::is_directory(f)) throw kit::Error(f.string() + ": fs/ holds one folder per archive");
                kit::add_fs_folder(archives[archive_name(f)], f);
            }
        }

        kit::FsuRecords units;
        for (const fs::path& src : sources)
            if (fs::is_directory(src / "fsu")) kit::add_fsu_folder(units, src / "fsu");

        std::map<std::string, std::string> output; // relative path -> bytes
        std::map<std::string, std::string> seen;   // upper-cased path -> where it comes from
        for (const auto& [name, entries] : archives) {
            std::string rel = "DATA/" + name + ".FS";
            output[rel] = kit::fs_image(entries);
            seen[rel] = "the archive folders";
        }
        output["DATA/UNITS.FSU"] = kit::fsu_image(units);
        seen["DATA/UNITS.FSU"] = "the unit library folders";
        std::map<std::string, fs::path> copies;
        for (const fs::path& src : sources) walk_cd(src / "cd", copies, seen);
        for (const auto& [rel, path] : copies) output[rel] = kit::read_file(path);

        fs::path root = out;
        std::set<std::string> before;
        if (fs::exists(root / FILE_LIST)) {
            std::istringstream in(kit::read_file(root / FILE_LIST));
            for (std::string line; std::getline(in, line);)
                if (!line.empty()) before.insert(line);
        }
        std::string list;
        for (const auto& [rel, bytes] : output) {
            kit::write_file_atomic(root / rel, bytes);
            list += rel + "\n";
            before.erase(rel);
        }
        std::error_code ec;
        for (const std::string& gone : before)
            if (gone.find("..") == std::string::npos) fs::remove(root / gone, ec);
        kit::write_file_atomic(root / FILE_LIST, list);
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit cd build: %s\n", e.what());
        return 1;
    } catch (const fs::filesystem_error& e) {
        std::fprintf(stderr, "tvkit cd build: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

TVKIT_COMMAND("cd build", "--content DIR [--gen DIR] --out DIR", cd_build);
