//===-- tools/design/Pcf.cpp - pin constraint files as nextpnr-ice40 reads them ---===//
#include "Pcf.h"
#include "SourceLine.h"

#include "Port/SafeFile.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace VnTool {

namespace {

// A constraint file is a few kilobytes; one of megabytes is some other file named by mistake.
constexpr std::uint64_t kMaxPcfBytes = std::uint64_t{16} << 20;

struct Token {
    std::string_view text;
    std::size_t at;
};

// nextpnr-ice40 splits a line at any of these, a carriage return included.
bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Words separated by blanks, up to a '#' that starts a comment even inside a word
// ("21#osc" is the pin 21): the way nextpnr-ice40 splits a line.
std::vector<Token> Tokens(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) {
            ++i;
        }
        if (i >= line.size() || line[i] == '#') {
            break;
        }
        std::size_t start = i;
        while (i < line.size() && !IsSeparator(line[i]) && line[i] != '#') {
            ++i;
        }
        tokens.push_back({line.substr(start, i - start), start});
    }
    return tokens;
}

// A carriage return ends no line for nextpnr-ice40: the words after one inside a line
// are read as more words of it, so a file saved with carriage returns alone loses every
// line but the first. Returns where such a return is followed by words, or npos.
std::size_t LoneReturnBeforeWords(std::string_view line) {
    std::size_t comment = line.find('#');
    std::string_view words = line.substr(0, comment);
    for (std::size_t at = words.find('\r'); at != std::string_view::npos;
         at = words.find('\r', at + 1)) {
        for (std::size_t i = at + 1; i < words.size(); ++i) {
            if (!IsSeparator(words[i])) {
                return at;
            }
        }
    }
    return std::string_view::npos;
}

bool IsKnownOption(std::string_view option) {
    return option == "-nowarn" || option == "--warn-no-port" || option == "-pullup" ||
           option == "-pullup_resistor";
}

std::string ParseOption(const std::vector<Token>& tokens, std::size_t& i, PcfLine& line) {
    std::string_view option = tokens[i].text;
    if (option == "-nowarn" || option == "--warn-no-port") {
        line.noWarn = true;
        return {};
    }
    if (!IsKnownOption(option)) {
        return {};
    }
    if (i + 1 >= tokens.size()) {
        return std::string(option) + " wants a value";
    }
    std::string_view value = tokens[++i].text;
    bool pullup = option == "-pullup";
    bool valid = pullup ? value == "yes" || value == "no" || value == "1" || value == "0"
                        : value == "3P3K" || value == "6P8K" || value == "10K" || value == "100K";
    if (!valid) {
        return "invalid value '" + std::string(value) + "' for " + std::string(option) +
               (pullup ? " (yes, no, 1 or 0)" : " (3P3K, 6P8K, 10K or 100K)");
    }
    if (pullup) {
        line.pullup = value == "yes" || value == "1" ? 1 : 0;
    } else {
        line.pullupResistor = value;
    }
    return {};
}

// Whether the line ends with the lock mark inside its comment.
bool EndsLocked(std::string_view text) {
    const std::size_t comment = text.find('#');
    if (comment == std::string_view::npos) {
        return false;
    }
    std::size_t stop = text.size();
    while (stop > comment && IsSeparator(text[stop - 1])) {
        --stop;
    }
    return stop - comment >= kPcfLockMark.size() &&
           text.substr(stop - kPcfLockMark.size(), kPcfLockMark.size()) == kPcfLockMark;
}

// Returns the reason the set_io line cannot be read, or empty.
std::string ParseSetIo(const std::vector<Token>& tokens, PcfLine& line) {
    line.locked = EndsLocked(line.text);
    std::size_t i = 1;
    // Every word that starts with '-' is an option to nextpnr-ice40, a lone '-' too.
    for (; i < tokens.size() && tokens[i].text[0] == '-'; ++i) {
        if (std::string why = ParseOption(tokens, i, line); !why.empty()) {
            return why;
        }
    }
    if (tokens.size() < i + 2) {
        return "expected 'set_io [options] PORT PIN'";
    }
    line.port = tokens[i].text;
    line.pin = tokens[i + 1].text;
    line.pinAt = static_cast<std::uint32_t>(tokens[i + 1].at);
    return {};
}

// A whole decimal number, as a clock frequency in MHz is written.
bool IsFrequency(std::string_view text) {
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0) {
            ++i;
            ++digits;
        }
    }
    return digits > 0 && i == text.size();
}

// nextpnr-ice40 stops at a set_frequency without a value, and aborts on one that is no
// number.
std::string ParseSetFrequency(const std::vector<Token>& tokens) {
    if (tokens.size() < 3) {
        return "expected 'set_frequency NET MHZ'";
    }
    if (!IsFrequency(tokens[2].text)) {
        return "the frequency '" + std::string(tokens[2].text) +
               "' is no number of MHz (such as 12 or 48.5)";
    }
    return {};
}

// The line end of a line that has one: the carriage returns before its line feed and the
// line feed, which nextpnr-ice40 takes as blanks and the end.
std::size_t ContentStop(std::string_view text, std::size_t start, std::size_t stop) {
    while (stop > start && text[stop - 1] == '\r') {
        --stop;
    }
    return stop;
}

struct RawLine {
    std::string_view text;
    std::string_view end;
};

// The line that starts at `at`, which moves past it.
RawLine NextLine(std::string_view all, std::size_t& at) {
    const std::size_t start = at;
    const std::size_t newline = all.find('\n', start);
    const std::size_t stop = newline == std::string_view::npos ? all.size() : newline;
    const std::size_t contentStop = ContentStop(all, start, stop);
    at = newline == std::string_view::npos ? all.size() : newline + 1;
    return {all.substr(start, contentStop - start), all.substr(contentStop, at - contentStop)};
}

bool IsBlank(std::string_view text) {
    for (char c : text) {
        if (!IsSeparator(c)) {
            return false;
        }
    }
    return true;
}

// The records a parse makes: every line but those that continue a run of blank lines.
// Counted first so that the records are allocated once: a vector that doubles holds its
// old and new arrays at once, half again the peak for a file of many lines.
std::size_t CountRecords(std::string_view all) {
    std::size_t records = 0;
    bool afterBlank = false;
    for (std::size_t at = 0; at < all.size();) {
        const bool blank = IsBlank(NextLine(all, at).text);
        records += blank && afterBlank ? 0 : 1;
        afterBlank = blank;
    }
    return records;
}

// Reads a line that is not blank. Returns why nextpnr-ice40 would not parse it, or empty.
std::string ReadWords(PcfLine& line) {
    const auto tokens = Tokens(line.text);
    if (tokens.empty()) {
        line.kind = PcfLine::Kind::Comment;
        return {};
    }
    line.command = tokens[0].text;
    if (LoneReturnBeforeWords(line.text) != std::string_view::npos) {
        return "a carriage return without a line feed inside the line: nextpnr-ice40 reads "
               "the words after it as part of this line (save the file with LF or CRLF "
               "line ends)";
    }
    if (line.command == "set_io") {
        line.kind = PcfLine::Kind::SetIo;
        return ParseSetIo(tokens, line);
    }
    line.kind = PcfLine::Kind::Other;
    return line.command == "set_frequency" ? ParseSetFrequency(tokens) : std::string();
}

// The line end of the first line a record stands for: a run of blank lines holds the
// ends of all but its last in its text.
std::string_view FirstEnd(const PcfLine& line) {
    const std::size_t feed = line.text.find('\n');
    if (feed == std::string_view::npos) {
        return line.end;
    }
    std::size_t start = feed;
    while (start > 0 && line.text[start - 1] == '\r') {
        --start;
    }
    return line.text.substr(start, feed + 1 - start);
}

// `field`, a view of `from`, as the same place in `to`, a rewritten copy of `from` that
// is the same up to the place.
std::string_view Moved(std::string_view field, std::string_view from, std::string_view to) {
    if (field.empty()) {
        return {};
    }
    return to.substr(static_cast<std::size_t>(field.data() - from.data()), field.size());
}

} // namespace

std::string PcfWordProblem(std::string_view name) {
    if (name.empty()) {
        return "it is empty";
    }
    if (name[0] == '-') {
        return "it starts with '-', which makes it an option";
    }
    for (char c : name) {
        if (c == '#') {
            return "it holds '#', which starts a comment";
        }
        if (c == '\n') {
            return "it holds a line feed, which ends the line";
        }
        if (IsSeparator(c)) {
            return "it holds a blank (space, tab, carriage return, form feed or vertical tab), "
                   "which splits it in two";
        }
        if (c == '\0') {
            return "it holds a NUL character";
        }
    }
    return {};
}

std::vector<std::string> PcfNotes(const PcfLine& line) {
    std::vector<std::string> notes;
    if (line.kind != PcfLine::Kind::SetIo) {
        return notes;
    }
    const auto tokens = Tokens(line.text);
    std::size_t i = 1;
    for (; i < tokens.size() && tokens[i].text[0] == '-'; ++i) {
        const std::string_view option = tokens[i].text;
        if (option == "-pullup" || option == "-pullup_resistor") {
            ++i; // its value, which the parse has checked
        } else if (!IsKnownOption(option)) {
            notes.push_back("nextpnr-ice40 ignores the option '" + std::string(option) + "'");
        }
    }
    if (tokens.size() > i + 2) {
        notes.emplace_back("nextpnr-ice40 ignores the words after the pin");
    }
    return notes;
}

std::vector<std::pair<std::string, std::string>> PcfAssignments(const PcfFile& pcf) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const PcfLine& line : pcf.Lines()) {
        if (line.kind == PcfLine::Kind::SetIo) {
            pairs.emplace_back(line.port, line.pin);
        }
    }
    return pairs;
}

std::map<std::string, std::string> PcfPinOfPort(const PcfFile& pcf) {
    std::map<std::string, std::string> pins;
    for (const PcfLine& line : pcf.Lines()) {
        if (line.kind == PcfLine::Kind::SetIo) {
            pins.emplace(line.port, line.pin);
        }
    }
    return pins;
}

bool PcfFile::Parse(std::string_view text, std::string_view source, std::string& error) {
    return ParseOwned(std::string(text), source, error);
}

bool PcfFile::ParseOwned(std::string text, std::string_view source, std::string& error) {
    m_source = std::string(source);
    m_lines = std::vector<PcfLine>();
    m_store = std::make_shared<Store>();
    m_store->read = std::move(text);
    const std::string_view all = m_store->read;
    m_lines.reserve(CountRecords(all));
    std::uint32_t number = 0;
    for (std::size_t at = 0; at < all.size();) {
        const RawLine raw = NextLine(all, at);
        ++number;
        const bool blank = IsBlank(raw.text);
        if (blank && !m_lines.empty() && m_lines.back().kind == PcfLine::Kind::Blank) {
            PcfLine& run = m_lines.back();
            const auto runAt = static_cast<std::size_t>(run.text.data() - all.data());
            const auto lineStop =
                static_cast<std::size_t>(raw.text.data() - all.data()) + raw.text.size();
            run.text = all.substr(runAt, lineStop - runAt);
            run.end = raw.end;
            ++run.lineCount;
            continue;
        }
        PcfLine line;
        line.number = number;
        line.text = raw.text;
        line.end = raw.end;
        if (std::string why = blank ? std::string() : ReadWords(line); !why.empty()) {
            error = AtLine(m_source, number, why);
            m_lines = std::vector<PcfLine>();
            m_store.reset();
            return false;
        }
        m_lines.push_back(line);
    }
    return true;
}

bool PcfFile::ParseFile(const std::string& path, std::string& error, bool missingIsEmpty) {
    std::error_code ec;
    if (missingIsEmpty &&
        std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) {
        m_source = path;
        m_lines.clear();
        m_store.reset();
        return true;
    }
    std::string text;
    if (!Port::ReadRegularFile(path, text, error, kMaxPcfBytes)) {
        return false;
    }
    return ParseOwned(std::move(text), path, error);
}

std::string_view PcfFile::Keep(std::string text) {
    if (!m_store) {
        m_store = std::make_shared<Store>();
    }
    m_store->written.push_back(std::move(text));
    return m_store->written.back();
}

bool ReadPcfOnDisk(const std::string& path, PcfOnDisk& disk, std::string& error) {
    std::error_code ec;
    disk.text.clear();
    disk.exists =
        std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
    return !disk.exists || Port::ReadRegularFile(path, disk.text, error, kMaxPcfBytes);
}

DiskCheck StillAsRead(const std::string& path, const PcfOnDisk& asRead, std::string& error) {
    PcfOnDisk now;
    if (!ReadPcfOnDisk(path, now, error)) {
        return DiskCheck::Unreadable;
    }
    return now.exists == asRead.exists && now.text == asRead.text ? DiskCheck::AsRead
                                                                  : DiskCheck::Changed;
}

std::string PcfFile::Text() const {
    std::size_t size = 0;
    for (const PcfLine& line : m_lines) {
        size += line.text.size() + line.end.size();
    }
    std::string text;
    text.reserve(size);
    for (const PcfLine& line : m_lines) {
        text += line.text;
        text += line.end;
    }
    return text;
}

void PcfFile::Assign(const std::string& port, const std::string& pin) {
    bool done = false;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (it->kind != PcfLine::Kind::SetIo || it->port != port) {
            ++it;
            continue;
        }
        if (done) {
            it = m_lines.erase(it);
            continue;
        }
        std::string rewritten(it->text);
        rewritten.replace(it->pinAt, it->pin.size(), pin);
        const std::string_view from = it->text;
        const std::string_view to = Keep(std::move(rewritten));
        it->command = Moved(it->command, from, to);
        it->port = Moved(it->port, from, to);
        it->pullupResistor = Moved(it->pullupResistor, from, to);
        it->pin = to.substr(it->pinAt, pin.size());
        it->text = to;
        done = true;
        ++it;
    }
    if (done) {
        return;
    }
    AppendAll({{port, pin}});
}

void PcfFile::AppendAll(const std::vector<std::pair<std::string, std::string>>& assignments) {
    if (assignments.empty()) {
        return;
    }
    // A last line without its line feed gets the file's line end before a line follows
    // it; a carriage return alone would join the two lines for nextpnr-ice40.
    std::string_view end = "\n";
    for (const PcfLine& line : m_lines) {
        const std::string_view first = FirstEnd(line);
        if (!first.empty() && first.back() == '\n') {
            end = first;
            break;
        }
    }
    if (!m_lines.empty() && (m_lines.back().end.empty() || m_lines.back().end.back() != '\n')) {
        PcfLine& last = m_lines.back();
        last.end = Keep(std::string(last.end) + std::string(last.end.empty() ? end : "\n"));
    }
    for (const auto& [port, pin] : assignments) {
        std::string written = "set_io ";
        written.append(port).append(1, ' ').append(pin);
        const std::string_view text = Keep(std::move(written));
        PcfLine line;
        line.kind = PcfLine::Kind::SetIo;
        line.text = text;
        line.command = text.substr(0, 6);
        line.port = text.substr(7, port.size());
        line.pinAt = static_cast<std::uint32_t>(text.size() - pin.size());
        line.pin = text.substr(line.pinAt);
        line.end = end;
        m_lines.push_back(line);
    }
}

namespace {

// The line read again after its text changed, so that every field says what the text does;
// its words are views of `text`, which the file keeps.
void Reread(PcfLine& line, std::string_view text) {
    PcfLine fresh;
    fresh.kind = PcfLine::Kind::SetIo;
    fresh.text = text;
    fresh.end = line.end;
    fresh.number = line.number;
    const std::vector<Token> tokens = Tokens(fresh.text);
    fresh.command = tokens[0].text;
    ParseSetIo(tokens, fresh);
    line = fresh;
}

} // namespace

bool PcfFile::SetPullup(const std::string& port, const std::string& value) {
    for (PcfLine& line : m_lines) {
        if (line.kind != PcfLine::Kind::SetIo || line.port != port) {
            continue;
        }
        // Out with every -pullup among the options and its value, last first so that the
        // positions still hold.
        const std::vector<Token> tokens = Tokens(line.text);
        std::vector<std::size_t> found;
        for (std::size_t i = 1; i < tokens.size() && tokens[i].text[0] == '-'; ++i) {
            const bool valued = tokens[i].text == "-pullup" || tokens[i].text == "-pullup_resistor";
            if (tokens[i].text == "-pullup" && i + 1 < tokens.size()) {
                found.push_back(i);
            }
            i += valued ? 1 : 0;
        }
        std::string text(line.text);
        for (auto it = found.rbegin(); it != found.rend(); ++it) {
            const Token& option = tokens[*it];
            const Token& word = tokens[*it + 1];
            text.erase(option.at - 1, word.at + word.text.size() - option.at + 1);
        }
        if (!value.empty()) {
            text.insert(tokens[0].at + tokens[0].text.size(), " -pullup " + value);
        }
        Reread(line, Keep(std::move(text)));
        return true;
    }
    return false;
}

bool PcfFile::SetLocked(const std::string& port, bool locked) {
    for (PcfLine& line : m_lines) {
        if (line.kind != PcfLine::Kind::SetIo || line.port != port) {
            continue;
        }
        std::string text(line.text);
        if (line.locked && !locked) {
            text.erase(text.rfind(kPcfLockMark));
            while (!text.empty() && IsSeparator(text.back())) {
                text.pop_back();
            }
        } else if (!line.locked && locked) {
            text += ' ';
            text += kPcfLockMark;
        }
        Reread(line, Keep(std::move(text)));
        return true;
    }
    return false;
}

int PcfFile::Unassign(const std::string& port) {
    int dropped = 0;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (it->kind == PcfLine::Kind::SetIo && it->port == port) {
            it = m_lines.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

} // namespace VnTool
