//===-- tools/design/PinPlan.cpp - checks and automatic assignment of pins ---===//
#include "PinPlan.h"
#include "PortIndex.h"
#include "Suggest.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace VnTool {

namespace {

// PCF commands nextpnr-ice40 accepts besides set_io; it refuses any other.
const char* const kKnownCommands[] = {"set_frequency"};

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Compares runs of digits by value and other runs as text, so "A2" < "A10" < "B1".
bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            std::size_t ei = i;
            std::size_t ej = j;
            while (ei < a.size() && IsDigit(a[ei])) {
                ++ei;
            }
            while (ej < b.size() && IsDigit(b[ej])) {
                ++ej;
            }
            std::string_view da(a.data() + i, ei - i);
            std::string_view db(b.data() + j, ej - j);
            da.remove_prefix(std::min(da.find_first_not_of('0'), da.size()));
            db.remove_prefix(std::min(db.find_first_not_of('0'), db.size()));
            if (da.size() != db.size()) {
                return da.size() < db.size();
            }
            if (da != db) {
                return da < db;
            }
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) {
                return a[i] < b[j];
            }
            ++i;
            ++j;
        }
    }
    if ((i < a.size()) != (j < b.size())) {
        return j < b.size();
    }
    return a < b;
}

// "line 4", or for a line not yet in the file, which has no number, "a new line".
std::string LineRef(const PcfLine& line) {
    return line.number == 0 ? std::string("a new line") : "line " + std::to_string(line.number);
}

std::string Where(const PcfFile& pcf, const PcfLine& line) {
    // A line the tool is about to add has no number yet.
    return line.number == 0 ? pcf.Source() + " (new line)"
                            : pcf.Source() + ":" + std::to_string(line.number);
}

void Add(std::vector<PinProblem>& problems, PinProblem::Severity severity, const std::string& where,
         const std::string& port, const std::string& pin, const std::string& text) {
    PinProblem problem;
    problem.severity = severity;
    problem.port = port;
    problem.pin = pin;
    problem.message =
        where + (severity == PinProblem::Severity::Error ? ": error: " : ": warning: ") + text;
    problems.push_back(std::move(problem));
}

// The order of pins along their edge: left to right on the top and bottom edges, bottom
// to top on the sides, the IO blocks of one tile in turn.
bool AlongTheEdge(const Pin* a, const Pin* b) {
    bool sideA = a->bank == 1 || a->bank == 3;
    int alongA = sideA ? a->y : a->x;
    int alongB = sideA ? b->y : b->x;
    if (alongA != alongB) {
        return alongA < alongB;
    }
    return a->pio < b->pio;
}

// A PLL of the device that the package leaves usable, and the pads its outputs share:
// either may be unbonded (null), and the PLL is usable all the same.
struct PllSite {
    const Pin* a = nullptr; // PLLOUT_A: a pad PLL's input, any PLL's first output
    const Pin* b = nullptr; // PLLOUT_B: a two-output PLL's second output
};

// The pads the device's hard blocks take in the package read.
struct HardPads {
    std::vector<const Pin*> pllInputs;                         // of the PLLs bonded out
    std::unordered_map<const Pin*, const Pin*> pllSecond;      // PLLOUT_A pin -> PLLOUT_B pin
    std::vector<const Pin*> led = {nullptr, nullptr, nullptr}; // RGB0..RGB2
    std::vector<PllSite> sites;                                // in chip-database order
};

HardPads FindHardPads(const ChipDb& db) {
    HardPads pads;
    std::map<int, PllSite> sites;
    for (const HardBlockPad& pad : db.hardBlockPads) {
        const Pin* pin = PinOfPad(db, pad);
        bool pll = pad.role != HardBlockPad::Role::LedDriver;
        if (pll && !pad.lockedInPackage) {
            (pad.role == HardBlockPad::Role::PllInput ? sites[pad.block].a : sites[pad.block].b) =
                pin;
        }
        if (pin == nullptr) {
            continue;
        }
        if (!pll && pad.block >= 0 && pad.block < 3) {
            pads.led[static_cast<std::size_t>(pad.block)] = pin;
        } else if (pad.role == HardBlockPad::Role::PllInput && !pad.lockedInPackage) {
            pads.pllInputs.push_back(pin);
        }
    }
    for (const auto& [block, site] : sites) {
        pads.sites.push_back(site);
        if (site.a != nullptr) {
            pads.pllSecond[site.a] = site.b;
        }
    }
    return pads;
}

// A pad PLL drives its second output only when it has two.
bool TwoOutputPll(const std::string& type) {
    return type.find("_2") != std::string::npos;
}

// Where nextpnr-ice40 puts the PLLs fed from the fabric: on the PLL sites no pad PLL took,
// the two-output ones first, each on the first site none of whose driven pads the design
// reads. Returns the site of each PLL in design order (null where none is left).
std::vector<const PllSite*> PlaceCorePlls(const HardPads& pads, const Design& design,
                                          const std::set<const Pin*>& padPllInputs,
                                          const std::set<const Pin*>& readPins) {
    std::vector<const PllSite*> placed(design.corePlls.size(), nullptr);
    std::set<const PllSite*> used;
    for (const PllSite& site : pads.sites) {
        if (padPllInputs.count(site.a) != 0) {
            used.insert(&site);
        }
    }
    for (bool twoOutputs : {true, false}) {
        for (std::size_t i = 0; i < design.corePlls.size(); ++i) {
            if (design.corePlls[i].twoOutputs != twoOutputs) {
                continue;
            }
            for (const PllSite& site : pads.sites) {
                bool blocked =
                    readPins.count(site.a) != 0 || (twoOutputs && readPins.count(site.b) != 0);
                if (used.count(&site) == 0 && !blocked) {
                    used.insert(&site);
                    placed[i] = &site;
                    break;
                }
            }
        }
    }
    return placed;
}

// The low-power and high-performance parts take differential inputs in bank 3 only; the
// UltraPlus parts anywhere.
bool DifferentialOnlyInBankThree(const ChipDb& db) {
    return db.device == "384" || db.device == "1k" || db.device == "8k";
}

// The LED driver cell the device has, or empty: the UltraPlus parts have SB_RGBA_DRV, the
// u4k parts the older SB_RGB_DRV, and nextpnr-ice40 places neither on the other.
std::string LedDriverOf(const ChipDb& db) {
    return db.device == "5k" ? "SB_RGBA_DRV" : db.device == "u4k" ? "SB_RGB_DRV" : "";
}

std::string Names(const std::vector<const Pin*>& pins) {
    std::string names;
    for (const Pin* pin : pins) {
        names += (names.empty() ? "" : ", ") + pin->name;
    }
    return names.empty() ? "none in this package" : names;
}

std::string GlobalBufferPinNames(const ChipDb& db) {
    std::string names;
    for (const Pin* pin : PinsInOrder(db)) {
        if (IsGlobalBufferPin(db, *pin)) {
            names += (names.empty() ? "" : ", ") + pin->name;
        }
    }
    return names.empty() ? "none in this package" : names;
}

std::string DifferentialPinNames(const ChipDb& db) {
    std::vector<const Pin*> pins;
    for (const Pin* pin : PinsInOrder(db)) {
        if (pin->pio == 0 && DifferentialPartner(db, *pin) != nullptr &&
            (!DifferentialOnlyInBankThree(db) || pin->bank == 3)) {
            pins.push_back(pin);
        }
    }
    return Names(pins);
}

std::string DifferentialRule(const ChipDb& db, const DesignPort& port, const Pin& pin) {
    const std::string who = "differential input '" + port.name + "'";
    if (DifferentialOnlyInBankThree(db) && pin.bank != 3) {
        return who + " must be in bank 3 on this part (pin " + pin.name + " is in bank " +
               std::to_string(pin.bank) + "): " + DifferentialPinNames(db);
    }
    if (pin.pio != 0 || DifferentialPartner(db, pin) == nullptr) {
        return who + " must be on the first pin of a pair whose second pin is bonded: " +
               DifferentialPinNames(db);
    }
    return {};
}

// Why the port's pad, as its hard block or buffer decides it, cannot be this pin, whatever
// else the plan holds; empty when it can.
std::string PadRule(const ChipDb& db, const HardPads& pads, const DesignPort& port,
                    const Pin& pin) {
    const std::string who = "port '" + port.name + "'";
    switch (port.padUse) {
    case PadUse::PllInput:
        if (std::find(pads.pllInputs.begin(), pads.pllInputs.end(), &pin) == pads.pllInputs.end()) {
            return who + " feeds " + port.padCell + " through its pad, so it must be on a " +
                   "PLL's pad: " + Names(pads.pllInputs);
        }
        return {};
    case PadUse::LedDriver: {
        const Pin* fixed = pads.led[static_cast<std::size_t>(std::clamp(port.padIndex, 0, 2))];
        if (std::string own = LedDriverOf(db); !own.empty() && own != port.padCell) {
            return who + " is an output of " + port.padCell + ", which device " + db.device +
                   " lacks: its LED driver is " + own + " (nextpnr-ice40: Unable to place cell)";
        }
        if (fixed != &pin) {
            return who + " is output RGB" + std::to_string(port.padIndex) +
                   " of the LED driver, whose pad is fixed: " +
                   (fixed != nullptr ? "pin " + fixed->name : std::string("none here")) +
                   " (nextpnr-ice40 puts it there whatever the line says)";
        }
        return {};
    }
    case PadUse::GlobalBuffer:
        if (!IsGlobalBufferPin(db, pin)) {
            return who + " is an SB_GB_IO, whose pad must drive a global buffer: " +
                   GlobalBufferPinNames(db);
        }
        return {};
    case PadUse::Differential:
        return DifferentialRule(db, port, pin);
    case PadUse::OpenDrain: {
        std::vector<const Pin*> right;
        std::copy_if(pads.led.begin(), pads.led.end(), std::back_inserter(right),
                     [](const Pin* p) { return p != nullptr; });
        if (std::find(right.begin(), right.end(), &pin) == right.end()) {
            return who + " is an SB_IO_OD, whose pad must be one of the open-drain pads " +
                   "of the UltraPlus parts: " + Names(right);
        }
        return {};
    }
    case PadUse::Plain:
        return {};
    }
    return {};
}

} // namespace

std::vector<const Pin*> PinsInOrder(const ChipDb& db) {
    std::vector<const Pin*> pins;
    for (const Pin& pin : db.pins) {
        pins.push_back(&pin);
    }
    std::sort(pins.begin(), pins.end(),
              [](const Pin* a, const Pin* b) { return NaturalLess(a->name, b->name); });
    return pins;
}

bool HasErrors(const std::vector<PinProblem>& problems) {
    return std::any_of(problems.begin(), problems.end(), [](const PinProblem& p) {
        return p.severity == PinProblem::Severity::Error;
    });
}

namespace {

// One pass over the lines and one over the ports, with every look-up hashed: a netlist of
// a million port bits is checked in the time it takes to read. The maps are keyed by views
// of names the design, the chip database and the constraint file hold, so a bit costs no
// copy of its name.
class PlanChecker {
public:
    PlanChecker(const ChipDb& db, const Design& design, const std::string& designSource,
                const PcfFile& pcf, const CheckOptions& options)
        : m_db(db), m_design(design), m_designSource(designSource), m_pcf(pcf), m_options(options),
          m_ports(design.ports), m_verdicts(design.ports.size()) {
        m_pins.reserve(db.pins.size());
        for (const Pin& pin : db.pins) {
            m_pins.emplace(pin.name, &pin);
        }
    }

    std::vector<PinProblem> Run(CheckSummary& summary) {
        for (const PcfLine& line : m_pcf.Lines()) {
            if (line.kind == PcfLine::Kind::Other) {
                Command(line);
            } else if (line.kind == PcfLine::Kind::SetIo) {
                SetIo(line, summary);
            }
        }
        PadRules();
        // Counted by name before the one problem of each unconstrained bit, which counts
        // its own.
        for (const PinProblem& problem : m_problems) {
            if (std::size_t port = m_ports.Find(problem.port); port != PortIndex::npos) {
                Count(m_verdicts[port], problem.severity);
            }
        }
        Unconstrained();
        for (std::size_t i = 0; i < m_verdicts.size(); ++i) {
            m_verdicts[i] = m_verdicts[m_ports.First(i)];
        }
        summary.ports = std::move(m_verdicts);
        auto error = [](const PinProblem& p) { return p.severity == PinProblem::Severity::Error; };
        // Mostly so already (a million unconstrained bits and no warning): then no copy.
        if (!std::is_partitioned(m_problems.begin(), m_problems.end(), error)) {
            std::stable_partition(m_problems.begin(), m_problems.end(), error);
        }
        return std::move(m_problems);
    }

private:
    using Severity = PinProblem::Severity;
    struct Placed {
        const PcfLine* line;
        const DesignPort* port;
        const Pin* pin;
    };

    static void Count(PortVerdict& verdict, Severity severity) {
        (severity == Severity::Error ? verdict.errors : verdict.warnings) += 1;
    }

    void Command(const PcfLine& line) {
        bool known = std::any_of(std::begin(kKnownCommands), std::end(kKnownCommands),
                                 [&](const char* c) { return line.command == c; });
        if (!known) {
            Add(m_problems, Severity::Error, Where(m_pcf, line), "", "",
                "nextpnr-ice40 knows no PCF command '" + line.command + "'");
        }
    }

    void SetIo(const PcfLine& line, CheckSummary& summary) {
        const std::string where = Where(m_pcf, line);
        for (const std::string& note : PcfNotes(line)) {
            Add(m_problems, Severity::Warning, where, line.port, line.pin, note);
        }
        // nextpnr-ice40 stops at the option whether the port is there or not.
        if (!line.pullupResistor.empty() && m_db.device != "5k") {
            Add(m_problems, Severity::Error, where, line.port, line.pin,
                "-pullup_resistor is only for UltraPlus parts (up5k, up3k); device " + m_db.device +
                    " has fixed pull-ups");
        }
        const std::size_t index = m_ports.Find(line.port);
        const DesignPort* port = index != PortIndex::npos ? &m_design.ports[index] : nullptr;
        bool present = port != nullptr;
        if (!present) {
            ++summary.absentLines;
            summary.keptSilently += line.noWarn ? 1 : 0;
            m_absentNames.push_back(line.port);
            m_absentLine.emplace(line.port, &line);
        }
        // A board file names every pin of the board; the lines for ports the design lacks
        // are the toolchain's business only under the strict reading.
        bool judged = present || m_options.strict;
        auto pin = m_pins.find(line.pin);
        if (pin == m_pins.end()) {
            Add(m_problems, judged ? Severity::Error : Severity::Warning, where, line.port,
                line.pin,
                "pin '" + line.pin + "' is not in package " + m_db.package + " of device " +
                    m_db.device + DidYouMean(line.pin, PinNames()));
        }
        if (!present) {
            Absent(line, where);
        }
        if (judged) {
            Twice(line, where);
        }
        if (present && m_lineOfPort.at(line.port) == &line) {
            m_verdicts[index].line = &line;
            if (pin != m_pins.end()) {
                m_placed.push_back({&line, port, pin->second});
            }
            PullupRule(line, *port, where);
        }
        if (present && port->clock && pin != m_pins.end() &&
            !IsGlobalBufferPin(m_db, *pin->second)) {
            Add(m_problems, Severity::Warning, where, line.port, line.pin,
                "clock port '" + line.port + "' is on pin " + line.pin +
                    ", which drives no global buffer (those are " + GlobalBufferPinNames(m_db) +
                    ")");
        }
    }

    void Absent(const PcfLine& line, const std::string& where) {
        if (line.noWarn) {
            return;
        }
        std::string text = "design " + m_designSource + " has no port '" + line.port + "'" +
                           BusHint(line.port) + DidYouMean(line.port, PortNames());
        if (m_options.strict) {
            Add(m_problems, Severity::Error, where, line.port, line.pin,
                text + " (add -nowarn to keep the line anyway)");
        } else {
            Add(m_problems, Severity::Warning, where, line.port, line.pin,
                text + "; the line is kept (-nowarn or --warn-no-port says it may be absent)");
        }
    }

    // A port on two lines, and a pin held by two ports.
    void Twice(const PcfLine& line, const std::string& where) {
        auto earlier = m_lineOfPort.find(line.port);
        if (earlier != m_lineOfPort.end()) {
            const PcfLine& first = *earlier->second;
            Add(m_problems, Severity::Error, where, line.port, line.pin,
                first.pin == line.pin
                    ? "duplicate constraint: port '" + line.port + "' is already on pin " +
                          line.pin + " (" + LineRef(first) + ")"
                    : "port '" + line.port + "' is put on two pins: " + first.pin + " (" +
                          LineRef(first) + ") and " + line.pin);
        } else {
            m_lineOfPort.emplace(line.port, &line);
        }
        auto holder = m_lineOfPin.find(line.pin);
        if (holder == m_lineOfPin.end()) {
            m_lineOfPin.emplace(line.pin, &line);
        } else if (holder->second->port != line.port) {
            Add(m_problems, Severity::Error, where, line.port, line.pin,
                "pin " + line.pin + " already holds port '" + holder->second->port + "' (" +
                    LineRef(*holder->second) + ")");
        }
    }

    // Where the design's hard blocks put their pads: each port's own rule, then the pads
    // those blocks take away from every other port.
    // Where the design's hard blocks put their pads: each port's own rule, then the pads
    // those blocks take away from every other port (a PLL's output pad from the ports the
    // design reads only: nextpnr-ice40 lets an output share it).
    void PadRules() {
        const HardPads pads = FindHardPads(m_db);
        std::unordered_map<const Pin*, const Placed*> onPin;
        std::unordered_map<const Pin*, std::pair<std::string, bool>> heldBy; // why, reads only
        for (const Placed& placed : m_placed) {
            onPin.emplace(placed.pin, &placed);
            if (placed.port->padUse == PadUse::PllInput && TwoOutputPll(placed.port->padCell)) {
                auto second = pads.pllSecond.find(placed.pin);
                if (second != pads.pllSecond.end() && second->second != nullptr) {
                    heldBy.emplace(
                        second->second,
                        std::make_pair("the second output of " + placed.port->padCell, true));
                }
            }
        }
        for (std::size_t i = 0; m_design.ledDriver && i < pads.led.size(); ++i) {
            if (pads.led[i] != nullptr) {
                heldBy.emplace(
                    pads.led[i],
                    std::make_pair("output RGB" + std::to_string(i) + " of the LED driver", false));
            }
        }
        for (const Placed& placed : m_placed) {
            std::string why = OwnRule(placed, pads, onPin);
            auto held = heldBy.find(placed.pin);
            if (why.empty() && placed.port->padUse != PadUse::LedDriver && held != heldBy.end() &&
                (!held->second.second || placed.port->readsPad)) {
                why = "pin " + placed.pin->name + " is the pad of " + held->second.first +
                      ", which the design uses; put '" + placed.port->name + "' elsewhere";
            }
            if (!why.empty()) {
                Add(m_problems, Severity::Error, Where(m_pcf, *placed.line), placed.port->name,
                    placed.pin->name, why);
            }
        }
        CorePllRule(pads);
        OpenDrainNote();
        SilentOutputs();
    }

    // PIN_TYPE's upper four bits choose the output function; none leaves an output port
    // wired to a pad that is never driven, which place-and-route lets pass.
    void SilentOutputs() {
        for (const DesignPort& port : m_design.ports) {
            if (port.direction == PortDirection::Output && port.pinType >= 0 &&
                (port.pinType >> 2) == 0) {
                Add(m_problems, Severity::Warning, m_designSource, port.name, "",
                    "output '" + port.name + "' is wired to an " + port.padCell +
                        " whose PIN_TYPE (" + std::to_string(port.pinType) +
                        ") has no output function: the pad is never driven");
            }
        }
    }

    // The pads are right, yet the Debian nextpnr-ice40 (0.4) stops at the cell itself.
    void OpenDrainNote() {
        auto od = std::find_if(m_design.ports.begin(), m_design.ports.end(),
                               [](const DesignPort& p) { return p.padUse == PadUse::OpenDrain; });
        if (od != m_design.ports.end()) {
            Add(m_problems, Severity::Warning, m_designSource, od->name, "",
                "port '" + od->name +
                    "' is wired to an SB_IO_OD, which nextpnr-ice40 0.4 "
                    "refuses (\"cell type 'SB_IO_OD' is unsupported\"); later versions take it");
        }
    }

    // A PLL fed from the fabric drives the pads of the site nextpnr-ice40 gives it, and
    // refuses a site where the design reads one of them: when no site is left, each line
    // that reads a pad of a free site is what took it.
    void CorePllRule(const HardPads& pads) {
        std::set<const Pin*> padPllInputs;
        std::set<const Pin*> readPins;
        std::unordered_map<const Pin*, const Placed*> readers;
        for (const Placed& placed : m_placed) {
            if (placed.port->padUse == PadUse::PllInput) {
                padPllInputs.insert(placed.pin);
            } else if (placed.port->readsPad) {
                readPins.insert(placed.pin);
                readers.emplace(placed.pin, &placed);
            }
        }
        auto sites = PlaceCorePlls(pads, m_design, padPllInputs, readPins);
        for (std::size_t i = 0; i < sites.size(); ++i) {
            if (sites[i] == nullptr) {
                CorePllHasNoSite(m_design.corePlls[i], pads, padPllInputs, readers);
            }
        }
    }

    void CorePllHasNoSite(const CorePll& pll, const HardPads& pads,
                          const std::set<const Pin*>& padPllInputs,
                          const std::unordered_map<const Pin*, const Placed*>& readers) {
        const std::string who = pll.type + " '" + pll.cell + "'";
        std::vector<const Pin*> driven;
        std::vector<const Placed*> blockers;
        for (const PllSite& site : pads.sites) {
            if (padPllInputs.count(site.a) != 0) {
                continue;
            }
            for (const Pin* pin : {site.a, pll.twoOutputs ? site.b : nullptr}) {
                if (pin != nullptr) {
                    driven.push_back(pin);
                }
                auto reader = readers.find(pin);
                if (pin != nullptr && reader != readers.end()) {
                    blockers.push_back(reader->second);
                }
            }
        }
        if (blockers.empty()) {
            Add(m_problems, Severity::Error, m_designSource, "", "",
                who + " has no PLL site left in package " + m_db.package + " of device " +
                    m_db.device + " (nextpnr-ice40: couldn't be placed anywhere)");
            return;
        }
        for (const Placed* placed : blockers) {
            Add(m_problems, Severity::Error, Where(m_pcf, *placed->line), placed->port->name,
                placed->pin->name,
                "pin " + placed->pin->name + " is a pad of a PLL site " + who +
                    " needs: the design reads '" + placed->port->name +
                    "' there and no site is left whose pads it does not read (nextpnr-ice40: "
                    "couldn't be placed anywhere); put it on any pin but " +
                    Names(driven));
        }
    }

    // nextpnr-ice40 hands -pullup to the pads it makes itself for input ports; a pad cell
    // of the design keeps its own PULLUP, and outputs and inouts get none.
    void PullupRule(const PcfLine& line, const DesignPort& port, const std::string& where) {
        if (line.pullup < 0 || port.padUse == PadUse::LedDriver) {
            return;
        }
        int given = port.cellPullup >= 0                     ? port.cellPullup
                    : port.direction == PortDirection::Input ? line.pullup
                                                             : 0;
        if (given == line.pullup) {
            return;
        }
        std::string why = port.cellPullup >= 0
                              ? "its " + port.padCell + " sets PULLUP " + std::to_string(given)
                              : std::string("nextpnr-ice40 applies -pullup to input ports only "
                                            "and '") +
                                    port.name + "' is an " + PortDirectionName(port.direction);
        Add(m_problems, port.readsPad ? Severity::Error : Severity::Warning, where, port.name,
            line.pin,
            "-pullup " + std::string(line.pullup != 0 ? "yes" : "no") + " on '" + port.name +
                "' does not reach the pad: " + why + ", so the pad gets " +
                (given != 0 ? "a pull-up" : "no pull-up") +
                (port.cellPullup >= 0 ? " (set PULLUP on the cell instead)" : ""));
    }

    std::string OwnRule(const Placed& placed, const HardPads& pads,
                        const std::unordered_map<const Pin*, const Placed*>& onPin) const {
        std::string why = PadRule(m_db, pads, *placed.port, *placed.pin);
        if (!why.empty() || placed.port->padUse != PadUse::Differential) {
            return why;
        }
        const Pin* partner = DifferentialPartner(m_db, *placed.pin);
        auto other = onPin.find(partner);
        if (other != onPin.end()) {
            return "differential input '" + placed.port->name + "' takes its pair's second pin " +
                   partner->name + ", which holds port '" + other->second->port->name + "' (" +
                   LineRef(*other->second->line) + ")";
        }
        return {};
    }

    // "led[8]" of an eight-bit led: the index is what is wrong, and the hint says so.
    std::string BusHint(std::string_view name) {
        auto open = name.rfind('[');
        if (open == std::string::npos || open == 0 || name.back() != ']') {
            return {};
        }
        if (m_bits.empty()) {
            for (const DesignPort& port : m_design.ports) {
                if (port.bit < 0) {
                    continue;
                }
                auto [it, added] = m_bits.emplace(port.bus, std::make_pair(port.bit, port.bit));
                it->second.first = std::min(it->second.first, port.bit);
                it->second.second = std::max(it->second.second, port.bit);
            }
        }
        auto bus = m_bits.find(std::string_view(name).substr(0, open));
        if (bus == m_bits.end()) {
            return {};
        }
        return " (bus '" + std::string(bus->first) + "' has bits " +
               std::to_string(bus->second.first) + " to " + std::to_string(bus->second.second) +
               ")";
    }

    // A port without a line: one problem per bit, so the message is built in place.
    void Unconstrained() {
        const Severity severity =
            m_options.allowUnconstrained ? Severity::Warning : Severity::Error;
        const std::string head =
            m_designSource + (severity == Severity::Error ? ": error: " : ": warning: ") + "port '";
        const std::string_view tail = m_options.allowUnconstrained
                                          ? ""
                                          : "; nextpnr-ice40 refuses an unconstrained port unless "
                                            "given --pcf-allow-unconstrained";
        std::size_t open = 0;
        for (std::size_t i = 0; i < m_design.ports.size(); ++i) {
            open += m_verdicts[m_ports.First(i)].line == nullptr ? 1 : 0;
        }
        m_problems.reserve(m_problems.size() + open);
        std::size_t hints = 0;
        for (std::size_t i = 0; i < m_design.ports.size(); ++i) {
            const DesignPort& port = m_design.ports[i];
            PortVerdict& verdict = m_verdicts[m_ports.First(i)];
            if (verdict.line != nullptr) {
                continue;
            }
            Count(verdict, severity);
            // A hint compares the port with every absent line: worth it for the first few.
            const std::string hint = hints < 20 ? NearMiss(port) : std::string();
            hints += hints < 20 ? 1 : 0;
            PinProblem& problem = m_problems.emplace_back();
            problem.severity = severity;
            problem.port = port.name;
            problem.message.reserve(head.size() + port.name.size() + 12 + hint.size() +
                                    tail.size());
            problem.message.append(head).append(port.name).append("' has no pin");
            problem.message.append(hint).append(tail);
        }
    }

    // " (top.pcf:4 names 'd_1': did you mean 'd[1]'?)" when a line for a port the design
    // lacks looks like a slip for `port`, else empty.
    std::string NearMiss(const DesignPort& port) {
        if (m_foldedAbsent.size() != m_absentNames.size()) {
            m_foldedAbsent.reserve(m_absentNames.size());
            for (std::string_view name : m_absentNames) {
                m_foldedAbsent.push_back(FoldedName(name));
            }
        }
        long at = ClosestFoldedIndex(port.name, m_foldedAbsent);
        std::string_view near = at < 0 ? "" : m_absentNames[static_cast<std::size_t>(at)];
        if (near.empty()) {
            return {};
        }
        // "LED[0]" beside the design's "led[0]" is the board's other name for another
        // port, not a slip for "led[2]"; "d_1" is one for "d[1]" itself.
        if (m_foldedPorts.empty()) {
            m_foldedPorts.reserve(m_design.ports.size());
            for (const DesignPort& each : m_design.ports) {
                m_foldedPorts.emplace(FoldedName(each.name), each.name);
            }
        }
        auto other = m_foldedPorts.find(FoldedName(near));
        if (other != m_foldedPorts.end() && other->second != port.name) {
            return {};
        }
        return " (" + Where(m_pcf, *m_absentLine.at(near)) + " names '" + std::string(near) +
               "': did you mean '" + port.name + "'?)";
    }

    const std::vector<std::string>& PinNames() {
        if (m_pinNames.empty()) {
            for (const Pin& pin : m_db.pins) {
                m_pinNames.push_back(pin.name);
            }
        }
        return m_pinNames;
    }

    // Hints are given for the first mistakes only: a file of thousands of stray lines
    // would otherwise cost lines times ports.
    const std::vector<std::string>& PortNames() {
        static const std::vector<std::string> kNone;
        if (++m_portHints > 20) {
            return kNone;
        }
        if (m_portNames.empty()) {
            for (const DesignPort& port : m_design.ports) {
                m_portNames.push_back(port.name);
            }
        }
        return m_portNames;
    }

    const ChipDb& m_db;
    const Design& m_design;
    const std::string& m_designSource;
    const PcfFile& m_pcf;
    const CheckOptions& m_options;
    std::vector<PinProblem> m_problems;
    // Keyed by views of the names the chip database, the design and the file hold.
    std::unordered_map<std::string_view, const Pin*> m_pins;
    PortIndex m_ports;
    std::vector<PortVerdict> m_verdicts; // by port; a name's first port speaks for it
    std::unordered_map<std::string_view, const PcfLine*> m_lineOfPort;
    std::unordered_map<std::string_view, const PcfLine*> m_lineOfPin;
    std::unordered_map<std::string_view, const PcfLine*> m_absentLine;
    std::vector<std::string_view> m_absentNames;
    std::vector<std::string> m_foldedAbsent; // made for the first hint
    std::vector<std::string> m_pinNames;
    std::vector<std::string> m_portNames;
    std::size_t m_portHints = 0;
    std::unordered_map<std::string_view, std::pair<int, int>> m_bits;
    // Folded name -> the first port of that folding; made for the first hint that needs it.
    std::unordered_map<std::string, std::string_view> m_foldedPorts;
    std::vector<Placed> m_placed; // the present ports' first lines, with a pin of the package
};

} // namespace

std::vector<PinProblem> CheckPins(const ChipDb& db, const Design& design,
                                  const std::string& designSource, const PcfFile& pcf,
                                  const CheckOptions& options, CheckSummary* summary) {
    CheckSummary counted;
    auto problems = PlanChecker(db, design, designSource, pcf, options).Run(counted);
    if (summary != nullptr) {
        *summary = std::move(counted);
    }
    return problems;
}

std::vector<PinProblem> CheckPins(const ChipDb& db, const Design& design,
                                  const std::string& designSource, const PcfFile& pcf,
                                  bool strict) {
    CheckOptions options;
    options.strict = strict;
    options.allowUnconstrained = !strict;
    return CheckPins(db, design, designSource, pcf, options);
}

namespace {

// The pins the constraint file gives the design's own ports.
std::vector<std::pair<const DesignPort*, const Pin*>>
FixedPorts(const ChipDb& db, const Design& design, const PcfFile& pcf) {
    std::unordered_map<std::string, const DesignPort*> portOf;
    for (const DesignPort& port : design.ports) {
        portOf.emplace(port.name, &port);
    }
    std::unordered_map<std::string, const Pin*> pinOf;
    for (const Pin& pin : db.pins) {
        pinOf.emplace(pin.name, &pin);
    }
    std::vector<std::pair<const DesignPort*, const Pin*>> fixed;
    for (const PcfLine& line : pcf.Lines()) {
        auto port = portOf.find(line.port);
        auto pin = pinOf.find(line.pin);
        if (line.kind == PcfLine::Kind::SetIo && port != portOf.end() && pin != pinOf.end()) {
            fixed.emplace_back(port->second, pin->second);
        }
    }
    return fixed;
}

// The pads the PLLs fed from the fabric will drive, kept from every port placed here: the
// sites nextpnr-ice40 would choose given the pads the fixed ports read.
void HoldCorePllPads(const HardPads& pads, const Design& design,
                     const std::vector<std::pair<const DesignPort*, const Pin*>>& fixed,
                     const std::set<const Pin*>& padPllInputs, std::set<const Pin*>& used) {
    std::set<const Pin*> readPins;
    for (const auto& [port, pin] : fixed) {
        if (port->readsPad && port->padUse != PadUse::PllInput) {
            readPins.insert(pin);
        }
    }
    auto sites = PlaceCorePlls(pads, design, padPllInputs, readPins);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        if (sites[i] == nullptr) {
            continue;
        }
        for (const Pin* pin :
             {sites[i]->a, design.corePlls[i].twoOutputs ? sites[i]->b : nullptr}) {
            if (pin != nullptr) {
                used.insert(pin);
            }
        }
    }
}

// The ports that may take one of several pads: open-drain cells the first free open-drain
// pad, differential inputs the first free pair (whose second pin is then kept).
template <class IsFree, class Give>
void PlaceChosenPadPorts(const ChipDb& db, const HardPads& pads,
                         const std::vector<const DesignPort*>& open, IsFree isFree,
                         std::set<const Pin*>& used, Give give) {
    for (const DesignPort* port : open) {
        if (port->padUse == PadUse::OpenDrain) {
            auto pin = std::find_if(pads.led.begin(), pads.led.end(), isFree);
            if (pin != pads.led.end()) {
                give(*port, *pin);
            }
        }
        if (port->padUse != PadUse::Differential) {
            continue;
        }
        for (const Pin* pin : PinsInOrder(db)) {
            const Pin* partner = DifferentialPartner(db, *pin);
            if (pin->pio == 0 && isFree(pin) && isFree(partner) &&
                (!DifferentialOnlyInBankThree(db) || pin->bank == 3)) {
                give(*port, pin);
                used.insert(partner);
                break;
            }
        }
    }
}

// The ports whose pad a hard block decides go first, each to the one pad that is right for
// it; then the pads those blocks take are kept from every other port.
template <class Give>
void PlaceHardBlockPorts(const ChipDb& db, const Design& design, const PcfFile& pcf,
                         const std::vector<const DesignPort*>& open,
                         const std::unordered_set<std::string>& taken, std::set<const Pin*>& used,
                         Give give) {
    const HardPads pads = FindHardPads(db);
    auto isFree = [&](const Pin* pin) {
        return pin != nullptr && taken.count(pin->name) == 0 && used.count(pin) == 0;
    };
    std::set<const Pin*> padPllInputs;
    auto holdSecond = [&](const DesignPort& port, const Pin* input) {
        padPllInputs.insert(input);
        auto second = pads.pllSecond.find(input);
        if (TwoOutputPll(port.padCell) && second != pads.pllSecond.end() && second->second) {
            used.insert(second->second);
        }
    };
    const auto fixed = FixedPorts(db, design, pcf);
    for (const auto& [port, pin] : fixed) {
        if (port->padUse == PadUse::PllInput) {
            holdSecond(*port, pin);
        }
    }
    for (const DesignPort* port : open) {
        if (port->padUse == PadUse::LedDriver && port->padIndex >= 0 && port->padIndex < 3) {
            const Pin* pin = pads.led[static_cast<std::size_t>(port->padIndex)];
            if (isFree(pin)) {
                give(*port, pin);
            }
        } else if (port->padUse == PadUse::PllInput) {
            for (const Pin* pin : pads.pllInputs) {
                if (isFree(pin)) {
                    give(*port, pin);
                    holdSecond(*port, pin);
                    break;
                }
            }
        }
    }
    HoldCorePllPads(pads, design, fixed, padPllInputs, used);
    for (const Pin* pin : pads.led) {
        if (design.ledDriver && pin != nullptr) {
            used.insert(pin);
        }
    }
    PlaceChosenPadPorts(db, pads, open, isFree, used, give);
}

using PinList = std::vector<const Pin*>;
using PortList = std::vector<const DesignPort*>;
using FixedBits = std::map<std::string, std::vector<std::pair<int, const Pin*>>>; // bus -> bits

// One auto-assignment under way: the free pins in the order they are handed out
// (ordinary pins first, global-buffer pins kept for the clocks and for last), the pins
// handed out and the ports that have one.
class PinGiver {
public:
    PinGiver(const ChipDb& db, const std::unordered_set<std::string>& taken);

    void Give(const DesignPort& port, const Pin* pin);
    // Clock and global-buffer ports onto global-buffer pins.
    void PlaceClocks(const PortList& open);
    // Each bus's open bits together: after its fixed bits when it has some, else in one
    // bank; returns the ports still without a pin.
    PortList PlaceBuses(const PortList& open, const FixedBits& fixed);
    // Every port left on the first free pin.
    void PlaceRest(const PortList& rest);

    std::set<const Pin*>& Used() { return m_used; }
    const std::vector<std::pair<std::string, std::string>>& Given() const { return m_given; }

private:
    bool Placed(const DesignPort& port) const { return m_placed.count(port.name) != 0; }
    const Pin* FirstFree(const PinList& list);
    PinList BankFor(const PinList& candidates, std::size_t count) const;
    bool PlaceBus(const PortList& bits);
    PortList ContinueBus(const PortList& bits, std::vector<std::pair<int, const Pin*>> fixed);
    void Walk(const PortList& bits, const Pin* from, int step, PortList& left);

    PinList m_ordinary;
    PinList m_global;
    PinList m_everyFree;
    std::map<int, PinList> m_edges; // every pin of each bank, along its edge
    std::set<const Pin*> m_taken;   // named by a line of the constraint file
    std::set<const Pin*> m_used;
    std::set<std::string> m_placed;
    std::vector<std::pair<std::string, std::string>> m_given;
    // Pins are only ever taken, so each list is walked once from where the last search
    // stopped.
    std::map<const PinList*, std::size_t> m_cursor;
};

PinGiver::PinGiver(const ChipDb& db, const std::unordered_set<std::string>& taken) {
    for (const Pin* pin : PinsInOrder(db)) {
        m_edges[pin->bank].push_back(pin);
        if (taken.count(pin->name) == 0) {
            (IsGlobalBufferPin(db, *pin) ? m_global : m_ordinary).push_back(pin);
            m_everyFree.push_back(pin);
        } else {
            m_taken.insert(pin);
        }
    }
    for (auto& [bank, pins] : m_edges) {
        std::stable_sort(pins.begin(), pins.end(), AlongTheEdge);
    }
}

void PinGiver::Give(const DesignPort& port, const Pin* pin) {
    m_used.insert(pin);
    m_placed.insert(port.name);
    m_given.emplace_back(port.name, pin->name);
}

const Pin* PinGiver::FirstFree(const PinList& list) {
    std::size_t& at = m_cursor[&list];
    while (at < list.size() && m_used.count(list[at]) != 0) {
        ++at;
    }
    return at < list.size() ? list[at] : nullptr;
}

// The first bank with room for every bit, its pins in their order along the edge so that
// neighbouring bits land on neighbouring pins; empty when none has.
PinList PinGiver::BankFor(const PinList& candidates, std::size_t count) const {
    for (int bank = 0; bank < 4; ++bank) {
        PinList room;
        for (const Pin* pin : candidates) {
            if (pin->bank == bank && m_used.count(pin) == 0) {
                room.push_back(pin);
            }
        }
        if (room.size() >= count) {
            std::stable_sort(room.begin(), room.end(), AlongTheEdge);
            room.resize(count);
            return room;
        }
    }
    return {};
}

void PinGiver::PlaceClocks(const PortList& open) {
    for (const DesignPort* port : open) {
        if ((port->clock || port->padUse == PadUse::GlobalBuffer) && !Placed(*port)) {
            if (const Pin* pin = FirstFree(m_global)) {
                Give(*port, pin);
            }
        }
    }
}

// Ordinary pins when a bank has enough of them, else any free pins of one bank; false
// when no bank has room for the bits, which are then left without pins.
bool PinGiver::PlaceBus(const PortList& bits) {
    PinList room = BankFor(m_ordinary, bits.size());
    if (room.empty()) {
        room = BankFor(m_everyFree, bits.size());
    }
    if (room.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < bits.size(); ++i) {
        Give(*bits[i], room[i]);
    }
    return true;
}

// The bits above the fixed ones continue from the highest fixed bit's pin, in the
// direction the fixed bits run along their edge (onwards along it from a lone fixed bit);
// the bits below go the other way from the lowest. Bits between fixed ones, and bits that
// run off the end of the edge, are returned.
PortList PinGiver::ContinueBus(const PortList& bits,
                               std::vector<std::pair<int, const Pin*>> fixed) {
    std::sort(fixed.begin(), fixed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const Pin* low = fixed.front().second;
    const Pin* high = fixed.back().second;
    int step = low->bank == high->bank && low != high && AlongTheEdge(high, low) ? -1 : 1;
    PortList up;
    PortList down;
    PortList left;
    for (const DesignPort* bit : bits) {
        if (bit->bit > fixed.back().first) {
            up.push_back(bit);
        } else if (bit->bit < fixed.front().first) {
            down.insert(down.begin(), bit);
        } else {
            left.push_back(bit);
        }
    }
    Walk(up, high, step, left);
    Walk(down, low, -step, left);
    return left;
}

void PinGiver::Walk(const PortList& bits, const Pin* from, int step, PortList& left) {
    const PinList& edge = m_edges[from->bank];
    auto at = static_cast<long>(std::find(edge.begin(), edge.end(), from) - edge.begin());
    const auto size = static_cast<long>(edge.size());
    for (const DesignPort* bit : bits) {
        at += step;
        while (at >= 0 && at < size &&
               (m_taken.count(edge[static_cast<std::size_t>(at)]) != 0 ||
                m_used.count(edge[static_cast<std::size_t>(at)]) != 0)) {
            at += step;
        }
        if (at >= 0 && at < size) {
            Give(*bit, edge[static_cast<std::size_t>(at)]);
        } else {
            left.push_back(bit);
        }
    }
}

PortList PinGiver::PlaceBuses(const PortList& open, const FixedBits& fixed) {
    PortList rest;
    std::set<std::string> busesDone;
    for (const DesignPort* port : open) {
        if (Placed(*port)) {
            continue;
        }
        if (port->clock || port->width <= 1) {
            rest.push_back(port);
            continue;
        }
        if (!busesDone.insert(port->bus).second) {
            continue;
        }
        PortList bits;
        for (const DesignPort* other : open) {
            if (other->bus == port->bus && !Placed(*other)) {
                bits.push_back(other);
            }
        }
        std::sort(bits.begin(), bits.end(),
                  [](const DesignPort* a, const DesignPort* b) { return a->bit < b->bit; });
        if (auto anchors = fixed.find(port->bus); anchors != fixed.end()) {
            bits = ContinueBus(bits, anchors->second);
        }
        if (!bits.empty() && !PlaceBus(bits)) {
            rest.insert(rest.end(), bits.begin(), bits.end());
        }
    }
    return rest;
}

void PinGiver::PlaceRest(const PortList& rest) {
    for (const DesignPort* port : rest) {
        const Pin* pin = FirstFree(m_ordinary);
        if (pin == nullptr) {
            pin = FirstFree(m_global);
        }
        if (pin != nullptr) {
            Give(*port, pin);
        }
    }
}

} // namespace

SetIoNames NamedBySetIo(const PcfFile& pcf) {
    SetIoNames named;
    for (const PcfLine& line : pcf.Lines()) {
        if (line.kind == PcfLine::Kind::SetIo) {
            named.pins.insert(line.pin);
            named.ports.insert(line.port);
        }
    }
    return named;
}

std::vector<std::pair<std::string, std::string>> AutoAssign(const ChipDb& db, const Design& design,
                                                            PcfFile& pcf) {
    const SetIoNames named = NamedBySetIo(pcf);
    PortList open;
    for (const DesignPort& port : design.ports) {
        if (named.ports.count(port.name) == 0) {
            open.push_back(&port);
        }
    }
    FixedBits fixed;
    for (const auto& [port, pin] : FixedPorts(db, design, pcf)) {
        if (port->width > 1 && !port->clock) {
            fixed[port->bus].emplace_back(port->bit, pin);
        }
    }
    PinGiver giver(db, named.pins);
    PlaceHardBlockPorts(db, design, pcf, open, named.pins, giver.Used(),
                        [&](const DesignPort& port, const Pin* pin) { giver.Give(port, pin); });
    // A port whose pad a hard block decides has that pad or none: anywhere else nextpnr-ice40
    // refuses it or ignores the line.
    open.erase(std::remove_if(open.begin(), open.end(),
                              [](const DesignPort* port) {
                                  return port->padUse == PadUse::LedDriver ||
                                         port->padUse == PadUse::PllInput ||
                                         port->padUse == PadUse::OpenDrain;
                              }),
               open.end());
    giver.PlaceClocks(open);
    giver.PlaceRest(giver.PlaceBuses(open, fixed));
    pcf.AppendAll(giver.Given());
    return giver.Given();
}

std::vector<PinChoice> PinChoices(const ChipDb& db, const DesignPort& port) {
    const HardPads pads = FindHardPads(db);
    std::vector<PinChoice> choices;
    for (const Pin* pin : PinsInOrder(db)) {
        PinChoice choice{pin, PadRule(db, pads, port, *pin), false};
        choice.preferred = choice.refusal.empty() && (!port.clock || IsGlobalBufferPin(db, *pin));
        choices.push_back(std::move(choice));
    }
    return choices;
}

std::string HeldByAnother(const Design& design, const PcfFile& pcf,
                          const std::vector<std::pair<std::string, std::string>>& wanted,
                          bool strict) {
    std::unordered_set<std::string> designPorts;
    for (const DesignPort& each : design.ports) {
        designPorts.insert(each.name);
    }
    std::unordered_map<std::string, std::vector<const PcfLine*>> holders;
    for (const auto& [port, pin] : wanted) {
        holders.emplace(pin, std::vector<const PcfLine*>{});
    }
    for (const PcfLine& line : pcf.Lines()) {
        auto asked = holders.find(line.pin);
        if (line.kind == PcfLine::Kind::SetIo && asked != holders.end() &&
            (strict || designPorts.count(line.port) != 0)) {
            asked->second.push_back(&line);
        }
    }
    for (const auto& [port, pin] : wanted) {
        for (const PcfLine* holder : holders.at(pin)) {
            if (holder->port != port) {
                return "pin " + pin + " already holds port '" + holder->port + "' (" +
                       LineRef(*holder) + ")";
            }
        }
    }
    return {};
}

std::vector<std::pair<std::string, std::string>>
PlaceBusFrom(const ChipDb& db, const Design& design, const PcfFile& pcf, const std::string& bus,
             const Pin& start, std::string& error) {
    std::vector<const DesignPort*> bits;
    for (const DesignPort& port : design.ports) {
        if (port.bus == bus && port.width > 1) {
            bits.push_back(&port);
        }
    }
    if (bits.empty()) {
        error = "the design has no bus '" + bus + "'";
        return {};
    }
    std::sort(bits.begin(), bits.end(),
              [](const DesignPort* a, const DesignPort* b) { return a->bit < b->bit; });
    std::map<std::string, std::string> taken; // pin -> the other port on it
    for (const PcfLine& line : pcf.Lines()) {
        if (line.kind == PcfLine::Kind::SetIo &&
            std::none_of(bits.begin(), bits.end(),
                         [&](const DesignPort* bit) { return bit->name == line.port; })) {
            taken.emplace(line.pin, line.port);
        }
    }
    if (auto holder = taken.find(start.name); holder != taken.end()) {
        error = "pin " + start.name + " holds port '" + holder->second + "'";
        return {};
    }
    // The run from `start` on along the edge; where that is too short, the run from
    // `start` back, so a bus dropped near a bank's end still lands beside the drop.
    PinList forward;
    PinList backward;
    for (const Pin& pin : db.pins) {
        if (pin.bank == start.bank && taken.count(pin.name) == 0) {
            const bool before = AlongTheEdge(&pin, &start);
            if (&pin == &start || !before) {
                forward.push_back(&pin);
            }
            if (&pin == &start || before) {
                backward.push_back(&pin);
            }
        }
    }
    std::stable_sort(forward.begin(), forward.end(), AlongTheEdge);
    std::stable_sort(backward.begin(), backward.end(),
                     [](const Pin* a, const Pin* b) { return AlongTheEdge(b, a); });
    const PinList& edge = forward.size() >= bits.size() ? forward : backward;
    if (edge.size() < bits.size()) {
        error = "bus '" + bus + "' has " + std::to_string(bits.size()) + " bits, and bank " +
                std::to_string(start.bank) + " has " + std::to_string(forward.size()) +
                " free pins from " + start.name + " on along its edge and " +
                std::to_string(backward.size()) + " back from it";
        return {};
    }
    std::vector<std::pair<std::string, std::string>> placed;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        placed.emplace_back(bits[i]->name, edge[i]->name);
    }
    return placed;
}

} // namespace VnTool
