// Shared pieces of tvkit: files written whole or not at all, 8.3 names, and the
// archive and unit library images.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kit {

namespace fs = std::filesystem;

// Thrown for bad input; the command prints it and exits with 1.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string read_file(const fs::path& path);

// The rows of a CSV table under its header line, each as column name -> cell ('#'
// lines and blank ones skipped, a line's CR dropped); throws when it cannot be read.
using CsvRow = std::map<std::string, std::string>;
std::vector<CsvRow> read_csv_rows(const fs::path& path);

// One line of a readable source that holds a word once '#' and what follows it are
// cut off: its number (from 1), its first word and a stream over the words after it.
struct SourceLine {
    int number = 0;
    std::string key;
    std::istringstream rest;
};
// The lines of a readable source's text that hold a word, in order.
std::vector<SourceLine> source_lines(const std::string& text);
// Writes to a temporary file beside the target and renames it over the target.
void write_file_atomic(const fs::path& path, const std::string& bytes);

// Upper-cases and checks an 8.3 name ("FONT_001.FNT", "MSG0015"); throws when it is not one.
std::string dos_name(const std::string& name);
bool ends_with_lz(const std::string& name);

std::string lzw_pack_bytes(const std::string& plain);
std::string lzw_unpack_bytes(const std::string& block, const std::string& what);

struct FsSource {
    std::string bytes;  // as stored (packed for .LZ entries)
    std::string origin; // the source it came from, for messages
};
using FsEntries = std::map<std::string, FsSource>; // std::map<std::string> sorts in plain byte order

// Adds the files of a folder: names upper-cased and checked, dotfiles skipped, *.LZ packed.
void add_fs_folder(FsEntries& entries, const fs::path& dir);
void add_fs_entry(FsEntries& entries, const std::string& name, const fs::path& source);
std::string fs_image(const FsEntries& entries);

struct FsListed {
    std::string name;
    uint32_t offset;
    uint32_t size;
};
// Reads an archive's directory; throws when it is broken.
std::vector<FsListed> fs_directory(const std::string& image, const std::string& what);

using FsuRecords = std::map<std::string, FsSource>; // 8-character key -> packed record
// Adds fsu/<GROUP>/<ITEM>[.ext] files: 5-character group folders, 3-character item names.
void add_fsu_folder(FsuRecords& records, const fs::path& dir);
std::string fsu_image(const FsuRecords& records);
struct FsuListed {
    std::string key;
    uint32_t offset;
    uint16_t length;
};
std::vector<FsuListed> fsu_directory(const std::string& image, const std::string& what);

} // namespace kit
