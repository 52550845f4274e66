// The game's map loader run inside tvkit: a headless host over a temporary game
// directory, with the archives the loader reads.
#pragma once
#include "battle/state/map_file.h"
#include "datakit/maps/map_source.h"

#include <map>
#include <string>

namespace mapenv {

// A temporary drive C: (removed again on destruction); cd_dir, when given, is the CD.
class LoaderHost {
  public:
    explicit LoaderHost(const std::string& cd_dir = "");
    ~LoaderHost();
    LoaderHost(const LoaderHost&) = delete;
    LoaderHost& operator=(const LoaderHost&) = delete;
    // Writes DATA\<name>.FS on drive C: from entries (name -> bytes).
    void write_archive(const std::string& name, const std::map<std::string, std::string>& entries);
    void copy_archive(const std::string& name, const std::string& path);
    // Copies a file to a path of drive C: (for example "DATA/UNITS.FSU").
    void copy_file(const std::string& to, const std::string& path);
    std::string error_log() const;

  private:
    std::string dir_;
};

// The layers of the map the loader has just loaded, with the names from its file.
mapsrc::MapLayers loaded_layers(const std::string& file_bytes);

} // namespace mapenv
