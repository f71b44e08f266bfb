//===-- tools/editor/PlanSession.cpp - one constraint file being edited ---===//
#include "PlanSession.h"

#include "Port/SafeFile.h"

#include <cstdio>
#include <filesystem>
#include <set>

namespace VnTool {

namespace {

// How many steps undo keeps; each holds only the lines it changed.
constexpr std::size_t kUndoDepth = 1000;

// The longest name a folder entry may have on the systems the tool runs on.
constexpr std::size_t kNameMax = 255;

// Folds every byte of the name into a 64-bit value, so the same name gives the same hash on every
// run, and long names that are cut to the same prefix still end up different.
std::uint64_t NameHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
    for (unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ULL;
    }
    return hash;
}

// What an error is about, without where it was found: a line number moves when a line
// is added above it, and the same error must not count as new for that.
std::string ProblemKey(const PinProblem& problem) {
    const std::string& message = problem.message;
    // Everything up to and including ": error: " (9 characters) is dropped. For example,
    // "top.pcf:4: error: pin B5 taken" and "top.pcf:7: error: pin B5 taken" give the same key. A
    // message without that mark is kept whole.
    const auto mark = message.find(": error: ");
    std::string what = mark == std::string::npos ? message : message.substr(mark + 9);
    // Port, pin and message are joined with newlines so that the three parts stay apart in the
    // key.
    return problem.port + '\n' + problem.pin + '\n' + what;
}

// Every line of the file with its end. A step names the lines it changed by their place
// in this list: the model's records group blank lines by their neighbours, which an edit
// changes, while the file's lines stay where they are.
std::vector<std::string> LinesOf(const PcfFile& pcf) {
    std::vector<std::string> lines;
    lines.reserve(pcf.Lines().size());
    for (const PcfLine& line : pcf.Lines()) {
        std::string_view rest = line.text;
        // Each record's text is cut after every '\n', and each piece keeps its feed. The last
        // piece gets the record's own end appended, so text "a\nb" with end "\n" gives "a\n" and
        // "b\n".
        for (std::size_t feed = rest.find('\n'); feed != std::string_view::npos;
             feed = rest.find('\n')) {
            lines.emplace_back(rest.substr(0, feed + 1));
            rest.remove_prefix(feed + 1);
        }
        lines.emplace_back(rest).append(line.end);
    }
    return lines;
}

// Lines are joined with no separator because each line already carries its own end.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
    }
    return text;
}

// "top.pcf:4: set_io led[0] 3" for each line of `port` in `pcf`, or what is missing.
std::string LinesNaming(const PcfFile& pcf, const std::string& port) {
    std::string out;
    for (const PcfLine& line : pcf.Lines()) {
        if (line.kind == PcfLine::Kind::SetIo && line.port == port) {
            // Several set_io lines for one port are listed, separated by "; ".
            out += (out.empty() ? "" : "; ") + pcf.Source() + ":" + std::to_string(line.number) +
                   ": " + std::string(line.text);
        }
    }
    // An empty result means the port has no set_io line left, which the message then says.
    return out.empty() ? pcf.Source() + ": no set_io line for " + port + " any more" : out;
}

} // namespace

std::string SideFilePath(const std::string& path, const std::string& suffix) {
    const std::filesystem::path whole(path);
    std::string name = whole.filename().string();
    // A name that fits just gets the suffix appended. Example: a 250-byte name with ".recovery" (9
    // bytes) comes to 259, which is over 255. So keep = 255 - 9 - 17 = 229, and 229 + 17 + 9 =
    // 255.
    if (name.size() + suffix.size() > kNameMax) {
        // Holds "~", 16 hex digits and the terminator.
        char hash[20];
        std::snprintf(hash, sizeof hash, "~%016llx",
                      static_cast<unsigned long long>(NameHash(name)));
        std::size_t keep = kNameMax - suffix.size() - 17;
        // Cut between characters, not inside one.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
            --keep;
        }
        name = name.substr(0, keep) + hash;
    }
    // The side file goes in the same folder as `path`.
    return (whole.parent_path() / (name + suffix)).string();
}

bool PlanSession::Open(const ChipDb& db, const Design& design, const std::string& designPath,
                       const std::string& pcfPath, std::string& error) {
    // Only pointers are kept, and Edit, Travel, TakeDisk and LoadRecovery dereference them, so db
    // and design must outlive the session.
    m_db = &db;
    m_design = &design;
    m_designPath = designPath;
    m_pcfPath = pcfPath;
    // On a read or parse failure this returns before the checks, with `error` set.
    if (!ReadPcfOnDisk(m_pcfPath, m_disk, error) || !m_pcf.Parse(m_disk.text, m_pcfPath, error)) {
        return false;
    }
    m_recoveredText = m_disk.text;
    // m_text comes from the parsed model, so Unsaved compares the model's text against the bytes
    // read.
    m_text = m_pcf.Text();
    m_problems = CheckPins(db, design, designPath, m_pcf, false);
    m_pinOfPort = PcfPinOfPort(m_pcf);
    return true;
}

bool PlanSession::Unsaved() const {
    return m_text != m_disk.text;
}

std::size_t PlanSession::HistoryBytes() const {
    // The result is an estimate. Each step counts its struct size, and each line counts a string
    // object plus its capacity. One step holding a single line of capacity 15 counts sizeof(Step)
    // + sizeof(std::string) + 15.
    std::size_t bytes = 0;
    for (const auto* steps : {&m_undo, &m_redo}) {
        for (const Step& step : *steps) {
            bytes += sizeof(Step);
            for (const auto* lines : {&step.removed, &step.added}) {
                for (const std::string& line : *lines) {
                    bytes += sizeof(std::string) + line.capacity();
                }
            }
        }
    }
    return bytes;
}

PlanSession::Step PlanSession::Diff(const PcfFile& before, const PcfFile& after) {
    const std::vector<std::string> a = LinesOf(before);
    const std::vector<std::string> b = LinesOf(after);
    // The common head and tail are trimmed and only the middle is stored. For before [A,B,C] and
    // after [A,X,C]: head 1, tail 1, at 1, removed [B], added [X].
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) {
        ++head;
    }
    std::size_t tail = 0;
    // The tail is bounded by what is left after the head, so the two never overlap. Going from
    // [A,A] to [A] gives head 1, tail 0, removed [A], added [].
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
        ++tail;
    }
    Step step;
    step.at = head;
    const auto at = static_cast<std::ptrdiff_t>(head);
    const auto last = static_cast<std::ptrdiff_t>(tail);
    step.removed.assign(a.begin() + at, a.end() - last);
    step.added.assign(b.begin() + at, b.end() - last);
    return step;
}

void PlanSession::Adopt(PcfFile next, std::vector<PinProblem> problems) {
    // Every accepted change passes through here. The text and the pin map are derived again from
    // the new model.
    m_pcf = std::move(next);
    m_text = m_pcf.Text();
    m_problems = std::move(problems);
    m_pinOfPort = PcfPinOfPort(m_pcf);
    // The revision goes up, so an Undo or Redo sent with the previous revision is refused as
    // stale.
    ++m_revision;
}

void PlanSession::Edit(const std::function<void(PcfFile&)>& change) {
    // The change runs on a copy, so m_pcf is untouched if the change throws or the edit is
    // refused.
    PcfFile next = m_pcf;
    change(next);
    auto problems = CheckPins(*m_db, *m_design, m_designPath, next, false);
    // Only errors are compared, by ProblemKey. An edit that keeps or removes existing errors
    // passes, and warnings never refuse.
    std::set<std::string> before;
    for (const PinProblem& p : m_problems) {
        if (p.severity == PinProblem::Severity::Error) {
            before.insert(ProblemKey(p));
        }
    }
    std::string added;
    for (const PinProblem& p : problems) {
        if (p.severity == PinProblem::Severity::Error && before.count(ProblemKey(p)) == 0) {
            added += (added.empty() ? "" : "; ") + p.message;
        }
    }
    if (!added.empty()) {
        // The refusal lists the full messages of every new error, and nothing has changed yet.
        throw PlanRefusal{409, "refused: " + added};
    }
    // The diff has to be taken before Adopt, while m_pcf still holds the old plan.
    m_undo.push_back(Diff(m_pcf, next));
    if (m_undo.size() > kUndoDepth) {
        // Past 1000 steps, the oldest step is dropped.
        m_undo.erase(m_undo.begin());
    }
    // A fresh edit discards redo, because those steps index lines of a plan that no longer exists.
    m_redo.clear();
    Adopt(std::move(next), std::move(problems));
}

// Kept whole: the step is checked, reversed and moved in one piece so that a refusal
// anywhere leaves both stacks as they were.
void PlanSession::Travel(std::vector<Step>& from, std::vector<Step>& to, long step,
                         const char* what) {
    // The page sends the revision it shows. A page at revision 4 while the plan is at 5 is
    // refused.
    if (step != m_revision) {
        throw PlanRefusal{409, "stale step " + std::to_string(step) + ": the plan is at revision " +
                                   std::to_string(m_revision) + "; reload to see it"};
    }
    if (from.empty()) {
        throw PlanRefusal{409, std::string("nothing to ") + what};
    }
    // This is a copy, so both stacks stay untouched until the parse below has succeeded.
    Step back = from.back();
    std::vector<std::string> lines = LinesOf(m_pcf);
    auto first = lines.begin() + static_cast<std::ptrdiff_t>(back.at);
    // The step's added lines at `at` are replaced by its removed lines. Because steps are swapped
    // when they move, the same code also redoes.
    lines.erase(first, first + static_cast<std::ptrdiff_t>(back.added.size()));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(back.at), back.removed.begin(),
                 back.removed.end());
    PcfFile next;
    std::string error;
    if (!next.Parse(Join(lines), m_pcfPath, error)) {
        throw PlanRefusal{500, "the step cannot be taken back: " + error};
    }
    // After the swap, the step on the other stack describes the reverse move.
    std::swap(back.removed, back.added);
    from.pop_back();
    to.push_back(std::move(back));
    // Unlike Edit, new errors do not refuse here: going back or forward may bring errors back.
    auto problems = CheckPins(*m_db, *m_design, m_designPath, next, false);
    Adopt(std::move(next), std::move(problems));
}

void PlanSession::Undo(long step) {
    Travel(m_undo, m_redo, step, "undo");
}

void PlanSession::Redo(long step) {
    Travel(m_redo, m_undo, step, "redo");
}

void PlanSession::Save(const std::vector<std::string>& inputs) {
    std::string error;
    // If the file changed on disk, changedOnDisk is set so the caller can offer TakeDisk.
    switch (StillAsRead(m_pcfPath, m_disk, error)) {
    case DiskCheck::AsRead:
        break;
    case DiskCheck::Unreadable:
        throw PlanRefusal{500, error};
    case DiskCheck::Changed: {
        PlanRefusal refusal{409, m_pcfPath + " changed on disk since it was read or saved; "
                                             "take the new file, with or without this editor's "
                                             "edits on top, before saving"};
        refusal.changedOnDisk = true;
        throw refusal;
    }
    }
    const std::string& text = m_text;
    if (!Port::WriteFileSafely(m_pcfPath, text, error, inputs)) {
        throw PlanRefusal{500, error};
    }
    // From here on, Unsaved is false, and StillAsRead compares against what was just written.
    m_disk = {true, text};
    // Text now equals m_disk.text, so WriteRecovery removes the recovery file if this session made
    // it.
    if (!WriteRecovery(error)) {
        throw PlanRefusal{500, "saved, but the recovery file could not be removed: " + error};
    }
}

// Kept whole: the three plans (as read, as edited, as on disk now) are compared port by
// port in one pass, and every conflict is named before anything is changed.
PcfFile PlanSession::Reapplied(const PcfFile& disk) const {
    // The base is the file as read or last saved, and it is rebuilt from m_disk.text.
    PcfFile base;
    std::string error;
    base.Parse(m_disk.text, m_pcfPath, error);
    const auto before = PcfPinOfPort(base);
    const auto& ours = m_pinOfPort;
    const auto theirs = PcfPinOfPort(disk);
    std::set<std::string> ports;
    // Ports come from the base and from this session only. A port that only the disk names keeps
    // the disk's line through the copy in `result`.
    for (const auto* side : {&before, &ours}) {
        for (const auto& [port, pin] : *side) {
            ports.insert(port);
        }
    }
    auto pinIn = [](const std::map<std::string, std::string>& pins, const std::string& port) {
        auto it = pins.find(port);
        // "\n(none)" means no pin, and the code below tests for it by its first character.
        return it == pins.end() ? std::string("\n(none)") : it->second;
    };
    PcfFile result = disk;
    PlanRefusal conflict{409, ""};
    conflict.changedOnDisk = true;
    for (const std::string& port : ports) {
        const std::string was = pinIn(before, port);
        const std::string now = pinIn(ours, port);
        const std::string there = pinIn(theirs, port);
        // Example: base B5, ours C3, disk B5, so C3 is applied. With disk C3 the port is skipped.
        // With disk D1 it is a conflict.
        if (was == now || now == there) {
            continue; // not edited here, or the file already agrees
        }
        if (there != was) {
            conflict.conflicts.push_back(LinesNaming(disk, port) + " (this editor put " + port +
                                         (now[0] == '\n' ? " on no pin)" : " on " + now + ")"));
            continue;
        }
        if (now[0] == '\n') {
            result.Unassign(port);
        } else {
            result.Assign(port, now);
        }
    }
    // All conflicts are gathered before the throw, and `result` is a local copy, so the session is
    // unchanged.
    if (!conflict.conflicts.empty()) {
        conflict.what = "the file on disk changed the pins of ports this editor changed too";
        throw conflict;
    }
    return result;
}

void PlanSession::TakeDisk(bool reapply) {
    PcfOnDisk now;
    std::string error;
    PcfFile disk;
    // A read or parse failure refuses before any field changes.
    if (!ReadPcfOnDisk(m_pcfPath, now, error) || !disk.Parse(now.text, m_pcfPath, error)) {
        throw PlanRefusal{409, "the file on disk cannot be taken: " + error};
    }
    // Reapplied may throw here, before m_disk is replaced, which leaves the session as it was.
    PcfFile next = reapply ? Reapplied(disk) : disk;
    m_disk = std::move(now);
    // History is cleared because its steps index lines of the replaced file.
    m_undo.clear();
    m_redo.clear();
    auto problems = CheckPins(*m_db, *m_design, m_designPath, next, false);
    Adopt(std::move(next), std::move(problems));
}

bool PlanSession::WriteRecovery(std::string& error) {
    const std::string& text = m_text;
    if (text == m_disk.text) {
        // Nothing unsaved: nothing is left to recover.
        if (m_ownsRecovery) {
            std::error_code ec;
            std::filesystem::remove(RecoveryPath(), ec);
            m_ownsRecovery = false;
        }
        m_recoveredText = text;
        return true;
    }
    // When the file already holds this text, it is not written again.
    if (text == m_recoveredText && m_ownsRecovery) {
        return true;
    }
    // The design and constraint files are named as files the write must not replace.
    if (!Port::WriteFileSafely(RecoveryPath(), text, error, {m_designPath, m_pcfPath})) {
        return false;
    }
    m_recoveredText = text;
    m_ownsRecovery = true;
    return true;
}

bool PlanSession::LoadRecovery(std::string& error) {
    std::string text;
    PcfFile recovered;
    // The first parse reports problems under the recovery file's name.
    if (!Port::ReadRegularFile(RecoveryPath(), text, error) ||
        !recovered.Parse(text, RecoveryPath(), error)) {
        return false;
    }
    // Lines keep the constraint file's name in messages: that is where they will go.
    PcfFile renamed;
    if (!renamed.Parse(text, m_pcfPath, error)) {
        return false;
    }
    // Loading is recorded as one undo step so it can be taken back. Unlike Edit, new errors do not
    // refuse it.
    m_undo.push_back(Diff(m_pcf, renamed));
    m_redo.clear();
    auto problems = CheckPins(*m_db, *m_design, m_designPath, renamed, false);
    Adopt(std::move(renamed), std::move(problems));
    // The recovery file matches the text now, so the next WriteRecovery skips the write.
    m_recoveredText = m_text;
    m_ownsRecovery = true;
    return true;
}

} // namespace VnTool
