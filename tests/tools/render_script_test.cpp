// The script reader and the command line: what is accepted, and the line and message of what is
// not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dock/scratch_dir.h"
#include "tools/render_options.h"
#include "tools/render_script.h"

namespace ql {
namespace {

using Kind = RenderActionKind;

TEST(RenderScript, ReadsEveryActionWithItsTimeLineAndArguments) {
    // Covers what the reader must tolerate: comments alone and after an action, an empty line,
    // leading blanks, a tab between words, a CR before the newline, a plus sign on a coordinate,
    // both ends of the coordinate range, equal times and the largest time, 3600000.
    const std::string text =
        "# the tour\n"
        "0 shot start\n"
        "10 move 85 -76   # comment after an action\n"
        "\n"
        "  20\tdown +3 100\r\n"
        "20 up -32768 32767\n"
        "30 rdown 300 124\n"
        "40 tray-left\n"
        "40 tray-right\n"
        "50 menu portal\n"
        "60 menu exit\n"
        "70 shot com10   # device names are only CON, NUL, COM0 to COM9 ...\n"
        "70 shot console.nul\n"
        "3600000 shot last.frame_2-b\n";
    std::vector<RenderAction> actions;
    RenderScriptError error;
    ASSERT_TRUE(RenderScriptParse(text, "t.script", &actions, &error)) << error.Text();

    struct Expected {
        uint32_t time;
        Kind kind;
        int32_t x, y;
        const char* name;
        int32_t line;
    };
    // Actions without coordinates leave x and y at 0, and all but shots leave the name empty.
    const Expected expected[] = {
        {0, Kind::Shot, 0, 0, "start", 2},
        {10, Kind::Move, 85, -76, "", 3},
        {20, Kind::Down, 3, 100, "", 5},
        {20, Kind::Up, -32768, 32767, "", 6},
        {30, Kind::SecondaryDown, 300, 124, "", 7},
        {40, Kind::TrayLeft, 0, 0, "", 8},
        {40, Kind::TrayRight, 0, 0, "", 9},
        {50, Kind::MenuPortal, 0, 0, "", 10},
        {60, Kind::MenuExit, 0, 0, "", 11},
        {70, Kind::Shot, 0, 0, "com10", 12},
        {70, Kind::Shot, 0, 0, "console.nul", 13},
        {3600000, Kind::Shot, 0, 0, "last.frame_2-b", 14},
    };
    // Stops on a wrong count, since the loop runs over the actions and would read past the end of
    // expected if there were more of them.
    ASSERT_EQ(actions.size(), std::size(expected));
    for (size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[i].time, expected[i].time);
        EXPECT_EQ(actions[i].kind, expected[i].kind);
        EXPECT_EQ(actions[i].x, expected[i].x);
        EXPECT_EQ(actions[i].y, expected[i].y);
        EXPECT_EQ(actions[i].name, expected[i].name);
        EXPECT_EQ(actions[i].line, expected[i].line);
    }
}

// The s suffix is needed for the last case: it keeps the length of the literal, so the text after
// the NUL reaches the parser. Converted from a plain literal, the string would end at the NUL and
// the fault would be gone.
TEST(RenderScript, RefusesBadLinesNamingLineAndFault) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        int32_t line;
        const char* message;
    };
    // Most limits are tried one step outside: 32768, -32769 and 3600001. The 23-digit Y must still
    // be called out of range, not misread after an overflow. A single CR before the newline is
    // part of the line end, so "\r\r\n" leaves one inside the line. The byte-order mark is a
    // separate literal because a hex escape would swallow the "10" after it as further digits.
    const Case cases[] = {
        {"10 jump 1 2\n", 1, "unknown action 'jump'"},
        {"10 Move 1 2\n", 1, "unknown action 'Move'"},
        {"10 menu open\n", 1, "unknown menu command 'open'"},
        {"10 menu\n", 1, "'menu' takes 1 argument, 0 given"},
        {"10 move 1\n", 1, "'move' takes 2 arguments, 1 given"},
        {"10 down 1 2 3\n", 1, "'down' takes 2 arguments, 3 given"},
        {"10 tray-left now\n", 1, "'tray-left' takes 0 arguments, 1 given"},
        {"10 shot\n", 1, "'shot' takes 1 argument, 0 given"},
        {"10\n", 1, "an action must follow the time"},
        {"0 shot a\n\n10 move 1.5 2\n", 3, "X '1.5' is not a decimal integer"},
        {"10 up 1 0x10\n", 1, "Y '0x10' is not a decimal integer"},
        {"10 rdown - 2\n", 1, "X '-' is not a decimal integer"},
        {"10 move 32768 0\n", 1, "X 32768 is out of range (-32768 to 32767)"},
        {"10 move 0 -32769\n", 1, "Y -32769 is out of range"},
        {"10 move 0 99999999999999999999999\n", 1, "Y 99999999999999999999999 is out of range"},
        {"ten shot a\n", 1, "time 'ten' is not a decimal integer"},
        {"-10 shot a\n", 1, "time '-10' is not a decimal integer"},
        {"+10 shot a\n", 1, "time '+10' is not a decimal integer"},
        {"3600001 shot a\n", 1, "time 3600001 is out of range (0 to 3600000)"},
        {"20 shot a\n20 shot b\n10 move 1 1\n", 3, "time 10 goes back before 20"},
        {"10 shot ../escape\n", 1, "shot name '../escape' must be"},
        {"10 shot a/b\n", 1, "shot name 'a/b' must be"},
        {"10 shot .hidden\n", 1, "shot name '.hidden' must be"},
        {"10 shot end.\n", 1, "shot name 'end.' must be"},
        {"10 shot con\n", 1, "shot name 'con' is a device on Windows"},
        {"10 shot NUL.x\n", 1, "shot name 'NUL.x' is a device on Windows"},
        {"10 shot Com1\n", 1, "shot name 'Com1' is a device on Windows"},
        {"10 shot lpt9\n", 1, "shot name 'lpt9' is a device on Windows"},
        {"10 shot Rest\n20 shot rest\n", 2, "shot name 'rest' differs from 'Rest' only in case"},
        {"\xEF\xBB\xBF"
         "10 shot a\n",
         1, "UTF-8 byte-order mark"},
        {"10 shot a\n20 move 1 2\r\r\n", 2, "carriage return inside the line"},
        {"10 shot a\r20 shot b\r", 1, "carriage return inside the line"},
        {"10 move 1 2\f\n", 1, "control character 0x0C in line"},
        {"10 shot a\n20 shot a\n", 2, "shot name 'a' is used twice"},
        {"10 shot a\n20 move 1 2\0 x\n"s, 2, "NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<RenderAction> actions;
        RenderScriptError error;
        // The name serves the messages only; the text is passed directly and no bad.script exists
        // on disk.
        EXPECT_FALSE(RenderScriptParse(c.text, "bad.script", &actions, &error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix, such as "bad.script:3: " for the fault after an empty line.
        EXPECT_EQ(error.Text().rfind("bad.script:" + std::to_string(c.line) + ": ", 0), 0u)
            << error.Text();
    }
}

TEST(RenderScript, LoadNamesAFileItCannotReadOrThatIsTooLarge) {
    ScratchDir dir;
    std::vector<RenderAction> actions;
    RenderScriptError error;
    EXPECT_FALSE(RenderScriptLoad(dir.File("none.script"), &actions, &error));
    // A file that cannot be read has no line to name, so the text goes from the path straight to
    // the message and ends with the system's reason.
    EXPECT_EQ(error.Text(), dir.File("none.script") + ": cannot read: No such file or directory");

    // Without a writer a FIFO's open would wait for ever; it is refused at once, as a folder is.
    ASSERT_EQ(mkfifo(dir.File("fifo.script").c_str(), 0600), 0);
    EXPECT_FALSE(RenderScriptLoad(dir.File("fifo.script"), &actions, &error));
    EXPECT_EQ(error.Text(),
              dir.File("fifo.script") + ": not a regular file (a FIFO, a device or a folder)");
    EXPECT_FALSE(RenderScriptLoad(dir.Path(), &actions, &error));
    EXPECT_NE(error.Text().find("not a regular file"), std::string::npos) << error.Text();

    // One byte over the limit. Newlines alone make empty lines, which the parser accepts, so the
    // size is what gets the file refused.
    dir.Write("big.script", std::string(kRenderMaxScriptBytes + 1, '\n'));
    EXPECT_FALSE(RenderScriptLoad(dir.File("big.script"), &actions, &error));
    EXPECT_NE(error.Text().find("larger than"), std::string::npos) << error.Text();

    // Loaded into the same vector and error after four refusals; a count of exactly one shows that
    // they left no actions behind.
    dir.Write("ok.script", "5 move 1 2\n");
    ASSERT_TRUE(RenderScriptLoad(dir.File("ok.script"), &actions, &error)) << error.Text();
    EXPECT_EQ(actions.size(), 1u);
}

TEST(RenderOptions, ReadsEveryOptionInBothForms) {
    // Mixes the separate form (--sheet sheet.png) with the joined one (--out=shots). The work area
    // begins with a minus sign and must still be taken as the option's value, not as another
    // option.
    const std::vector<std::string> arguments = {
        "--script", "s.script", "--out=shots", "--sheet", "sheet.png", "--frames=f",
        "--work-area", "-100,0,1820,1040", "--plugin-log", "clicks.log", "skin"};
    RenderOptions options;
    std::string error;
    ASSERT_EQ(RenderParseArguments(arguments, &options, &error), RenderCommand::Run) << error;
    EXPECT_EQ(options.skinDir, "skin");
    EXPECT_EQ(options.scriptPath, "s.script");
    EXPECT_EQ(options.outDir, "shots");
    EXPECT_EQ(options.sheetPath, "sheet.png");
    EXPECT_EQ(options.framesDir, "f");
    EXPECT_EQ(options.pluginLog, "clicks.log");
    // Checked before the fields are read, because the work area is optional and stays empty unless
    // it is given.
    ASSERT_TRUE(options.workArea.has_value());
    EXPECT_EQ(options.workArea->left, -100);
    EXPECT_EQ(options.workArea->top, 0);
    EXPECT_EQ(options.workArea->right, 1820);
    EXPECT_EQ(options.workArea->bottom, 1040);

    RenderOptions defaults;
    ASSERT_EQ(RenderParseArguments({"skin"}, &defaults, &error), RenderCommand::Run);
    EXPECT_EQ(defaults.outDir, ".");
    EXPECT_FALSE(defaults.workArea.has_value());
    // Help is recognised even after a skin folder, and the object that already holds parsed
    // defaults is used again.
    EXPECT_EQ(RenderParseArguments({"skin", "--help"}, &defaults, &error), RenderCommand::Help);
    EXPECT_FALSE(defaults.launch);

    // Tested apart from the long list above, which has --plugin-log and so could not also take
    // --launch.
    RenderOptions launching;
    ASSERT_EQ(RenderParseArguments({"--launch", "skin"}, &launching, &error), RenderCommand::Run)
        << error;
    EXPECT_TRUE(launching.launch);
}

TEST(RenderOptions, RefusesBadCommandLines) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // The work areas fail in different ways: too few or too many numbers, left equal to right (5
    // and 5), top equal to bottom (10 and 10), 40000 as too large a coordinate, letters, and a
    // blank after a comma. For "a value given twice" the two forms of --out are mixed, so both
    // must count as the same option.
    const Case cases[] = {
        {{}, "SKIN_DIR is missing"},
        {{"--out", "o"}, "SKIN_DIR is missing"},
        {{"a", "b"}, "more than one SKIN_DIR"},
        {{"--bogus", "x", "d"}, "unknown option '--bogus'"},
        {{"-x", "d"}, "unknown option '-x'"},
        {{"d", "--out"}, "option '--out' needs a value"},
        {{"--out=", "d"}, "needs a non-empty value"},
        {{"--out", "a", "--out=b", "d"}, "option '--out' given twice"},
        {{"--work-area", "1,2,3", "d"}, "--work-area '1,2,3' must be L,T,R,B"},
        {{"--work-area", "1,2,3,4,5", "d"}, "must be L,T,R,B"},
        {{"--work-area", "5,0,5,10", "d"}, "must be L,T,R,B"},
        {{"--work-area", "0,10,5,10", "d"}, "must be L,T,R,B"},
        {{"--work-area", "0,0,40000,10", "d"}, "must be L,T,R,B"},
        {{"--work-area", "a,b,c,d", "d"}, "must be L,T,R,B"},
        {{"--work-area", "0, 0,10,10", "d"}, "must be L,T,R,B"},
        {{"--launch=yes", "d"}, "option '--launch' takes no value"},
        {{"--launch", "d", "--launch"}, "option '--launch' given twice"},
        {{"--launch", "--plugin-log", "log", "d"}, "not both"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // New for each case, so an option set by one command line cannot be taken for a repeat in
        // the next.
        RenderOptions options;
        std::string error;
        EXPECT_EQ(RenderParseArguments(c.arguments, &options, &error), RenderCommand::Error);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace ql
