//===-- tests/design/PartsToolchainTest.cpp - every part and package, judged by nextpnr -===//
//
// For each part nextpnr-ice40 takes and each package of it: an automatic plan of a design
// with a bus and a clock and, where the package has them, a PLL fed by its pad, a
// differential input and the LED driver (SB_RGBA_DRV on the UltraPlus parts; on the u4k
// parts nextpnr-ice40 0.4 places only SB_RGB_DRV, and refuses SB_RGBA_DRV with "Unable to
// place cell ... of type 'SB_RGBA_DRV'"). nextpnr must accept the plan, constrain every
// port to the IO block of its planned pin and create every SB_IO it was asked for, and
// icepack must pack the result. The netlists are made once per build tree.
//
//===------------------------------------------------------------------------------===//
#include "NextpnrBels.h"
#include "PinPlan.h"
#include "Toolchain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Part {
    const char* name;   // nextpnr-ice40's option without its dashes
    const char* chipdb; // chipdb-NAME.txt
    const char* suffix; // of the package names in the chip database
    std::vector<const char*> packages;
    bool lowPowerOrHigh; // differential inputs in bank 3 only
};

const std::vector<const char*> kOneKPackages = {
    "cb121", "cb132", "cb81", "cm121", "cm36", "cm49", "cm81", "qn84", "swg16tr", "tq144", "vq100"};
const std::vector<const char*> kFourKPackages = {"bg121", "cb132", "cm121",
                                                 "cm225", "cm81",  "tq144"};
const std::vector<const char*> kEightKPackages = {"bg121", "cb132", "cm121",
                                                  "cm225", "cm81",  "ct256"};

// The packages each part takes, as nextpnr-ice40 0.4 accepts them.
const Part kParts[] = {
    {"lp384", "384", "", {"cm36", "cm49", "qn32"}, true},
    {"hx1k", "1k", "", kOneKPackages, true},
    {"lp1k", "1k", "", kOneKPackages, true},
    {"hx4k", "8k", ":4k", kFourKPackages, true},
    {"lp4k", "8k", ":4k", kFourKPackages, true},
    {"hx8k", "8k", "", kEightKPackages, true},
    {"lp8k", "8k", "", kEightKPackages, true},
    {"up5k", "5k", "", {"sg48", "uwg30"}, false},
    {"up3k", "5k", "", {"sg48", "uwg30"}, false},
    {"u4k", "u4k", "", {"sg48"}, false},
    {"u1k", "u4k", "", {"sg48"}, false},
    {"u2k", "u4k", "", {"sg48"}, false},
};

using VnTest::ReadFile;
using VnTest::Shell;

// The design's features a package can carry.
struct Features {
    bool pll = false;
    bool lvds = false;
    bool led = false;
    bool corePll = false;  // a two-output PLL fed from the fabric
    bool olderLed = false; // SB_RGB_DRV, its first output only
    std::string Defines() const {
        return std::string(pll ? " -DPLL" : "") + (lvds ? " -DLVDS" : "") + (led ? " -DLED" : "") +
               (corePll ? " -DCOREPLL" : "") + (olderLed ? " -DLEDV1" : "");
    }
    std::string Tag() const {
        return std::string("parts") + (pll ? "-pll" : "") + (lvds ? "-lvds" : "") +
               (led ? "-led" : "") + (corePll ? "-corepll" : "") + (olderLed ? "-ledv1" : "");
    }
};

Features FeaturesOf(const VnTool::ChipDb& db, const Part& part) {
    Features f;
    for (const auto& pad : db.hardBlockPads) {
        bool bonded = VnTool::PinOfPad(db, pad) != nullptr;
        f.pll = f.pll || (pad.role == VnTool::HardBlockPad::Role::PllInput && bonded &&
                          !pad.lockedInPackage);
        bool led = pad.role == VnTool::HardBlockPad::Role::LedDriver && bonded;
        f.led = f.led || (led && std::string(part.chipdb) == "5k");
        f.olderLed = f.olderLed || (led && pad.block == 0 && std::string(part.chipdb) == "u4k");
    }
    for (const auto& pin : db.pins) {
        for (const auto& other : db.pins) {
            f.lvds = f.lvds || (pin.pio == 0 && other.pio == 1 && other.x == pin.x &&
                                other.y == pin.y && (!part.lowPowerOrHigh || pin.bank == 3));
        }
    }
    return f;
}

// The netlist of the features, made once per build tree.
std::string Netlist(const Features& f, std::string& why, const std::string& format = "json") {
    return VnTest::CachedNetlist(fs::path(VENLOMER_DESIGN_DATA) / "parts.v",
                                 fs::path(VENLOMER_DESIGN_CACHE) / (f.Tag() + "." + format), why,
                                 f.Defines());
}

class EveryPart : public ::testing::TestWithParam<Part> {};

TEST_P(EveryPart, AnAutoPlanOfEachPackageIsPlacedPinForPinAndPacked) {
    const Part& part = GetParam();
    const std::string missing = VnTest::MissingPrograms({"yosys", "nextpnr-ice40", "icepack"});
    ASSERT_TRUE(missing.empty()) << missing << " missing: install with scripts/bootstrap";
    fs::path dir = fs::temp_directory_path() / ("venlomer-parts-" + std::string(part.name) + "-" +
                                                std::to_string(static_cast<long>(::getpid())));
    fs::create_directories(dir);
    Features seen;
    for (const char* package : part.packages) {
        SCOPED_TRACE(std::string(part.name) + " " + package);
        VnTool::ChipDb db;
        std::string error;
        ASSERT_TRUE(VnTool::ReadChipDbFile(std::string(VENLOMER_SYSTEM_CHIPDB_DIR) + "/chipdb-" +
                                               part.chipdb + ".txt",
                                           std::string(package) + part.suffix, db, error))
            << error;
        Features features = FeaturesOf(db, part);
        seen.pll = seen.pll || features.pll;
        seen.lvds = seen.lvds || features.lvds;
        seen.led = seen.led || features.led || features.olderLed;
        std::string json = Netlist(features, error);
        ASSERT_FALSE(json.empty()) << error;
        VnTool::Design design;
        ASSERT_TRUE(VnTool::ReadYosysPortsFile(json, design, error)) << error;

        VnTool::PcfFile pcf;
        auto given = VnTool::AutoAssign(db, design, pcf);
        ASSERT_EQ(given.size(), design.ports.size()) << pcf.Text();
        auto problems = VnTool::CheckPins(db, design, json, pcf, VnTool::CheckOptions{});
        for (const auto& problem : problems) {
            ADD_FAILURE() << problem.message;
        }

        fs::path pcfFile = dir / "plan.pcf";
        std::ofstream(pcfFile) << pcf.Text();
        fs::path asc = dir / "plan.asc";
        fs::path log = dir / "nextpnr.log";
        ASSERT_EQ(Shell(std::string("nextpnr-ice40 --") + part.name + " --package " + package +
                            " --placer heap --json '" + json + "' --pcf '" + pcfFile.string() +
                            "' --asc '" + asc.string() + "'",
                        log),
                  0)
            << pcf.Text() << ReadFile(log);
        std::string placed = ReadFile(log);
        const auto bels = VnTest::ConstrainedBels(placed);
        const auto expected = VnTest::PlannedBels(db, given);
        EXPECT_EQ(bels, expected) << pcf.Text();
        // The LED driver's outputs are no SB_IO, by design; any other port nextpnr declines
        // to give an SB_IO was planned on a pad it does not use.
        std::regex declined("Info: \\S+ use by SB_RGBA_DRV[^\\n]*");
        std::string rest = std::regex_replace(placed, declined, "");
        EXPECT_EQ(rest.find("not creating SB_IO"), std::string::npos) << placed;
        EXPECT_EQ(Shell("icepack '" + asc.string() + "' '" + (dir / "plan.bin").string() + "'",
                        dir / "icepack.log"),
                  0)
            << ReadFile(dir / "icepack.log");
    }
    // The hard blocks were tried where the part has them, not passed over unseen.
    EXPECT_EQ(seen.pll, std::string(part.chipdb) != "384");
    EXPECT_TRUE(seen.lvds);
    EXPECT_EQ(seen.led, std::string(part.chipdb) == "5k" || std::string(part.chipdb) == "u4k");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The line of `text` that starts with `start`, whole, or empty.
std::string LineStarting(const std::string& text, const std::string& start) {
    std::size_t at = text.rfind("\n" + start);
    at = text.rfind(start, 0) == 0 ? 0 : at == std::string::npos ? at : at + 1;
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

// Plans that break a hard block's rule, each refused by the check at its line; nextpnr or
// arachne-pnr refuses it too, or (for the LED driver) shows that it ignored the line. The
// automatic plans of the designs with a PLL fed from the fabric, on an hx and an UltraPlus
// part, are placed by nextpnr as they stand.
TEST(HardBlockRules, PlansThatBreakThemAreRefusedAndSoAreTheyByAReferee) {
    const std::string missing = VnTest::MissingPrograms({"yosys", "nextpnr-ice40", "arachne-pnr"});
    ASSERT_TRUE(missing.empty()) << missing << " missing: install with scripts/bootstrap";
    fs::path dir = fs::temp_directory_path() /
                   ("venlomer-rules-" + std::to_string(static_cast<long>(::getpid())));
    fs::create_directories(dir);
    struct Case {
        const char* tag;
        const char* part;
        const char* chipdb;
        const char* package;
        Features features;
        // Lines of the automatic plan, by their start, and the mistakes put in their place.
        std::vector<std::pair<const char*, const char*>> edits;
        const char* ours;
        const char* referee; // "nextpnr" or "arachne"
        const char* theirs;
        // The file the plan starts from: a bus bit fixed just before the PLL's pads along
        // the edge, so that the rest of the bus runs onto them unless they are kept.
        const char* start = "";
    };
    const Case cases[] = {
        {"pll-pad",
         "up5k",
         "5k",
         "sg48",
         {true, false, false},
         {{"set_io pll_ref 35", "set_io pll_ref 2"}},
         "feeds SB_PLL40_PAD through its pad",
         "nextpnr",
         "is not connected to any PLL BEL"},
        {"led-pad",
         "up5k",
         "5k",
         "sg48",
         {false, false, true},
         {{"set_io led_g 40", "set_io led_g 2"}},
         "of the LED driver, whose pad is fixed: pin 40",
         "nextpnr",
         "led_g use by SB_RGBA_DRV/SB_RGB_DRV rgb, not creating SB_IO"},
        {"lvds-bank",
         "hx1k",
         "1k",
         "tq144",
         {false, true, false},
         {{"set_io lvds_in 2", "set_io lvds_in 101"}},
         "must be in bank 3 on this part",
         "arachne",
         "LVDS port `lvds_in' not in bank 3"},
        // The UltraPlus LED driver on a u4k part, whose LED driver is the older one.
        {"rgba-on-u4k",
         "u4k",
         "u4k",
         "sg48",
         {false, false, true},
         {{"set_io led_r ", "set_io led_r 37\nset_io led_g 39"}},
         "is an output of SB_RGBA_DRV, which device u4k lacks: its LED driver is SB_RGB_DRV",
         "nextpnr",
         "Unable to place cell 'rgb' of type 'SB_RGBA_DRV'"},
        // One PLL site: an input on its second output's pad takes it.
        {"core-pll-up",
         "up5k",
         "5k",
         "sg48",
         {false, false, false, true},
         {{"set_io keys[1] ", "set_io keys[1] 37"}},
         "is a pad of a PLL site SB_PLL40_2F_CORE 'core' needs",
         "nextpnr",
         "couldn't be placed anywhere",
         "set_io keys[0] 36\n"},
        // Two sites: an input on the first output's pad of each.
        {"core-pll-hx",
         "hx8k",
         "8k",
         "ct256",
         {false, false, false, true},
         {{"set_io keys[0] ", "set_io keys[0] R9"}, {"set_io keys[1] ", "set_io keys[1] F7"}},
         "is a pad of a PLL site SB_PLL40_2F_CORE 'core' needs",
         "nextpnr",
         "couldn't be placed anywhere",
         "set_io keys[0] M9\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        VnTool::ChipDb db;
        std::string error;
        ASSERT_TRUE(VnTool::ReadChipDbFile(std::string(VENLOMER_SYSTEM_CHIPDB_DIR) + "/chipdb-" +
                                               c.chipdb + ".txt",
                                           c.package, db, error))
            << error;
        std::string json = Netlist(c.features, error);
        ASSERT_FALSE(json.empty()) << error;
        VnTool::Design design;
        ASSERT_TRUE(VnTool::ReadYosysPortsFile(json, design, error)) << error;
        VnTool::PcfFile plan;
        ASSERT_TRUE(plan.Parse(c.start, "start.pcf", error)) << error;
        VnTool::AutoAssign(db, design, plan);
        std::string text = plan.Text();
        if (c.features.corePll) {
            fs::path pcf = dir / (std::string(c.tag) + "-auto.pcf");
            std::ofstream(pcf) << text;
            fs::path log = dir / (std::string(c.tag) + "-auto.log");
            EXPECT_EQ(Shell(std::string("nextpnr-ice40 --") + c.part + " --package " + c.package +
                                " --placer heap --json '" + json + "' --pcf '" + pcf.string() +
                                "' --asc '" + (dir / "auto.asc").string() + "'",
                            log),
                      0)
                << text << ReadFile(log);
        }
        for (const auto& [from, to] : c.edits) {
            std::string line = LineStarting(text, from);
            ASSERT_FALSE(line.empty()) << text;
            text.replace(text.find(line), line.size(), to);
        }
        VnTool::PcfFile wrong;
        ASSERT_TRUE(wrong.Parse(text, "wrong.pcf", error)) << error;
        auto problems = VnTool::CheckPins(db, design, json, wrong, VnTool::CheckOptions{});
        ASSERT_TRUE(VnTool::HasErrors(problems)) << text;
        EXPECT_NE(problems[0].message.find(c.ours), std::string::npos) << problems[0].message;
        EXPECT_EQ(problems[0].message.rfind("wrong.pcf:", 0), 0u) << problems[0].message;

        fs::path pcf = dir / (std::string(c.tag) + ".pcf");
        std::ofstream(pcf) << text;
        fs::path log = dir / (std::string(c.tag) + ".log");
        if (std::string(c.referee) == "arachne") {
            std::string blif = Netlist(c.features, error, "blif");
            ASSERT_FALSE(blif.empty()) << error;
            EXPECT_NE(Shell(std::string("arachne-pnr -d ") + c.chipdb + " -P " + c.package +
                                " -p '" + pcf.string() + "' -o '" + (dir / "a.asc").string() +
                                "' '" + blif + "'",
                            log),
                      0);
        } else {
            Shell(std::string("nextpnr-ice40 --") + c.part + " --package " + c.package +
                      " --placer heap --json '" + json + "' --pcf '" + pcf.string() + "' --asc '" +
                      (dir / "n.asc").string() + "'",
                  log);
        }
        EXPECT_NE(ReadFile(log).find(c.theirs), std::string::npos) << ReadFile(log);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(Toolchain, EveryPart, ::testing::ValuesIn(kParts),
                         [](const ::testing::TestParamInfo<Part>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
