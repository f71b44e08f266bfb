//===-- tests/design/YosysPortsTest.cpp - top ports and clocks, named as nextpnr names them -===//
#include "YosysPorts.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

using VnTool::Design;
using VnTool::PortDirection;

// Hands a JSON text to ReadYosysPorts through a string stream under the fixed name "n.json", which
// is why every expected error message below starts with that name.
bool Read(const std::string& json, Design& design, std::string& error) {
    std::istringstream in(json);
    return VnTool::ReadYosysPorts(in, "n.json", design, error);
}

// Indexes the ports by name. The pointers point into design.ports, so they are good only while
// that vector is neither changed nor destroyed.
std::map<std::string, const VnTool::DesignPort*> ByName(const Design& design) {
    std::map<std::string, const VnTool::DesignPort*> ports;
    for (const auto& port : design.ports) {
        ports[port.name] = &port;
    }
    return ports;
}

// As synth_ice40 writes it: black boxes of the cell library first, the design last, its
// cells both before and after its ports, with constant bits among the connections.
const char kNetlist[] = R"({
  "creator": "test",
  "modules": {
    "SB_DFF": {"attributes": {"blackbox": "00000000000000000000000000000001"},
               "ports": {"C": {"direction": "input", "bits": [2]}}},
    "top": {
      "attributes": {"top": "00000000000000000000000000000001", "src": "t.v:1"},
      "cells": {
        "ff": {"type": "SB_DFF", "parameters": {"X": "1"},
               "connections": {"C": [2], "D": [9], "Q": [3]}},
        "w": {"type": "$dff", "connections": {"CLK": [7], "D": ["0"], "Q": [8]}},
        "lut": {"type": "SB_LUT4", "connections": {"I0": [4], "O": [10]}}
      },
      "ports": {
        "clk": {"direction": "input", "bits": [2]},
        "led": {"direction": "output", "bits": [3, 10, "0"]},
        "up": {"direction": "input", "upto": 1, "bits": [4, 5, 6]},
        "dn": {"direction": "inout", "offset": 4, "bits": [11, 12]},
        "one": {"direction": "input", "offset": 3, "bits": [7]},
        "gb": {"direction": "input", "bits": [13]},
        "gbio": {"direction": "input", "bits": [14]}
      },
      "more_cells_are_ignored": {"ports": {"x": {"direction": "input", "bits": [1]}}},
      "cells": {
        "g": {"connections": {"USER_SIGNAL_TO_GLOBAL_BUFFER": [13]}, "type": "SB_GB"},
        "pad": {"type": "SB_GB_IO", "connections": {"PACKAGE_PIN": [14], "D_IN_0": [2]}},
        "notclock": {"type": "SB_LUT4", "connections": {"C": [5]}}
      }
    }
  }
})";

// Traced through kNetlist: ports keep file order and each bit becomes one port. "up" has upto set
// and bits [4, 5, 6], giving up[2], up[1], up[0]. "dn" has offset 4 and two bits, giving dn[4],
// dn[5]. "led" still gets led[2] for its constant "0" bit. The second "cells" object after the
// ports is read as well, since gb and gbio are found as clocks. The port under
// "more_cells_are_ignored" never appears.
TEST(YosysPorts, BitsAreNamedAsNextpnrNamesThemAndClocksAreFound) {
    Design design;
    std::string error;
    // ASSERT stops the test here on failure and prints the reader's error, so later lookups never
    // run on an empty design.
    ASSERT_TRUE(Read(kNetlist, design, error)) << error;
    EXPECT_EQ(design.top, "top");
    std::vector<std::string> names;
    for (const auto& port : design.ports) {
        names.push_back(port.name);
    }
    // A [0:2] port's first bit is its highest index; a lone bit keeps its name only at
    // offset 0 (nextpnr calls a one-bit [3:3] port "one[3]").
    EXPECT_EQ(names,
              (std::vector<std::string>{"clk", "led[0]", "led[1]", "led[2]", "up[2]", "up[1]",
                                        "up[0]", "dn[4]", "dn[5]", "one[3]", "gb", "gbio"}));
    auto ports = ByName(design);
    // A one-bit port at offset 0 is unindexed: its bit is -1, not 0.
    EXPECT_EQ(ports["clk"]->bit, -1);
    // up[0] is bit 0 of bus "up", whose width counts all three bits whatever their order.
    EXPECT_EQ(ports["up[0]"]->bit, 0);
    EXPECT_EQ(ports["up[0]"]->bus, "up");
    EXPECT_EQ(ports["up[0]"]->width, 3);
    // The bracket in "one[3]" comes from the offset: the port is still one bit wide.
    EXPECT_EQ(ports["one[3]"]->width, 1);
    EXPECT_EQ(ports["clk"]->direction, PortDirection::Input);
    EXPECT_EQ(ports["led[2]"]->direction, PortDirection::Output);
    EXPECT_EQ(ports["dn[5]"]->direction, PortDirection::Inout);

    // Clocks are the ports that reach a clock input or a global buffer.
    std::vector<std::string> clocks;
    // Traced: clk's net 2 reaches the SB_DFF pin C, gb's net 13 reaches the SB_GB
    // USER_SIGNAL_TO_GLOBAL_BUFFER, and gbio's net 14 is the PACKAGE_PIN of an SB_GB_IO. The
    // SB_DFF black box also uses net 2, but that module is not the top.
    for (const auto& port : design.ports) {
        if (port.clock) {
            clocks.push_back(port.name);
        }
    }
    // one[3] drives a word-level flip-flop's CLK; up[1] reaches only a LUT's pin named C.
    EXPECT_EQ(clocks, (std::vector<std::string>{"clk", "one[3]", "gb", "gbio"}));
}

// In the first netlist no module is marked top. SB_IO is a black box, which here is marked with a
// plain "1", so counter, the only other module, is taken. Its two bits make two ports.
TEST(YosysPorts, TheTopModuleIsTheMarkedOneElseTheOnlyDesign) {
    Design design;
    std::string error;
    ASSERT_TRUE(Read(R"({"modules": {
        "SB_IO": {"attributes": {"blackbox": "1"}, "ports": {}},
        "counter": {"ports": {"q": {"direction": "output", "bits": [2, 3]}}}}})",
                     design, error))
        << error;
    EXPECT_EQ(design.top, "counter");
    EXPECT_EQ(design.ports.size(), 2u);

    // The same design is reused. A size of 1 shows that a second read replaces the earlier ports
    // rather than adding to them.
    ASSERT_TRUE(Read(R"({"modules": {
        "a": {"ports": {"x": {"direction": "input", "bits": [2]}}},
        "b": {"attributes": {"top": "00000000000000000000000000000001"},
              "ports": {"y": {"direction": "input", "bits": [2]}}}}})",
                     design, error))
        << error;
    // b carries the top mark and wins over a, even though a comes first.
    EXPECT_EQ(design.top, "b");
    ASSERT_EQ(design.ports.size(), 1u);
    EXPECT_EQ(design.ports[0].name, "y");

    // A top attribute of zero marks nothing.
    EXPECT_FALSE(
        Read(R"({"modules": {"a": {"attributes": {"top": "00000000000000000000000000000000"}},
                                     "b": {}}})",
             design, error));
    // The message counts the modules it saw and has no line number, because no one place in the
    // text is at fault.
    EXPECT_EQ(error,
              "n.json: no top module: 2 modules and none is marked top (synthesize with -top)");
}

// One refused input together with the prefix its error must start with.
struct Bad {
    const char* json;
    const char* message; // the start of the one-line error
};

// Blanks are skipped between tokens only: inside a name they are part of it, after an
// escaped quote too.
TEST(YosysPorts, BlanksInsideNamesAreKept) {
    Design design;
    std::string error;
    // In C escapes, the port name in the JSON is a, two blanks, an escaped quote, two blanks, b.
    // The blanks around the colon and the blank lines before "bits" lie between tokens and are
    // dropped.
    ASSERT_TRUE(Read("{\"modules\": {\"top\": {\"ports\": {\"a  \\\"  b\"  :  {\"direction\": "
                     "\"input\",\n\n   \"bits\": [2, 3]}}}}}",
                     design, error))
        << error;
    ASSERT_EQ(design.ports.size(), 2u);
    // The name keeps both blank runs and the unescaped quote, with the bit index added because the
    // port has two bits.
    EXPECT_EQ(design.ports[0].name, "a  \"  b[0]");
}

TEST(YosysPorts, BadInputIsRefusedInOneLineNamingFileAndLine) {
    const Bad cases[] = {
        {"", "n.json:1: malformed JSON: "},
        {"{\n  \"modules\": {\n    \"top\": {,}\n", "n.json:3: malformed JSON: "},
        {"{\"modules\": {}} trailing", "n.json:1: malformed JSON: "},
        {"[1, 2]", "n.json:1: not a yosys netlist: the document is no object"},
        {"\"text\"", "n.json:1: not a yosys netlist: the document is no object"},
        {"{\"creator\": \"x\"}", "n.json:1: not a yosys netlist: no \"modules\""},
        {"{\"modules\": []}", "n.json:1: not a yosys netlist: \"modules\" is no object"},
        {"{\"modules\": 5}", "n.json:1: not a yosys netlist: \"modules\" is no object"},
        {"{\"modules\": {\"m\": {\"ports\": {\"p\": 5}}}}",
         "n.json:1: not a yosys netlist: port \"p\" is no object"},
        {"{\"modules\": {\"m\": 3}}", "n.json:1: not a yosys netlist: module \"m\" is no object"},
        {"{\"modules\": {\"m\": {\"ports\": []}}}",
         "n.json:1: not a yosys netlist: \"ports\" is no object"},
        {"{\"modules\": {\"m\": {\"ports\": {\n\"p\": {\"direction\": \"sideways\", \"bits\": "
         "[2]}}}}}",
         "n.json:2: not a yosys netlist: port \"p\" has direction \"sideways\""},
        // Runs of blank lines before the fault still count.
        {"{\n \t\n\r\n  ,}", "n.json:4: malformed JSON: "},
        {"{\"modules\": {\"m\": {\"ports\": {\n  \n\n  \"p\": {\"direction\":   \"sideways\", "
         "\"bits\": [2]}}}}}",
         "n.json:4: not a yosys netlist: port \"p\" has direction \"sideways\""},
        {"{\"modules\": {\"m\": {\"ports\": {\"p\": {\"direction\": \"input\"}}}}}",
         "n.json:1: not a yosys netlist: port \"p\" has no bits"},
        {"{\"modules\": {\"m\": {\"ports\": {\"p\": {\"direction\": \"input\", \"bits\": 2}}}}}",
         "n.json:1: not a yosys netlist: the bits of port \"p\" are no array"},
        {"{\"modules\": {\"m\": {\"ports\": {\"p\": {\"direction\": \"input\", \"bits\": "
         "[[2]]}}}}}",
         "n.json:1: not a yosys netlist: port bits must be numbers"},
        // A net number the reader cannot hold is refused, not cut to another net's.
        {"{\"modules\": {\"m\": {\"ports\": {\"p\": {\"direction\": \"input\", \"bits\": "
         "[4294967298]}}}}}",
         "n.json:1: not a yosys netlist: port bit 4294967298 is no net number"},
        {"{\"modules\": {\"m\": {\"ports\": {\"p\": {\"direction\": \"input\", \"bits\": "
         "[-3]}}}}}",
         "n.json:1: not a yosys netlist: port bit -3 is no net number"},
        {"{\"modules\": {}}",
         "n.json: no top module: the netlist has no module that is no black box"},
        {"{\"modules\": {\"a\": {\"attributes\": {\"top\": \"1\"}}, \"b\": {\"attributes\": "
         "{\"top\": \"1\"}}}}",
         "n.json: no single top module: a and b are both marked top"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh design for each case, so no case sees ports left by another.
        Design design;
        std::string error;
        EXPECT_FALSE(Read(c.json, design, error));
        // rfind with position 0 is a starts-with test. For malformed JSON the detail after the
        // prefix is left open.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        // Each refusal must fit on one line of output.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    Design design;
    std::string error;
    // A file that cannot be opened is reported with its path and the system's text for the
    // failure.
    EXPECT_FALSE(VnTool::ReadYosysPortsFile("/nonexistent/top.json", design, error));
    EXPECT_EQ(error, "/nonexistent/top.json: cannot open: No such file or directory");
}

// The cells that decide where a pad goes, as yosys writes them: the pad connection among
// others, parameters before or after it.
TEST(YosysPorts, PadCellsSayWhatEachPortsPadMustBe) {
    // Pads are tied to ports by net number. ref's net 2 is the pad pin of the pad PLL, gb's net 3
    // is the pin of a global-buffer pad, nets 4 to 6 are the LED driver's RGB0 to RGB2, lv's net 7
    // is the pin of an SB_IO with an LVDS standard, and od's net 8 is the pin of SB_IO_OD. plain's
    // net 9 goes only to the REFERENCECLK of the two core PLLs.
    const char netlist[] = R"({"modules": {"top": {
      "attributes": {"top": "00000000000000000000000000000001"},
      "ports": {"ref": {"direction": "input", "bits": [2]},
                "gb": {"direction": "input", "bits": [3]},
                "rgb": {"direction": "output", "bits": [4, 5, 6]},
                "lv": {"direction": "input", "bits": [7]},
                "od": {"direction": "inout", "bits": [8]},
                "plain": {"direction": "input", "bits": [9]}},
      "cells": {
        "pll": {"type": "SB_PLL40_2F_PAD", "parameters": {"DIVF": "0111111"},
                "connections": {"PACKAGEPIN": [2], "PLLOUTGLOBALA": [20]}},
        "g": {"type": "SB_GB_IO", "connections": {"PACKAGE_PIN": [3], "GLOBAL_BUFFER_OUTPUT": [21]}},
        "drv": {"type": "SB_RGBA_DRV", "connections": {"RGB0": [4], "RGB1": [5], "RGB2": [6],
                "RGB0PWM": [22]}},
        "l": {"type": "SB_IO", "connections": {"PACKAGE_PIN": [7], "D_IN_0": [23]},
              "parameters": {"IO_STANDARD": "SB_LVDS_INPUT", "PIN_TYPE": "000001"}},
        "o": {"type": "SB_IO_OD", "connections": {"PACKAGEPIN": [8]}},
        "fast": {"type": "SB_PLL40_2F_CORE", "connections": {"REFERENCECLK": [9]}},
        "slow": {"type": "SB_PLL40_CORE", "connections": {"REFERENCECLK": [9]}}
      }}}})";
    Design design;
    std::string error;
    ASSERT_TRUE(Read(netlist, design, error)) << error;
    auto ports = ByName(design);
    using VnTool::PadUse;
    EXPECT_EQ(ports["ref"]->padUse, PadUse::PllInput);
    EXPECT_EQ(ports["ref"]->padCell, "SB_PLL40_2F_PAD");
    EXPECT_EQ(ports["gb"]->padUse, PadUse::GlobalBuffer);
    EXPECT_TRUE(ports["gb"]->clock);
    EXPECT_TRUE(ports["gb"]->readsPad); // through its global buffer only
    for (int i = 0; i < 3; ++i) {
        const auto* led = ports["rgb[" + std::to_string(i) + "]"];
        EXPECT_EQ(led->padUse, PadUse::LedDriver);
        // padIndex follows the RGB pin number, RGB0 to RGB2, not the order of the bits in the
        // port.
        EXPECT_EQ(led->padIndex, i);
    }
    EXPECT_EQ(ports["lv"]->padUse, PadUse::Differential);
    EXPECT_EQ(ports["od"]->padUse, PadUse::OpenDrain);
    EXPECT_EQ(ports["lv"]->ioStandard, "SB_LVDS_INPUT");
    EXPECT_EQ(ports["od"]->ioStandard, ""); // the cell after lv does not inherit its standard
    // Feeding core PLLs through REFERENCECLK does not make them the port's pad cell.
    EXPECT_EQ(ports["plain"]->padCell, "");
    EXPECT_EQ(design.padPlls, 1);
    // Two counts here, pll and fast: the two cells with the 2F type, one pad and one core.
    EXPECT_EQ(design.twoOutputPlls, 2);
    EXPECT_TRUE(design.ledDriver);
    // corePlls holds fast and slow, the core PLLs in cell order; the pad PLL is counted only in
    // padPlls.
    ASSERT_EQ(design.corePlls.size(), 2u);
    EXPECT_EQ(design.corePlls[0].cell, "fast");
    EXPECT_TRUE(design.corePlls[0].twoOutputs);
    EXPECT_EQ(design.corePlls[1].type, "SB_PLL40_CORE");
    EXPECT_FALSE(design.corePlls[1].twoOutputs);
}

// Whether the design reads a pad is what its pad cell's outputs say, not the port's
// direction; the pull-up is the cell's, whichever way yosys wrote it.
TEST(YosysPorts, PadCellsSayWhetherThePadIsReadAndPulledUp) {
    Design design;
    std::string error;
    // Traced: k reads its pad through D_IN_0, has PULLUP as a 32-digit string and PIN_TYPE
    // "000001". i has D_IN_0 tied to the constant "x" and PULLUP as the number 1, and its PIN_TYPE
    // contains an x. o is an open-drain cell whose DIN1 is connected. q drives D_OUT_0 only. plain
    // has no pad cell at all.
    ASSERT_TRUE(Read(R"({"modules": {"top": {
      "ports": {"key": {"direction": "input", "bits": [10]},
                "io": {"direction": "inout", "bits": [11]},
                "od": {"direction": "output", "bits": [8]},
                "out": {"direction": "output", "bits": [12]},
                "plain": {"direction": "inout", "bits": [9]}},
      "cells": {
        "k": {"type": "SB_IO", "parameters": {"PULLUP": "00000000000000000000000000000001",
                                              "PIN_TYPE": "000001"},
              "connections": {"PACKAGE_PIN": [10], "D_IN_0": [24]}},
        "i": {"type": "SB_IO", "parameters": {"PULLUP": 1, "PIN_TYPE": "10100x"},
              "connections": {"PACKAGE_PIN": [11], "D_IN_0": ["x"], "D_OUT_0": [25]}},
        "o": {"type": "SB_IO_OD", "connections": {"PACKAGEPIN": [8], "DIN1": [26]}},
        "q": {"type": "SB_IO", "connections": {"D_OUT_0": [27], "PACKAGE_PIN": [12]}}
      }}}})",
                     design, error))
        << error;
    auto ports = ByName(design);
    // A pullup of -1 means no pad cell was found, and 0 means a cell without PULLUP. A pinType of
    // -1 means no PIN_TYPE value could be taken.
    struct Want {
        const char* port;
        bool reads;
        int pullup;
        int pinType;
    };
    for (const Want& w :
         {Want{"key", true, 1, 1}, Want{"io", false, 1, -1}, Want{"od", true, 0, -1},
          Want{"out", false, 0, -1}, Want{"plain", true, -1, -1}}) {
        SCOPED_TRACE(w.port);
        EXPECT_EQ(ports[w.port]->readsPad, w.reads);
        EXPECT_EQ(ports[w.port]->cellPullup, w.pullup);
        EXPECT_EQ(ports[w.port]->pinType, w.pinType);
    }
}

// A bit index is named in the constraint file: one that does not fit an int would wrap
// round into the name of another bit.
TEST(YosysPorts, AnOffsetBeyondTheIndicesAConstraintCanNameIsRefused) {
    // With two bits the last index is offset + 1. From 2147483647 that is 2147483648, which an int
    // cannot hold. -2147483649 is already below the smallest int, and the first two values are
    // larger still.
    for (const char* offset :
         {"9223372036854775807", "18446744073709551615", "2147483647", "-2147483649"}) {
        // The offset is spliced in unquoted, so it reaches the reader as a JSON number.
        std::string netlist = std::string(R"({"modules": {"top": {"ports": {)") +
                              R"("d": {"direction": "input", "bits": [2, 3], "offset": )" + offset +
                              "}}}}}";
        Design design;
        std::string error;
        EXPECT_FALSE(Read(netlist, design, error)) << offset;
        EXPECT_NE(error.find("beyond the indices a constraint can name"), std::string::npos)
            << error;
    }
    Design design;
    std::string error;
    ASSERT_TRUE(Read(R"({"modules": {"top": {"ports": {"d": {"direction": "input", )"
                     R"("bits": [2, 3], "offset": 2147483646}}}}})",
                     design, error))
        << error;
    // From offset 2147483646, the second bit's index is 2147483646 + 1 = 2147483647, the largest
    // int, so the port is accepted.
    EXPECT_EQ(design.ports[1].name, "d[2147483647]");
}

} // namespace
