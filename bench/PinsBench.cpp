//===-- bench/PinsBench.cpp - the pin tools at size ----------------------------------===//
//
// The pin tools as a user runs them: `venlomer pins check` and `pins assign --auto` as
// programs on the largest package (8k, ct256), timed from start to exit, and beside them
// nextpnr-ice40 reaching its verdict on the same two files. In the process, the readers'
// peaks: constraint files of empty and of real lines, a netlist whose JSON is mostly
// blanks, and one port of four million bits. The inputs are generated into the build
// folder at their first use and removed at exit.
//
//===------------------------------------------------------------------------------===//
#include "ChipDb.h"
#include "DeviceOptions.h"
#include "Harness.h"
#include "Pcf.h"
#include "YosysPorts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VnBench {

namespace {

namespace fs = std::filesystem;

// build/<preset>/bench-inputs-<pid>: beside the benchmark, never in the repository.
const fs::path& InputFolder() {
    // Never destroyed: the removal at exit still needs the name.
    static const fs::path& folder = *new fs::path([] {
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        fs::path made = (ec ? fs::temp_directory_path() : self.parent_path().parent_path()) /
                        ("bench-inputs-" + std::to_string(static_cast<long>(::getpid())));
        fs::create_directories(made, ec);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(InputFolder(), ignored);
        });
        return made;
    }());
    return folder;
}

std::string ChipDb8k() {
    const fs::path path = fs::path(VnTool::ChipDbFolder()) / "chipdb-8k.txt";
    std::error_code ec;
    return fs::is_regular_file(path, ec) ? path.string() : std::string();
}

// The package's pins, in the chip database's order, global-buffer pins first: where a
// board's designer puts the clocks.
const std::vector<std::string>& PackagePins() {
    static const std::vector<std::string> pins = [] {
        std::vector<std::string> names;
        VnTool::ChipDb db;
        std::string error;
        if (ChipDb8k().empty() || !VnTool::ReadChipDbFile(ChipDb8k(), "ct256", db, error)) {
            return names;
        }
        for (const VnTool::Pin& pin : db.pins) {
            if (VnTool::IsGlobalBufferPin(db, pin)) {
                names.push_back(pin.name);
            }
        }
        for (const VnTool::Pin& pin : db.pins) {
            if (!VnTool::IsGlobalBufferPin(db, pin)) {
                names.push_back(pin.name);
            }
        }
        return names;
    }();
    return pins;
}

// ---- generated inputs ------------------------------------------------------------------

// A top module of buses `width` bits wide totalling `bits` bits (the last one narrower),
// the first port a clock that drives a flip-flop; `blanks` of spaces and line ends
// between the tokens after the ports, as a pretty printer gone wrong writes them.
void WriteDesign(const fs::path& path, long bits, long width, std::size_t blanks = 0) {
    std::ofstream out(path, std::ios::binary);
    out << "{\"creator\": \"venlomer bench\", \"modules\": {\"top\": {\"attributes\": "
           "{\"top\": \"00000000000000000000000000000001\"}, \"ports\": {\n"
           "\"clk\": {\"direction\": \"input\", \"bits\": [2]}";
    long net = 3;
    for (long bus = 0; net - 3 < bits - 1; ++bus) {
        const long here = std::min(width, bits - 1 - (net - 3));
        out << ",\n\"bus" << bus << "\": {\"direction\": \"" << (bus % 2 == 0 ? "input" : "output")
            << "\", \"bits\": [";
        for (long i = 0; i < here; ++i) {
            out << (i == 0 ? "" : ", ") << net++;
        }
        out << "]}";
    }
    std::string gap(blanks, ' ');
    for (std::size_t i = 0; i < gap.size(); i += 100) {
        gap[i] = '\n';
    }
    out << "}," << gap << "\"cells\"" << gap << ":" << gap
        << "{\"ff\": {\"hide_name\": 0, \"type\": \"SB_DFF\", \"parameters\": {}, "
           "\"attributes\": {}, \"port_directions\": {\"C\": \"input\", \"D\": \"input\", "
           "\"Q\": \"output\"}, \"connections\": {\"C\": [2], \"D\": [3], \"Q\": ["
        << net << "]}}}" << gap << ", \"netnames\": {}}}}\n";
}

// The name nextpnr gives bit `i` of bus `bus` in a design of WriteDesign's.
std::string BitName(long bus, long i) {
    return "bus" + std::to_string(bus) + "[" + std::to_string(i) + "]";
}

// A board's constraint file of `lines` lines for a design of WriteDesign's: a comment
// over each group, the clock on a global-buffer pin with its frequency, the design's
// first bits on the package's pins, some with a pull-up, and the rest the board's other
// nets, kept with -nowarn (a board file serves every design made for the board).
void WriteBoardPcf(const fs::path& path, long lines, long width, long bits) {
    const auto& pins = PackagePins();
    std::ofstream out(path, std::ios::binary);
    out << "# venlomer bench board, ct256\n\nset_io -nowarn clk " << pins.front()
        << "\nset_frequency clk 48\n";
    long written = 4;
    const long placed = std::min<long>(static_cast<long>(pins.size()) - 1, bits - 1);
    for (long i = 0; i < placed && written < lines; ++i, ++written) {
        if (i % 16 == 0) {
            out << "\n# bank group " << i / 16 << "\n";
            written += 2;
        }
        out << "set_io" << (i % 5 == 0 ? " -pullup yes" : "") << " "
            << BitName(i / width, i % width) << " " << pins[static_cast<std::size_t>(i + 1)]
            << "\n";
    }
    for (long i = 0; written < lines; ++i, ++written) {
        out << "set_io -nowarn j" << i / 40 << "_" << i % 40 << " "
            << pins[static_cast<std::size_t>(i) % pins.size()] << "  # connector J" << i / 40
            << "\n";
    }
}

struct Inputs {
    std::string design;
    std::string pcf;
};

// The design and board file of a check of `bits` bits: buses of 16 (one bus at a
// million), a line per bit up to what a constraint file may hold.
const Inputs& CheckInputs(long bits) {
    static std::vector<std::pair<long, Inputs>> made;
    for (const auto& [size, inputs] : made) {
        if (size == bits) {
            return inputs;
        }
    }
    const fs::path& folder = InputFolder();
    const std::string stem = "check-" + std::to_string(bits);
    const long width = bits >= 1000000 ? bits : 16;
    Inputs inputs{(folder / (stem + ".json")).string(), (folder / (stem + ".pcf")).string()};
    WriteDesign(inputs.design, bits, width);
    WriteBoardPcf(inputs.pcf, std::min(bits, 100000L), width, bits);
    made.emplace_back(bits, inputs);
    return made.back().second;
}

// ---- programs --------------------------------------------------------------------------

struct Ran {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs a program to its exit with its output thrown away: the time from start to exit
// and its peak resident size.
Ran Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Ran ran;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (::wait4(child, &status, 0, &usage) == child) {
            ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            ran.peakKiB = usage.ru_maxrss;
        }
    }
    ran.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return ran;
}

std::vector<std::string> Pins(const char* command, const Inputs& inputs) {
    return {VENLOMER_BENCH_TOOL, "pins",     command,    "--design",  inputs.design, "--pcf",
            inputs.pcf,          "--chipdb", ChipDb8k(), "--package", "ct256"};
}

// Times one program per iteration. Its verdict must be a refusal (an exit status above 0)
// when `refused`, else success.
void TimeProgram(benchmark::State& state, const std::vector<std::string>& args, bool refused) {
    if (ChipDb8k().empty()) {
        state.SkipWithError("chipdb-8k.txt not installed: not measured");
        return;
    }
    for (auto _ : state) {
        const Ran ran = Run(args);
        if (refused ? ran.status <= 0 : ran.status != 0) {
            state.SkipWithError((args[0] + " exited with " + std::to_string(ran.status)).c_str());
            return;
        }
        state.SetIterationTime(ran.seconds);
    }
    state.SetItemsProcessed(state.iterations());
}

// `pins check` of ports totalling range(0) bits: refused, as ports are left without pins.
void CheckBits(benchmark::State& state) {
    const long bits = GetSizes().tiny ? state.range(0) / 100 : state.range(0);
    TimeProgram(state, Pins("check", CheckInputs(bits)), true);
}

// The board row: 1,000 ports, 2,000 lines, every rule the check has a line for.
const Inputs& BoardInputs() {
    static const Inputs inputs = [] {
        Inputs made{(InputFolder() / "board.json").string(),
                    (InputFolder() / "board.pcf").string()};
        WriteDesign(made.design, 1000, 16);
        WriteBoardPcf(made.pcf, 2000, 16, 1000);
        return made;
    }();
    return inputs;
}

// The least any run of the tool costs: the program started and ended.
void StartTool(benchmark::State& state) {
    TimeProgram(state, {VENLOMER_BENCH_TOOL, "--help"}, false);
}

void CheckBoard(benchmark::State& state) {
    TimeProgram(state, Pins("check", BoardInputs()), true);
}

// The tool keeps what it reads of the chip database between runs, in the user's cache
// folder; the benchmark's runs keep theirs beside their inputs, made afresh each time.
void KeepBesideInputs() {
    ::setenv("VENLOMER_CACHE_DIR", (InputFolder() / "kept").c_str(), 1);
}

// The same with nothing kept of the chip database: a user's first check of a package.
void CheckBoardUnkept(benchmark::State& state) {
    ::setenv("VENLOMER_CACHE_DIR", "", 1);
    TimeProgram(state, Pins("check", BoardInputs()), true);
    KeepBesideInputs();
}

// nextpnr-ice40 on the same two files, to its verdict: it refuses the ports left
// without a pin as the check does (at reading the constraint file, before packing).
void NextpnrBoard(benchmark::State& state) {
    TimeProgram(state,
                {"nextpnr-ice40", "--hx8k", "--package", "ct256", "--json", BoardInputs().design,
                 "--pcf", BoardInputs().pcf, "--pack-only", "--quiet"},
                true);
}

// ---- one port of four million bits -----------------------------------------------------

const std::string& HugePortDesign() {
    static const std::string path = [] {
        const fs::path file = InputFolder() / "huge-port.json";
        WriteDesign(file, GetSizes().tiny ? 40000 : 4000000, 4000000);
        std::ofstream(InputFolder() / "huge-port.pcf", std::ios::binary) << "# empty\n";
        return file.string();
    }();
    return path;
}

void AutoAssignHugePort(benchmark::State& state) {
    const Inputs inputs{HugePortDesign(), (InputFolder() / "huge-port.pcf").string()};
    std::vector<std::string> args = Pins("assign", inputs);
    args.emplace_back("--auto");
    TimeProgram(state, args, true);
}

// What the ports themselves hold, as the heap rounds their names.
double PortBytes(const VnTool::Design& design) {
    auto heap = [](const std::string& text) {
        // malloc's blocks: the request and its header, in steps of 16 bytes.
        const std::size_t block = (text.capacity() + 1 + 15) / 16 * 16;
        return text.capacity() > 15 ? static_cast<double>(block) : 0.0;
    };
    double bytes = static_cast<double>(design.ports.capacity() * sizeof(VnTool::DesignPort));
    for (const VnTool::DesignPort& port : design.ports) {
        bytes += heap(port.name) + heap(port.bus) + heap(port.padCell);
    }
    return bytes;
}

// range(0) as ReportPeak: the time of the read, or its peak above the ports it keeps.
void ReadHugePort(benchmark::State& state) {
    double above = 0;
    for (auto _ : state) {
        double start = ResetPeak();
        VnTool::Design design;
        std::string error;
        if (!VnTool::ReadYosysPortsFile(HugePortDesign(), design, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        above = std::max(above, PeakMiB(start) - PortBytes(design) / (1 << 20));
    }
    ReportPeak(state, above);
}

// ---- the readers' peaks ----------------------------------------------------------------

// range(0): MiB of the file; range(1): 1 for real lines, 0 for empty ones.
const std::string& PcfOf(long mib, bool real) {
    static std::vector<std::pair<long, std::string>> made;
    const long key = mib * 2 + (real ? 1 : 0);
    for (const auto& [k, path] : made) {
        if (k == key) {
            return path;
        }
    }
    const std::uint64_t bytes =
        GetSizes().tiny ? std::uint64_t{1} << 16 : static_cast<std::uint64_t>(mib) << 20;
    const fs::path file =
        InputFolder() / ((real ? "real-" : "empty-") + std::to_string(mib) + "mib.pcf");
    std::string text;
    text.reserve(bytes);
    if (!real) {
        text.assign(bytes, '\n');
    }
    const auto& pins = PackagePins();
    for (long group = 0; real && text.size() < bytes; ++group) {
        text += "\n# bank " + std::to_string(group % 4) + ": connector J" + std::to_string(group) +
                "\n";
        for (int bit = 0; bit < 16; ++bit) {
            text += std::string("set_io") + (bit % 4 == 0 ? " -nowarn" : "") + " bus" +
                    std::to_string(group) + "[" + std::to_string(bit) + "] " +
                    pins[static_cast<std::size_t>(group * 16 + bit) % pins.size()] + "  # J" +
                    std::to_string(group) + "." + std::to_string(bit + 1) + "\n";
        }
    }
    // Cut after the last whole line that fits, the rest blank lines: every line reads.
    if (text.size() > bytes) {
        text.resize(text.rfind('\n', bytes - 1) + 1);
        text.resize(bytes, '\n');
    }
    std::ofstream(file, std::ios::binary) << text;
    made.emplace_back(key, file.string());
    return made.back().second;
}

void ReadPcf(benchmark::State& state) {
    if (PackagePins().empty()) {
        state.SkipWithError("chipdb-8k.txt not installed: not measured");
        return;
    }
    const std::string& path = PcfOf(state.range(0), state.range(1) == 1);
    double peak = 0;
    for (auto _ : state) {
        const double start = ResetPeak();
        VnTool::PcfFile pcf;
        std::string error;
        if (!pcf.ParseFile(path, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        peak = std::max(peak, PeakMiB(start));
    }
    state.counters["bytes_per_object"] = peak * (1 << 20);
}

// The same 64 ports with range(0) MiB of blanks between the tokens after them.
void ReadSpaciousNetlist(benchmark::State& state) {
    const fs::path file = InputFolder() / ("spacious-" + std::to_string(state.range(0)) + ".json");
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        const std::size_t blanks = (GetSizes().tiny ? std::size_t{1} << 10 : std::size_t{1} << 20) *
                                   static_cast<std::size_t>(state.range(0)) / 4;
        WriteDesign(file, 64, 8, blanks); // four gaps of it
    }
    double peak = 0;
    for (auto _ : state) {
        const double start = ResetPeak();
        VnTool::Design design;
        std::string error;
        if (!VnTool::ReadYosysPortsFile(file.string(), design, error) ||
            design.ports.size() != 64) {
            state.SkipWithError(error.c_str());
            return;
        }
        peak = std::max(peak, PeakMiB(start));
    }
    state.counters["bytes_per_object"] = peak * (1 << 20);
}

} // namespace

void RegisterPinsBenchmarks() {
    KeepBesideInputs();
    auto program = [](const char* name, void (*run)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, run)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    };
    for (long bits : {10000L, 20000L, 40000L}) {
        ShortProgram(program(("pins/check_" + std::to_string(bits / 1000) + "k").c_str(), CheckBits)
                         ->Arg(bits));
    }
    program("pins/check_1m", CheckBits)->Arg(1000000);
    ShortProgram(program("pins/check_board_1000", CheckBoard));
    ShortProgram(program("pins/check_board_1000_unkept", CheckBoardUnkept));
    ShortProgram(program("pins/start", StartTool));
    ShortProgram(program("pins/nextpnr_board_1000", NextpnrBoard));
    program("pins/assign_auto_4m", AutoAssignHugePort);
    auto once = [](const char* name, void (*run)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, run)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    };
    once("pins/read_ports_4m", ReadHugePort)->Arg(0);
    once("pins/read_ports_4m_peak", ReadHugePort)->Arg(1);
    for (long mib : {2L, 16L}) {
        for (long real : {0L, 1L}) {
            const std::string name = "pcf/read_" + std::string(real == 1 ? "real_" : "empty_") +
                                     std::to_string(mib) + "mib_peak";
            once(name.c_str(), ReadPcf)->Args({mib, real});
        }
    }
    once("design/ports_spacious_500mib_peak", ReadSpaciousNetlist)->Arg(500);
    once("design/ports_spacious_0mib_peak", ReadSpaciousNetlist)->Arg(0);
}

} // namespace VnBench
