// The quenlow-render program from outside: refusals of bad input, warnings for a broken skin,
// and a session's timing, plug-in log, frames and end on the demo skin.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dock/scratch_dir.h"
#include "tests/tools/render_tool.h"

namespace ql {
namespace {

// "%" stands for the scratch folder (with its separator).
std::string Expand(const std::string& text, const ScratchDir& dir) {
    // Builds the text one character at a time. dir.Path() already ends with the separator, so
    // "%bad.script" becomes the scratch folder's path followed directly by bad.script, and "%"
    // alone becomes the folder itself. The tables need this because each case gets its own folder,
    // whose path is unknown when the table is written.
    std::string expanded;
    for (const char c : text) expanded += c == '%' ? dir.Path() : std::string(1, c);
    return expanded;
}

// Most scripts here begin with a valid "0 shot early". A tool that rendered while still reading
// would have written early.png before it met the fault, so the search for pictures at the end of
// each case proves that the input is checked first.
TEST(RenderTool, BadInputGetsItsMessageAndStatus2AndWritesNoPicture) {
    struct Case {
        const char* script;  // written to bad.script and passed with --script; null: none
        std::vector<std::string> arguments;  // the tool runs in the scratch folder
        // A fragment looked for in the error output, with "%" expanded as in the arguments.
        // Several stop short of the full message.
        std::string message;
    };
    const Case cases[] = {
        {"0 shot early\n10 move 100 100\n20 jump 1 2\n", {QL_DEMO_DIR},
         "%bad.script:3: unknown action 'jump'"},
        {"0 shot early\n10 move 1x 100\n", {QL_DEMO_DIR}, "%bad.script:2: X '1x' is not a"},
        {"0 shot early\n10 move 1 70000\n", {QL_DEMO_DIR}, "%bad.script:2: Y 70000 is out of range"},
        {"0 shot early\n20 shot b\n10 shot c\n", {QL_DEMO_DIR},
         "%bad.script:3: time 10 goes back before 20"},
        {"0 shot early\n", {"--out", "%file.txt", QL_DEMO_DIR}, "--out %file.txt: not a folder"},
        {"0 shot early\n", {"--out", "%file.txt/sub", QL_DEMO_DIR},
         "--out %file.txt/sub: cannot create the folder"},
        {"0 shot early\n", {"--frames", "%file.txt/f", QL_DEMO_DIR}, "--frames %file.txt/f: "},
        {"0 shot early\n", {"--sheet", "%file.txt/s.png", QL_DEMO_DIR}, "--sheet %file.txt/s.png: "},
        {"0 shot early\n", {"--sheet", "%", QL_DEMO_DIR}, "--sheet %: a folder, not a file name"},
        {"0 shot early\n", {"--plugin-log", "%file.txt/log", QL_DEMO_DIR}, "--plugin-log %file.txt/"},
        {"10 move 1 1\n", {"--sheet", "%s.png", QL_DEMO_DIR}, "the script takes no shot"},
        {"# nothing\n", {QL_DEMO_DIR}, "%bad.script: the script has no action"},
        {nullptr, {"--script", "%none.script", QL_DEMO_DIR}, "%none.script: cannot read"},
        {nullptr, {"%no-skin"}, "SKIN_DIR %no-skin: not a folder"},
        {nullptr, {"--work-area", "0,0,0,0", QL_DEMO_DIR}, "--work-area '0,0,0,0' must be"},
        {nullptr, {"--fast", QL_DEMO_DIR}, "unknown option '--fast'"},
        {nullptr, {"--scale", "4.5", QL_DEMO_DIR}, "--scale '4.5' must be a number from 1 to 4"},
        {nullptr, {"--scale", "0.75", QL_DEMO_DIR}, "--scale '0.75' must be a number from 1"},
        {nullptr, {"--scale=2x", QL_DEMO_DIR}, "--scale '2x' must be a number from 1 to 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new folder for each case, so that a file left by one run cannot hide or cause a
        // failure in the next.
        ScratchDir dir;
        // A regular file standing where a folder is wanted: "%file.txt" exists but is no folder,
        // and nothing can be created below it, as "%file.txt/sub" asks.
        dir.Write("file.txt", "not a folder");
        std::vector<std::string> arguments;
        // Null differs from a script that is merely wrong: it leaves --script out altogether, so a
        // case can pass its own, as the none.script one does.
        if (c.script != nullptr) {
            dir.Write("bad.script", c.script);
            arguments = {"--script", dir.File("bad.script")};
        }
        for (const std::string& argument : c.arguments) arguments.push_back(Expand(argument, dir));
        // The scratch folder is also the working folder. Output goes to "." when --out is not
        // given, so a stray picture would land where the checks below look for it.
        const ToolRun run = RunRender(arguments, dir.Path());
        EXPECT_EQ(run.status, 2);
        const std::string message = Expand(c.message, dir);
        EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
        // Compared with an empty list rather than tested for emptiness, so that a failure prints
        // the names of the files found.
        EXPECT_EQ(FilesEndingIn(dir.Path(), {".png"}), std::vector<std::string>{});
        EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>{});
    }
}

// Every entry below `folder` with its kind and, for regular files, content: what a run that
// must write nothing must leave exactly as it was.
std::map<std::string, std::string> Listing(const std::string& folder) {
    namespace fs = std::filesystem;
    // Sorted by path, because directory iteration has no fixed order; two listings of an unchanged
    // folder therefore compare equal.
    std::map<std::string, std::string> listing;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The status of the entry itself. A status that follows links would report link.png as the
        // regular file it points to, and a link replaced by a real file could go unnoticed.
        const fs::file_status status = entry.symlink_status();
        std::string what = std::to_string(static_cast<int>(status.type()));
        // Only regular files are opened. Opening a FIFO for reading would block until a writer
        // came, so a FIFO is recorded by its kind alone.
        if (status.type() == fs::file_type::regular) {
            std::ifstream in(entry.path(), std::ios::binary);
            what += ":" + std::string(std::istreambuf_iterator<char>(in), {});
        } else if (status.type() == fs::file_type::symlink) {
            // The target's path, read from the link without following it, so a link turned to
            // another target shows up as a change.
            what += "->" + fs::read_symlink(entry.path()).string();
        }
        listing[entry.path().string()] = what;
    }
    return listing;
}

// A folder with the places a hostile user might plant: a FIFO without a reader, a symbolic
// link to a file that must stay as it is, and a log that must not be emptied.
void PlantTraps(const ScratchDir& dir) {
    // The names match what a run would write: rest.png is the picture of a run without a script,
    // and frame_00002.png is the third frame, which is found in time only if the tool looks beyond
    // the first frame before writing. The ASSERT macros need a function returning void, and a
    // failure leaves only this helper, not the test that called it.
    dir.Write("victim.txt", "victim");
    dir.Write("log.txt", "keep");
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.File("victim.txt"), dir.File("link.png"));
    std::filesystem::create_directories(dir.File("out"));
    std::filesystem::create_symlink(dir.File("victim.txt"), dir.File("out/rest.png"));
    std::filesystem::create_directories(dir.File("frames"));
    ASSERT_EQ(mkfifo(dir.File("frames/frame_00002.png").c_str(), 0600), 0);
}

TEST(RenderTool, OutputsThatAreNotRegularFilesAreRefusedBeforeAnythingIsWritten) {
    // 700 shots at 0 to 699 ms, named s0 to s699. The times must not go back and the names must
    // differ, or the script itself would be refused before the size of the sheet came into
    // question.
    std::string manyShots;
    for (int i = 0; i < 700; ++i)
        manyShots += std::to_string(i) + " shot s" + std::to_string(i) + "\n";
    struct Case {
        std::string script;  // written to run.script; empty: no --script
        std::vector<std::string> arguments;
        std::string message;
    };
    // "%o" does not exist beforehand, so a run that creates the output folder before refusing
    // another option also changes the listing. In the last case log.txt holds "keep": the dock is
    // already running when the sheet is refused, and the log must still not have been emptied.
    const Case cases[] = {
        {"", {"--sheet", "%fifo", QL_DEMO_DIR}, "--sheet %fifo: a FIFO, not a regular file"},
        {"",
         {"--sheet", "%link.png", QL_DEMO_DIR},
         "--sheet %link.png: a symbolic link, not a regular file"},
        {"", {"--out", "%out", QL_DEMO_DIR}, "rest.png: a symbolic link, not a regular file"},
        {"0 shot rest\n", {"--out", "%out", QL_DEMO_DIR}, "%out/rest.png: a symbolic link"},
        {"",
         {"--out", "%o", "--frames", "%frames", QL_DEMO_DIR},
         "--frames %frames: %frames/frame_00002.png: a FIFO, not a regular file"},
        {"",
         {"--out", "%o", "--plugin-log", "%fifo", QL_DEMO_DIR},
         "--plugin-log %fifo: a FIFO, not a regular file"},
        {"",
         {"--out", "%o", "--plugin-log", "%link.png", QL_DEMO_DIR},
         "--plugin-log %link.png: a symbolic link"},
        // Refused only once the dock has started and the window's size is known.
        {manyShots,
         {"--out", "%o", "--sheet", "%sheet.png", "--plugin-log", "%log.txt", QL_DEMO_DIR},
         "make a sheet above"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ScratchDir dir;
        PlantTraps(dir);
        std::vector<std::string> arguments;
        if (!c.script.empty()) {
            dir.Write("run.script", c.script);
            arguments = {"--script", dir.File("run.script")};
        }
        for (const std::string& argument : c.arguments) arguments.push_back(Expand(argument, dir));
        // Taken after run.script is written, so that the script is part of both listings and the
        // run alone can account for a difference.
        const auto before = Listing(dir.Path());
        const ToolRun run = RunRender(arguments, dir.Path());
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(Expand(c.message, dir)), std::string::npos) << run.errors;
        EXPECT_EQ(Listing(dir.Path()), before);
    }
}

// Both link names could be guessed in advance. A tool that wrote its temporary data or its probe
// through them would overwrite victim.txt, so the run must succeed while the victim and the links
// stay as they were.
TEST(RenderTool, LinksPlantedWhereTemporaryFilesWereOnceWrittenAreNotFollowed) {
    ScratchDir dir;
    dir.Write("victim.txt", "victim");
    // Plain text, not a PNG, so reading a picture 650 wide from this path afterwards shows that
    // the old file was really replaced.
    dir.Write("out/rest.png", "an older picture");
    for (const char* name : {"out/rest.png.partial", "out/.quenlow-render-probe"}) {
        std::filesystem::create_symlink(dir.File("victim.txt"), dir.File(name));
    }
    const ToolRun run = RunRender({"--out", dir.File("out"), QL_DEMO_DIR}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(dir.Read("victim.txt"), "victim");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("out/rest.png.partial")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("out/.quenlow-render-probe")));
    const auto rest = ReadPicture(dir.File("out/rest.png"));
    ASSERT_TRUE(rest.has_value());
    EXPECT_EQ(rest->width, 650);
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>{});
}

// The demo skin with the recording plug-in as its launcher: a press and release on icon 3.
TEST(RenderTool, ClicksLaunchNothingUnlessAsked) {
    ScratchDir dir;
    // A copy, because the next step overwrites the skin's quenlow.so, which must not happen in the
    // shared demo folder.
    std::filesystem::copy(QL_DEMO_DIR, dir.File("skin"), std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(QL_RECORDING_PLUGIN, dir.File("skin/quenlow.so"),
                               std::filesystem::copy_options::overwrite_existing);
    // Names the file that shows a real launch. It must stay absent through the first two runs and
    // hold "3" after the run with --launch.
    setenv("QL_CLICK_RECORD", dir.File("launched.txt").c_str(), 1);
    // The pointer rests on icon 3 from 1790, ahead of the press at 1800, because a press acts on
    // the icon already hovered.
    dir.Write("click.script",
              "1500 move 301 100\n1790 move 205 100\n1800 down 205 100\n1810 up 205 100\n");
    const std::vector<std::string> script = {"--script", dir.File("click.script")};

    std::vector<std::string> recorded = script;
    recorded.insert(recorded.end(), {"--plugin-log", dir.File("log.txt"), dir.File("skin")});
    for (const auto& arguments : {script, recorded}) {
        std::vector<std::string> withSkin = arguments;
        // Only the plain list still lacks the skin folder; the recorded one ends with it, and
        // naming it twice would be refused as more than one SKIN_DIR.
        if (withSkin.back() != dir.File("skin")) withSkin.push_back(dir.File("skin"));
        const ToolRun run = RunRender(withSkin, dir.Path());
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_FALSE(dir.Exists("launched.txt"));
    }
    // Written by the second run: the click on icon 3 reached the log while launched.txt stayed
    // absent, so the log takes the place of the launch.
    EXPECT_EQ(dir.Read("log.txt"), "3\n");

    // Starts again from the bare script, since --launch and --plugin-log cannot be given together.
    std::vector<std::string> launching = script;
    launching.insert(launching.end(), {"--launch", dir.File("skin")});
    const ToolRun run = RunRender(launching, dir.Path());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(dir.Read("launched.txt"), "3\n");
    // The environment belongs to the whole test process, so the variable would otherwise reach
    // tests that run later.
    unsetenv("QL_CLICK_RECORD");
}

// Keeps the lines in the order they were printed; the missing-image test relies on that order when
// it indexes them.
std::vector<std::string> WarningLines(const std::string& errors) {
    std::vector<std::string> lines;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);) {
        if (line.find("warning:") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

TEST(RenderTool, MissingImagesRenderAsNothingWithOneWarningEach) {
    ScratchDir dir;
    std::filesystem::copy(QL_DEMO_DIR, dir.File("skin"), std::filesystem::copy_options::recursive);
    // The first "skin" is the copy made above, the second the demo skin's own image folder.
    std::filesystem::remove(dir.File("skin/skin/mail.png"));
    std::filesystem::remove(dir.File("skin/skin/panel_left.png"));
    const ToolRun run = RunRender({"--out", dir.File("out"), dir.File("skin")}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> warnings = WarningLines(run.errors);
    // An ASSERT, because the lines below index both entries. Exactly two also means that an image
    // used in many frames is reported once, not once per frame.
    ASSERT_EQ(warnings.size(), 2u) << run.errors;
    EXPECT_NE(warnings[0].find("skin/skin/mail.png (Icon4 of [Skin1]) did not load"),
              std::string::npos);
    EXPECT_NE(warnings[1].find("skin/skin/panel_left.png (PanelLeft of [Skin1]) did not load"),
              std::string::npos);
    EXPECT_TRUE(ReadPicture(dir.File("out/rest.png")).has_value());
}

TEST(RenderTool, AFolderWithoutSettingsRendersTheDefaultDock) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.File("empty"));
    // Without --out the picture goes to the working folder, so rest.png is read from the scratch
    // folder's top and not from "empty".
    const ToolRun run = RunRender({dir.File("empty")}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("quenlow.ini is missing; every setting takes its default"),
              std::string::npos)
        << run.errors;
    // Ten icons, three panel pieces; no balloon is named, so none is missed.
    EXPECT_EQ(WarningLines(run.errors).size(), 1u + 10u + 3u) << run.errors;
    // 10 icons of 48 with the magnification's 130 pixels and no caps; 96 + 2 × 14 rows.
    const auto rest = ReadPicture(dir.File("rest.png"));
    ASSERT_TRUE(rest.has_value());
    EXPECT_EQ(rest->width, 610);
    EXPECT_EQ(rest->height, 124);
}

size_t OpaquePixels(const Picture& picture) {
    size_t count = 0;
    // Alpha is the top byte: 0xFF102030 counts, while 0x80102030, half transparent, does not.
    for (const uint32_t pixel : picture.pixels) count += (pixel >> 24) == 0xFF ? 1 : 0;
    return count;
}

// The demo skin at scale 2: twice the size in each direction, and the dock drawn into all of
// it (about four times the opaque pixels), not the scale-1 dock in a larger window.
TEST(RenderTool, ScaleTwoDrawsTheDockAtTwiceItsSize) {
    ScratchDir dir;
    const ToolRun one = RunRender({"--out", dir.File("one"), QL_DEMO_DIR}, dir.Path());
    const ToolRun two =
        RunRender({"--scale", "2", "--out", dir.File("two"), QL_DEMO_DIR}, dir.Path());
    ASSERT_EQ(one.status, 0) << one.errors;
    ASSERT_EQ(two.status, 0) << two.errors;
    const auto small = ReadPicture(dir.File("one/rest.png"));
    const auto large = ReadPicture(dir.File("two/rest.png"));
    ASSERT_TRUE(small.has_value() && large.has_value());
    EXPECT_EQ(small->width, 650);
    EXPECT_EQ(small->height, 154);
    // 2 × 40 pixels of caps, ten 96-pixel icons and their 259 pixels of growth, made even;
    // 192 + 120 / 2 + 2 × 28 rows.
    EXPECT_EQ(large->width, 1300);
    EXPECT_EQ(large->height, 308);
    // The cast keeps the division from being done in integers. Doubling both directions gives 2 ×
    // 2 = 4, and the bounds allow a tenth either way for edges that do not scale exactly; a
    // scale-1 dock in a larger window would come out near 1.
    const double ratio = static_cast<double>(OpaquePixels(*large)) / OpaquePixels(*small);
    EXPECT_GT(ratio, 3.6);
    EXPECT_LT(ratio, 4.4);
}

// On the demo skin (W 650, H 154, x0 85, baseline 124, exit icon 10).
TEST(RenderTool, SessionTimingPluginLogFramesSheetAndEnd) {
    ScratchDir dir;
    // The first five lines surround the step at 1500: two shots before it, a move and a shot on
    // it, and one shot after it. The exit at 4500 leaves the shot at 5000 as the single action not
    // run.
    dir.Write("session.script",
              "1490 shot before\n"
              "1495 shot between-steps\n"
              "1500 move 301 100   # onto icon 4: zoom-in and title\n"
              "1500 shot same-step\n"
              "1505 shot after\n"
              "1790 move 205 100   # icon 3: a press acts on the hovered icon\n"
              "1800 down 205 100\n"
              "1810 up 205 100\n"
              "1900 move 300 10    # above the band: zoom-out\n"
              "2300 rdown 300 130  # lower panel: sink into the tray\n"
              "3000 tray-right\n"
              "3010 menu portal\n"
              "3100 tray-left\n"
              "4500 menu exit\n"
              "5000 shot late\n");
    const ToolRun run = RunRender({"--script", dir.File("session.script"), "--out", dir.File("out"),
                                   "--frames", dir.File("frames"), "--sheet",
                                   dir.File("sheet/s.png"), "--plugin-log", dir.File("clicks.log"),
                                   QL_DEMO_DIR},
                                  dir.Path());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("the program ended at 4500 ms; 1 later actions were not run"),
              std::string::npos)
        << run.errors;

    const auto before = ReadPicture(dir.File("out/before.png"));
    const auto between = ReadPicture(dir.File("out/between-steps.png"));
    const auto same = ReadPicture(dir.File("out/same-step.png"));
    const auto after = ReadPicture(dir.File("out/after.png"));
    // All four are dereferenced below, so the test stops here if one is missing.
    ASSERT_TRUE(before && between && same && after);
    EXPECT_EQ(before->width, 650);
    EXPECT_EQ(before->height, 154);
    // A shot between two steps shows the earlier step; a shot on a step's own time shows what
    // that step made of the actions of its time.
    EXPECT_EQ(between->pixels, before->pixels);
    EXPECT_NE(same->pixels, before->pixels);
    EXPECT_EQ(after->pixels, same->pixels);
    EXPECT_FALSE(dir.Exists("out/late.png"));

    // The log follows the script's order: 3 for the click, "tray add" for the dock sinking, "menu"
    // and "portal" for the tray menu and its command, then "tray remove" and "end".
    EXPECT_EQ(dir.Read("clicks.log"), "3\ntray add\nmenu\nportal\ntray remove\nend\n");

    const auto sheet = ReadPicture(dir.File("sheet/s.png"));
    ASSERT_TRUE(sheet.has_value());
    // Room for at least two frames side by side.
    EXPECT_GE(sheet->width, 2 * 650);

    // Frames: numbered from 0 at the first show, one per presenting step, listed with times.
    std::istringstream index(dir.Read("frames/frames.txt"));
    std::string name;
    uint32_t time = 0;
    uint32_t count = 0;
    // Signed and 64 bits wide, so that a first frame at time 0 is still greater than the starting
    // -1; compared as unsigned, -1 would be the largest value.
    int64_t lastTime = -1;
    while (index >> name >> time) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "frame_%05u.png", count);
        EXPECT_EQ(name, expected);
        EXPECT_TRUE(dir.Exists("frames/" + name)) << name;
        // Strictly greater: one step's time never yields two frames.
        EXPECT_GT(static_cast<int64_t>(time), lastTime);
        lastTime = time;
        ++count;
    }
    EXPECT_GT(count, 25u);  // at least the first show and the rising steps
    // The loop found a file for every listed frame; equal counts add the converse, that no picture
    // is left out of frames.txt.
    EXPECT_EQ(FilesEndingIn(dir.File("frames"), {".png"}).size(), count);
    EXPECT_EQ(TemporaryFiles(dir.Path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace ql
