// Every bundled movie, decoded by FFmpeg behind the video library's stand-in,
// equals what its storyboard draws and plays: frame by frame (pixel indexes and
// the 6-bit palette) and sample by sample.
#include "host/movie.h"
#include "tests/movie/memory_movie.h"
#include "tests/support/test_host.h"
#include "tests/support/game_binary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Copied with memcpy because the offset need not be aligned: archive entries are 21 bytes long.
// The caller must know that four bytes are there.
uint32_t u32(const std::string& s, size_t at) {
    uint32_t v;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// A file that cannot be opened gives an empty string, which the callers' checks then catch.
std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The entry of an .FS archive, empty when missing.
std::string fs_entry(const std::string& archive, const std::string& name) {
    // The archive starts with a count, followed by entries of 13 bytes of name, 4 of offset and 4
    // of length. One too short for the count has no entries, and an entry is read only if all of
    // it fits: the first needs 25 bytes.
    uint32_t n = archive.size() >= 4 ? u32(archive, 0) : 0;
    for (uint32_t i = 0; i < n && 4 + 21 * size_t(i + 1) <= archive.size(); ++i) {
        size_t at = 4 + 21 * size_t(i);
        if (std::strncmp(archive.data() + at, name.c_str(), 13) == 0)
            return archive.substr(u32(archive, at + 13), u32(archive, at + 17));
    }
    return "";
}

TEST(BundledMovies, EachDecodesToItsStoryboardFrameByFrameAndSampleBySample) {
    const std::string archive = slurp(tvtest::BUNDLED_CD + "/DATA/MOVIE.FS");
    ASSERT_FALSE(archive.empty()) << "the bundled CD is built with the tests";
    tvtest::TempDir t;
    int movies = 0;
    for (const auto& e : fs::directory_iterator(std::string(TV_SOURCE_DIR) + "/datakit/movies")) {
        std::istringstream words(slurp(e.path().string()));
        std::string kind, name;
        // The first line that is not a comment names the entry.
        for (std::string line; std::getline(words, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream(line) >> kind >> name;
            break;
        }
        if (kind != "movie") continue;
        ++movies;
        // The encoder also writes the plain pictures and sound to "source", which is what the test
        // compares with. The movie decoded below comes from MOVIE.FS, not from out.smk, so an
        // archive that no longer matches its storyboard fails.
        std::string cmd = tvtest::TVKIT_BINARY + " movie encode " + e.path().string() + " " +
                          t.file("out.smk") + " --font " + TV_SOURCE_DIR +
                          "/datakit/gfx/font_001.txt --source " + t.file("source");
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const std::string src = t.read("source");
        ASSERT_GE(src.size(), 28u);
        const uint32_t w = u32(src, 4), h = u32(src, 8), frames = u32(src, 12), channels = u32(src, 20);
        // After a 28-byte header each frame holds its palette and then its pixels, and the sound
        // follows the last frame. At 320 x 200 a frame takes 768 + 64000 = 64768 bytes, so frame 2
        // starts at 28 + 129536 = 129564.
        const size_t frame_bytes = 768 + size_t(w) * h;

        movietest::MemoryFile file(fs_entry(archive, name));
        ASSERT_FALSE(file.bytes.empty()) << name << " is not in MOVIE.FS";
        HostMovie* m = host_movie_open(&file.file, HOST_MOVIE_TRACKS, 0x4000);
        ASSERT_NE(m, nullptr) << name;
        ASSERT_EQ(m->width, w) << name;
        ASSERT_EQ(m->height, h) << name;
        ASSERT_EQ(m->frames, frames) << name;
        std::vector<uint8_t> picture(size_t(w) * h);
        // Given once for the whole movie: each decoded frame lands in this buffer, so it must not
        // be resized while the movie is open.
        host_movie_to_buffer(m, 0, 0, w, h, picture.data());
        std::string sound;
        for (uint32_t f = 0; f < frames; ++f) {
            const char* want = src.data() + 28 + f * frame_bytes;
            uint8_t palette[768];
            // The movie's palette has 8 bits a colour and the source 6, so 255 becomes 63. It is
            // read before the frame is decoded, when it already belongs to frame f.
            for (int i = 0; i < 768; ++i) palette[i] = uint8_t(m->palette[i] >> 2);
            EXPECT_EQ(std::memcmp(palette, want, 768), 0) << name << " palette of frame " << f;
            ASSERT_EQ(host_movie_do_frame(m), 0) << name << " frame " << f;
            EXPECT_EQ(std::memcmp(picture.data(), want + 768, picture.size()), 0) << name << " frame " << f;
            HostMovieSound s = host_movie_frame_sound(m);
            // A frame may bring no sound. Otherwise samples are 16-bit, so 100 sample frames in
            // stereo add 400 bytes.
            if (s.channels)
                sound.append(reinterpret_cast<const char*>(s.samples), s.sample_frames * s.channels * 2);
            if (f + 1 < frames) host_movie_next_frame(m);
        }
        host_movie_close(m);
        EXPECT_GT(channels, 0u) << name << " has sound";
        EXPECT_EQ(sound, src.substr(28 + frames * frame_bytes)) << name << " sound";
    }
    // Without a minimum, a folder with no storyboards would pass with nothing compared.
    EXPECT_GE(movies, 8) << "INTRO, SLIDE and the level's six";
}

} // namespace
