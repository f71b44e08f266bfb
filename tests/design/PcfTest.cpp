//===-- tests/design/PcfTest.cpp - constraint files read, edit and write back byte for byte -===//
#include "Pcf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using VnTool::PcfFile;
using VnTool::PcfLine;

// Everything a user's file may hold: comments, blank lines, tabs, CRLF, options, a
// trailing comment, unknown commands and no line end after the last line.
const char kUserFile[] = "# board: icestick\r\n"
                         "\r\n"
                         "set_io\t-nowarn  clk 21   # the oscillator\r\n"
                         "set_frequency clk 12\r\n"
                         "set_io -pullup yes -pullup_resistor 10K rst 99\r\n"
                         "set_io led[0] 1\r\n"
                         "   # indented note\r\n"
                         "set_io led[1] 2";

TEST(Pcf, AnUnchangedFileIsWrittenBackByteForByte) {
    for (const std::string& text : {std::string(kUserFile), std::string(""), std::string("\n\n"),
                                    std::string("set_io a 1\n")}) {
        PcfFile pcf;
        std::string error;
        ASSERT_TRUE(pcf.Parse(text, "p.pcf", error)) << error;
        EXPECT_EQ(pcf.Text(), text);
    }
}

TEST(Pcf, LinesAreReadAsNextpnrReadsThem) {
    PcfFile pcf;
    std::string error;
    ASSERT_TRUE(pcf.Parse(kUserFile, "p.pcf", error)) << error;
    const auto& lines = pcf.Lines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].kind, PcfLine::Kind::Comment);
    EXPECT_EQ(lines[1].kind, PcfLine::Kind::Blank);
    EXPECT_EQ(lines[2].kind, PcfLine::Kind::SetIo);
    EXPECT_EQ(lines[2].port, "clk");
    EXPECT_EQ(lines[2].pin, "21");
    EXPECT_TRUE(lines[2].noWarn);
    EXPECT_EQ(lines[3].kind, PcfLine::Kind::Other);
    EXPECT_EQ(lines[3].command, "set_frequency");
    EXPECT_EQ(lines[4].port, "rst");
    EXPECT_EQ(lines[4].pin, "99");
    EXPECT_FALSE(lines[4].noWarn);
    EXPECT_EQ(lines[6].kind, PcfLine::Kind::Comment);
    EXPECT_EQ(lines[7].number, 8u);
    EXPECT_EQ(lines[7].end, "");
}

// Assigning rewrites only the pin of the port's line; a new constraint goes at the end
// with the file's line end; unassigning drops every line of the port and nothing else.
TEST(Pcf, EditsChangeOnlyThePortsLines) {
    PcfFile pcf;
    std::string error;
    ASSERT_TRUE(pcf.Parse(kUserFile, "p.pcf", error)) << error;
    pcf.Assign("clk", "35");
    pcf.Assign("rst", "7");
    pcf.Assign("led[2]", "3");
    pcf.Assign("led[3]", "4");
    std::string expected(kUserFile);
    expected.replace(expected.find("clk 21"), 6, "clk 35");
    expected.replace(expected.find("rst 99"), 6, "rst 7");
    EXPECT_EQ(pcf.Text(), expected + "\r\nset_io led[2] 3\r\nset_io led[3] 4\r\n");

    ASSERT_TRUE(pcf.Parse("", "new.pcf", error));
    pcf.Assign("a", "B1");
    EXPECT_EQ(pcf.Text(), "set_io a B1\n");

    ASSERT_TRUE(pcf.Parse("# keep\nset_io a 1\nset_io b 2\nset_io a 3 # again\nset_frequency a 5\n",
                          "p.pcf", error));
    EXPECT_EQ(pcf.Unassign("a"), 2);
    EXPECT_EQ(pcf.Unassign("zz"), 0);
    EXPECT_EQ(pcf.Text(), "# keep\nset_io b 2\nset_frequency a 5\n");
    // Assigning a port that has two lines keeps the first, rewritten, and drops the other.
    ASSERT_TRUE(pcf.Parse("set_io a 1\nset_io b 2\nset_io a 3\n", "p.pcf", error));
    pcf.Assign("a", "9");
    EXPECT_EQ(pcf.Text(), "set_io a 9\nset_io b 2\n");
}

TEST(Pcf, SyntaxErrorsNameFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"set_io a\n", "p.pcf:1: expected 'set_io [options] PORT PIN'"},
        {"# ok\nset_io\n", "p.pcf:2: expected 'set_io [options] PORT PIN'"},
        {"set_io -nowarn a # 3\n", "p.pcf:1: expected 'set_io [options] PORT PIN'"},
        {"\n\nset_io -pullup maybe a 1\n",
         "p.pcf:3: invalid value 'maybe' for -pullup (yes, no, 1 or 0)"},
        {"set_io -pullup_resistor 5K a 1\n",
         "p.pcf:1: invalid value '5K' for -pullup_resistor (3P3K, 6P8K, 10K or 100K)"},
        {"set_io a 1\r\nset_io -pullup\r\n", "p.pcf:2: -pullup wants a value"},
        {"set_frequency clk\n", "p.pcf:1: expected 'set_frequency NET MHZ'"},
        {"set_frequency clk abc\n",
         "p.pcf:1: the frequency 'abc' is no number of MHz (such as 12 or 48.5)"},
        // Saved with carriage returns alone: nextpnr-ice40 would read one line.
        {"set_io a 1\rset_io b 2\r",
         "p.pcf:1: a carriage return without a line feed inside the line: nextpnr-ice40 reads "
         "the words after it as part of this line (save the file with LF or CRLF line ends)"},
    };
    for (const Case& c : cases) {
        PcfFile pcf;
        std::string error;
        EXPECT_FALSE(pcf.Parse(c.text, "p.pcf", error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(pcf.Lines().empty());
    }
}

// The separators and comments nextpnr-ice40 0.4 reads, each tried against it: form feed
// and vertical tab split words, "\r\r\n" ends a line, a lone '-' is an option it ignores,
// '#' inside a word starts a comment, and 1 or 0 are pull-up values; what it ignores is
// noted on the line.
TEST(Pcf, WordsCommentsAndLineEndsAreSplitAsNextpnrSplitsThem) {
    PcfFile pcf;
    std::string error;
    const std::string text = "set_io\fclk\v21#osc\r\r\n"
                             "set_io - -pullup 1 led[0] 99\n"
                             "set_io --warn-no-port led[1] 98 # board\r\n"
                             "set_frequency clk 12.5\r";
    ASSERT_TRUE(pcf.Parse(text, "p.pcf", error)) << error;
    const auto& lines = pcf.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].port, "clk");
    EXPECT_EQ(lines[0].pin, "21");
    EXPECT_EQ(lines[0].end, "\r\r\n");
    EXPECT_EQ(lines[1].port, "led[0]");
    EXPECT_EQ(VnTool::PcfNotes(lines[1]),
              std::vector<std::string>{"nextpnr-ice40 ignores the option '-'"});
    EXPECT_TRUE(lines[2].noWarn);
    EXPECT_EQ(lines[3].end, "\r");
    EXPECT_EQ(pcf.Text(), text);

    // A constraint added after a last line ended by a carriage return alone must not join
    // it: the line gets its line feed first.
    pcf.Assign("rst", "7");
    EXPECT_EQ(pcf.Text(), text + "\nset_io rst 7\r\r\n");
    PcfFile back;
    ASSERT_TRUE(back.Parse(pcf.Text(), "p.pcf", error)) << error;
    EXPECT_EQ(VnTool::PcfAssignments(back), VnTool::PcfAssignments(pcf));

    ASSERT_TRUE(pcf.Parse("set_io -bogus a 1\nset_io b 2 extra\n", "p.pcf", error)) << error;
    EXPECT_EQ(pcf.Lines()[0].port, "a");
    EXPECT_EQ(VnTool::PcfNotes(pcf.Lines()[0]),
              std::vector<std::string>{"nextpnr-ice40 ignores the option '-bogus'"});
    EXPECT_EQ(VnTool::PcfNotes(pcf.Lines()[1]),
              std::vector<std::string>{"nextpnr-ice40 ignores the words after the pin"});
}

TEST(Pcf, NamesAConstraintFileCannotHoldAreTold) {
    EXPECT_EQ(VnTool::PcfWordProblem("led[0]"), "");
    EXPECT_EQ(VnTool::PcfWordProblem("\\odd$name"), "");
    for (const char* bad : {"", "-x", "a#b", "a b", "a\tb", "a\nb", "a\rb", "a\fb"}) {
        EXPECT_NE(VnTool::PcfWordProblem(bad), "") << bad;
    }
    EXPECT_EQ(VnTool::PcfWordProblem(std::string("a\0b", 3)), "it holds a NUL character");
}

// Blank lines carry nothing for the placer: a run of them is one record, and the lines
// after it keep their numbers for messages.
TEST(Pcf, ARunOfBlankLinesIsOneRecordAndLinesAfterItKeepTheirNumbers) {
    PcfFile pcf;
    std::string error;
    const std::string text = "\r\n \t\n\n# pins\n\n\nset_io a 1\n  \n\n";
    ASSERT_TRUE(pcf.Parse(text, "p.pcf", error)) << error;
    const auto& lines = pcf.Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].kind, PcfLine::Kind::Blank);
    EXPECT_EQ(lines[0].lineCount, 3u);
    EXPECT_EQ(lines[1].number, 4u);
    EXPECT_EQ(lines[2].lineCount, 2u);
    EXPECT_EQ(lines[3].number, 7u);
    EXPECT_EQ(lines[3].port, "a");
    EXPECT_EQ(lines[4].number, 8u);
    EXPECT_EQ(pcf.Text(), text);
    EXPECT_FALSE(pcf.Parse(text + "\n\nset_io b\n", "p.pcf", error));
    EXPECT_EQ(error, "p.pcf:12: expected 'set_io [options] PORT PIN'");

    // A constraint added takes the first line end of the file, which a run of blank
    // lines holds inside it.
    pcf.Parse(text, "p.pcf", error);
    pcf.Assign("b", "2");
    pcf.Unassign("a");
    EXPECT_EQ(pcf.Text(), "\r\n \t\n\n# pins\n\n\n  \n\nset_io b 2\r\n");
}

// The lines are views of the text the model keeps; a copy shares it, so a copy edited
// and kept after the original is gone still reads and writes its own lines.
TEST(Pcf, ACopyOutlivesTheModelItWasTakenFrom) {
    PcfFile copy;
    {
        PcfFile pcf;
        std::string error;
        ASSERT_TRUE(pcf.Parse(kUserFile, "p.pcf", error)) << error;
        copy = pcf;
        pcf.Assign("clk", "44");
    }
    copy.Assign("led[0]", "B12");
    copy.Assign("new", "C3");
    const std::string text = copy.Text();
    EXPECT_NE(text.find("set_io led[0] B12\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("clk 21 "), std::string::npos) << text;
    PcfFile back;
    std::string error;
    ASSERT_TRUE(back.Parse(text, "p.pcf", error)) << error;
    EXPECT_EQ(VnTool::PcfAssignments(back), VnTool::PcfAssignments(copy));
    EXPECT_EQ(copy.Lines()[2].port, "clk");
    EXPECT_EQ(copy.Lines()[2].command, "set_io");
}

TEST(Pcf, AMissingFileIsAnEmptyPlanOnlyWhenAskedFor) {
    PcfFile pcf;
    std::string error;
    EXPECT_FALSE(pcf.ParseFile("/nonexistent/p.pcf", error));
    EXPECT_EQ(error, "/nonexistent/p.pcf: cannot open: No such file or directory");
    EXPECT_TRUE(pcf.ParseFile("/nonexistent/p.pcf", error, true)) << error;
    EXPECT_EQ(pcf.Text(), "");
}

TEST(Pcf, PullupIsWrittenAmongTheOptionsKeepingTheRestOfTheLine) {
    PcfFile pcf;
    std::string error;
    ASSERT_TRUE(pcf.Parse(kUserFile, "p.pcf", error)) << error;
    // Replaced where it stands, however it was spelt; the resistor and the comment stay.
    ASSERT_TRUE(pcf.SetPullup("rst", "no"));
    ASSERT_TRUE(pcf.SetPullup("clk", "yes"));
    EXPECT_FALSE(pcf.SetPullup("absent", "yes"));
    const auto& lines = pcf.Lines();
    EXPECT_EQ(lines[2].text, "set_io -pullup yes\t-nowarn  clk 21   # the oscillator");
    EXPECT_EQ(lines[4].text, "set_io -pullup no -pullup_resistor 10K rst 99");
    EXPECT_EQ(lines[4].pullup, 0);
    EXPECT_EQ(lines[4].pullupResistor, "10K");
    EXPECT_TRUE(lines[2].noWarn);
    EXPECT_EQ(lines[4].end, "\r\n");
    // The pin is found again after the options moved it.
    pcf.Assign("clk", "35");
    EXPECT_EQ(lines[2].text, "set_io -pullup yes\t-nowarn  clk 35   # the oscillator");
    ASSERT_TRUE(pcf.SetPullup("clk", ""));
    EXPECT_EQ(lines[2].text, "set_io\t-nowarn  clk 35   # the oscillator");
    EXPECT_EQ(lines[2].pullup, -1);
    // What was written reads back the same.
    PcfFile again;
    ASSERT_TRUE(again.Parse(pcf.Text(), "p.pcf", error)) << error;
    EXPECT_EQ(again.Lines()[4].pullup, 0);
    EXPECT_EQ(again.Lines()[4].pin, "99");
}

TEST(Pcf, TheLockIsACommentAtTheLinesEnd) {
    PcfFile pcf;
    std::string error;
    ASSERT_TRUE(pcf.Parse("set_io a 1 # LED D1\nset_io b 2 #locked\nset_io c 3 # locked \n",
                          "p.pcf", error))
        << error;
    const auto& lines = pcf.Lines();
    EXPECT_FALSE(lines[0].locked);
    EXPECT_FALSE(lines[1].locked); // not the mark the tool writes
    EXPECT_TRUE(lines[2].locked);
    ASSERT_TRUE(pcf.SetLocked("a", true));
    ASSERT_TRUE(pcf.SetLocked("a", true)); // once is enough
    ASSERT_TRUE(pcf.SetLocked("c", false));
    EXPECT_FALSE(pcf.SetLocked("absent", true));
    EXPECT_EQ(pcf.Text(), "set_io a 1 # LED D1 # locked\nset_io b 2 #locked\nset_io c 3\n");
    EXPECT_TRUE(lines[0].locked);
    EXPECT_EQ(lines[0].pin, "1");
    // Moving a locked line keeps the mark; dropping it drops the mark with it.
    pcf.Assign("a", "7");
    EXPECT_EQ(lines[0].text, "set_io a 7 # LED D1 # locked");
    ASSERT_TRUE(pcf.SetLocked("a", false));
    EXPECT_EQ(lines[0].text, "set_io a 7 # LED D1");
}

// Every way another program can leave the file: edited, removed, created where there was
// none, replaced by something unreadable, or a byte changed in the line end only.
TEST(Pcf, AFileIsStillAsReadOnlyWhileNoByteOfItChanged) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pcf-disk-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "top.pcf").string();
    auto write = [&](const char* text) { std::ofstream(path, std::ios::binary) << text; };
    using VnTool::DiskCheck;
    VnTool::PcfOnDisk read;
    std::string error;
    ASSERT_TRUE(VnTool::ReadPcfOnDisk(path, read, error)) << error;
    EXPECT_FALSE(read.exists);
    EXPECT_EQ(VnTool::StillAsRead(path, read, error), DiskCheck::AsRead);
    write("set_io a 1\n");
    EXPECT_EQ(VnTool::StillAsRead(path, read, error), DiskCheck::Changed); // created
    ASSERT_TRUE(VnTool::ReadPcfOnDisk(path, read, error)) << error;
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(read.text, "set_io a 1\n");
    EXPECT_EQ(VnTool::StillAsRead(path, read, error), DiskCheck::AsRead);
    write("set_io a 1\r\n");
    EXPECT_EQ(VnTool::StillAsRead(path, read, error), DiskCheck::Changed);
    write("");
    EXPECT_EQ(VnTool::StillAsRead(path, read, error), DiskCheck::Changed); // emptied
    fs::remove(path);
    EXPECT_EQ(VnTool::StillAsRead(path, read, error), DiskCheck::Changed); // removed
    fs::create_directory(path);
    error.clear();
    EXPECT_EQ(VnTool::StillAsRead(path, read, error), DiskCheck::Unreadable);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    fs::remove(path);
    fs::create_symlink(dir / "nowhere.pcf", path); // a dangling link is not "no file"
    EXPECT_FALSE(VnTool::ReadPcfOnDisk(path, read, error));
    fs::remove_all(dir);
}

} // namespace
