//===-- tests/design/ToolchainTest.cpp - planned pins are placed by nextpnr-ice40 -===//
//
// The designs in data/ are synthesized once per build tree; each test plans pins with the
// library, writes the constraint file and lets nextpnr-ice40 place the design: a plan
// passes only if nextpnr puts every constrained port at the IO block the chip database
// gives its pin, and a plan the check refuses is refused by nextpnr too.
//
//===------------------------------------------------------------------------------===//
#include "Toolchain.h"
#include "NextpnrBels.h"
#include "PinPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using VnTest::ReadFile;
using VnTest::Shell;

struct Target {
    const char* name;   // of the Verilog file in data/, without .v
    const char* device; // nextpnr's option
    const char* chipdb; // file in the chip-database folder
    const char* package;
};

const Target kOneK{"counter1k", "--hx1k", "chipdb-1k.txt", "tq144"};
const Target kEightK{"counter8k", "--hx8k", "chipdb-8k.txt", "ct256"};

// The automatic plan of every package is placed by the parts test; here, plans made by
// hand and plans the check refuses.
class Toolchain : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = VnTest::MissingPrograms({"yosys", "nextpnr-ice40"});
        ASSERT_TRUE(missing.empty())
            << "missing " << missing << ": install the open iCE40 toolchain with scripts/bootstrap";
        m_folder = fs::temp_directory_path() /
                   ("venlomer-toolchain-" + std::to_string(static_cast<long>(::getpid())));
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    void Load(const Target& target, VnTool::ChipDb& db, VnTool::Design& design) {
        std::string error;
        m_json = VnTest::CachedNetlist(
            fs::path(VENLOMER_DESIGN_DATA) / (std::string(target.name) + ".v"),
            fs::path(VENLOMER_DESIGN_CACHE) / (std::string(target.name) + ".json"), error);
        ASSERT_FALSE(m_json.empty()) << error;
        std::string chipdb = std::string(VENLOMER_SYSTEM_CHIPDB_DIR) + "/" + target.chipdb;
        ASSERT_TRUE(VnTool::ReadChipDbFile(chipdb, target.package, db, error)) << error;
        ASSERT_TRUE(VnTool::ReadYosysPortsFile(m_json, design, error)) << error;
    }

    // nextpnr's verdict on a constraint file: its exit status, and the bel it constrained
    // each port to.
    int Place(const Target& target, const std::string& pcfText, const std::string& tag,
              std::map<std::string, std::string>& bels, std::string& log) {
        fs::path pcf = m_folder / (tag + ".pcf");
        fs::path logFile = m_folder / (tag + ".nextpnr.log");
        VnTest::WriteFile(pcf, pcfText);
        int status = Shell(std::string("nextpnr-ice40 ") + target.device + " --package " +
                               target.package + " --json '" + m_json + "' --pcf '" + pcf.string() +
                               "' --asc '" + (m_folder / (tag + ".asc")).string() + "'",
                           logFile);
        log = ReadFile(logFile);
        bels = VnTest::ConstrainedBels(log);
        return status;
    }

    fs::path m_folder;
    std::string m_json;
};

TEST_F(Toolchain, TheClockOfTheCounterIsSeenAndPutOnAGlobalBufferPin) {
    VnTool::ChipDb db;
    VnTool::Design design;
    ASSERT_NO_FATAL_FAILURE(Load(kEightK, db, design));
    std::vector<std::string> names;
    std::vector<std::string> clocks;
    for (const auto& port : design.ports) {
        names.push_back(port.name);
        if (port.clock) {
            clocks.push_back(port.name);
        }
    }
    EXPECT_EQ(clocks, std::vector<std::string>{"clk"});
    EXPECT_EQ(names.size(), 2u + 4u + 12u);
    EXPECT_NE(std::find(names.begin(), names.end(), "step[3]"), names.end());
    VnTool::PcfFile pcf;
    VnTool::AutoAssign(db, design, pcf);
    for (const auto& line : pcf.Lines()) {
        if (line.port == "clk") {
            EXPECT_EQ(line.pin, "C8"); // the first global-buffer pin of ct256 in pin order
        }
    }
}

// Three LEDs placed by hand, right to left along the bottom edge: the other nine carry on
// leftwards from the third in bit order, and nextpnr puts every one where the plan says.
TEST_F(Toolchain, ABusContinuesFromTheBitsPlacedByHandAndIsPlacedSo) {
    VnTool::ChipDb db;
    VnTool::Design design;
    ASSERT_NO_FATAL_FAILURE(Load(kEightK, db, design));
    std::vector<const VnTool::Pin*> edge;
    for (const auto& pin : db.pins) {
        if (pin.bank == 2) {
            edge.push_back(&pin);
        }
    }
    std::sort(edge.begin(), edge.end(), [](const VnTool::Pin* a, const VnTool::Pin* b) {
        return std::make_pair(a->x, a->pio) < std::make_pair(b->x, b->pio);
    });
    ASSERT_GT(edge.size(), 20u);
    const std::size_t third = 12; // led[2]; led[1] and led[0] to its right
    std::string text;
    for (std::size_t bit = 0; bit < 3; ++bit) {
        text += "set_io led[" + std::to_string(bit) + "] " + edge[third + 2 - bit]->name + "\n";
    }
    VnTool::PcfFile pcf;
    std::string error;
    ASSERT_TRUE(pcf.Parse(text, "hand.pcf", error)) << error;
    auto given = VnTool::AutoAssign(db, design, pcf);
    std::map<std::string, std::string> pins(given.begin(), given.end());
    std::size_t last = third;
    for (int bit = 3; bit < 12; ++bit) {
        const std::string& pin = pins["led[" + std::to_string(bit) + "]"];
        auto at = std::find_if(edge.begin(), edge.end(),
                               [&](const VnTool::Pin* p) { return p->name == pin; });
        ASSERT_NE(at, edge.end()) << "led[" << bit << "] on " << pin << ", off the bottom edge";
        auto index = static_cast<std::size_t>(at - edge.begin());
        EXPECT_LT(index, last) << "led[" << bit << "] on " << pin;
        last = index;
    }
    std::map<std::string, std::string> bels;
    std::string log;
    ASSERT_EQ(Place(kEightK, pcf.Text(), "continued", bels, log), 0) << log;
    std::vector<std::pair<std::string, std::string>> planned = VnTool::PcfAssignments(pcf);
    EXPECT_EQ(bels, VnTest::PlannedBels(db, planned)) << pcf.Text();
}

// What the check refuses, nextpnr refuses too; where it refuses alone, it says it is
// stricter on purpose.
TEST_F(Toolchain, PlansTheCheckRefusesAreRefusedByNextpnr) {
    VnTool::ChipDb db;
    VnTool::Design design;
    ASSERT_NO_FATAL_FAILURE(Load(kOneK, db, design));
    VnTool::PcfFile base;
    VnTool::AutoAssign(db, design, base);
    const std::string good = base.Text();
    std::string freePin;
    std::string ledPin;
    for (const auto& pin : db.pins) {
        bool used = false;
        for (const auto& line : base.Lines()) {
            used = used || line.pin == pin.name;
            if (line.port == "led[0]") {
                ledPin = line.pin;
            }
        }
        if (!used && freePin.empty()) {
            freePin = pin.name;
        }
    }
    ASSERT_FALSE(freePin.empty());
    VnTool::PcfFile shared = base;
    shared.Unassign("led[7]");
    shared.Assign("led[7]", ledPin);
    // The plan with led[7]'s line replaced by `line`.
    auto without = [&](const std::string& line) {
        VnTool::PcfFile pcf = base;
        pcf.Unassign("led[7]");
        return pcf.Text() + line + "\n";
    };
    struct Case {
        const char* tag;
        std::string text;
        const char* ours;   // in the check's message
        const char* theirs; // in nextpnr's log
    };
    const Case cases[] = {
        {"unknown-pin", "set_io rst 999\n" + good, "pin '999' is not in package tq144",
         "package does not have a pin named '999'"},
        {"two-pins", good + "set_io rst " + freePin + "\n", "port 'rst' is put on two pins",
         "duplicate pin constraint on 'rst'"},
        {"duplicate-line", good + good.substr(0, good.find('\n') + 1), "duplicate constraint",
         "duplicate pin constraint"},
        {"shared-pin", shared.Text(), "already holds port", "cannot be bound to bel"},
        {"unknown-command", good + "set_foo 1\n", "knows no PCF command 'set_foo'",
         "unsupported PCF command 'set_foo'"},
        {"no-io-pin", without("set_io led[7] 5"), "pin '5' is not in package tq144",
         "package does not have a pin named '5'"},
        {"bus-index", without("set_io led[8] " + freePin), "names 'led[8]'",
         "IO 'led[7]' is unconstrained"},
        {"nowarn-typo", without("set_io -nowarn lde[7] " + freePin), "names 'lde[7]'",
         "IO 'led[7]' is unconstrained"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        VnTool::PcfFile pcf;
        std::string error;
        ASSERT_TRUE(pcf.Parse(c.text, c.tag, error)) << error;
        auto problems = VnTool::CheckPins(db, design, "top.json", pcf, VnTool::CheckOptions{});
        ASSERT_TRUE(VnTool::HasErrors(problems));
        bool named = false;
        for (const auto& problem : problems) {
            named = named || problem.message.find(c.ours) != std::string::npos;
        }
        EXPECT_TRUE(named);
        std::map<std::string, std::string> bels;
        std::string log;
        EXPECT_NE(Place(kOneK, c.text, c.tag, bels, log), 0);
        EXPECT_NE(log.find(c.theirs), std::string::npos) << log;
    }

    // A line without its pin is refused by the reader, and by nextpnr.
    {
        VnTool::PcfFile pcf;
        std::string error;
        EXPECT_FALSE(pcf.Parse(without("set_io led[7]"), "no-pin", error));
        EXPECT_NE(error.find("expected 'set_io [options] PORT PIN'"), std::string::npos) << error;
        std::map<std::string, std::string> bels;
        std::string log;
        EXPECT_NE(Place(kOneK, without("set_io led[7]"), "no-pin", bels, log), 0);
        EXPECT_NE(log.find("expected PCF syntax 'set_io cell pin'"), std::string::npos) << log;
    }

    // A line for a port the design lacks is a warning to both; the strict reading makes it
    // an error for those who want a board file exact.
    VnTool::PcfFile stale;
    std::string error;
    ASSERT_TRUE(stale.Parse(good + "set_io ghost 2\n", "stale", error));
    EXPECT_FALSE(VnTool::HasErrors(
        VnTool::CheckPins(db, design, "top.json", stale, VnTool::CheckOptions{})));
    VnTool::CheckOptions strict;
    strict.strict = true;
    EXPECT_TRUE(VnTool::HasErrors(VnTool::CheckPins(db, design, "top.json", stale, strict)));
    std::map<std::string, std::string> bels;
    std::string log;
    EXPECT_EQ(Place(kOneK, stale.Text(), "stale", bels, log), 0) << log;
    EXPECT_NE(log.find("unmatched constraint 'ghost'"), std::string::npos) << log;
}

} // namespace
