//===-- bench/BenchMain.cpp - runs the suite and prints the verdict table -------===//
//
// Every measurement is compared with its baseline measured in the same run, so the
// verdicts hold on any machine; no absolute time is ever a target (byte counts are, as
// they do not depend on the machine). The repetitions are dealt into three runs of the
// whole table; within a run the fastest repetition counts, and a goal is met only when
// it is met in all three.
//
//   venlomer_bench [--tiny] [Google Benchmark flags]
//
//===------------------------------------------------------------------------------===//
#include "Harness.h"
#include "Machine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace VnBench {

namespace {
Sizes g_sizes;
}

const Sizes& GetSizes() {
    return g_sizes;
}

namespace {

// A verdict holds only when it holds in every one of the kRuns runs.
constexpr double kNone = std::numeric_limits<double>::infinity();

// Collects one value per benchmark and run: ns per item, or bytes per object where
// reported. Within a run the fastest repetition counts (noise on a shared machine only
// ever adds).
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) {
                continue;
            }
            const std::string& name = run.run_name.function_name;
            auto keep = [&](double value, const char* unit) {
                auto [at, added] = m_values.try_emplace(name, Value{{kNone, kNone, kNone}, unit});
                double& slot =
                    at->second.runs[static_cast<std::size_t>(run.repetition_index % kRuns)];
                slot = std::min(slot, value);
            };
            if (auto bytes = run.counters.find("bytes_per_object"); bytes != run.counters.end()) {
                keep(bytes->second.value, "B/obj");
            } else if (auto rate = run.counters.find("items_per_second");
                       rate != run.counters.end() && rate->second.value > 0) {
                keep(1e9 / rate->second.value, "ns/item");
            }
        }
    }

    struct Value {
        std::array<double, kRuns> runs;
        const char* unit;
    };
    const Value* Find(const std::string& name) const {
        auto found = m_values.find(name);
        return found == m_values.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, Value> m_values;
};

// A goal is a target the library must meet. A reference row gives context. A bound row
// is the least work the documented behaviour forces on the goal above it, measured on
// its own: when the bound alone exceeds the goal's limit, no implementation of that
// behaviour can meet the goal on this machine, and the goal says so.
enum class Kind { Goal, Reference, Bound };

struct Target {
    Kind kind;
    const char* measurement;
    const char* ours;
    const char* baseline;
    double limit; // ours / baseline must not exceed this (for a bound: its goal's limit);
                  // without a baseline, ours itself must not

    const char* wording;
    const char* oursPlus = nullptr; // added to ours, for a bound made of two parts
    double oursTimes = 1.0;         // ours counted this many times
};

const Target kTargets[] = {
    {Kind::Goal, "GetPropertyByName, 16 props, shared list", "lookup/ours", "lookup/floor", 3.0,
     "within 3x of floor"},
    {Kind::Goal, "GetPropertyByName, 16 props, shared list", "lookup/ours",
     "lookup/bag_unordered_map", 0.5, ">= 2x faster than bag"},
    {Kind::Reference, "  (a counted copy alone: AddRef + Release)", "reference/counted_copy",
     "lookup/bag_unordered_map", 0, "share of the bag's look-up"},
    {Kind::Reference, "  (the name's position alone, no copy)", "reference/position_only",
     "lookup/bag_unordered_map", 0, "share of the bag's look-up"},
    {Kind::Bound, "  bound: position + counted copy", "reference/position_only",
     "lookup/bag_unordered_map", 0.5, "the least a look-up does, vs bag", "reference/counted_copy"},
    {Kind::Goal, "bytes per device resource, 8 props", "bytes/ours", "bytes/bag_unordered_map", 0.6,
     "<= 0.6x of bag"},
    {Kind::Goal, "FindItr 1M resources, int, exact", "search_int/finditr", "search_int/hand_loop",
     2.0, "within 2x of hand loop"},
    {Kind::Goal, "FindItr 1M resources, int, exact", "search_int/finditr", "search_int/bags",
     1.0 / 3.0, ">= 3x faster than bags"},
    {Kind::Reference, "  (one counted copy per holder, in cache)", "reference/counted_copy",
     "search_int/bags", 0, "GetPropertyByName's reference, vs bags"},
    {Kind::Bound, "  bound: list step, 2 calls, counted copy", "search_int/bound",
     "search_int/bags", 1.0 / 3.0, "the least a search does per holder"},
    {Kind::Goal, "FindItr 1M resources, MATCH_REGEXP", "search_regex/finditr_regexp",
     "search_regex/finditr_icase_substring", 3.0, "within 3x of icase|substring"},
    {Kind::Goal, "FindItr 1M resources, MATCH_REGEXP", "search_regex/finditr_regexp",
     "search_regex/bags_std_regex_per_item", 0.1, ">= 10x faster than std::regex per item"},
    {Kind::Goal, "FindItr 1M resources, MATCH_REGEXP", "search_regex/finditr_regexp",
     "search_regex/bags_std_regex_once", 0.5, ">= 2x faster than std::regex once"},
    {Kind::Goal, "FindItr 1M resources, MATCH_REGEXP", "search_regex/finditr_regexp",
     "search_regex/re2_names", 3.0, "within 3x of RE2 on bare names"},
    {Kind::Goal, "selection: select, remove in random order", "selection/ours_large",
     "selection/ours_small", 2.0, "per holder: 1M within 2x of 10k"},
    {Kind::Reference, "  (baseline std::list, quadratic)", "selection/list_medium",
     "selection/list_small", 0, "for reference"},
    {Kind::Bound, "  bound: two bare lists at 1M", "reference/list_unlink_large",
     "selection/ours_small", 2.0, "append+unlink in both, vs ours at 10k", nullptr, 2.0},
    // The million holders' pass faults in fresh memory, as an editor's first selection
    // does; the ten thousand reuse what the pass before left mapped.
    {Kind::Goal, "selection: select from empty, fresh memory", "select_from_empty/large",
     "select_from_empty/small", 3.0, "per holder: 1M within 3x of 10k"},
    {Kind::Reference, "  (the two bare lists alone, fresh memory)",
     "reference/two_lists_from_empty_large", "select_from_empty/small", 0,
     "1M appended to each, vs ours at 10k"},
    {Kind::Goal, "selection index bytes per listed item", "bytes/selection_index_per_listed",
     nullptr, 24.0, "<= 24 B at every size swept"},
    {Kind::Reference, "  (bytes per selected holder, lists+index)", "bytes/selection_per_holder",
     "bytes/two_bare_lists", 0, "vs the two bare lists alone"},
    {Kind::Goal, "highlight: add, remove in random order", "highlight/ours_large",
     "highlight/ours_small", 2.0, "per resource: 1M within 2x of 10k"},
    {Kind::Reference, "  (bare std::list: append, unlink by iter)", "reference/list_unlink_large",
     "reference/list_unlink_small", 0, "the documented list alone, 1M vs 10k"},
    {Kind::Bound, "  bound: one bare list at 1M", "reference/list_unlink_large",
     "highlight/ours_small", 2.0, "append+unlink in it, vs ours at 10k"},
    {Kind::Goal, "highlight index bytes per listed item", "bytes/highlight_index_per_listed",
     nullptr, 24.0, "<= 24 B at every size swept"},
    {Kind::Goal, "tree of siblings: build, walk, copy, destroy", "tree_siblings/large",
     "tree_siblings/small", 2.0, "per node: 1M within 2x of 10k"},
    {Kind::Goal, "tree chain: build, walk, copy, destroy", "tree_chain/large", "tree_chain/small",
     2.0, "per node: 1M within 2x of 10k"},
    {Kind::Goal, "GetTileSiteColor on a known name", "colour/GetTileSiteColor",
     "colour/unordered_map", 2.0, "within 2x of map, by-value name"},
    {Kind::Goal, "generic holder, 16 int props: heap bytes", "bytes/generic_16", nullptr, 1300.0,
     "<= 1300 B, properties included"},
    {Kind::Goal, "generic holder, 16 int props: build", "generic/build_ours_16",
     "generic/build_bags_16", 1.0, "no slower than a bag of 16"},
    {Kind::Reference, "  (the same build, absolute)", "generic/build_ours_16", nullptr, 1500.0,
     "1500 ns on the reference machine"},
    {Kind::Reference, "ports of a 100 MB yosys netlist: time", "design/ports_100mb",
     "design/read_bytes_100mb", 0, "vs reading its bytes"},
    {Kind::Goal, "  its peak memory growth (streamed)", "design/ports_100mb_peak", nullptr,
     64.0 * 1024 * 1024, "<= 64 MiB for a 100 MB file"},
    {Kind::Reference, "reading the 8k chip database (38 MB): time", "chipdb/read_8k",
     "chipdb/read_bytes_8k", 0, "vs reading its bytes"},
    // Twice the file: the tiles and pins kept are far smaller than their text, so more
    // than that means the text or a copy of it is held whole.
    {Kind::Goal, "  its peak memory growth", "chipdb/read_8k_peak", nullptr, 76.0 * 1024 * 1024,
     "<= 76 MiB, 2x the 38 MB file"},
    {Kind::Goal, "reading an NGD of 100k designs, views, props", "ngd/read_100k", "ngd/read_10k",
     2.0, "per design: 100k within 2x of 10k"},
    {Kind::Goal, "  its peak memory growth per design", "ngd/read_100k_peak", "ngd/read_10k_peak",
     2.0, "per design: 100k within 2x of 10k"},
    {Kind::Reference, "  (its peak memory growth per design, bytes)", "ngd/read_100k_peak", nullptr,
     0, "at 100k"},
    // The pin tools as programs on the 8k in ct256, from start to exit. Linear: four times
    // the bits take about four times as long (less, for the fixed start); a quadratic
    // check takes sixteen.
    {Kind::Goal, "pins check, ports of 40k bits vs 10k", "pins/check_40k", "pins/check_10k", 6.0,
     "<= 6x for 4x the bits (linear)"},
    {Kind::Reference, "  (ports of 20k bits vs 10k)", "pins/check_20k", "pins/check_10k", 0,
     "for reference"},
    {Kind::Goal, "pins check, one port of 1M bits", "pins/check_1m", nullptr, 2e9, "<= 2 s"},
    {Kind::Goal, "pins check, 1000 ports, 2000-line board file", "pins/check_board_1000", nullptr,
     2e7, "<= 20 ms"},
    {Kind::Bound, "  bound: the program started and ended", "pins/start", nullptr, 2e7,
     "venlomer --help, to its exit"},
    {Kind::Reference, "  (the same, nothing kept of the chip database)",
     "pins/check_board_1000_unkept", nullptr, 0, "a package's first check"},
    {Kind::Goal, "pins check, 1000 ports, 2000-line board file", "pins/check_board_1000",
     "pins/nextpnr_board_1000", 0.05, "<= 0.05x nextpnr-ice40 to its verdict"},
    {Kind::Bound, "  bound: the program started and ended", "pins/start", "pins/nextpnr_board_1000",
     0.05, "venlomer --help, vs nextpnr-ice40"},
    {Kind::Goal, "pins assign --auto, one port of 4M bits", "pins/assign_auto_4m",
     "pins/read_ports_4m", 2.0, "refused within 2x of reading its ports"},
    {Kind::Goal, "  its netlist read: peak above the ports", "pins/read_ports_4m_peak", nullptr,
     64.0 * 1024 * 1024, "<= 64 MiB"},
    {Kind::Goal, "constraint file, 2 MiB of empty lines: peak", "pcf/read_empty_2mib_peak", nullptr,
     38.0 * 1024 * 1024, "<= 38 MiB, 3x the file + 32 MiB"},
    {Kind::Goal, "constraint file, 16 MiB of empty lines: peak", "pcf/read_empty_16mib_peak",
     nullptr, 80.0 * 1024 * 1024, "<= 80 MiB, 3x the file + 32 MiB"},
    {Kind::Goal, "constraint file, 2 MiB of board lines: peak", "pcf/read_real_2mib_peak", nullptr,
     38.0 * 1024 * 1024, "<= 38 MiB, 3x the file + 32 MiB"},
    {Kind::Goal, "constraint file, 16 MiB of board lines: peak", "pcf/read_real_16mib_peak",
     nullptr, 80.0 * 1024 * 1024, "<= 80 MiB, 3x the file + 32 MiB"},
    // The same 64 ports either way: the peak follows them, not the blanks.
    {Kind::Goal, "netlist with 500 MiB of blanks: peak", "design/ports_spacious_500mib_peak",
     nullptr, 8.0 * 1024 * 1024, "<= 8 MiB, as without them"},
    {Kind::Reference, "  (the same ports without the blanks)", "design/ports_spacious_0mib_peak",
     nullptr, 0, "peak"},
    {Kind::Reference, "20 MB project description, host lookup: time", "project/lookup_20mb",
     "project/read_bytes_20mb", 0, "vs reading its bytes"},
    // The bound the tool's process test holds the whole run to: three times the text and a
    // fixed allowance for the program and its components.
    {Kind::Goal, "  its peak memory growth", "project/lookup_20mb_peak", nullptr,
     92.0 * 1024 * 1024, "<= 92 MiB, 3x the 20 MB file + 32 MiB"},
};

struct Row {
    const Target* target;
    std::array<double, kRuns> ours{kNone, kNone, kNone};
    std::array<double, kRuns> baseline{kNone, kNone, kNone};
    const char* unit = "ns";
    bool measured = false;

    bool HasBaseline() const { return target->baseline != nullptr; }
    // ours over baseline in run r (ours alone without a baseline); NaN when not measured.
    double Ratio(std::size_t r) const {
        if (ours[r] == kNone || baseline[r] == kNone) {
            return std::numeric_limits<double>::quiet_NaN();
        }
        return HasBaseline() ? ours[r] / baseline[r] : ours[r];
    }
    // Within the limit in every run measured (at least one).
    bool WithinLimit() const { return Measured() > 0 && Count(&Row::Beyond) == 0; }
    bool BeyondLimitInEveryRun() const {
        return Measured() > 0 && Count(&Row::Beyond) == Measured();
    }
    bool Beyond(double ratio) const { return ratio > target->limit; }
    static bool Any(const Row&, double) { return true; }
    // The runs measured whose ratio satisfies test.
    template <class Test> int Count(Test test) const {
        int n = 0;
        for (std::size_t r = 0; r < kRuns; ++r) {
            const double v = Ratio(r);
            n += v == v && std::invoke(test, *this, v) ? 1 : 0;
        }
        return n;
    }
    int Measured() const { return Count(&Row::Any); }
    static double Best(const std::array<double, kRuns>& values) {
        return *std::min_element(values.begin(), values.end());
    }
};

Row Measure(const Target& t, const CollectingReporter& results) {
    Row row{&t};
    const auto* ours = results.Find(t.ours);
    const auto* plus = t.oursPlus != nullptr ? results.Find(t.oursPlus) : nullptr;
    const auto* base = t.baseline != nullptr ? results.Find(t.baseline) : nullptr;
    if (ours == nullptr || (t.baseline != nullptr && base == nullptr) ||
        (t.oursPlus != nullptr && plus == nullptr)) {
        return row;
    }
    for (std::size_t r = 0; r < kRuns; ++r) {
        row.ours[r] = ours->runs[r] * t.oursTimes + (plus != nullptr ? plus->runs[r] : 0);
        row.baseline[r] = base != nullptr ? base->runs[r] : 1.0;
    }
    row.unit = ours->unit[0] == 'B' ? "B" : "ns";
    row.measured = row.Measured() > 0;
    return row;
}

// A figure in the largest unit that keeps it readable in its column: times of a whole
// file's read run to hundreds of millions of ns, peaks of memory to tens of millions of B.
std::string Quantity(double value, const char* unit, int width) {
    char text[32];
    const bool bytes = unit[0] == 'B';
    if (bytes && value >= 1024.0 * 1024) {
        std::snprintf(text, sizeof text, "%*.1f MiB", width - 4, value / (1024.0 * 1024));
    } else if (!bytes && value >= 1e6) {
        std::snprintf(text, sizeof text, "%*.1f ms", width - 3, value / 1e6);
    } else {
        std::snprintf(text, sizeof text, "%*.1f %-2s", width - 3, value, unit);
    }
    return text;
}

std::string FormatRatios(const Row& row) {
    std::string text;
    for (std::size_t r = 0; r < kRuns; ++r) {
        char cell[16];
        const double v = row.Ratio(r);
        if (v == v && !row.HasBaseline() && row.unit[0] == 'B' && v >= 1024.0 * 1024) {
            // No baseline: the "ratio" is the figure itself.
            std::snprintf(cell, sizeof cell, "%5.1fMi", v / (1024.0 * 1024));
        } else if (v == v && !row.HasBaseline() && row.unit[0] == 'n' && v >= 1e6) {
            std::snprintf(cell, sizeof cell, "%5.0fms", v / 1e6);
        } else if (v == v) {
            std::snprintf(cell, sizeof cell, v < 100 ? "%7.3f" : "%7.0f", v);
        } else {
            std::snprintf(cell, sizeof cell, "%7s", "-");
        }
        text += cell;
    }
    return text;
}

int PrintTable(const CollectingReporter& results, const std::string& loadBefore) {
    std::vector<Row> rows;
    for (const Target& t : kTargets) {
        rows.push_back(Measure(t, results));
    }
    std::printf("\nCPU: %s, %ld logical CPUs\n", CpuModel().c_str(), LogicalCpus());
    std::printf("load average (1, 5, 15 min): %s before, %s after\n", loadBefore.c_str(),
                LoadAverage().c_str());
    std::printf("ratios of %d interleaved runs; a goal is met only when it is met in each\n",
                kRuns);
    std::printf("\n%-46s %12s %12s  %-21s  %-36s %s\n", "measurement", "ours", "baseline",
                "ratio per run", "target", "verdict");
    int missed = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const Target& t = *row.target;
        if (!row.measured) {
            std::printf("%-46s %12s %12s  %-21s  %-36s %s\n", t.measurement, "-", "-", "-",
                        t.wording, "not measured");
            missed += t.kind == Kind::Goal ? 1 : 0;
            continue;
        }
        const char* verdict = "-";
        if (t.kind == Kind::Goal) {
            // A goal not met is out of reach when a bound row right below it exceeds the
            // limit in every run too.
            bool outOfReach = false;
            for (std::size_t j = i + 1; j < rows.size() && rows[j].target->kind != Kind::Goal;
                 ++j) {
                outOfReach = outOfReach || (rows[j].target->kind == Kind::Bound &&
                                            rows[j].measured && rows[j].BeyondLimitInEveryRun());
            }
            verdict = row.WithinLimit() ? "met"
                      : outOfReach      ? "NOT MET: bound below exceeds it"
                                        : "NOT MET";
            missed += row.WithinLimit() ? 0 : 1;
        } else if (t.kind == Kind::Bound) {
            verdict = row.WithinLimit()             ? "bound within the limit"
                      : row.BeyondLimitInEveryRun() ? "bound exceeds the limit"
                                                    : "bound exceeds it in some runs";
        }
        const std::string base =
            row.HasBaseline() ? Quantity(Row::Best(row.baseline), row.unit, 12) : "-";
        std::printf("%-46s %12s %12s  %-21s  %-36s %s\n", t.measurement,
                    Quantity(Row::Best(row.ours), row.unit, 12).c_str(), base.c_str(),
                    FormatRatios(row).c_str(), t.wording, verdict);
    }
    if (GetSizes().tiny) {
        std::printf(
            "(tiny sizes: the run checks that every benchmark works; ratios mean nothing)\n");
        return 0;
    }
    return missed == 0 ? 0 : 1;
}

} // namespace
} // namespace VnBench

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tiny") == 0) {
            VnBench::g_sizes = {1000, 100, 300, 100, 50, true};
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    VnBench::RegisterBaselines();
    VnBench::RegisterLibraryBenchmarks();
    VnBench::RegisterHolderBenchmarks();
    VnBench::RegisterDesignBenchmarks();
    VnBench::RegisterPinsBenchmarks();
    VnBench::CollectingReporter reporter;
    const std::string loadBefore = VnBench::LoadAverage();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return VnBench::PrintTable(reporter, loadBefore);
}
