//===-- tests/board/PinCsvTest.cpp - the plan as RFC 4180 CSV, and tables read back ---===//
#include "PinCsv.h"
#include "BoardTestSupport.h"

#include <gtest/gtest.h>

namespace {

using BoardTest::DesignOf;
using BoardTest::OneK;

// A field is quoted when it holds a comma, a quote or a line break, and inner quotes are doubled;
// the empty field stays bare. Parsing the record twice over proves that the CRLF inside
// "two\r\nlines" stays in its field, so exactly two records come back.
TEST(Csv, QuotesWhatNeedsQuotingAndReadsItBack) {
    std::vector<std::string> fields = {"plain", "a,b", "say \"hi\"", "two\r\nlines", "", "x"};
    std::string record = VnTool::CsvRecord(fields);
    EXPECT_EQ(record, "plain,\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\",,x\r\n");
    std::vector<std::vector<std::string>> records;
    std::string error;
    ASSERT_TRUE(VnTool::ParseCsv(record + record, "t.csv", records, error)) << error;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1], fields);
    // A record of one empty field is not a blank line.
    ASSERT_TRUE(VnTool::ParseCsv(VnTool::CsvRecord({""}), "t.csv", records, error));
    // ParseCsv replaces the vector's contents rather than appending: the two records left from the
    // call above are gone.
    EXPECT_EQ(records, std::vector<std::vector<std::string>>{{""}});

    // LF line ends, a byte-order mark, blank lines, a last line without an end.
    ASSERT_TRUE(
        VnTool::ParseCsv("\xEF\xBB\xBFpin,net\n\n12,/LED0\n\"13\",\"\"", "t.csv", records, error));
    // The byte-order mark is stripped from the first field and the blank line gives no record. The
    // quoted "13" and "" read as plain text, and the last line counts without an ending.
    std::vector<std::vector<std::string>> expected = {{"pin", "net"}, {"12", "/LED0"}, {"13", ""}};
    EXPECT_EQ(records, expected);
}

TEST(Csv, MalformedQuotingIsRefusedWithItsLine) {
    std::vector<std::vector<std::string>> records;
    std::string error;
    EXPECT_FALSE(VnTool::ParseCsv("a,b\n\"open,c\nd\n", "t.csv", records, error));
    EXPECT_EQ(error, "t.csv:2: the quoted field opened here never closes");
    EXPECT_FALSE(VnTool::ParseCsv("a,b\nc,d\"e\n", "t.csv", records, error));
    EXPECT_EQ(error, "t.csv:2: a quote inside a field that is not quoted as a whole");
    EXPECT_FALSE(VnTool::ParseCsv("\"a\"b,c\n", "t.csv", records, error));
    EXPECT_EQ(error, "t.csv:1: text after a quoted field's closing quote");
}

// The bus ports come from DesignOf, so led[0] and led[1] are bits of a 4-wide bus, and every port
// is an output unless a test changes it. Pcf and Rows report a parse failure through EXPECT, so
// the test goes on with whatever was read.
class PlanTable : public ::testing::Test {
protected:
    VnTool::Design design = DesignOf({"clk", "led[0]", "led[1]", "spare"});
    VnTool::PcfFile Pcf(const std::string& text) {
        VnTool::PcfFile pcf;
        std::string error;
        EXPECT_TRUE(pcf.Parse(text, "top.pcf", error)) << error;
        return pcf;
    }
    std::vector<std::vector<std::string>> Rows(const std::string& csv) {
        std::vector<std::vector<std::string>> rows;
        std::string error;
        EXPECT_TRUE(VnTool::ParseCsv(csv, "out.csv", rows, error)) << error;
        return rows;
    }
};

TEST_F(PlanTable, OneRowPerPortWithWhatThePinIs) {
    // 21 drives a global buffer; 1 and 2 are the two blocks of one bank-3 tile, an LVDS
    // pair; 99 is on the right edge. The clock is an input, which takes the pull-up.
    design.ports[0].direction = VnTool::PortDirection::Input;
    design.ports[0].readsPad = true;
    auto pcf = Pcf("set_io -pullup yes clk 21\nset_io led[0] 1\n"
                   "set_io led[1] 99\n");
    // The header row comes from PlanCsvColumns, then one row per port in design order. The
    // unplaced spare gets an empty pin, and its last column mentions the port.
    auto rows = Rows(VnTool::PlanCsv(OneK(), design, "top.json", pcf));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], VnTool::PlanCsvColumns());
    std::vector<std::string> clk = {"clk", "input", "21",  "3",         "0",  "8",
                                    "1",   "yes",   "yes", "SB_LVCMOS", "22", ""};
    EXPECT_EQ(rows[1], clk);
    std::vector<std::string> led0 = {"led[0]", "output", "1", "3",         "0", "14",
                                     "1",      "no",     "",  "SB_LVCMOS", "2", ""};
    EXPECT_EQ(rows[2], led0);
    std::vector<std::string> led1 = {"led[1]", "output", "99", "1",         "13", "12",
                                     "1",      "no",     "",   "SB_LVCMOS", "",   ""};
    EXPECT_EQ(rows[3], led1);
    EXPECT_EQ(rows[4][0], "spare");
    EXPECT_EQ(rows[4][2], "");
    EXPECT_NE(rows[4][11].find("spare"), std::string::npos) << rows[4][11];
}

// The rebuilt pcf lacks the "# by hand" line, yet it gives a byte-identical table, so comments in
// the constraint file never reach the CSV.
TEST_F(PlanTable, RoundTripThroughThePlan) {
    auto pcf = Pcf("# by hand\nset_io clk 21\nset_io led[0] 1\nset_io led[1] 99\n");
    std::string csv = VnTool::PlanCsv(OneK(), design, "top.json", pcf);
    VnTool::CsvTable table;
    std::string error;
    ASSERT_TRUE(VnTool::ReadPinCsv(csv, "plan.csv", table, error)) << error;
    EXPECT_FALSE(table.netList);
    VnTool::PcfFile rebuilt;
    // Ports with an empty pin are skipped, so spare stays unassigned in the rebuilt file just as
    // in the original.
    for (const auto& [port, pin] : table.assignments) {
        if (!pin.empty()) {
            rebuilt.Assign(port, pin);
        }
    }
    EXPECT_EQ(VnTool::PlanCsv(OneK(), design, "top.json", rebuilt), csv);
}

// A two-column table is read as a net list whether or not it has a header. With the "Net,Pin"
// header, the columns follow it, and the quoted "/a,b" keeps its comma.
TEST(PinList, TwoColumnsWithOrWithoutAHeader) {
    VnTool::CsvTable table;
    std::string error;
    ASSERT_TRUE(VnTool::ReadPinCsv("Net,Pin\n/LED0,99\n\"/a,b\",98\n", "l.csv", table, error))
        << error;
    EXPECT_TRUE(table.netList);
    ASSERT_EQ(table.nets.size(), 2u);
    EXPECT_EQ(table.nets[1].pin, "98");
    EXPECT_EQ(table.nets[1].net, "/a,b");
    // With no header, the first column is taken as the pin. The table is replaced, not extended,
    // so two nets remain.
    ASSERT_TRUE(VnTool::ReadPinCsv("99,/LED0\r\n98,/LED1\r\n", "l.csv", table, error)) << error;
    ASSERT_EQ(table.nets.size(), 2u);
    EXPECT_EQ(table.nets[0].pin, "99");
    // Three columns fit neither a plan table nor a pin list, and empty input is refused as well.
    EXPECT_FALSE(VnTool::ReadPinCsv("a,b,c\n1,2,3\n", "l.csv", table, error));
    EXPECT_NE(error.find("neither a plan table"), std::string::npos);
    EXPECT_FALSE(VnTool::ReadPinCsv("", "l.csv", table, error));
}

} // namespace
