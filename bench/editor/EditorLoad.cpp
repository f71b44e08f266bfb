//===-- bench/editor/EditorLoad.cpp - the editor's server under load ---------------===//
//
// The editor in-process on a loopback port, on the largest package and a generated design
// of 1,000 ports: 50 clients search at once for a while (no request may fail), then one
// client measures a search and an assignment with its checks on their own. Beside them,
// the opening of a design of 40,000 bits, and the memory of 1,000 undo steps on a 2 MB
// constraint file. Prints the rows of the benchmark table in its style: measurement,
// ours, per run, target, verdict.
//
// The editor's targets are milliseconds on the machine at hand, so unlike the library's
// rows these are absolute. The opening and the one-client percentiles are measured in
// three runs, and a goal is met only when it is met in each, as the library's table
// judges; ours is the worst run. The load is measured once: its percentiles come from
// thousands of requests already, and they have no target. Exit 1 when a request failed
// or a goal was not met.
//
//   venlomer_bench_editor --chipdb chipdb-8k.txt --package ct256 [--clients 50] [--seconds 10]
//
//===------------------------------------------------------------------------------===//
#include "ChipDb.h"
#include "Editor.h"
#include "Machine.h"
#include "PeakMemory.h"
#include "Server.h"

#include "Port/SafeFile.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Buses of 8 bits, as a board's data lines come: 125 of them are 1,000 ports.
constexpr int kBuses = 125;

std::string Design(int buses = kBuses, int width = 8) {
    std::string ports;
    int bit = 2;
    for (int bus = 0; bus < buses; ++bus) {
        std::string bits;
        for (int i = 0; i < width; ++i) {
            bits += (i == 0 ? "" : ", ") + std::to_string(bit++);
        }
        ports += std::string(bus == 0 ? "" : ",\n") + "\"d" + std::to_string(bus) +
                 "\": {\"direction\": \"" + (bus % 2 == 0 ? "input" : "output") +
                 "\", \"bits\": [" + bits + "]}";
    }
    return "{\"creator\": \"Yosys\", \"modules\": {\"top\": {\"attributes\": {\"top\": \"1\"}, "
           "\"ports\": {" +
           ports + "}, \"cells\": {}, \"netnames\": {}}}}";
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    std::size_t at =
        static_cast<std::size_t>(std::lround(p * static_cast<double>(values.size() - 1)));
    return values[std::min(at, values.size() - 1)];
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Browsers send without Nagle's delay; a client that waits for an acknowledgement
// before a request's body would measure its own 40 ms, not the editor.
void NoDelay(httplib::Client& client) {
    client.set_tcp_nodelay(true);
}

constexpr int kRuns = 3;
using Runs = std::array<double, kRuns>;

// A row of the table. A limit of 0 is a reference: measured, no target.
void Row(const char* what, const Runs& runs, int measured, double limit, int& missed) {
    char perRun[40] = "";
    double worst = 0;
    for (int r = 0; r < measured; ++r) {
        char cell[12];
        std::snprintf(cell, sizeof cell, "%7.2f", runs[static_cast<std::size_t>(r)]);
        std::strcat(perRun, cell);
        worst = std::max(worst, runs[static_cast<std::size_t>(r)]);
    }
    char target[40] = "-";
    const char* verdict = "-";
    if (limit > 0) {
        std::snprintf(target, sizeof target, "< %.0f ms in each run", limit);
        const bool met = worst < limit;
        verdict = met ? "met" : "NOT MET";
        missed += met ? 0 : 1;
    }
    std::printf("%-46s %9.2f ms %12s  %-21s  %-36s %s\n", what, worst, "-", perRun, target,
                verdict);
}

// The least work the documented behaviour forces on the goal above it, measured alone:
// when it exceeds the goal's limit in every run, no implementation meets that goal here.
void BoundRow(const char* what, const Runs& runs, double limit) {
    char perRun[40] = "";
    int beyond = 0;
    for (double run : runs) {
        char cell[12];
        std::snprintf(cell, sizeof cell, "%7.2f", run);
        std::strcat(perRun, cell);
        beyond += run >= limit ? 1 : 0;
    }
    char target[40];
    std::snprintf(target, sizeof target, "the goal's < %.0f ms", limit);
    std::printf("%-46s %9.2f ms %12s  %-21s  %-36s %s\n", what,
                *std::max_element(runs.begin(), runs.end()), "-", perRun, target,
                beyond == kRuns ? "bound exceeds the limit"
                : beyond > 0    ? "bound exceeds it in some runs"
                                : "bound within the limit");
}

const char* const kSearches[] = {
    R"({"property": "Bank", "value": "0", "flags": ["exact"]})",
    R"({"property": "Name", "value": "^[AB]1[0-9]$", "flags": ["regexp"]})",
    R"({"property": "X", "value": "20", "flags": ["within-5-percent"]})",
    R"({"property": "Name", "value": "d1", "flags": ["substring", "ignore-case"]})",
};

// Opens the editor and answers what the page asks first; the milliseconds it took.
double Open(VnTool::Editor& editor, const VnTool::EditorFiles& files) {
    auto opening = Clock::now();
    std::string error;
    if (!editor.Open(files, error)) {
        std::fprintf(stderr, "editor-load: %s\n", error.c_str());
        std::exit(1);
    }
    for (const char* path : {"/api/device", "/api/state", "/api/tree"}) {
        editor.Handle("GET", path, "");
    }
    return Ms(Clock::now() - opening);
}

// One client on its own, as a user's clicks come: the p99 of a search and of an
// assignment with its checks, each over `count` requests.
std::pair<double, double> OneClient(int port, int count, long& failures) {
    httplib::Client client("127.0.0.1", port);
    NoDelay(client);
    client.set_keep_alive(true);
    std::vector<double> search;
    std::vector<double> assign;
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        auto result = client.Post("/api/search", kSearches[i % 4], "application/json");
        search.push_back(Ms(Clock::now() - start));
        failures += !result || result->status != 200 ? 1 : 0;
    }
    const char* const pins[] = {"A1", "A2", "B3", "C3"};
    for (int i = 0; i < count; ++i) {
        std::string body = "{\"port\": \"d" + std::to_string(i % kBuses) + "[" +
                           std::to_string(i % 8) + "]\", \"pin\": \"" + pins[i % 4] + "\"}";
        auto start = Clock::now();
        auto result = client.Post("/api/assign", body, "application/json");
        assign.push_back(Ms(Clock::now() - start));
        // A pin still taken by another port is refused with 409: a check ran, which is
        // what is measured; anything else is a failure.
        failures += !result || (result->status != 200 && result->status != 409) ? 1 : 0;
        client.Post("/api/unassign", body, "application/json");
    }
    return {Percentile(search, 0.99), Percentile(assign, 0.99)};
}

// The least an assignment does besides its checks: the plan's unsaved text goes to the
// recovery file, written whole and synced, so that a crash loses nothing. The p99 of
// `count` such writes of a small plan's text.
double RecoveryWriteP99(const fs::path& dir, int count) {
    const std::string text = "set_io d0[0] A1\nset_io d0[1] A2\n";
    std::vector<double> times;
    std::string error;
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        if (!Port::WriteFileSafely((dir / "bound.pcf.recovery").string(), text, error)) {
            std::fprintf(stderr, "editor-load: %s\n", error.c_str());
            return -1;
        }
        times.push_back(Ms(Clock::now() - start));
    }
    return Percentile(times, 0.99);
}

// Three openings, each by an editor of its own.
Runs OpenRuns(const VnTool::EditorFiles& files) {
    Runs runs{};
    for (double& run : runs) {
        VnTool::Editor once;
        run = Open(once, files);
    }
    return runs;
}

// A board's constraint file of about 2 MB: the design's first ports on pins, and the
// board's pinout documented in comments, as hand-kept files grow.
void WriteLargePcf(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "set_io d0[0] A1\nset_io d0[1] B1\n";
    for (long i = 0; out.tellp() < 2000000; ++i) {
        out << "# J" << i / 40 << " pin " << i % 40 + 1 << ": net BRD_SIG" << i
            << ", series resistor R" << 100 + i << " 33R, length 41.5 mm, bank " << i % 4 << "\n";
    }
}

// The growth of the process's peak over 1,000 assignments, each an undo step, on a 2 MB
// file: each step keeps the lines it changed. The MiB, or a negative number when an
// assignment failed.
double UndoPeakMiB(const fs::path& dir, const std::string& chipDb, const std::string& package) {
    std::ofstream(dir / "undo.json") << Design();
    WriteLargePcf(dir / "undo.pcf");
    VnTool::EditorFiles files{
        (dir / "undo.json").string(), (dir / "undo.pcf").string(), {chipDb, package, ""}};
    VnTool::Editor editor;
    Open(editor, files);
    const double start = VnBench::ResetPeak();
    for (int step = 0; step < 1000; ++step) {
        const std::string body = std::string("{\"port\": \"d0[0]\", \"pin\": \"") +
                                 (step % 2 == 0 ? "A2" : "A1") + "\"}";
        if (editor.Handle("POST", "/api/assign", body).status != 200) {
            return -1;
        }
    }
    return VnBench::PeakMiB(start);
}

} // namespace

int main(int argc, char** argv) {
    std::string chipDb = "/usr/share/fpga-icestorm/chipdb/chipdb-8k.txt";
    std::string package = "ct256";
    int clients = 50;
    int seconds = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--chipdb") {
            chipDb = argv[i + 1];
        } else if (option == "--package") {
            package = argv[i + 1];
        } else if (option == "--clients") {
            clients = std::atoi(argv[i + 1]);
        } else if (option == "--seconds") {
            seconds = std::atoi(argv[i + 1]);
        }
    }
    const std::string loadBefore = VnBench::LoadAverage();
    fs::path dir = fs::temp_directory_path() / ("venlomer-editor-load-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // What the editor reads of the chip database is kept beside the inputs, not in the
    // user's cache folder, and kept before the first opening is timed, as after any
    // earlier command: the pins benchmark measures a package's first read on its own row.
    ::setenv("VENLOMER_CACHE_DIR", (dir / "kept").c_str(), 1);
    {
        VnTool::ChipDb db;
        std::string ignored;
        VnTool::ReadChipDbFile(chipDb, package, db, ignored);
    }
    std::ofstream(dir / "top.json") << Design();
    VnTool::EditorFiles files{
        (dir / "top.json").string(), (dir / "top.pcf").string(), {chipDb, package, ""}};

    const Runs ready = OpenRuns(files);
    std::ofstream(dir / "wide.json") << Design(2500, 16);
    const Runs wide = OpenRuns(
        {(dir / "wide.json").string(), (dir / "wide.pcf").string(), {chipDb, package, ""}});
    const double undoPeak = UndoPeakMiB(dir, chipDb, package);
    VnTool::Editor editor;
    Open(editor, files);

    VnTool::EditorServer server(editor);
    std::string error;
    std::string page =
        (fs::path(argv[0]).parent_path().parent_path() / "share" / "venlomer" / "editor").string();
    if (!server.Load(page, error) || !server.Bind(0, error)) {
        std::fprintf(stderr, "editor-load: %s\n", error.c_str());
        return 1;
    }
    std::thread serving([&] { server.Run(); });

    std::atomic<bool> stop{false};
    std::atomic<long> failures{0};
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(clients));
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", server.Port());
            NoDelay(client);
            client.set_read_timeout(std::chrono::seconds(10));
            auto& mine = latencies[static_cast<std::size_t>(c)];
            for (std::size_t i = static_cast<std::size_t>(c); !stop; ++i) {
                auto start = Clock::now();
                auto result = client.Post("/api/search", kSearches[i % 4], "application/json");
                mine.push_back(Ms(Clock::now() - start));
                if (!result || result->status != 200) {
                    if (failures++ < 3) {
                        std::fprintf(stderr, "editor-load: search failed: %s\n",
                                     result ? std::to_string(result->status).c_str()
                                            : httplib::to_string(result.error()).c_str());
                    }
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    stop = true;
    for (auto& thread : threads) {
        thread.join();
    }
    std::vector<double> loaded;
    for (const auto& mine : latencies) {
        loaded.insert(loaded.end(), mine.begin(), mine.end());
    }

    Runs search{};
    Runs assign{};
    Runs recovery{};
    long oneClientFailures = 0;
    for (std::size_t r = 0; r < kRuns; ++r) {
        std::tie(search[r], assign[r]) = OneClient(server.Port(), 400, oneClientFailures);
        recovery[r] = RecoveryWriteP99(dir, 400);
    }
    failures += oneClientFailures;
    server.Stop();
    serving.join();
    fs::remove_all(dir);

    std::printf("\nCPU: %s, %ld logical CPUs\n", VnBench::CpuModel().c_str(),
                VnBench::LogicalCpus());
    std::printf("load average (1, 5, 15 min): %s before, %s after\n", loadBefore.c_str(),
                VnBench::LoadAverage().c_str());
    std::printf("editor on %s %s, a design of 1000 ports; %d runs of 400 requests per "
                "percentile, ours the worst run; the load once, %d clients for %d s\n",
                fs::path(chipDb).filename().c_str(), package.c_str(), kRuns, clients, seconds);
    std::printf("\n%-46s %12s %12s  %-21s  %-36s %s\n", "measurement", "ours", "baseline",
                "per run", "target", "verdict");
    int missed = 0;
    Row("editor: open + first device, state, tree", ready, kRuns, 300, missed);
    Row("editor: search p99, one client", search, kRuns, 5, missed);
    Row("editor: assignment + checks p99, one client", assign, kRuns, 5, missed);
    BoundRow("  bound: the recovery file written, p99", recovery, 5);
    Row("editor: open, a design of 40k bits", wide, kRuns, 1000, missed);
    char what[64];
    std::snprintf(what, sizeof what, "editor: search p50 under load (%zu req.)", loaded.size());
    Row(what, {Percentile(loaded, 0.5)}, 1, 0, missed);
    Row("editor: search p99 under load", {Percentile(loaded, 0.99)}, 1, 0, missed);
    std::printf("%-46s %12ld %12s  %-21s  %-36s %s\n", "editor: failed requests", failures.load(),
                "-", "", "none", failures == 0 ? "met" : "NOT MET");
    // Memory, not time: measured once, as it does not depend on a neighbour's load.
    const bool undoMet = undoPeak >= 0 && undoPeak <= 64;
    std::printf("%-46s %9.1f MiB %12s  %-21s  %-36s %s\n",
                "editor: 1000 undo steps, 2 MB file: peak", undoPeak, "-", "", "<= 64 MiB",
                undoMet ? "met" : "NOT MET");
    missed += undoMet ? 0 : 1;
    return failures == 0 && missed == 0 ? 0 : 1;
}
