//===-- tests/design/PortsMemoryTest.cpp - large inputs cost memory for what they mean -===//
//
// Memory bounds, not timings: a netlist of many megabytes, and a constraint file of
// millions of lines, are read in a child process whose peak resident size must stay close
// to that of reading a tiny file of the same shape (plus, for the constraint file, a few
// times its size: its lines are kept byte for byte).
//
//===------------------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A synthesized-looking netlist: `cells` flip-flops clocked by port clk, with parameters
// and attributes as yosys writes them, and the ports after the cells.
void WriteNetlist(const fs::path& path, long cells) {
    std::ofstream out(path, std::ios::binary);
    out << "{\n  \"creator\": \"test\",\n  \"modules\": {\n    \"top\": {\n"
           "      \"attributes\": {\"top\": \"00000000000000000000000000000001\"},\n"
           "      \"cells\": {\n";
    for (long i = 0; i < cells; ++i) {
        long net = 10 + i;
        out << "        \"$auto$ff.cc:266:slice$" << i << "\": {\n"
            << "          \"hide_name\": 1,\n          \"type\": \"SB_DFFR\",\n"
            << "          \"parameters\": {\"INIT\": \"00000000000000000000000000000000\"},\n"
            << "          \"attributes\": {\"src\": \"counter.v:10.3-12.28|/usr/share/yosys/"
               "ice40/ff_map.v:9.57-9.103\"},\n"
            << "          \"port_directions\": {\"C\": \"input\", \"D\": \"input\", \"Q\": "
               "\"output\", \"R\": \"input\"},\n"
            << "          \"connections\": {\"C\": [2], \"D\": [" << net << "], \"Q\": [" << net + 1
            << "], \"R\": [3]}\n"
            << "        }" << (i + 1 < cells ? "," : "") << "\n";
    }
    out << "      },\n      \"ports\": {\n"
           "        \"clk\": {\"direction\": \"input\", \"bits\": [2]},\n"
           "        \"rst\": {\"direction\": \"input\", \"bits\": [3]},\n"
           "        \"led\": {\"direction\": \"output\", \"bits\": [4, 5, 6, 7]}\n"
           "      }\n    }\n  }\n}\n";
}

struct ProbeResult {
    int status = -1;
    long peakKiB = 0;
    std::string output;
};

ProbeResult Probe(const char* program, const fs::path& input, const fs::path& outFile) {
    ProbeResult result;
    pid_t child = fork();
    if (child == 0) {
        std::FILE* out = std::freopen(outFile.c_str(), "w", stdout);
        (void)out;
        // Under AddressSanitizer freed blocks wait in a quarantine of up to 256 MB, which
        // would be counted as the reader's; keep it small.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string options = std::string(asan != nullptr ? asan : "") + ":quarantine_size_mb=4";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        execl(program, program, input.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        return result;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.peakKiB = usage.ru_maxrss;
    std::ifstream in(outFile);
    std::getline(in, result.output);
    return result;
}

TEST(PortsMemory, ReadingFiftyMegabytesOfCellsKeepsThemOutOfMemory) {
    fs::path folder = fs::temp_directory_path() /
                      ("venlomer-ports-memory-" + std::to_string(static_cast<long>(getpid())));
    fs::create_directories(folder);
    WriteNetlist(folder / "small.json", 10);
    WriteNetlist(folder / "large.json", 140000);
    std::error_code ec;
    auto size = fs::file_size(folder / "large.json", ec);
    EXPECT_GT(size, 50u * 1024 * 1024);

    ProbeResult small = Probe(VENLOMER_PORTS_PROBE, folder / "small.json", folder / "small.out");
    ProbeResult large = Probe(VENLOMER_PORTS_PROBE, folder / "large.json", folder / "large.out");
    fs::remove_all(folder, ec);

    ASSERT_EQ(small.status, 0);
    ASSERT_EQ(large.status, 0);
    // Six port bits, the clock among them, found after all the cells.
    EXPECT_EQ(small.output, "6 1");
    EXPECT_EQ(large.output, "6 1");
    EXPECT_LT(large.peakKiB - small.peakKiB, 64L * 1024)
        << "small " << small.peakKiB << " KiB, large " << large.peakKiB << " KiB";
}

// A folder of the test's own, removed when it ends.
struct Scratch {
    fs::path folder = fs::temp_directory_path() /
                      ("venlomer-memory-" + std::to_string(static_cast<long>(getpid())) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Scratch() { fs::create_directories(folder); }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

// The netlist of three ports with `spaces` of blanks and line ends between each of its
// tokens after the ports, as a pretty printer gone wrong writes it.
void WriteSpaciousNetlist(const fs::path& path, std::size_t spaces) {
    std::ofstream out(path, std::ios::binary);
    const std::string gap = [&] {
        std::string text(spaces, ' ');
        for (std::size_t i = 0; i < text.size(); i += 80) {
            text[i] = '\n';
        }
        return text;
    }();
    out << "{\"creator\": \"test\", \"modules\": {\"top\": {\"attributes\": {\"top\": \"1\"},"
           "\"ports\": {\"clk\": {\"direction\": \"input\", \"bits\": [2]},"
           "\"led\": {\"direction\": \"output\", \"bits\": [3, 4]}}"
        << gap << "," << gap << "\"cells\"" << gap << ":" << gap << "{" << gap << "}" << gap
        << "}}}\n";
}

TEST(PortsMemory, BlanksBetweenTokensAreNotHeldWhileTheNextOneIsRead) {
    Scratch scratch;
    WriteSpaciousNetlist(scratch.folder / "small.json", 10);
    WriteSpaciousNetlist(scratch.folder / "large.json", std::size_t{12} << 20);
    ProbeResult small =
        Probe(VENLOMER_PORTS_PROBE, scratch.folder / "small.json", scratch.folder / "s.out");
    ProbeResult large =
        Probe(VENLOMER_PORTS_PROBE, scratch.folder / "large.json", scratch.folder / "l.out");
    ASSERT_EQ(small.status, 0);
    ASSERT_EQ(large.status, 0);
    EXPECT_EQ(large.output, "3 0");
    // 60 MiB of blanks; a reader that keeps a token's text from the last token on holds
    // all of one gap, 12 MiB, and more while its buffer doubles.
    EXPECT_LT(large.peakKiB - small.peakKiB, 8L * 1024)
        << "small " << small.peakKiB << " KiB, large " << large.peakKiB << " KiB";
}

// Lines as a board's constraint file has them: a comment over each bank's group, set_io
// lines with options and the connector pin they go to, blank lines between groups.
void WriteBoardLines(const fs::path& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    for (long group = 0; static_cast<std::size_t>(out.tellp()) < bytes; ++group) {
        out << "\n# bank " << group % 4 << ": connector J" << group << "\n";
        for (int bit = 0; bit < 16; ++bit) {
            out << "set_io" << (bit % 4 == 0 ? " -nowarn" : "") << " bus" << group << "[" << bit
                << "] " << static_cast<char>('A' + bit % 12) << group % 16 + 1 << "  # J" << group
                << "." << bit + 1 << "\n";
        }
    }
}

// The peak a constraint file of `bytes` may cost above a tiny one: its text, kept, and
// twice that for what is read out of it, and a fixed allowance.
long PcfAllowanceKiB(std::size_t bytes) {
    return static_cast<long>(3 * bytes / 1024) + 32L * 1024;
}

TEST(PcfMemory, ALargeConstraintFileCostsAFewTimesItsTextWhateverItsLines) {
    Scratch scratch;
    const std::size_t bytes = std::size_t{4} << 20;
    std::ofstream(scratch.folder / "empty.pcf", std::ios::binary) << std::string(bytes, '\n');
    WriteBoardLines(scratch.folder / "board.pcf", bytes);
    WriteBoardLines(scratch.folder / "small.pcf", 100);
    ProbeResult small =
        Probe(VENLOMER_PCF_PROBE, scratch.folder / "small.pcf", scratch.folder / "s.out");
    ASSERT_EQ(small.status, 0);
    // 4 Mi empty lines were a record of some 250 B each, a gigabyte in all.
    ProbeResult empty =
        Probe(VENLOMER_PCF_PROBE, scratch.folder / "empty.pcf", scratch.folder / "e.out");
    ASSERT_EQ(empty.status, 0);
    EXPECT_EQ(empty.output, "1 0");
    EXPECT_LT(empty.peakKiB - small.peakKiB, PcfAllowanceKiB(bytes) / 2);
    ProbeResult board =
        Probe(VENLOMER_PCF_PROBE, scratch.folder / "board.pcf", scratch.folder / "b.out");
    ASSERT_EQ(board.status, 0);
    // Some 140,000 lines: a record of 112 B each over the text (the sanitizer's redzones
    // add a little); a record owning its words, as before, cost over 300 B.
    EXPECT_LT(board.peakKiB - small.peakKiB, PcfAllowanceKiB(bytes) * 3 / 4);
}

} // namespace
