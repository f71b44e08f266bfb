//===-- tools/design/PinPlan.h - checks and automatic assignment of pins ---===//
//
// \file
// Judges a design's ports against a constraint file on one package of a device, the
// way nextpnr-ice40 would (and a little stricter where a slip is cheap to catch), and
// fills in free pins for the ports the file leaves out.
//
//   auto problems = VnTool::CheckPins(db, design, "top.json", pcf, false);
//   VnTool::AutoAssign(db, design, pcf);   // then write pcf.Text()
//
//===------------------------------------------------------------------------------===//
#pragma once

#include "ChipDb.h"
#include "Pcf.h"
#include "YosysPorts.h"

#include <cstddef>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace VnTool {

struct PinProblem {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Error;
    std::string port;    ///< the port it concerns, or empty
    std::string pin;     ///< the pin it concerns, or empty
    std::string message; ///< one line: "top.pcf:3: error: ..."
};

/// How a constraint file is read.
struct CheckOptions {
    /// The board file's reading: every line must name a port of the design (unless it says
    /// -nowarn), its pin must be in the package, and no two lines may share a pin. Without
    /// it, lines are read as nextpnr-ice40 reads them: a line for a port the design lacks is
    /// a warning (none with -nowarn or --warn-no-port) and its pin is not held against the
    /// design's ports.
    bool strict = false;
    /// A design port without a pin is a warning, as nextpnr-ice40's
    /// --pcf-allow-unconstrained makes it; else an error, as nextpnr refuses it.
    bool allowUnconstrained = false;
};

/// What a check found of one design port.
struct PortVerdict {
    const PcfLine* line = nullptr; ///< the first set_io line naming it, whose pin it takes
    int errors = 0;                ///< problems that name it (bits named alike share them)
    int warnings = 0;
};

/// What a check counted besides its problems.
struct CheckSummary {
    std::size_t absentLines = 0;    ///< set_io lines for ports the design lacks
    std::size_t keptSilently = 0;   ///< of those, the ones that say -nowarn or --warn-no-port
    std::vector<PortVerdict> ports; ///< by design port, in design order
};

/// Every problem of the plan: the errors, then the warnings, each in file order and then
/// the design's ports in design order. `designSource` names the netlist in messages about
/// ports without a constraint line. Takes time in proportion to the lines and ports.
std::vector<PinProblem> CheckPins(const ChipDb& db, const Design& design,
                                  const std::string& designSource, const PcfFile& pcf,
                                  const CheckOptions& options, CheckSummary* summary = nullptr);

/// The reading the editor has always had: with `strict`, CheckOptions::strict; without it,
/// the toolchain's reading with unconstrained ports allowed, since a plan being edited
/// has ports still to place.
std::vector<PinProblem> CheckPins(const ChipDb& db, const Design& design,
                                  const std::string& designSource, const PcfFile& pcf, bool strict);

/// Whether any of `problems` is an error.
bool HasErrors(const std::vector<PinProblem>& problems);

/// The package's pins in the order people count them: "2" before "10", "A2" before
/// "A10", then "B1".
std::vector<const Pin*> PinsInOrder(const ChipDb& db);

/// A pin as a choice for one port: `refusal` says why the port's hard block or buffer
/// cannot take its pad there (empty when it can); `preferred` is a pin that suits it
/// fully, a clock's being one that drives a global buffer.
struct PinChoice {
    const Pin* pin = nullptr;
    std::string refusal;
    bool preferred = false;
};

/// Every pin of the package as a choice for `port`, in PinsInOrder's order.
std::vector<PinChoice> PinChoices(const ChipDb& db, const DesignPort& port);

/// "pin C3 already holds port 'extra' (line 4)" for the first (port, pin) of `wanted`
/// whose pin a line of `pcf` for another port holds, as the check reads it (with
/// `strict`, every line; without, the lines for the design's ports); empty when none
/// does. Told from the side of the one asking for the pin, wherever its own line is.
std::string HeldByAnother(const Design& design, const PcfFile& pcf,
                          const std::vector<std::pair<std::string, std::string>>& wanted,
                          bool strict);

/// Gives every design port without a set_io line a free pin and records it in `pcf`:
/// the ports a hard block decides on their pads, and the pads the hard blocks drive (the
/// sites of the PLLs fed from the fabric among them) kept from the rest; clock ports next,
/// on global-buffer pins; then each bus's bits: after the bits the file already places,
/// on the next free pins along the same edge in bit order, else together in one bank, in
/// pin order, when a bank has room for all of them; then every other port on the first
/// free pin, keeping global-buffer pins for last. A pin is free when no line of `pcf`
/// names it: on a board, a line for a port the design lacks still says what is wired
/// there. Returns the (port, pin) pairs given, in order; ports for which no pin was left
/// are not in it.
std::vector<std::pair<std::string, std::string>> AutoAssign(const ChipDb& db, const Design& design,
                                                            PcfFile& pcf);

/// What a constraint file's set_io lines name: pins that no port placed anew may take,
/// and ports that already have a pin.
struct SetIoNames {
    std::unordered_set<std::string> pins;
    std::unordered_set<std::string> ports;
};
SetIoNames NamedBySetIo(const PcfFile& pcf);

/// Where the bits of bus `bus` go when the bus is dropped on `start`: in bit order, on
/// `start` and the pins after it along its edge in its bank (or, when too few follow it,
/// the pins before it, counted back), the pins that a set_io line of any other port names
/// passed over (the bus's own pins count as free, so a bus can be moved along its edge).
/// The (port, pin) pairs; empty with a one-line reason in `error` when the design has no
/// such bus, `start` holds another port, or the bank has too few pins either way.
std::vector<std::pair<std::string, std::string>>
PlaceBusFrom(const ChipDb& db, const Design& design, const PcfFile& pcf, const std::string& bus,
             const Pin& start, std::string& error);

} // namespace VnTool
