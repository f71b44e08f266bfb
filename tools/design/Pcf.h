//===-- tools/design/Pcf.h - pin constraint files as nextpnr-ice40 reads them ---===//
//
// \file
// A constraint file is the user's as much as the tool's: it carries comments, options
// and commands the tool has no business with. The model keeps every line with its exact
// text and line end, so that writing it back yields the same bytes, and it changes only
// the set_io lines of the ports it is told to assign or unassign; new constraints go at
// the end.
//
//   VnTool::PcfFile pcf;
//   if (!pcf.Parse(text, "top.pcf", error)) { report(error); }   // "top.pcf:4: ..."
//   pcf.Assign("led[0]", "B5");       // rewrites led[0]'s pin in place, or appends a line
//   std::string out = pcf.Text();
//
//===------------------------------------------------------------------------------===//
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VnTool {

/// A view of a constraint file's text that reads as a string wherever one is wanted (a
/// message, a key of a map of names), so that the lines need not each own their words.
struct PcfText : std::string_view {
    using std::string_view::basic_string_view;
    // Both implicit: a view is one, and a copy is wanted wherever a string is.
    PcfText(std::string_view view) : std::string_view(view) {}
    operator std::string() const { return std::string(data(), size()); }
};

inline std::string operator+(std::string a, const PcfText& b) {
    return a.append(b);
}
inline std::string operator+(const char* a, const PcfText& b) {
    return std::string(a).append(b);
}
inline std::string operator+(const PcfText& a, const std::string& b) {
    return std::string(a).append(b);
}
inline std::string operator+(const PcfText& a, const char* b) {
    return std::string(a).append(b);
}
inline std::string operator+(const PcfText& a, const PcfText& b) {
    return std::string(a).append(b);
}

/// One line of the file, or one run of blank lines (which mean nothing to the placer and
/// would otherwise cost a record each: a file of a million empty lines is one record).
/// The words are views of the text the PcfFile holds; they stay valid while it, or a copy
/// of it, lives.
struct PcfLine {
    enum class Kind : std::uint8_t { Blank, Comment, SetIo, Other };
    Kind kind = Kind::Blank;
    bool noWarn = false;         ///< set_io -nowarn or --warn-no-port: the port may be absent
    bool locked = false;         ///< set_io whose comment ends the line with kPcfLockMark
    std::int8_t pullup = -1;     ///< set_io -pullup: 1 for yes or 1, 0 for no or 0; -1 unset
    PcfText text;                ///< the line without its end (a run of blank lines: all
                                 ///< but the last one's end)
    PcfText end;                 ///< the carriage returns and line feed that end it: "\n",
                                 ///< "\r\n", "\r\r\n"; what is left for a last line
                                 ///< without a line feed ("" or "\r")
    PcfText command;             ///< the first word of a command line
    PcfText port;                ///< set_io only
    PcfText pin;                 ///< set_io only
    PcfText pullupResistor;      ///< set_io -pullup_resistor's value, or empty
    std::uint32_t number = 0;    ///< 1-based line in the file it came from; 0 for new lines
    std::uint32_t lineCount = 1; ///< lines of the file the record stands for
    std::uint32_t pinAt = 0;     ///< where `pin` starts in `text`
};

/// What nextpnr-ice40 would warn about on a set_io line (options it ignores, words after
/// the pin). Worked out from the line's text when asked: few lines have any.
std::vector<std::string> PcfNotes(const PcfLine& line);

/// What marks a set_io line as locked: the pin planner's automatic placement never moves
/// the port. A comment, so nextpnr-ice40 and every other reader pass over it.
inline constexpr std::string_view kPcfLockMark = "# locked";

/// Why `name` cannot stand as a port or pin word of a set_io line (nextpnr-ice40 would
/// read it as something else), or empty when it can.
std::string PcfWordProblem(std::string_view name);

/// The (port, pin) of every set_io line, in file order: what a file means to the placer.
std::vector<std::pair<std::string, std::string>> PcfAssignments(const class PcfFile& pcf);

/// The pin of each port a set_io line names; of several lines naming one port, the first.
std::map<std::string, std::string> PcfPinOfPort(const class PcfFile& pcf);

/// A constraint file's bytes as they were read, kept to tell later whether another
/// program (an editor, a hand) changed the file meanwhile; `exists` is false, and `text`
/// empty, when nothing was at the path.
struct PcfOnDisk {
    bool exists = false;
    std::string text;
};

/// Reads what is at `path` now. Nothing there is a PcfOnDisk that does not exist (a
/// dangling link is something, and fails). False with the reason when something is there
/// and cannot be read.
bool ReadPcfOnDisk(const std::string& path, PcfOnDisk& disk, std::string& error);

enum class DiskCheck { AsRead, Changed, Unreadable };

/// Whether `path` still holds what was read. Writing over a file that changed would drop
/// the other program's lines without a word, so every writer of a constraint file asks
/// first. Unreadable comes with the reason in `error`.
DiskCheck StillAsRead(const std::string& path, const PcfOnDisk& asRead, std::string& error);

class PcfFile {
public:
    /// Reads constraint text. `source` names it in messages. Returns false with one line
    /// "source:line: why" in `error` at the first line nextpnr-ice40 would not parse;
    /// the model is then empty.
    bool Parse(std::string_view text, std::string_view source, std::string& error);
    /// Reads a file; also fails when it cannot be read. The file's bytes are kept once,
    /// as read: the lines are views of them. A missing file is an empty model
    /// when `missingIsEmpty`.
    bool ParseFile(const std::string& path, std::string& error, bool missingIsEmpty = false);

    /// The lines in order, the tool's changes included; runs of blank lines as one record.
    const std::vector<PcfLine>& Lines() const { return m_lines; }
    /// The name the model was read under.
    const std::string& Source() const { return m_source; }
    /// The file's text: unchanged lines byte for byte.
    std::string Text() const;

    /// Puts `port` on `pin`: rewrites the pin of the port's first set_io line (keeping its
    /// options and comment) and drops any further set_io lines of the port; appends a
    /// line when the port has none.
    void Assign(const std::string& port, const std::string& pin);
    /// Drops every set_io line of `port`. Returns the number dropped.
    int Unassign(const std::string& port);

    /// Writes `-pullup VALUE` into the port's first set_io line (right after "set_io",
    /// replacing any -pullup there); an empty value takes the option out. False when the
    /// port has no set_io line.
    bool SetPullup(const std::string& port, const std::string& value);
    /// Ends the port's first set_io line with kPcfLockMark, or takes the mark off. False
    /// when the port has no set_io line.
    bool SetLocked(const std::string& port, bool locked);

    /// Appends one set_io line per (port, pin), for ports that have no line yet; one
    /// pass however many there are, where Assign looks through the file for each.
    void AppendAll(const std::vector<std::pair<std::string, std::string>>& assignments);

private:
    // The text the lines view: the file as read, then each line the tool wrote. Copies of
    // the model share it, and it only ever grows, so a copy's views stay valid.
    struct Store {
        std::string read;
        std::deque<std::string> written;
    };
    bool ParseOwned(std::string text, std::string_view source, std::string& error);
    std::string_view Keep(std::string text);

    std::string m_source;
    std::shared_ptr<Store> m_store;
    std::vector<PcfLine> m_lines;
};

} // namespace VnTool
