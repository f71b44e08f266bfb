//===-- tests/support/Toolchain.h - shell lines and netlists the judges share ---------===//
//
// The tests judged by the open toolchain (yosys, nextpnr-ice40, icepack, arachne-pnr) and
// the process tests need the same few pieces: a word quoted for the shell, a command run
// with its output in a log, and yosys's netlist of a design made once per build tree.
// Whole files are read and written with TempFiles.h's ReadFile and WriteFile.
//
//===------------------------------------------------------------------------------===//
#pragma once

#include "TempFiles.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace VnTest {

/// `arg` as one word for the shell, whatever it holds.
inline std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

/// Runs a shell line with its output in `log`; its exit status, -1 when it did not exit.
inline int Shell(const std::string& command, const std::filesystem::path& log) {
    const int raw = std::system((command + " >" + Quote(log.string()) + " 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

/// The programs of `names` not on the PATH, comma-separated; empty when all are there.
inline std::string MissingPrograms(std::initializer_list<const char*> names) {
    std::string missing;
    for (const char* name : names) {
        if (std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) != 0) {
            missing += (missing.empty() ? "" : ", ") + std::string(name);
        }
    }
    return missing;
}

/// yosys's netlist of `verilog` (read with `defines`, such as " -DPLL"), in the format the
/// extension of `out` names (.json or .blif), made once per build tree and made again only
/// when the Verilog is newer; empty with the reason in `why` when yosys fails.
inline std::string CachedNetlist(const std::filesystem::path& verilog,
                                 const std::filesystem::path& out, std::string& why,
                                 const std::string& defines = "") {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(out, ec)) {
        if (fs::last_write_time(out, ec) >= fs::last_write_time(verilog, ec)) {
            return out.string();
        }
        fs::remove(out, ec);
    }
    fs::create_directories(out.parent_path(), ec);
    // Tests run side by side: each writes its own file, and only the first to finish
    // publishes it. Replacing a published netlist would change a file another test
    // holds as its unchanged input.
    const std::string partial = out.string() + ".part" + std::to_string(::getpid());
    const std::string command =
        "timeout 300 yosys -q -p " +
        Quote("read_verilog" + defines + " " + verilog.string() + "; synth_ice40 -top top -" +
              out.extension().string().substr(1) + " " + partial);
    if (Shell(command, partial + ".log") != 0) {
        why = command + " failed (scripts/bootstrap installs yosys): " + ReadFile(partial + ".log");
        fs::remove(partial + ".log", ec);
        return "";
    }
    fs::remove(partial + ".log", ec);
    fs::create_hard_link(partial, out, ec);
    fs::remove(partial, ec);
    return out.string();
}

} // namespace VnTest
