//===-- tests/tool/FileSafetyProcessTest.cpp - venlomer's files survive links and kills -===//
//
// The built tool, run as a user would run it in a shared folder: planted links, outputs
// that are inputs, special files, concurrent runs, kills in the middle of a write, and
// inputs it must refuse. Every run has a time limit so that a tool that blocks fails the
// test instead of hanging it.
//
//===------------------------------------------------------------------------------===//
#include "ProcessHelpers.h"
#include "SvgReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using VnTest::Contains;
using VnTest::Quote;
using VnTest::ReadFile;
using VnTest::Result;
using VnTest::WriteFile;

// A whole SVG document: the tool's pictures end with the closing tag and a newline.
bool WholeSvg(const std::string& text) {
    return text.rfind("<?xml", 0) == 0 && text.size() > 7 &&
           text.compare(text.size() - 7, 7, "</svg>\n") == 0;
}

class FileSafety : public VnTest::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        m_chipDb = (m_dir / "chip.txt").string();
        fs::copy_file(VENLOMER_BUNDLED_CHIPDB, m_chipDb);
    }

    std::string Command(const std::vector<std::string>& args, const std::string& tag) {
        return VnTest::ToolCommand(m_dir, VENLOMER_TOOL_PATH, args, "", tag);
    }

    Result Draw(const std::string& svg, const std::string& find = "Bank=0") {
        return Run({"floorplan", "--chipdb", m_chipDb, "--find", find, "--svg", svg});
    }

    std::string m_chipDb;
};

// ---- writing ---------------------------------------------------------------------------

// The writer's own tests try every kind of output; here, that the commands write through
// it: a link planted under the temporary's name is passed by, a link to the output stays
// a link to the new picture with the old mode, and a device or a pipe is written in place.
TEST_F(FileSafety, OutputsBehindLinksDevicesAndPipesAreWrittenWhereTheyLead) {
    WriteFile(m_dir / "victim.txt", "the planter's target");
    fs::create_symlink(m_dir / "victim.txt", m_dir / "out.svg.part");
    WriteFile(m_dir / "plan.svg", "old");
    ASSERT_EQ(::chmod((m_dir / "plan.svg").c_str(), 0600), 0);
    fs::create_symlink("plan.svg", m_dir / "link.svg");
    ASSERT_EQ(::mkfifo((m_dir / "pipe").c_str(), 0600), 0);
    std::string piped;
    std::thread reader([&] { piped = ReadFile(m_dir / "pipe"); });
    for (const char* svg : {"out.svg", "link.svg", "/dev/null", "pipe"}) {
        Result result = Draw(svg);
        EXPECT_EQ(result.status, 0) << svg << ": " << result.err;
    }
    reader.join();
    EXPECT_EQ(ReadFile(m_dir / "victim.txt"), "the planter's target");
    EXPECT_TRUE(WholeSvg(ReadFile(m_dir / "out.svg")));
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.svg"));
    EXPECT_TRUE(WholeSvg(ReadFile(m_dir / "plan.svg")));
    EXPECT_TRUE(WholeSvg(piped));
    struct stat info {};
    ASSERT_EQ(::stat((m_dir / "plan.svg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    ASSERT_EQ(::lstat((m_dir / "pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Each command names the files it read among those its output must not replace.
TEST_F(FileSafety, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    fs::copy_file(fs::path(VENLOMER_DATA_DIR) / "rareroded.acd", m_dir / "rareroded.acd");
    fs::create_hard_link(m_chipDb, m_dir / "hard.txt");
    fs::create_symlink("chip.txt", m_dir / "soft.txt");
    const std::string chip = ReadFile(m_chipDb);
    const std::string scheme = ReadFile(m_dir / "rareroded.acd");
    // The scheme is looked up along the data path: pointed here.
    for (const auto& [args, env] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"floorplan", "--chipdb", m_chipDb, "--svg", "hard.txt"}, ""},
             {{"floorplan", "--chipdb", m_chipDb, "--svg", "soft.txt"}, ""},
             {{"colors", "--svg", "rareroded.acd"}, "VENLOMER_DATA_PATH=" + m_dir.string()},
             // The floorplan reads the scheme for its colours without naming it.
             {{"floorplan", "--chipdb", m_chipDb, "--svg", "rareroded.acd"},
              "VENLOMER_DATA_PATH=" + m_dir.string()}}) {
        Result result = Run(args, env);
        EXPECT_EQ(result.status, 1) << args.back();
        EXPECT_TRUE(Contains(result.err, "same file as the input")) << result.err;
    }
    EXPECT_EQ(ReadFile(m_chipDb), chip);
    EXPECT_EQ(ReadFile(m_dir / "rareroded.acd"), scheme);
    EXPECT_TRUE(fs::is_symlink(m_dir / "soft.txt"));
}

TEST_F(FileSafety, ConcurrentRunsToOneOutputAllSucceedAndTheLastOneWinsWhole) {
    constexpr int kRuns = 8;
    constexpr int kRounds = 5;
    // Each run draws a different search, so the published file names the run it came from.
    std::vector<std::string> expected;
    for (int i = 0; i < kRuns; ++i) {
        Result alone = Draw("alone" + std::to_string(i) + ".svg", "X=" + std::to_string(i));
        ASSERT_EQ(alone.status, 0) << alone.err;
        expected.push_back(ReadFile(m_dir / ("alone" + std::to_string(i) + ".svg")));
    }
    for (int round = 0; round < kRounds; ++round) {
        std::string script;
        for (int i = 0; i < kRuns; ++i) {
            script += "(" +
                      Command({"floorplan", "--chipdb", m_chipDb, "--find",
                               "X=" + std::to_string(i), "--svg", "shared.svg"},
                              std::to_string(i)) +
                      "; echo $? >" + Quote((m_dir / ("status" + std::to_string(i))).string()) +
                      ") & ";
        }
        script += "wait";
        ASSERT_EQ(std::system(script.c_str()), 0);
        for (int i = 0; i < kRuns; ++i) {
            EXPECT_EQ(ReadFile(m_dir / ("status" + std::to_string(i))), "0\n")
                << "round " << round << " run " << i << ": "
                << ReadFile(m_dir / ("stderr" + std::to_string(i)));
        }
        const std::string published = ReadFile(m_dir / "shared.svg");
        bool fromARun = false;
        for (const auto& text : expected) {
            fromARun = fromARun || text == published;
        }
        EXPECT_TRUE(fromARun) << "round " << round;
    }
}

TEST_F(FileSafety, AKilledRunLeavesTheOldFileOrTheNewOneWhole) {
    // A real device makes the run long enough to be killed in every stage.
    std::string chipDb = std::string(VENLOMER_SYSTEM_CHIPDB_DIR) + "/chipdb-1k.txt";
    std::string package = "tq144";
    if (!fs::exists(chipDb)) {
        chipDb = m_chipDb;
        package.clear();
    }
    std::vector<std::string> args = {"floorplan", "--chipdb", chipDb,    "--find",
                                     "Bank=1",    "--svg",    "plan.svg"};
    if (!package.empty()) {
        args.insert(args.end(), {"--package", package});
    }
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(std::system(Command(args, "").c_str()), 0) << ReadFile(m_dir / "stderr");
    const auto took = std::chrono::steady_clock::now() - started;
    const std::string fresh = ReadFile(m_dir / "plan.svg");
    ASSERT_TRUE(WholeSvg(fresh));
    const std::string old = "<?xml version=\"1.0\"?><svg>the old picture</svg>\n";

    std::string command = "cd " + Quote(m_dir.string()) + " && exec " + Quote(VENLOMER_TOOL_PATH);
    for (const auto& arg : args) {
        command += " " + Quote(arg);
    }
    command += " >/dev/null 2>&1";
    constexpr int kAttempts = 10;
    int sawOld = 0;
    int sawNew = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        WriteFile(m_dir / "plan.svg", old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setpgid(0, 0);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // From at once to well past the time a whole run took.
        std::this_thread::sleep_for(took * (attempt * 2.0 / (kAttempts - 1)));
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string now = ReadFile(m_dir / "plan.svg");
        EXPECT_TRUE(now == old || now == fresh)
            << "attempt " << attempt << ": " << now.size() << " bytes";
        sawOld += now == old ? 1 : 0;
        sawNew += now == fresh ? 1 : 0;
    }
    // The early kills must have caught the old file, or the loop proved nothing; the late
    // ones land after the rename unless the machine is busy, which the run below shows.
    EXPECT_GT(sawOld, 0);
    if (sawNew == 0) {
        WriteFile(m_dir / "plan.svg", old);
        ASSERT_EQ(std::system(Command(args, "").c_str()), 0) << ReadFile(m_dir / "stderr");
        EXPECT_EQ(ReadFile(m_dir / "plan.svg"), fresh);
    }
}

// ---- reading ---------------------------------------------------------------------------

// Through the tool's own reader and through the library's: a pipe does not block, and a
// file past the limit is not read to find out.
TEST_F(FileSafety, InputsThatAreNoRegularFilesOrTooLargeAreRefusedWithoutBlocking) {
    ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    { std::ofstream(m_dir / "huge.txt") << ".device huge 8 8 0\n"; }
    // Sparse: the size of a file past the limit without the disk space.
    fs::resize_file(m_dir / "huge.txt", (std::uintmax_t{512} << 20) + 1);
    const std::vector<std::pair<std::string, std::string>> inputs = {
        {(m_dir / "fifo").string(), "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {m_dir.string(), "not a regular file"},
        {(m_dir / "huge.txt").string(), "more than the 512 MiB read at most"}};
    for (const auto& [input, why] : inputs) {
        Result chip = Run({"floorplan", "--chipdb", input, "--svg", "out.svg"});
        EXPECT_EQ(chip.status, 1) << input << ": " << chip.err;
        EXPECT_TRUE(Contains(chip.err, input + ": ") && Contains(chip.err, why)) << chip.err;
        Result project = Run({"project-files", "--project", input});
        EXPECT_EQ(project.status, 1) << input << ": " << project.err;
        EXPECT_TRUE(Contains(project.err, why)) << project.err;
    }
    EXPECT_FALSE(fs::exists(m_dir / "out.svg"));
}

TEST_F(FileSafety, AChipDatabaseMayComeFromStandardInput) {
    std::string command = Command({"floorplan", "--chipdb", "-", "--svg", "in.svg"}, "");
    command = command.substr(0, command.rfind(" </dev/null")) + " <" + Quote(m_chipDb);
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(m_dir / "stderr");
    EXPECT_TRUE(Contains(ReadFile(m_dir / "stdout"), "from standard input"))
        << ReadFile(m_dir / "stdout");
    EXPECT_TRUE(WholeSvg(ReadFile(m_dir / "in.svg")));
}

// ---- what reaches the picture and the terminal -----------------------------------------

TEST_F(FileSafety, NamesThatAreNotUtf8GiveAPictureXmlReadersAccept) {
    std::string text = ReadFile(m_chipDb);
    // A device and a pin named in Latin-1, with a stray control byte.
    text.replace(text.find(".device demo"), 12, ".device d\xe9mo\x01");
    const std::size_t pins = text.find('\n', text.find(".pins")) + 1;
    text.replace(pins, text.find(' ', pins) - pins, "P\xfc\xff\xc0");
    WriteFile(m_chipDb, text);
    Result result = Draw("names.svg", "Name=P");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string svg = ReadFile(m_dir / "names.svg");
    EXPECT_TRUE(VnTest::ParseSvg(svg).wellFormed);
    EXPECT_TRUE(Contains(svg, "d\xef\xbf\xbdmo")) << svg.substr(0, 400);
}

TEST_F(FileSafety, ControlBytesFromFilesReachTheTerminalEscaped) {
    WriteFile(m_dir / "evil.txt", ".device x 4 4 0\n.io_tilx\x1b[2J\x07 0 1\n");
    Result result = Run({"floorplan", "--chipdb", "evil.txt"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(Contains(result.err, ".io_tilx\\x1b[2J\\x07")) << result.err;
    EXPECT_FALSE(Contains(result.err, "\x1b")) << result.err;

    // The library's own messages pass the same way.
    WriteFile(m_dir / "evil.prj", "project \"\x1b]0;owned\x07\n");
    Result project = Run({"project-files", "--project", "evil.prj"});
    EXPECT_EQ(project.status, 1);
    EXPECT_TRUE(Contains(project.err, "[library error]")) << project.err;
    EXPECT_FALSE(Contains(project.err, "\x1b")) << project.err;
}

// Every cut is the reader's own test; here, that the command says which file and line.
TEST_F(FileSafety, ATruncatedChipDatabaseIsRefusedWithItsLine) {
    const std::string whole = ReadFile(m_chipDb);
    const std::size_t bulk = whole.find(".io_tile_bits");
    ASSERT_NE(bulk, std::string::npos);
    // Inside the tiles, and mid-line in the bulk after them.
    for (std::size_t cut : {bulk / 2, bulk + (whole.size() - bulk) / 2}) {
        while (whole[cut - 1] == '\n') {
            --cut; // a cut at a line end after the tiles leaves a whole device
        }
        WriteFile(m_dir / "cut.txt", whole.substr(0, cut));
        Result result = Run({"floorplan", "--chipdb", "cut.txt", "--svg", "cut.svg"});
        EXPECT_EQ(result.status, 1) << "cut at " << cut;
        EXPECT_TRUE(Contains(result.err, "venlomer floorplan: cut.txt:")) << result.err;
        EXPECT_FALSE(fs::exists(m_dir / "cut.svg"));
    }
}

// The peak resident size of one run of the tool with `args` (reported in `status`), its
// standard output kept in `output`; `environment` is set in the child only.
std::uintmax_t PeakOfRun(const std::vector<std::string>& args, const fs::path& output, int& status,
                         const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    const pid_t child = ::fork();
    if (child == 0) {
        for (const auto& [name, value] : environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(out, 1);
        ::dup2(devnull, 2);
        std::vector<char*> argv{const_cast<char*>("venlomer")};
        for (const auto& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(VENLOMER_TOOL_PATH, argv.data());
        ::_exit(127);
    }
    int raw = 0;
    struct rusage usage {};
    EXPECT_EQ(::wait4(child, &raw, 0, &usage), child);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return static_cast<std::uintmax_t>(usage.ru_maxrss) * 1024;
}

// What a crafted or simply large input can make the tool hold, for each kind of input.
TEST_F(FileSafety, PeakMemoryStaysASmallMultipleOfTheInput) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in quarantine";
#endif
    // Runs the tool, checks its peak against `factor` times the input's size and `mib`
    // megabytes more, and gives its exit status.
    auto run = [&](const std::vector<std::string>& args, const fs::path& input, int factor, int mib,
                   const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        const auto size = fs::file_size(input);
        int status = -1;
        const auto peak = PeakOfRun(args, m_dir / "out", status, environment);
        EXPECT_LE(peak, factor * size + (std::uintmax_t(mib) << 20))
            << "peak " << peak << " for " << size << " of " << input;
        return status;
    };

    // A chip database: a whole grid of the given side, all of it tiles with every IO block
    // bonded, and a bulk of routing lines.
    const fs::path chip = m_dir / "big.txt";
    auto write = [&](int side, int nets) {
        std::ofstream out(chip, std::ios::binary | std::ios::trunc);
        out << ".device big " << side << " " << side << " 0\n.pins p\n";
        int pin = 0;
        for (int x = 1; x < side - 1; ++x) {
            for (int y : {0, side - 1}) {
                for (int block = 0; block < 2; ++block) {
                    out << "P" << pin++ << " " << x << " " << y << " " << block << "\n";
                }
            }
        }
        for (int x = 0; x < side; ++x) {
            for (int y = 0; y < side; ++y) {
                const bool xEdge = x == 0 || x == side - 1;
                const bool yEdge = y == 0 || y == side - 1;
                if (!(xEdge && yEdge)) {
                    out << (xEdge || yEdge ? ".io_tile " : ".logic_tile ") << x << " " << y << "\n";
                }
            }
        }
        for (int net = 0; net < nets; ++net) {
            out << ".net " << net << "\n";
            for (int i = 0; i < 25; ++i) {
                out << "12 34 span4_horz_r_1\n";
            }
        }
    };
    const std::vector<std::string> floorplan = {"floorplan", "--chipdb", chip.string(), "--svg",
                                                (m_dir / "big.svg").string()};
    // A grid far beyond any device of the family: refused, or held within the bound.
    write(1024, 0);
    const int huge = run(floorplan, chip, 4, 64);
    EXPECT_TRUE(huge == 0 || huge == 1) << huge;
    // The largest grid taken, in a file of the size of the real databases.
    write(128, 40000);
    ASSERT_GT(fs::file_size(chip), 20u << 20);
    EXPECT_EQ(run(floorplan, chip, 4, 64), 0);
    EXPECT_TRUE(WholeSvg(ReadFile(m_dir / "big.svg")));

    // A project: views with their units, each bound to the one netlist view, and the
    // default view named at the end.
    const fs::path project = m_dir / "big.prj";
    {
        std::ofstream out(project, std::ios::binary);
        out << "project \"/work/top/top.zam\"\nview xlate VIEW_Translation\n"
               "unit xlate DESUT_NGD \"/work/top/\" \"top.ngd\"\n";
        for (long i = 0; out.tellp() < (20 << 20); ++i) {
            out << "view synth" << i << " VIEW_Synthesis\nunit synth" << i
                << " DESUT_UCF \"/work/top/\" \"top" << i << ".ucf\"\nunit synth" << i
                << " DESUT_VERILOG \"/work/top/src/\" \"block" << i << ".v\"\nbinding synth" << i
                << " xlate\n";
        }
        out << "default synth0\n";
    }
    EXPECT_EQ(run({"project-files", "--project", project.string()}, project, 3, 32), 0);
    EXPECT_EQ(ReadFile(m_dir / "out"), "Project file:     /work/top/top.zam\n"
                                       "Constraints file: /work/top/top0.ucf\n"
                                       "Netlist database: /work/top/top.ngd\n");

    // The bundled colour scheme with its generic colour list grown to tens of megabytes.
    std::string scheme = ReadFile(fs::path(VENLOMER_DATA_DIR) / "rareroded.acd");
    const std::size_t list = scheme.find("\nGENERIC_COLORS =");
    ASSERT_NE(list, std::string::npos);
    std::string more;
    while (more.size() < (20u << 20)) {
        more += " : 68,119,170 : 102,204,238 : 34,136,51 : 204,187,68";
    }
    scheme.insert(scheme.find('\n', list + 1), more);
    WriteFile(m_dir / "rareroded.acd", scheme);
    EXPECT_EQ(
        run({"colors"}, m_dir / "rareroded.acd", 4, 64, {{"VENLOMER_DATA_PATH", m_dir.string()}}),
        0);
}

// ---- pins assign and whoever else writes the constraint file ---------------------------

const char kTwoPortDesign[] = R"({"creator": "Yosys", "modules": {"top": {
  "attributes": {"top": "00000000000000000000000000000001"},
  "ports": {"a": {"direction": "input", "bits": [2]}, "b": {"direction": "output", "bits": [3]}},
  "cells": {}, "netnames": {}}}})";

// The two-port design, the file "# board", and the shell line that runs `pins assign` on
// them under strace with `options`; empty where strace is missing or may not trace here.
std::string TracedAssign(const fs::path& dir, const std::string& options) {
    if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0) {
        return "";
    }
    WriteFile(dir / "top.json", kTwoPortDesign);
    WriteFile(dir / "top.pcf", "# board\n");
    // The leak checker cannot run under a tracer; the sanitizer build still checks the rest.
    return "cd " + Quote(dir.string()) + " && ASAN_OPTIONS=detect_leaks=0 timeout 120 strace -f " +
           options + " " + Quote(VENLOMER_TOOL_PATH) +
           " pins assign --design top.json --pcf top.pcf --chipdb chip.txt --package dq50 b=10"
           " >stdout 2>stderr";
}

// The temporary is synced before it is renamed over the file, or a crash between the two
// could publish a name for bytes that never reached the disk. strace records the order.
TEST_F(FileSafety, TheTemporaryIsSyncedBeforeItReplacesTheFile) {
    const std::string log = (m_dir / "trace").string();
    const std::string command = TracedAssign(
        m_dir, "-o " + Quote(log) + " -e trace=fsync,fdatasync,rename,renameat,renameat2,openat");
    if (command.empty()) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(log);
    EXPECT_EQ(ReadFile(m_dir / "top.pcf"), "# board\nset_io b 10\n");
    // The descriptor the temporary was opened on, its fsync, then the rename.
    std::istringstream lines(ReadFile(log));
    std::string line;
    std::string tempFd;
    bool synced = false;
    bool renamed = false;
    while (std::getline(lines, line)) {
        const auto tmp = line.find(".tmp\", O_WRONLY|O_CREAT|O_EXCL");
        if (tmp != std::string::npos && line.find("= ") != std::string::npos) {
            tempFd = line.substr(line.rfind("= ") + 2);
        } else if (!tempFd.empty() && !renamed &&
                   line.find("fsync(" + tempFd + ")") != std::string::npos) {
            synced = true; // a later fsync of that number is the folder's
        } else if (line.find("rename") != std::string::npos && Contains(line, "top.pcf")) {
            renamed = true;
        }
    }
    EXPECT_FALSE(tempFd.empty()) << ReadFile(log);
    EXPECT_TRUE(synced) << "no fsync of the temporary before the rename:\n" << ReadFile(log);
    EXPECT_TRUE(renamed) << ReadFile(log);
}

// A line added to the file while pins assign works is not dropped: the file is read again
// before the write, and a change refuses the write. strace holds the second read back for
// a second so that the change lands in between.
TEST_F(FileSafety, PinsAssignRefusesWhenTheFileChangesBetweenItsReadAndItsWrite) {
    const std::string command = TracedAssign(
        m_dir,
        "-o /dev/null -P top.pcf -e trace=openat -e inject=openat:delay_enter=1500000:when=2");
    if (command.empty()) {
        GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    std::thread tool([&] { (void)std::system(command.c_str()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    WriteFile(m_dir / "top.pcf", "# board\nset_io a 11\n");
    tool.join();
    EXPECT_EQ(ReadFile(m_dir / "top.pcf"), "# board\nset_io a 11\n");
    EXPECT_TRUE(Contains(ReadFile(m_dir / "stderr"), "changed on disk"))
        << ReadFile(m_dir / "stderr");
}

} // namespace
