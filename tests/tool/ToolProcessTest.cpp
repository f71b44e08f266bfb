//===-- tests/tool/ToolProcessTest.cpp - venlomer prints, draws and refuses as documented -===//
//
// Each test runs the built tool in a scratch folder of its own and judges what a user
// sees: the exit status, the lines on stdout and stderr, and the picture, which is parsed
// back with a real XML parser. Expected numbers come from a plain scan of the chip
// database, not from the tool's reader.
//
//===------------------------------------------------------------------------------===//
#include "ProcessHelpers.h"
#include "SvgReader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using VnTest::Contains;
using VnTest::LineCount;
using VnTest::Quote;
using VnTest::ReadFile;
using VnTest::Result;
using VnTest::WriteFile;

using ToolProcess = VnTest::ScratchTest;

// ---- what the picture holds ------------------------------------------------------------

struct SvgCounts {
    bool wellFormed = false;
    std::string error;
    int tiles = 0;
    int pins = 0;
    int highlighted = 0;
    std::map<std::string, std::set<std::string>> fillsByClass;
};

SvgCounts ParseSvg(const fs::path& path) {
    const VnTest::Svg svg = VnTest::ParseSvg(ReadFile(path));
    SvgCounts counts;
    counts.wellFormed = svg.wellFormed;
    counts.error = svg.error;
    for (const VnTest::Element& element : svg.elements) {
        counts.tiles += element.Has("tile") ? 1 : 0;
        counts.pins += element.Has("pin") ? 1 : 0;
        counts.highlighted += element.Has("hl") ? 1 : 0;
        if (!element.Get("class").empty()) {
            counts.fillsByClass[element.Get("class")].insert(element.Get("fill"));
        }
    }
    return counts;
}

// ---- what the chip database holds, by a plain scan -------------------------------------

struct ScannedPin {
    std::string name;
    int x = 0;
    int y = 0;
};

struct Scan {
    int width = 0;
    int height = 0;
    int tiles = 0;
    std::vector<ScannedPin> pins;
};

// Pins of `package`, or of the first package when it is empty.
Scan ScanChipDb(const std::string& path, const std::string& package) {
    Scan scan;
    std::ifstream in(path);
    std::string line;
    bool inPins = false;
    bool taken = false;
    while (std::getline(in, line)) {
        // Only headers and the wanted pins matter; the bulk of the file is routing.
        if (line.empty() || (line[0] != '.' && !inPins)) {
            continue;
        }
        std::istringstream fields(line);
        std::string head;
        fields >> head;
        if (head.rfind('.', 0) == 0) {
            inPins = false;
            if (head == ".device") {
                std::string name;
                fields >> name >> scan.width >> scan.height;
            } else if (head == ".logic_tile" || head == ".io_tile" || head == ".ramb_tile" ||
                       head == ".ramt_tile") {
                ++scan.tiles;
            } else if (head == ".pins") {
                std::string name;
                fields >> name;
                inPins = !taken && (package.empty() || name == package);
                taken = taken || inPins;
            }
        } else if (inPins && !head.empty() && head[0] != '#') {
            ScannedPin pin{head};
            fields >> pin.x >> pin.y;
            scan.pins.push_back(pin);
        }
    }
    return scan;
}

std::string SystemChipDb(const char* name) {
    std::string path = std::string(VENLOMER_SYSTEM_CHIPDB_DIR) + "/" + name;
    return fs::exists(path) ? path : std::string();
}

// ---- the tool as a whole ---------------------------------------------------------------

TEST_F(ToolProcess, HelpIsGivenForTheToolAndEveryCommand) {
    Result top = Run({"--help"});
    EXPECT_EQ(top.status, 0);
    const char* commands[] = {"floorplan", "colors",     "ngc-stub",
                              "ngc-new",   "ngd-sample", "project-files"};
    for (const char* command : commands) {
        EXPECT_TRUE(Contains(top.out, command)) << command;
        Result help = Run({command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_EQ(help.out.rfind(std::string("usage: venlomer ") + command, 0), 0u) << help.out;
        EXPECT_TRUE(help.err.empty()) << help.err;
    }
}

TEST_F(ToolProcess, BadUsageExitsWithTwoAndOneLineOfReason) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"paint"},
        {"floorplan", "--bogus"},
        {"floorplan", "--svg"},
        {"floorplan", "--find", "Bank"},
        {"floorplan", "--find", "=3"},
        {"floorplan", "--find", "Bank=0", "--flags", "fuzzy"},
        {"floorplan", "--flags", "exact"},
        // A search value that cannot be of the property's type.
        {"floorplan", "--chipdb", VENLOMER_BUNDLED_CHIPDB, "--find", "X=abc"},
        {"floorplan", "--chipdb", VENLOMER_BUNDLED_CHIPDB, "--find", "Colour=red"},
        {"floorplan", "extra"},
        {"floorplan", "--view", "sideways"},
        {"floorplan", "--bottom"}, // a bottom view is the package's alone
        {"pins", "show", "--view", "ball"},
        {"ngc-stub", "only-one.ngd"},
        {"ngc-new", "a.ngc", "design", "part"},
        {"ngd-sample"},
        {"colors", "--svg"},
        {"project-files", "--project"},
        // An empty device name is refused alike by every command that opens a device.
        {"floorplan", "--chipdb", ""},
        {"edit", "--design", "top.json", "--pcf", "top.pcf", "--chipdb", ""},
        {"edit", "--design", "top.json", "--pcf", "top.pcf", "--device", ""},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& arg : args) {
            shown += arg + " ";
        }
        Result result = Run(args);
        EXPECT_EQ(result.status, 2) << shown;
        EXPECT_EQ(LineCount(result.err), 1) << shown << "\n" << result.err;
        EXPECT_TRUE(result.out.empty()) << shown << "\n" << result.out;
    }
    EXPECT_FALSE(fs::exists(m_dir / "floorplan.svg"));
}

// ---- floorplan ------------------------------------------------------------------------

int CountPins(const Scan& scan, const std::function<bool(const ScannedPin&)>& wanted) {
    return static_cast<int>(std::count_if(scan.pins.begin(), scan.pins.end(), wanted));
}

// What a search finds, against a plain scan of the chip database: the matches printed, the
// pins lit and the pins drawn (--highlight-only leaves the others out); without a search,
// or with one that matches nothing, every tile and pin is drawn and none lit.
TEST_F(ToolProcess, FloorplanSearchesLightWhatAPlainScanFinds) {
    const std::string eightK = SystemChipDb("chipdb-8k.txt");
    ASSERT_FALSE(eightK.empty()) << "fpga-icestorm-chipdb is not installed (scripts/bootstrap)";
    const Scan demo = ScanChipDb(VENLOMER_BUNDLED_CHIPDB, "");
    const Scan ct256 = ScanChipDb(eightK, "ct256");
    const std::regex teens("^1[0-9]");
    const int teen =
        CountPins(demo, [&](const auto& pin) { return std::regex_search(pin.name, teens); });
    // The pin's own X is the value within 5 percent of which the wanted one must lie.
    const int near =
        CountPins(ct256, [](const auto& pin) { return std::abs(pin.x - 20) <= pin.x * 0.05; });
    ASSERT_GT(near, CountPins(ct256, [](const auto& pin) { return pin.x == 20; }))
        << "column 21 lies within 5 percent of 20";
    const int top = CountPins(ct256, [&](const auto& pin) { return pin.y == ct256.height - 1; });
    const int demoPins = static_cast<int>(demo.pins.size());
    const int ct256Pins = static_cast<int>(ct256.pins.size());
    struct Case {
        std::vector<std::string> args;
        const Scan& scan;
        int matches; // -1: no search
        int lit;
        int drawn;
        std::vector<std::string> says;
    };
    const std::string demoDb = VENLOMER_BUNDLED_CHIPDB;
    const Case cases[] = {
        {{"--chipdb", demoDb}, demo, -1, 0, demoPins, {"Device demo (10 x 12 tiles)"}},
        {{"--chipdb", demoDb, "--find", "Name=NO-SUCH-PIN"},
         demo,
         0,
         0,
         demoPins,
         {"Highlighted: 0 pins"}},
        {{"--chipdb", demoDb, "--find", "Name=1[0-9]", "--flags", "regexp", "--highlight-only"},
         demo,
         teen,
         teen,
         teen,
         {}},
        {{"--chipdb", eightK, "--package", "ct256", "--find", "X=20", "--flags",
          "within-5-percent"},
         ct256,
         near,
         near,
         ct256Pins,
         {}},
        // The default device; the bank matches too, and selecting it brings its pins along.
        {{"--find", "Bank=0"},
         ct256,
         top + 1,
         top,
         ct256Pins,
         {"package ct256", "Selected: " + std::to_string(top + 1) + " resources",
          "Highlighted: " + std::to_string(top) + " pins"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "floorplan");
        Result result = Run(args);
        ASSERT_EQ(result.status, 0) << result.err;
        std::vector<std::string> says = c.says;
        says.push_back("Floorplan written to " + (m_dir / "floorplan.svg").string());
        if (c.matches >= 0) {
            says.push_back(": " + std::to_string(c.matches) + " match");
        }
        for (const std::string& line : says) {
            EXPECT_TRUE(Contains(result.out, line)) << line << " in\n" << result.out;
        }
        SvgCounts svg = ParseSvg(m_dir / "floorplan.svg");
        ASSERT_TRUE(svg.wellFormed) << svg.error;
        EXPECT_EQ(svg.tiles, c.scan.tiles);
        EXPECT_EQ(svg.pins, c.drawn);
        EXPECT_EQ(svg.highlighted, c.lit);
    }
    EXPECT_FALSE(fs::exists(m_dir / "floorplan.svg.part"));
}

// Without the package on the chip-database path, the bundled device; a refusal says why and
// draws nothing.
TEST_F(ToolProcess, FloorplanFallsBackToTheBundledDeviceAndRefusalsExitWithOne) {
    Result fallback = Run({"floorplan", "--svg", "fallback.svg"},
                          "VENLOMER_CHIPDB_DIR=" + (m_dir / "no-such-folder").string());
    ASSERT_EQ(fallback.status, 0) << fallback.err;
    EXPECT_TRUE(Contains(fallback.out, "bundled demo device")) << fallback.out;
    EXPECT_TRUE(Contains(fallback.out, "Device demo")) << fallback.out;
    EXPECT_TRUE(ParseSvg(m_dir / "fallback.svg").wellFormed);

    std::ofstream(m_dir / "bad.txt") << ".device x 4 4 0\n.io_tile 9 9\n";
    const std::string demo = VENLOMER_BUNDLED_CHIPDB;
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"--chipdb", "bad.txt"}, "bad.txt:2: .io_tile outside the device grid"},
        {{"--chipdb", demo, "--package", "qfn999"}, "no package \"qfn999\""},
        {{"--chipdb", demo, "--svg", "missing-folder/x.svg"}, "cannot write"}};
    for (auto [args, why] : refused) {
        args.insert(args.begin(), "floorplan");
        Result result = Run(args);
        EXPECT_EQ(result.status, 1) << why;
        EXPECT_TRUE(Contains(result.err, why)) << result.err;
    }
    EXPECT_FALSE(fs::exists(m_dir / "floorplan.svg"));
}

// The Clock column prints "yes" and "no"; the search takes the words it prints. A small
// netlist as yosys writes it for one flip-flop: clk reaches the flip-flop's clock.
TEST_F(ToolProcess, PinsShowFindsTheClockPortsByTheWordTheTablePrints) {
    std::ofstream(m_dir / "dff.json") << R"({"creator": "Yosys", "modules": {"top": {
  "attributes": {"top": "00000000000000000000000000000001"},
  "ports": {"clk": {"direction": "input", "bits": [2]}, "d": {"direction": "input", "bits": [3]},
            "q": {"direction": "output", "bits": [4]}},
  "cells": {"q_reg": {"type": "SB_DFF", "port_directions": {"C": "input", "D": "input", "Q": "output"},
                      "connections": {"C": [2], "D": [3], "Q": [4]}}},
  "netnames": {}}}}
)";
    std::ofstream(m_dir / "dff.pcf") << "set_io clk 21\nset_io d 2\n";
    auto show = [&](const char* find) {
        return Run({"pins", "show", "--design", "dff.json", "--pcf", "dff.pcf", "--device", "1k",
                    "--find", find, "--svg", "dff.svg"},
                   "VENLOMER_CHIPDB_DIR=" VENLOMER_SYSTEM_CHIPDB_DIR);
    };
    Result clocks = show("Clock=yes");
    ASSERT_EQ(clocks.status, 0) << clocks.err;
    EXPECT_TRUE(Contains(clocks.out, ": 1 match\n")) << clocks.out;
    EXPECT_TRUE(Contains(clocks.out, "clk")) << clocks.out;
    Result others = show("Clock=no");
    ASSERT_EQ(others.status, 0) << others.err;
    EXPECT_TRUE(Contains(others.out, ": 2 matches")) << others.out;
    Result neither = show("Clock=maybe");
    EXPECT_EQ(neither.status, 2);
    EXPECT_TRUE(Contains(neither.err, "Clock is yes or no")) << neither.err;
}

// ---- netlist stubs --------------------------------------------------------------------

// One column of the first row a query answers, or "" without a row.
std::string QueryText(const fs::path& database, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* value = sqlite3_column_text(statement, 0);
            text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return text;
}

struct StubContent {
    std::string design, part, block;
};

StubContent ReadStub(const fs::path& file) {
    return {QueryText(file, "SELECT name FROM nmod_design ORDER BY id"),
            QueryText(file, "SELECT value FROM nmod_view_property WHERE name = 'PART'"),
            QueryText(file, "SELECT name FROM nmod_block ORDER BY id")};
}

// From the sample netlist or from four names. An existing stub counts as done and is not
// touched; each refusal says why without --verbose and writes nothing.
TEST_F(ToolProcess, AStubIsMadeFromTheSampleOrFromFourNamesAndEveryRefusalSaysWhy) {
    Result sample = Run({"ngd-sample", "top.ngd", "--design", "top", "--part", "iCE40HX1K-TQ144",
                         "--block", "top_root"});
    ASSERT_EQ(sample.status, 0) << sample.err;
    Result stub = Run({"--verbose", "ngc-stub", "top.ngd", "top.ngc"});
    ASSERT_EQ(stub.status, 0) << stub.err;
    EXPECT_TRUE(Contains(stub.out, "written to top.ngc")) << stub.out;
    // The library's debug line shows only when asked for.
    EXPECT_TRUE(Contains(stub.err, "Parttype Databook format: iCE40HX1K-TQ144")) << stub.err;
    StubContent content = ReadStub(m_dir / "top.ngc");
    EXPECT_EQ(content.design, "top");
    EXPECT_EQ(content.part, "iCE40HX1K-TQ144");
    EXPECT_EQ(content.block, "top_root");
    auto written = fs::last_write_time(m_dir / "top.ngc");
    Result again = Run({"ngc-stub", "top.ngd", "top.ngc"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Contains(again.out, "exists already")) << again.out;
    EXPECT_FALSE(Contains(again.err, "Parttype")) << again.err;
    EXPECT_EQ(fs::last_write_time(m_dir / "top.ngc"), written);

    Result made = Run({"ngc-new", "n.ngc", "design_d", "part_p", "block_b"});
    ASSERT_EQ(made.status, 0) << made.err;
    content = ReadStub(m_dir / "n.ngc");
    EXPECT_EQ(content.design, "design_d");
    EXPECT_EQ(content.part, "part_p");
    EXPECT_EQ(content.block, "block_b");

    std::ofstream(m_dir / "text.ngd") << "not a database\n";
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"ngd-sample", "top.ngd"}, "exists already"}, // the sample is never written over
        {{"ngc-stub", "missing.ngd", "out.ngc"}, "The ngd file \"missing.ngd\" was not found"},
        {{"ngc-stub", "text.ngd", "out.ngc"}, "text.ngd"},
        {{"ngc-stub", "", "out.ngc"}, "file name is empty"},
        {{"ngc-stub", "text.ngd", ""}, "file name is empty"},
        {{"ngc-new", "", "d", "p", "b"}, "file name is empty"},
        {{"ngc-new", "n.ngc", "other", "part", "block"}, "n.ngc"}};
    for (const auto& [args, why] : refused) {
        Result result = Run(args);
        EXPECT_EQ(result.status, 1) << why;
        EXPECT_TRUE(Contains(result.err, why)) << result.err;
        // A pointer to the library's message only where the library gave one.
        EXPECT_TRUE(!Contains(result.err, "message above") ||
                    Contains(result.err, "[library error]"))
            << result.err;
    }
    EXPECT_FALSE(fs::exists(m_dir / "out.ngc"));
    EXPECT_EQ(ReadStub(m_dir / "n.ngc").design, "design_d");
}

TEST_F(ToolProcess, OfConcurrentRunsWritingOneStubOnlyTheOneWhoseDesignLandedSucceeds) {
    // Twelve runs at once, ten times over: whichever run finishes first owns the file,
    // and every other run, however far it got, reports failure.
    constexpr int kRuns = 12;
    constexpr int kRounds = 10;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string ngc = "race" + std::to_string(round) + ".ngc";
        std::string command = "cd " + Quote(m_dir.string()) + " && for i in $(seq 0 " +
                              std::to_string(kRuns - 1) + "); do (" + Quote(VENLOMER_TOOL_PATH) +
                              " ngc-new " + ngc +
                              " design_$i part block >/dev/null 2>&1; echo $? >status$i) & "
                              "done; wait";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::vector<int> winners;
        for (int i = 0; i < kRuns; ++i) {
            const std::string status = ReadFile(m_dir / ("status" + std::to_string(i)));
            EXPECT_TRUE(status == "0\n" || status == "1\n") << "run " << i << ": " << status;
            if (status == "0\n") {
                winners.push_back(i);
            }
        }
        ASSERT_EQ(winners.size(), 1u) << "exactly one run may say it wrote the stub";
        EXPECT_EQ(ReadStub(m_dir / ngc).design, "design_" + std::to_string(winners[0]));
    }
}

// ---- project files --------------------------------------------------------------------

// Named by option or by the environment; a project without a translation view below its
// default one has a constraints file but no netlist database.
TEST_F(ToolProcess, ProjectFilesComeFromTheSampleHostsProjectOrAreRefused) {
    std::ofstream(m_dir / "top.prj") << "project \"/work/top/top.zam\"\n"
                                        "view synth VIEW_Synthesis\n"
                                        "view xlate VIEW_Translation\n"
                                        "default synth\n"
                                        "unit synth DESUT_UCF \"/work/top/\" \"top.ucf\"\n"
                                        "binding synth xlate\n"
                                        "unit xlate DESUT_NGD \"/work/top/\" \"top.ngd\"\n";
    const std::string expected = "Project file:     /work/top/top.zam\n"
                                 "Constraints file: /work/top/top.ucf\n"
                                 "Netlist database: /work/top/top.ngd\n";
    Result byOption = Run({"project-files", "--project", "top.prj"});
    EXPECT_EQ(byOption.status, 0) << byOption.err;
    EXPECT_EQ(byOption.out, expected);
    Result byEnvironment =
        Run({"--verbose", "project-files"}, "VENLOMER_PROJECT=" + (m_dir / "top.prj").string());
    EXPECT_EQ(byEnvironment.status, 0) << byEnvironment.err;
    EXPECT_EQ(byEnvironment.out, expected);
    EXPECT_TRUE(Contains(byEnvironment.err, "NGD File /work/top/top.ngd")) << byEnvironment.err;

    Result none = Run({"project-files"}, "-u VENLOMER_PROJECT");
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(Contains(none.err, "no project open")) << none.err;
    std::ofstream(m_dir / "half.prj") << "project \"/p/half.zam\"\n"
                                         "view synth VIEW_Synthesis\n"
                                         "default synth\n"
                                         "unit synth DESUT_UCF \"/p/\" \"half.ucf\"\n";
    Result half = Run({"project-files", "--project", "half.prj"});
    EXPECT_EQ(half.status, 1);
    EXPECT_EQ(half.out, "Project file:     /p/half.zam\nConstraints file: /p/half.ucf\n"
                        "Netlist database: \n");
}

// ---- colours --------------------------------------------------------------------------

struct PrintedScheme {
    int colours = 0;  // every colour line printed
    int declared = 0; // the sum of the "(N)" counts plus the single colours
    bool countsAgree = true;
};

PrintedScheme ReadPrintedScheme(const std::string& out) {
    PrintedScheme scheme;
    std::istringstream lines(out);
    std::string line;
    int expectedInGroup = -1;
    int inGroup = 0;
    std::smatch match;
    const std::regex header(R"(^[A-Z][A-Za-z -]+ \((\d+)\):$)");
    auto closeGroup = [&] {
        if (expectedInGroup >= 0 && inGroup != expectedInGroup) {
            scheme.countsAgree = false;
        }
    };
    while (std::getline(lines, line)) {
        if (line.rfind("  ", 0) == 0) {
            ++scheme.colours;
            ++inGroup;
        } else if (std::regex_match(line, match, header)) {
            closeGroup();
            expectedInGroup = std::stoi(match[1]);
            scheme.declared += expectedInGroup;
            inGroup = 0;
        } else if (line == "Single colours:") {
            closeGroup();
            expectedInGroup = 3;
            scheme.declared += 3;
            inGroup = 0;
        }
    }
    closeGroup();
    return scheme;
}

// Without the data path, the program finds the scheme installed beside it.
TEST_F(ToolProcess, ColorsPrintsTheSchemeBesideTheProgramAndTheFloorplanPaintsWithIt) {
    Result result = Run({"colors", "--svg", "scheme.svg"}, "-u VENLOMER_DATA_PATH");
    ASSERT_EQ(result.status, 0) << result.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(result.out, match,
                                  std::regex("Colour scheme: read from (.*rareroded\\.acd)\n")))
        << result.out;
    EXPECT_EQ(fs::path(match[1].str()), fs::path(VENLOMER_TOOL_PATH).parent_path().parent_path() /
                                            "share" / "venlomer" / "rareroded.acd");
    PrintedScheme scheme = ReadPrintedScheme(result.out);
    EXPECT_TRUE(scheme.countsAgree) << result.out;
    EXPECT_EQ(scheme.colours, scheme.declared);
    EXPECT_GT(scheme.colours, 3);

    std::string svgText = ReadFile(m_dir / "scheme.svg");
    SvgCounts svg = ParseSvg(m_dir / "scheme.svg");
    ASSERT_TRUE(svg.wellFormed) << svg.error;
    int swatches = 0;
    for (std::size_t at = 0; (at = svgText.find("class=\"swatch", at)) != std::string::npos; ++at) {
        ++swatches;
    }
    EXPECT_EQ(swatches, scheme.colours);

    // The floorplan colours every role with the colour printed on the line "  NAME  #rrggbb"
    // that follows the role's group header.
    auto colourOf = [&](const std::string& group, const std::string& name) {
        std::size_t from = result.out.find(group);
        std::smatch found;
        std::string rest = from == std::string::npos ? "" : result.out.substr(from);
        std::regex line("\n  " + name + " +(#[0-9a-f]{6})\n");
        return std::regex_search(rest, found, line) ? found[1].str() : std::string("?");
    };
    Result plan = Run({"floorplan", "--chipdb", VENLOMER_BUNDLED_CHIPDB, "--find", "Bank=0"},
                      "-u VENLOMER_DATA_PATH");
    ASSERT_EQ(plan.status, 0) << plan.err;
    svg = ParseSvg(m_dir / "floorplan.svg");
    ASSERT_TRUE(svg.wellFormed) << svg.error;
    // A role missing from the scheme reads "?", which no fill is.
    using Fills = std::set<std::string>;
    EXPECT_EQ(svg.fillsByClass["tile logic"], Fills{colourOf("Tile types", "SLICE")});
    EXPECT_EQ(svg.fillsByClass["tile ramb"], Fills{colourOf("Tile types", "BRAM")});
    EXPECT_EQ(svg.fillsByClass["tile ramt"], Fills{colourOf("Tile types", "BRAM")});
    EXPECT_EQ(svg.fillsByClass["tile io"],
              (Fills{colourOf("Tile types", "TB_IO"), colourOf("Tile types", "LR_IO")}));
    // Bank 0 is highlighted in the first path colour; the other banks keep theirs.
    EXPECT_EQ(svg.fillsByClass["pin hl"], Fills{colourOf("Selected-path colours", "0")});
    EXPECT_EQ(svg.fillsByClass["pin"],
              (Fills{colourOf("IO bank colours", "1"), colourOf("IO bank colours", "2"),
                     colourOf("IO bank colours", "3")}));
}

TEST_F(ToolProcess, ColorsSaysWhenTheSchemeFileIsRejected) {
    std::ofstream(m_dir / "rareroded.acd") << "this is not a key file\n";
    Result result = Run({"colors"}, "VENLOMER_DATA_PATH=" + m_dir.string());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, (m_dir / "rareroded.acd").string() + " was rejected"))
        << result.out;
    EXPECT_TRUE(Contains(result.out, "Generic colours (0):")) << result.out;
    EXPECT_TRUE(Contains(result.out, "  tile                 (none)")) << result.out;
}

} // namespace
