//===-- tests/tool/ProcessHelpers.h - what the process tests share: files, quoting, output -===//
//
// The process tests run the built tool through the shell and read what it wrote; the
// small pieces they all need live here once.
//
//===------------------------------------------------------------------------------===//
#pragma once

#include "Toolchain.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir / "stdout"),
            ReadFile(dir / "stderr")};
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
