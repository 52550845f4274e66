// "gen installer": the installer's pictures (the background INSTALL.PCX, the slides of
// DATA\SLIDE, the pieces of DATA\INSTALL.FS) and the launcher's icon TARNVALE.ICO.
// "installer check": every name the installer loads from a CD tree is there, in its
// size, with the background's colours in 166-255 and the slides' in 0-165.
#include "datakit/tool/command.h"
#include "datakit/tool/installer_art.h"
#include "datakit/tool/kit.h"

#include <cstdio>
#include <sstream>

namespace {

using kit::fs::path;

int gen_installer(const TvkitArgs& args) {
    std::string font, fs_dir, cd_dir;
    // Names are looked for only at even positions, so a value is never taken for an option.
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--font") font = args[i + 1];
        if (args[i] == "--fs") fs_dir = args[i + 1];
        if (args[i] == "--cd") cd_dir = args[i + 1];
    }
    // Exactly six arguments with all three values filled means that each option was given once,
    // and that no unknown one slipped in.
    if (font.empty() || fs_dir.empty() || cd_dir.empty() || args.size() != 6) {
        std::fprintf(stderr, "usage: tvkit gen installer --font FONT_SOURCE --fs DIR --cd DIR\n");
        return 2;
    }
    try {
        kit::Glyphs g = kit::read_glyphs(font);
        kit::Palette pal = kit::installer_palette();
        // The .LZ names get plain pixels here too. check_archive unpacks entries with that ending,
        // so they have to be packed when the archive is built.
        auto raw = [&](const char* name, const kit::Canvas& c) {
            kit::write_file_atomic(path(fs_dir) / name, c.bytes());
        };
        raw("BAR.LZ", kit::installer_bar());
        raw("BTN_UP.LZ", kit::installer_arrow(true, true));
        raw("BTN_DOWN.LZ", kit::installer_arrow(false, true));
        raw("MASK.LZ", kit::installer_mask());
        raw("RAM1ROH.DTA", kit::installer_frame_corner());
        raw("RAM1HORZ.DTA", kit::installer_frame_edge());
        raw("RAM1VERT.DTA", kit::installer_frame_side());
        raw("RAM1PAT.DTA", kit::installer_frame_texture());
        kit::Canvas cursor = kit::installer_cursor();
        // The cursor file starts with its width and height, one byte each, and the pixels follow.
        // check_archive reads it back the same way.
        std::string cur = {char(cursor.w), char(cursor.h)};
        kit::write_file_atomic(path(fs_dir) / "SIPKA.CUR", cur + cursor.bytes());
        kit::write_file_atomic(path(cd_dir) / "INSTALL.PCX",
                               kit::pcx_encode(kit::installer_background(g), pal));
        // Each slide brings its own palette, while the background and the icon share the
        // installer's.
        for (const kit::Slide& s : kit::installer_slides(g))
            kit::write_file_atomic(path(cd_dir) / "DATA" / "SLIDE" / s.name,
                                   kit::pcx_encode(s.picture, s.palette));
        kit::write_file_atomic(path(cd_dir) / "TARNVALE.ICO", kit::ico_encode(kit::installer_icon(), pal));
    } catch (const kit::Error& e) {
        std::fprintf(stderr, "tvkit gen installer: %s\n", e.what());
        return 1;
    }
    return 0;
}

// ---- the check ----

struct Check {
    // Faults are printed and counted instead of ending the run, so one run lists as many as it
    // can. The count decides the exit status.
    int faults = 0;
    void fault(const std::string& what) {
        std::printf("%s\n", what.c_str());
        ++faults;
    }
};

// Pixels outside the colours a picture may use; 0 (transparent) is allowed when zero_ok.
void check_colours(Check& c, const std::string& what, const std::string& px, int first, int last,
                   bool zero_ok) {
    // The bytes must be read as unsigned, or colours above 127 would turn negative and fall below
    // every range.
    for (unsigned char v : px)
        if (!(zero_ok && v == 0) && (v < first || v > last)) {
            c.fault(what + ": uses colour " + std::to_string(v) + ", outside " + std::to_string(first) + "-" +
                    std::to_string(last));
            // One stray pixel is enough; a picture in the wrong colours would otherwise print a
            // line for each of its pixels.
            return;
        }
}

void check_archive(Check& c, const path& cd) {
    path file = cd / "DATA" / "INSTALL.FS";
    std::string image;
    try {
        image = kit::read_file(file);
    } catch (const kit::Error& e) {
        // Without the archive none of the entries can be checked, so this is the only fault
        // reported for it.
        c.fault(e.what());
        return;
    }
    std::map<std::string, std::string> entries;
    // A failure in reading the directory or in unpacking is not caught here. It ends the archive
    // check, and installer_check records it and goes on to the loose files.
    for (const kit::FsListed& e : kit::fs_directory(image, file.string())) {
        std::string bytes = image.substr(e.offset, e.size);
        // Packed entries are compared by their unpacked size, which is the picture's width times
        // its height.
        entries[e.name] = kit::ends_with_lz(e.name) ? kit::lzw_unpack_bytes(bytes, e.name) : bytes;
    }
    struct Picture {
        const char* name;
        size_t size;
        bool own_colours; // drawn on the background: colours 166-255 only
    };
    // MASK.LZ is the one picture here whose colours are not checked, only its size.
    const Picture pictures[] = {
        {"BAR.LZ", 342 * 32, true},     {"BTN_DOWN.LZ", 20 * 20, true},  {"BTN_UP.LZ", 20 * 20, true},
        {"MASK.LZ", 604 * 272, false},  {"RAM1HORZ.DTA", 76 * 10, true}, {"RAM1PAT.DTA", 85 * 79, true},
        {"RAM1ROH.DTA", 10 * 10, true}, {"RAM1VERT.DTA", 10 * 69, true},
    };
    for (const Picture& p : pictures) {
        auto it = entries.find(p.name);
        if (it == entries.end()) {
            c.fault(std::string("INSTALL.FS: ") + p.name + " is missing");
            continue;
        }
        if (it->second.size() != p.size)
            c.fault(std::string("INSTALL.FS: ") + p.name + " holds " + std::to_string(it->second.size()) +
                    " bytes, not " + std::to_string(p.size));
        // A picture of the wrong size still has its colours checked, so both faults can show in
        // one run.
        if (p.own_colours) check_colours(c, std::string("INSTALL.FS: ") + p.name, it->second, 166, 255, true);
    }
    auto cur = entries.find("SIPKA.CUR");
    if (cur == entries.end()) {
        c.fault("INSTALL.FS: SIPKA.CUR is missing");
    } else {
        const std::string& f = cur->second;
        // The size is tested before the two header bytes are read. A shorter file gets 0 x 0,
        // which the next test refuses.
        size_t w = f.size() >= 2 ? uint8_t(f[0]) : 0, h = f.size() >= 2 ? uint8_t(f[1]) : 0;
        // The length must match the header exactly: a cursor of 16 x 20 takes 2 + 320 = 322 bytes.
        if (w == 0 || w % 4 || w > 32 || h == 0 || f.size() != 2 + w * h)
            c.fault("INSTALL.FS: SIPKA.CUR is not a cursor picture (width a multiple of 4 up to 32)");
        else
            check_colours(c, "INSTALL.FS: SIPKA.CUR", f.substr(2), 166, 255, true);
    }
    auto font = entries.find("FONT_001.FNT");
    // An empty font counts as missing.
    if (font == entries.end() || font->second.empty() || font->second.size() > 4096)
        c.fault("INSTALL.FS: FONT_001.FNT is missing or larger than 4096 bytes");
    auto texts = entries.find("INSTALL.ENG");
    if (texts == entries.end()) {
        c.fault("INSTALL.FS: INSTALL.ENG is missing");
    } else {
        // The kept lines: blanks skipped at the start, empty and ';' lines left out.
        std::vector<std::string> lines;
        std::istringstream in(texts->second);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            size_t s = l.find_first_not_of(" \t");
            if (s == std::string::npos || l[s] == ';') continue;
            lines.push_back(l.substr(s));
        }
        // The longest text allowed for each line, by its position among the kept lines: the
        // seventh and eighth may hold 9 characters, the last two 23. Blanks at a line's end count,
        // as only those at the start are skipped.
        const size_t rooms[10] = {127, 127, 127, 127, 127, 127, 9, 9, 23, 23};
        if (lines.size() != 10) c.fault("INSTALL.ENG: " + std::to_string(lines.size()) + " lines, not 10");
        // With a wrong number of lines, those that have a limit are still measured.
        for (size_t i = 0; i < lines.size() && i < 10; ++i)
            if (lines[i].size() > rooms[i])
                c.fault("INSTALL.ENG: line " + std::to_string(i + 1) + " is longer than " +
                        std::to_string(rooms[i]) + " characters");
    }
    // The numbers are not continuous: there is no check for a message 5.
    for (const char* m :
         {"MSG0000.ENG", "MSG0001.ENG", "MSG0002.ENG", "MSG0003.ENG", "MSG0004.ENG", "MSG0006.ENG"}) {
        auto it = entries.find(m);
        if (it == entries.end())
            c.fault(std::string("INSTALL.FS: ") + m + " is missing");
        else if (it->second.size() > 4095)
            c.fault(std::string("INSTALL.FS: ") + m + " is longer than 4095 bytes");
    }
}

void check_picture(Check& c, const path& file, int w, int h, int first, int last) {
    // Errors are caught for each picture, so a missing or damaged one costs a single fault and the
    // next is still checked.
    try {
        kit::PcxPicture p = kit::pcx_decode(kit::read_file(file), file.string());
        if (p.w != w || p.h != h)
            c.fault(file.string() + ": " + std::to_string(p.w) + " x " + std::to_string(p.h) + ", not " +
                    std::to_string(w) + " x " + std::to_string(h));
        // Colour 0 passes only for a range that starts at 0. In the background it is a fault,
        // unlike in the archive's pieces.
        check_colours(c, file.string(), std::string(p.px.begin(), p.px.end()), first, last, first == 0);
    } catch (const kit::Error& e) {
        c.fault(e.what());
    }
}

void check_slides(Check& c, const path& cd) {
    path dir = cd / "DATA" / "SLIDE";
    // The default slide is checked before SLIDE.DEF is read, so it is covered even when that file
    // is missing.
    check_picture(c, dir / "DEFAULT.PCX", 604, 272, 0, 165);
    std::string def;
    try {
        def = kit::read_file(dir / "SLIDE.DEF");
    } catch (const kit::Error& e) {
        c.fault(e.what());
        return;
    }
    std::istringstream in(def);
    // inside turns true at the block's opening line; seen records that there was one, to tell a
    // missing block from an empty one.
    bool inside = false, seen = false;
    int count = 0;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        size_t s = l.find_first_not_of(" \t");
        if (s == std::string::npos) continue;
        std::string t = l.substr(s);
        if (!inside) {
            // The brace must stand on the same line as SlideShow, or the block is not recognised.
            if (t.rfind("SlideShow", 0) == 0 && t.find('{') != std::string::npos) inside = seen = true;
            continue;
        }
        // The first line starting with '}' ends the check, and anything after it is ignored.
        if (t[0] == '}') break;
        if (t.rfind("AddPicture(", 0) != 0) continue;
        size_t comma = t.find(','), close = t.find(')');
        // The closing bracket must follow the comma, or the length of the name computed below
        // would wrap around.
        if (comma == std::string::npos || close == std::string::npos || close < comma) {
            c.fault("SLIDE.DEF: '" + t + "' is not AddPicture(threshold,picture)");
            continue;
        }
        // "AddPicture(40,A.PCX)" has its comma at 13 and its bracket at 19, so 5 characters from
        // 14 on give "A.PCX". Blanks next to the name stay part of it.
        std::string name = t.substr(comma + 1, close - comma - 1);
        if (name.size() > 12) c.fault("SLIDE.DEF: the name '" + name + "' is longer than 12 characters");
        check_picture(c, dir / name, 604, 272, 0, 165);
        // Each well-formed entry counts, even if its picture has faults.
        ++count;
    }
    if (!seen) c.fault("SLIDE.DEF: no SlideShow block");
    if (count == 0 || count > 100) c.fault("SLIDE.DEF: " + std::to_string(count) + " slides, not 1 to 100");
}

int installer_check(const TvkitArgs& args) {
    if (args.size() != 2 || args[0] != "--cd") {
        std::fprintf(stderr, "usage: tvkit installer check --cd DIR\n");
        return 2;
    }
    path cd = args[1];
    Check c;
    try {
        check_archive(c, cd);
    } catch (const kit::Error& e) {
        // Takes the errors that check_archive lets through, so that a damaged archive does not
        // stop the checks below.
        c.fault(e.what());
    }
    check_picture(c, cd / "INSTALL.PCX", 640, 480, 166, 255);
    check_slides(c, cd);
    // These files only have to exist; their contents are not looked at.
    for (const char* f : {"INSTALL.EXE", "TARNVALE.EXE", "DRIVERS/SETSOUND.EXE", "TARNVALE.ICO"})
        if (!kit::fs::exists(cd / f)) c.fault(std::string(f) + " is missing from the CD");
    return c.faults ? 1 : 0;
}

} // namespace

TVKIT_COMMAND("gen installer", "--font FONT_SOURCE --fs DIR --cd DIR", gen_installer);
TVKIT_COMMAND("installer check", "--cd DIR", installer_check);
