/*
 * Checks icon lookup in theme folders and the edits made to a dock folder's list of icons, all on
 * scratch directories. IconTree writes themes and single-colour PNGs, so a pixel read back tells
 * which source file was chosen. AppsFixture adds a dock of four icons and several desktop entries,
 * then points an AppLookup at them. Its tests change the folder through AppAdd, AppMove, AppRemove
 * or DefaultAppsFill and compare the listing and the raw ini text. Steps inside a test build on
 * the ones before, so positions expected later depend on their order.
 */
#include "dock/app_launchers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dock/app_icon_picture.h"
#include "dock/default_apps.h"
#include "dock/scratch_dir.h"
#include "engine/image/png_export.h"

namespace ql {
namespace {

// A printf format with two slots: the theme's name, then a whole "Inherits=...\n" line or nothing.
// The second slot brings its own newline, without which Directories would run into it.
constexpr char kIndex[] =
    "[Icon Theme]\nName=%s\n%s"
    "Directories=48/apps,96/apps,128/apps,256/apps,scalable/apps\n"
    "[48/apps]\nSize=48\n[96/apps]\nSize=96\n[128/apps]\nSize=128\n[256/apps]\nSize=256\n"
    "[scalable/apps]\nSize=64\nType=Scalable\n";

constexpr char kSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
    "<rect width='10' height='10' fill='#00ff00'/></svg>";

// A small icon tree: the theme "Child" inherits "Parent", then hicolor and pixmaps follow.
// Every PNG is filled with a colour that tells which file it is.
class IconTree {
  public:
    // Folders are looked up last, once the files are in place. "vector" and "exact" exist both as
    // PNG and SVG, so the tests can tell which kind wins.
    IconTree() {
        Theme("Child", "Inherits=Parent\n");
        Theme("Parent", "");
        Theme("hicolor", "");
        Png("icons/Child/48/apps/sized.png", 48, 0xFF000048);
        Png("icons/Child/128/apps/sized.png", 128, 0xFF000128);
        Png("icons/Child/256/apps/vector.png", 256, 0xFF000256);
        dir.Write("data/icons/Child/scalable/apps/vector.svg", kSvg);
        Png("icons/Child/96/apps/exact.png", 96, 0xFF000096);
        dir.Write("data/icons/Child/scalable/apps/exact.svg", kSvg);
        Png("icons/Parent/48/apps/inherited.png", 48, 0xFF111111);
        Png("icons/Parent/48/apps/sized.png", 96, 0xFF222222);  // hidden by Child's
        Png("icons/hicolor/96/apps/plain.png", 96, 0xFF333333);
        Png("pixmaps/old.png", 32, 0xFF444444);
        folders = IconThemeFoldersFor({dir.File("data")}, nullptr);
    }
    void Theme(const std::string& name, const std::string& inherits) {
        // snprintf cuts the text to fit, so names and inherit lists have to stay short enough for
        // the whole index to go into 1024 bytes.
        char text[1024];
        std::snprintf(text, sizeof(text), kIndex, name.c_str(), inherits.c_str());
        dir.Write("data/icons/" + name + "/index.theme", text);
    }
    void Png(const std::string& name, int size, Pixel colour) {
        // Writing an empty file first creates the folders on the way; the PNG then takes its
        // place.
        dir.Write("data/" + name, "");
        Surface* surface = nullptr;
        // ASSERT macros return from the function they stand in and need it to be void, which a
        // constructor cannot offer. A failure here ends this call, not the building of the tree.
        ASSERT_EQ(SurfaceCreate(&surface, size, size), 0);
        SurfaceFillRect(surface, nullptr, colour);
        ASSERT_TRUE(PngWriteSurface(dir.File("data/" + name).c_str(), surface));
        SurfaceDestroy(surface);
    }
    ScratchDir dir;
    IconThemeFolders folders;
};

TEST(IconThemeFindTest, SizeChoiceInheritanceAndFallbacks) {
    IconTree tree;
    struct Case {
        const char* name;
        int size;
        const char* file;  // below data/, or nullptr for none
    };
    // "inherited" is missing from Child and comes from its parent, while "plain" is in neither
    // theme and comes from hicolor. The last row has path steps in its name and must find nothing.
    const Case cases[] = {
        {"sized", 96, "icons/Child/128/apps/sized.png"},   // the smallest above
        {"sized", 48, "icons/Child/48/apps/sized.png"},    // exactly
        {"sized", 200, "icons/Child/128/apps/sized.png"},  // the largest below
        {"vector", 96, "icons/Child/scalable/apps/vector.svg"},  // SVG before a larger PNG
        {"exact", 96, "icons/Child/96/apps/exact.png"},    // an exact PNG before the SVG
        {"inherited", 96, "icons/Parent/48/apps/inherited.png"},
        {"plain", 96, "icons/hicolor/96/apps/plain.png"},
        {"old", 96, "pixmaps/old.png"},
        {"old.png", 96, "pixmaps/old.png"},  // an extension in the entry is tolerated
        {"missing", 96, nullptr},
        {"../Parent/48/apps/inherited", 96, nullptr},
    };
    for (const Case& c : cases) {
        const auto found = IconThemeFind(c.name, c.size, "Child", tree.folders);
        if (c.file == nullptr) {
            EXPECT_FALSE(found) << c.name;
        } else {
            // Must stop the test on failure, because the next line dereferences the result.
            ASSERT_TRUE(found) << c.name;
            EXPECT_EQ(found->path, tree.dir.File(std::string("data/") + c.file)) << c.name;
        }
    }
    // Without a user theme only hicolor and pixmaps count; a theme never loops on itself.
    EXPECT_FALSE(IconThemeFind("sized", 96, "", tree.folders));
    // Written after tree.folders was built, so the lookup has to read this index when it is
    // called. Loop names itself before Parent: the search must pass over the repeat and still
    // reach Parent.
    tree.Theme("Loop", "Inherits=Loop,Parent\n");
    EXPECT_TRUE(IconThemeFind("inherited", 96, "Loop", tree.folders));
}

TEST(IconThemeFindTest, GtkSettingsNameTheTheme) {
    ScratchDir config;
    config.Write("gtk-4.0/settings.ini", "[Settings]\ngtk-icon-theme-name=Four\n");
    EXPECT_EQ(IconThemeFromGtkSettings(config.Path()), "Four");
    // The gtk-4.0 file is still there, so this also shows that gtk-3.0 wins when both name a
    // theme. Spaces around the equals sign and the quotes are not part of the name.
    config.Write("gtk-3.0/settings.ini", "[Settings]\ngtk-icon-theme-name = \"Three\"\n");
    EXPECT_EQ(IconThemeFromGtkSettings(config.Path()), "Three");
}

// Loads the icon and copies one pixel out before the surface is destroyed. x and y must lie inside
// the picture: (64, 64) in a 128-pixel square is index 64 * 128 + 64 = 8256. If loading fails it
// returns 0 and leaves *side as it was, so a caller's older side value can survive.
Pixel PixelOf(const std::string& path, int x, int y, int* side) {
    const IconFile file{path, false, 0};
    Surface* surface = AppIconLoad(file, 1);
    if (surface == nullptr) return 0;
    *side = surface->width;
    const Pixel p = surface->pixels[y * surface->width + x];
    SurfaceDestroy(surface);
    return p;
}

// A dock folder of four icons (the last the exit icon) over the icon tree, with entries.
class AppsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The exit icon has no Command line; the listing shows "exit" in that column instead.
        tree.dir.Write("dock/quenlow.ini",
                       "[Define]\nIconCount=4\nIconMaxSize=96\nExitIcon=4\nSkin=1\n"
                       "[Skin1]\nIcon1=a.png\nIcon2=b.png\nIcon3=c.png\nIcon4=exit.png\n"
                       "[Title]\nTitle1=A\nTitle2=B\nTitle3=C\nTitle4=Exit\n"
                       "[Launch]\nCommand1=a\nCommand2=b\nCommand3=c\n");
        Entry("editor.desktop",
              "Type=Application\nName=Editor\nName[de]=Bearbeiter\nExec=edit %F\nIcon=sized\n");
        Entry("vector.desktop", "Name=Vector\nExec=vector %u\nIcon=vector\n");
        // From here on each entry has one flaw: an icon found nowhere, which is still accepted,
        // then Hidden, no Exec, and a TryExec program that does not exist, which are refused.
        Entry("nameless.desktop", "Name=nameless\nExec=x\nIcon=no-such-icon\n");
        Entry("hidden.desktop", "Name=Hidden\nExec=x\nHidden=true\n");
        Entry("noexec.desktop", "Name=No Exec\nIcon=sized\n");
        Entry("absent.desktop", "Name=Absent\nExec=x\nTryExec=no-such-program-here\n");
        folder = tree.dir.File("dock/");
        lookup.dataFolders = {tree.dir.File("data")};
        lookup.iconFolders = tree.folders;
        lookup.theme = "Child";
        // The full locale has to match the shorter key Name[de], which is why the editor is listed
        // as "Bearbeiter".
        lookup.locales = {"de_DE.UTF-8"};
        lookup.searchPath = "/usr/bin:/bin";
    }
    void Entry(const std::string& id, const std::string& keys) {
        tree.dir.Write("data/applications/" + id, "[Desktop Entry]\n" + keys);
    }
    std::string Ini() const { return tree.dir.Read("dock/quenlow.ini"); }
    // One line per icon, with tabs between position, title, launcher and picture.
    std::string List() const { return AppList(folder).message; }

    IconTree tree;
    std::string folder;
    AppLookup lookup;
};

TEST_F(AppsFixture, AddWritesIconTitleAndLauncherBeforeTheExitIcon) {
    // Position 0 means the end of the list but before the exit icon: the new icon takes slot 4,
    // the exit icon moves to 5, and ExitIcon and IconCount must both follow.
    const AppOutcome added = AppAdd(folder, "editor.desktop", 0, lookup);
    ASSERT_EQ(added.status, 0) << added.message;
    EXPECT_EQ(List(),
              "1\tA\ta\ta.png\n2\tB\tb\tb.png\n3\tC\tc\tc.png\n"
              "4\tBearbeiter\teditor.desktop\ticons/editor.png\n5\tExit\texit\texit.png\n");
    EXPECT_NE(Ini().find("ExitIcon=5\n"), std::string::npos);
    EXPECT_NE(Ini().find("IconCount=5\n"), std::string::npos);
    // The theme's 128-pixel file, pixel for pixel.
    int side = 0;
    EXPECT_EQ(PixelOf(tree.dir.File("dock/icons/editor.png"), 64, 64, &side), 0xFF000128u);
    EXPECT_EQ(side, 128);

    // Position 1 pushes all five icons back, so ExitIcon becomes 6. The SVG is only 10 pixels
    // wide, so a green far corner at (95, 95) proves it was scaled to fill the square; the
    // 256-pixel PNG would show another colour.
    ASSERT_EQ(AppAdd(folder, "vector.desktop", 1, lookup).status, 0);
    EXPECT_EQ(List().substr(0, List().find('\n')), "1\tVector\tvector.desktop\ticons/vector.png");
    // The SVG drawn at the dock's largest size.
    EXPECT_EQ(PixelOf(tree.dir.File("dock/icons/vector.png"), 95, 95, &side), 0xFF00FF00u);
    EXPECT_EQ(side, 96);
    EXPECT_NE(Ini().find("ExitIcon=6\n"), std::string::npos);
}

TEST_F(AppsFixture, MissingIconGetsALetteredPlaceholder) {
    ASSERT_EQ(AppAdd(folder, "nameless.desktop", 2, lookup).status, 0);
    int side = 0;
    const std::string icon = tree.dir.File("dock/icons/nameless.png");
    const Pixel corner = PixelOf(icon, 0, 0, &side);
    EXPECT_EQ(side, 96);
    // The top byte of a pixel is its alpha.
    EXPECT_EQ(corner >> 24, 0u);  // outside the rounded square
    EXPECT_EQ(PixelOf(icon, 20, 48, &side) >> 24, 0xFFu);
    Surface* picture = AppIconLoad({icon, false, 0}, 1);
    ASSERT_NE(picture, nullptr);
    int white = 0;
    // Each comparison adds 0 or 1. Only pure opaque white counts, so blended edge pixels of the
    // letter are left out.
    for (int i = 0; i < 96 * 96; ++i) white += picture->pixels[i] == 0xFFFFFFFF;
    SurfaceDestroy(picture);
    EXPECT_GT(white, 50);  // the letter N
}

TEST_F(AppsFixture, BadEntriesAndRequestsChangeNothing) {
    const std::string before = Ini();
    struct Case {
        const char* entry;
        int at;
        int status;
    };
    // Status 1 stands for an entry that cannot be used, 2 for a position out of range. With four
    // icons, 6 is beyond the end even after one is added.
    const Case cases[] = {
        {"missing.desktop", 0, 1}, {"hidden.desktop", 0, 1}, {"noexec.desktop", 0, 1},
        {"absent.desktop", 0, 1},  {"editor.desktop", 6, 2}, {"../dock/quenlow.ini", 0, 1},
    };
    for (const Case& c : cases) {
        const AppOutcome outcome = AppAdd(folder, c.entry, c.at, lookup);
        EXPECT_EQ(outcome.status, c.status) << c.entry;
        EXPECT_FALSE(outcome.message.empty()) << c.entry;
    }
    EXPECT_EQ(AppRemove(folder, 5).status, 2);
    EXPECT_EQ(AppMove(folder, 0, 2).status, 2);
    EXPECT_EQ(AppMove(folder, 1, 5).status, 2);
    EXPECT_EQ(Ini(), before);
    // The editor entry itself is good and only its position was wrong, so the position must be
    // checked before any picture is written.
    EXPECT_FALSE(tree.dir.Exists("dock/icons"));
    EXPECT_EQ(AppAdd(tree.dir.File("nowhere/"), "editor.desktop", 0, lookup).status, 1);
}

TEST_F(AppsFixture, MoveAndRemoveCarryEveryLineAndTheExitIcon) {
    ASSERT_EQ(AppMove(folder, 4, 1).status, 0);  // the exit icon first
    EXPECT_EQ(List(), "1\tExit\texit\texit.png\n2\tA\ta\ta.png\n3\tB\tb\tb.png\n4\tC\tc\tc.png\n");
    EXPECT_NE(Ini().find("ExitIcon=1\n"), std::string::npos);
    // The target is the position after the move: A leaves slot 2, B and C close up, and A lands in
    // slot 4.
    ASSERT_EQ(AppMove(folder, 2, 4).status, 0);
    EXPECT_EQ(List(), "1\tExit\texit\texit.png\n2\tB\tb\tb.png\n3\tC\tc\tc.png\n4\tA\ta\ta.png\n");
    ASSERT_EQ(AppRemove(folder, 2).status, 0);
    EXPECT_EQ(List(), "1\tExit\texit\texit.png\n2\tC\tc\tc.png\n3\tA\ta\ta.png\n");
    // The last slot's keys go with it.
    for (const char* gone : {"Icon4=", "Title4=", "Command4="}) {
        EXPECT_EQ(Ini().find(gone), std::string::npos) << gone;
    }
    ASSERT_EQ(AppRemove(folder, 1).status, 0);  // removing the exit icon leaves none
    EXPECT_NE(Ini().find("ExitIcon=0\n"), std::string::npos);
    // C and A are left here. C goes, and the next call is refused with 1 rather than 2, since
    // position 1 does exist.
    EXPECT_EQ(AppRemove(folder, 1).status, 0);
    EXPECT_EQ(AppRemove(folder, 1).status, 1);  // the last icon stays
    EXPECT_EQ(List(), "1\tA\ta\ta.png\n");
}

TEST_F(AppsFixture, FirstStartPutsTheDefaultsBeforeTheExitIcon) {
    std::string message;
    // The defaults replace A, B and C instead of joining them, in the order given; the hidden
    // entry is skipped without failing the call.
    ASSERT_TRUE(DefaultAppsFill(folder, {"vector.desktop", "hidden.desktop", "editor.desktop"},
                                lookup, &message))
        << message;
    EXPECT_EQ(List(),
              "1\tVector\tvector.desktop\ticons/vector.png\n"
              "2\tBearbeiter\teditor.desktop\ticons/editor.png\n3\tExit\texit\texit.png\n");
    EXPECT_NE(Ini().find("ExitIcon=3\n"), std::string::npos);
    const std::string before = Ini();
    // With no usable entry at all the call fails and the existing icons must remain.
    EXPECT_FALSE(DefaultAppsFill(folder, {"hidden.desktop", "missing.desktop"}, lookup, &message));
    EXPECT_EQ(Ini(), before);
}

TEST(AppTitleTest, ControlCharactersAndLength) {
    // The newline and the tab each become one space, and the trailing one is not trimmed.
    EXPECT_EQ(AppTitle("Two\nLines\t"), "Two Lines ");
    std::string long_title;
    for (int i = 0; i < 100; ++i) long_title += "\xE4\xB8\xAD";  // 300 bytes of 中
    // 252 bytes are 84 whole characters of three bytes each.
    EXPECT_EQ(AppTitle(long_title).size(), 252u);  // cut before a character, not inside it
}

}  // namespace
}  // namespace ql
