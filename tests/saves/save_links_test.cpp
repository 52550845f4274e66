// A save folder handed on by someone else may carry symbolic links: the save
// code never acts through one, and nothing outside the game directory changes.
#include "gamedata/saves/saves.h"

#include "platform/log.h"
#include "tests/support/script_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

using tvtest::ScriptWorld;
using tvtest::TempDir;

namespace {

std::map<std::string, std::string> snapshot(const std::string& root) {
    std::map<std::string, std::string> seen;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        std::string& content = seen[e.path().string()];
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(f), {});
    }
    return seen;
}

struct LinkWorld : ScriptWorld {
    TempDir outside;
    LinkWorld() {
        outside.write("VICTIM/ONE.TXT", "one");
        outside.write("VICTIM/TWO.TXT", "two");
        outside.write("TARGET.TXT", "target");
        common["LEVEL_02.DEF"] = "LevelInit {\n}\n"; // the level of the saved campaign
        campaign_level.level = 2;
        start();
        dos_set_refusal_log(log_error); // as the game's start-up connects it
    }
    ~LinkWorld() { dos_set_refusal_log(nullptr); }
    void link(const std::string& rel, const std::string& to) {
        std::filesystem::remove_all(dir.file(rel));
        ASSERT_EQ(::symlink(to.c_str(), dir.file(rel).c_str()), 0) << rel;
    }
};

TEST(SaveLinks, ALinkedNewSlotFolderIsNotClearedAtStartUp) {
    LinkWorld w;
    w.link("SAVE/SAVE0000.NEW", w.outside.file("VICTIM"));
    w.link("SAVE/SAVE0001.OLD", w.outside.file("VICTIM"));
    auto before = snapshot(w.outside.path());
    save_recover_slots();
    // The new slot cannot be built, nor the old one moved aside, where a link stands.
    EXPECT_EQ(save_store_slot(0, "Mine"), -1);
    EXPECT_EQ(save_store_slot(1, "Mine"), -1);
    ASSERT_EQ(save_store_slot(2, "Mine"), 0);
    save_clear_slot(1);
    save_clear_slot(2);
    EXPECT_EQ(snapshot(w.outside.path()), before);
    EXPECT_NE(w.error_log().find("symbolic link"), std::string::npos) << w.error_log();
}

TEST(SaveLinks, ALinkedWorkDirectoryIsNotEmptied) {
    LinkWorld w;
    ASSERT_EQ(save_write_campaign("BIG_MAP.SAV"), 0);
    ASSERT_EQ(save_store_slot(2, "Two"), 0);
    w.link("SAVE/WORKDIR", w.outside.file("VICTIM"));
    auto before = snapshot(w.outside.path());
    save_clear_workdir(); // a game over
    const uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(save_write_file("MISSION.CNT", bytes, 4), -1);
    EXPECT_EQ(save_read_campaign("BIG_MAP.SAV"), 0);
    // A loaded slot cannot take the place of the link: the load fails.
    EXPECT_EQ(save_restore_slot(2), -1);
    EXPECT_EQ(snapshot(w.outside.path()), before);
}

TEST(SaveLinks, ALinkNamedLikeATemporaryFileIsNotWrittenThrough) {
    LinkWorld w;
    const uint8_t old_bytes[4] = {1, 2, 3, 4}, new_bytes[4] = {5, 6, 7, 8};
    ASSERT_EQ(save_write_file("MISSION.CNT", old_bytes, 4), 0);
    const std::string old_file = w.dir.read("SAVE/WORKDIR/MISSION.CNT");
    w.link("SAVE/WORKDIR/MISSION.$$$", w.outside.file("TARGET.TXT"));
    auto before = snapshot(w.outside.path());
    EXPECT_EQ(save_write_file("MISSION.CNT", new_bytes, 4), -1);
    EXPECT_EQ(w.dir.read("SAVE/WORKDIR/MISSION.CNT"), old_file) << "the previous file is kept";
    // A slot store copies plain files only, and a link in a slot is not restored.
    ASSERT_EQ(save_write_campaign("BIG_MAP.SAV"), 0);
    ASSERT_EQ(save_store_slot(4, "Four"), 0);
    EXPECT_FALSE(w.dir.exists("SAVE/SAVE0004/MISSION.$$$"));
    std::filesystem::remove(w.dir.file("SAVE/WORKDIR/MISSION.$$$"));
    w.link("SAVE/SAVE0004/LINKED.MAP", w.outside.file("TARGET.TXT"));
    EXPECT_EQ(save_restore_slot(4), 0);
    EXPECT_FALSE(w.dir.exists("SAVE/WORKDIR/LINKED.MAP"));
    EXPECT_EQ(snapshot(w.outside.path()), before);
}

} // namespace
