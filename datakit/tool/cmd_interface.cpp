// "gen interface": simple placeholder interface pictures in the game's picture
// formats, each of its final size, until the pictures get their real look.
#include "datakit/tool/command.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// A run-length picture (.ICO): a filled w x h box with a one-pixel border.
Bytes run_picture(unsigned w, unsigned h, uint8_t fill, uint8_t border) {
    Bytes b;
    put16(b, 0);
    put16(b, 0);
    put16(b, w);
    b.push_back(static_cast<uint8_t>(h));
    for (unsigned y = 0; y < h; ++y) {
        b.push_back(0);
        b.push_back(static_cast<uint8_t>(w));
        for (unsigned x = 0; x < w; ++x)
            b.push_back(y == 0 || y + 1 == h || x == 0 || x + 1 == w ? border : fill);
        b.push_back(0xFF);
    }
    return b;
}

// A raw picture of w x h pixels, bordered.
Bytes raw_picture(unsigned w, unsigned h, uint8_t fill, uint8_t border) {
    Bytes b;
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            b.push_back(y == 0 || y + 1 == h || x == 0 || x + 1 == w ? border : fill);
    return b;
}

bool write_file(const std::filesystem::path& path, const Bytes& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

// The icon names of a button text file: characters 30 to 37 of each line.
std::vector<std::string> button_icons(const std::string& path) {
    std::vector<std::string> names;
    std::ifstream f(path, std::ios::binary);
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';') continue;
        line = line.substr(first);
        if (line.size() <= 29) continue;
        std::string name = line.substr(29, 8);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

int gen_interface(const TvkitArgs& args) {
    std::string out, buttons;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--out") out = args[i + 1];
        if (args[i] == "--buttons") buttons = args[i + 1];
    }
    if (out.empty() || buttons.empty()) {
        std::fprintf(stderr, "gen interface: --buttons BUTTONS.ENG and --out DIR are required\n");
        return 2;
    }
    std::filesystem::path dir(out);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    struct Item {
        std::string name;
        Bytes data;
    };
    std::vector<Item> items;
    for (const char* n : {"UF_ATACK.ICO", "UF_UPGRD.ICO", "UF_RECRU.ICO", "UF_BUY.ICO"})
        items.push_back({n, run_picture(12, 12, 40, 119)});
    for (int d = 0; d < 10; ++d)
        items.push_back({"VM_" + std::to_string(d) + ".ICO", run_picture(8, 10, 0, 119)});
    items.push_back({"LASTTERT.ICO", run_picture(16, 16, 79, 119)});
    // ".LZ" sources hold the plain bytes; the archive build packs them.
    items.push_back({"O_LEDON.LZ", raw_picture(8, 8, 47, 119)});
    items.push_back({"O_LEDOFF.LZ", raw_picture(8, 8, 20, 119)});
    for (const std::string& icon : button_icons(buttons))
        items.push_back({icon + ".ICO", run_picture(24, 24, 24, 119)});
    for (const Item& it : items)
        if (!write_file(dir / it.name, it.data)) {
            std::fprintf(stderr, "gen interface: cannot write %s\n", (dir / it.name).c_str());
            return 1;
        }
    return 0;
}

} // namespace

TVKIT_COMMAND("gen interface", "--buttons BUTTONS.ENG --out DIR", gen_interface);
