//===-- tests/tool/ProcessHelpers.h - what the process tests share: files, quoting, output -===//
//
// The process tests run the built tool through the shell and read what it wrote; the
// small pieces they all need live here once.
//
//===------------------------------------------------------------------------------===//
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace VnTest {

/// What a run of the tool left: its exit status (124 when a time limit ended it) and
/// its two output streams.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

/// The whole file, byte for byte; empty when it cannot be read.
inline std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Writes `text` to `path` as it is, replacing the file.
inline void WriteBytes(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

/// `arg` as one word for the shell, whatever it holds.
inline std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The line ends in a text: how the tests count the lines of a message or a listing.
inline int LineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

/// The shell line that runs `program` with `args` in `dir` (after `env`, words for env(1)),
/// cut after two minutes, its output to dir/stdout`tag` and dir/stderr`tag`, nothing on
/// its standard input.
inline std::string ToolCommand(const std::filesystem::path& dir, const std::string& program,
                               const std::vector<std::string>& args, const std::string& env = "",
                               const std::string& tag = "") {
    std::string command =
        "cd " + Quote(dir.string()) + " && env " + env + " timeout 120 " + Quote(program);
    for (const auto& arg : args) {
        command += " " + Quote(arg);
    }
    return command + " >" + Quote((dir / ("stdout" + tag)).string()) + " 2>" +
           Quote((dir / ("stderr" + tag)).string()) + " </dev/null";
}

/// Runs a ToolCommand and reads back what it left.
inline Result RunIn(const std::filesystem::path& dir, const std::string& program,
                    const std::vector<std::string>& args, const std::string& env = "") {
    const int raw = std::system(ToolCommand(dir, program, args, env).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "stdout"), Slurp(dir / "stderr")};
}

/// yosys's netlist of `verilog`, made once per build tree into `json` and made again only
/// when the Verilog is newer; empty with the reason in `why` when yosys fails.
inline std::string CachedNetlist(const std::filesystem::path& verilog,
                                 const std::filesystem::path& json, std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(json, ec)) {
        if (fs::last_write_time(json, ec) >= fs::last_write_time(verilog, ec)) {
            return json.string();
        }
        fs::remove(json, ec);
    }
    fs::create_directories(json.parent_path(), ec);
    // Tests run side by side: each writes its own file, and only the first to finish
    // publishes it. Replacing a published netlist would change a file another test
    // holds as its unchanged input.
    const std::string partial = json.string() + ".part" + std::to_string(::getpid());
    const std::string command = "timeout 300 yosys -q -p " +
                                Quote("synth_ice40 -top top -json " + partial) + " " +
                                Quote(verilog.string()) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        why = command + " failed (scripts/bootstrap installs yosys)";
        return "";
    }
    fs::create_hard_link(partial, json, ec);
    fs::remove(partial, ec);
    return json.string();
}

/// A test with a scratch folder of its own, removed with all it holds (read-only parts
/// included) after the test.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "venlomer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    /// The built tool, run in the scratch folder.
    Result Run(const std::vector<std::string>& args, const std::string& env = "") {
        return RunIn(m_dir, VENLOMER_TOOL_PATH, args, env);
    }

    std::filesystem::path m_dir;
};

} // namespace VnTest
