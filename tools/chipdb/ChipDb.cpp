//===-- tools/chipdb/ChipDb.cpp - reads the tiles and package pins of a chip database ---===//
#include "ChipDb.h"
#include "ChipDbCache.h"
#include "SourceLine.h"
#include "Suggest.h"

#include "Port/SafeFile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace VnTool {

namespace {

// The family's largest device is 34 x 34 tiles. A grid larger than this is no device of
// it; refusing it keeps a corrupt size from making the model, which costs about a
// kilobyte per tile, and the drawing absurdly large.
constexpr int kMaxGridSide = 128;
// Every IO tile of the family holds two IO blocks, numbered 0 and 1.
constexpr int kIoBlocksPerTile = 2;
// Real files list a handful of packages; many more means a damaged or crafted file.
constexpr std::size_t kMaxPackages = 64;
// No line the reader interprets has more fields than this; splitting stops there, so a
// crafted line of a million words costs nothing.
constexpr std::size_t kMaxFields = 8;

// Every section name the family's databases use. Anything else is damage: a misspelt
// tile section would otherwise drop its tile in silence.
constexpr std::string_view kKnownSections[] = {
    ".buffer",         ".colbuf",          ".device",
    ".dsp0_tile",      ".dsp0_tile_bits",  ".dsp1_tile",
    ".dsp1_tile_bits", ".dsp2_tile",       ".dsp2_tile_bits",
    ".dsp3_tile",      ".dsp3_tile_bits",  ".extra_bits",
    ".extra_cell",     ".gbufin",          ".gbufpin",
    ".ieren",          ".io_tile",         ".io_tile_bits",
    ".iolatch",        ".ipcon_tile",      ".ipcon_tile_bits",
    ".logic_tile",     ".logic_tile_bits", ".net",
    ".pins",           ".ramb_tile",       ".ramb_tile_bits",
    ".ramt_tile",      ".ramt_tile_bits",  ".routing",
};

// Tiles the tool does not draw but that fill their place in the grid.
constexpr std::string_view kOtherTileSections[] = {".dsp0_tile", ".dsp1_tile", ".dsp2_tile",
                                                   ".dsp3_tile", ".ipcon_tile"};

// The sections whose lines the tool reads nothing of; their headers are a third of the
// file's lines (a .buffer and a .routing for every switch), so they are told apart by
// their name alone.
constexpr std::string_view kSkippedSections[] = {
    ".buffer",          ".routing",        ".net",
    ".logic_tile_bits", ".io_tile_bits",   ".ramb_tile_bits",
    ".ramt_tile_bits",  ".dsp0_tile_bits", ".dsp1_tile_bits",
    ".dsp2_tile_bits",  ".dsp3_tile_bits", ".ipcon_tile_bits",
    ".colbuf",          ".extra_bits",     ".gbufin",
    ".ieren",           ".iolatch",
};

enum class Section { None, Device, Tile, WantedPins, GlobalBufferPins, ExtraCell, Skipped };

// In a kept text (ChipDbCache.h), the line that stands for that many lines of the file
// the reader passed over. A chip database that holds such a line is refused, as any
// unknown section is: the mark means something only in a kept text.
constexpr std::string_view kPassMark = ".venlomer_passed ";
// A file of at most Port::kMaxInputBytes has no more lines than that.
constexpr std::size_t kMaxPassedLines = Port::kMaxInputBytes;

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
            if (fields.size() > kMaxFields) {
                break;
            }
        }
    }
    return fields;
}

bool ToInt(std::string_view text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool TileKindOfSection(std::string_view name, TileKind& kind) {
    static const std::pair<std::string_view, TileKind> kSections[] = {
        {".logic_tile", TileKind::Logic},
        {".io_tile", TileKind::Io},
        {".ramb_tile", TileKind::RamBottom},
        {".ramt_tile", TileKind::RamTop},
    };
    for (const auto& [section, k] : kSections) {
        if (name == section) {
            kind = k;
            return true;
        }
    }
    return false;
}

class Reader {
public:
    Reader(std::string_view source, std::string_view package, ChipDb& db, bool passMarks)
        : m_source(source), m_wanted(package), m_db(db), m_passMarks(passMarks) {}

    bool Line(std::string_view line) {
        ++m_line;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            return true;
        }
        if (m_passMarks && line.starts_with(kPassMark)) {
            return PassMark(line.substr(kPassMark.size()));
        }
        if (line[0] == '.') {
            return Header(line);
        }
        // Nearly every line of the file lies in a routing or bit section: leave those at
        // the first character.
        if (m_section == Section::Skipped || line[0] == '#') {
            return true;
        }
        auto fields = Fields(line);
        if (fields.empty()) {
            return true;
        }
        switch (m_section) {
        case Section::WantedPins:
            return PinLine(fields);
        case Section::GlobalBufferPins:
            return GlobalBufferPinLine(fields);
        case Section::ExtraCell:
            return ExtraCellLine(fields);
        case Section::None:
            return Fail("text outside any section");
        default:
            return Fail("unexpected line after a one-line section");
        }
    }

    bool Finish(std::string& error) {
        if (m_failed) {
            error = m_error;
            return false;
        }
        if (!m_seenDevice) {
            error = std::string(m_source) + ": no .device line: not a chip database";
            return false;
        }
        if (!m_wanted.empty() && m_db.package.empty()) {
            error = std::string(m_source) + ": no package \"" + std::string(m_wanted) + "\"";
            // "tq144" on the 8k file is most likely the 4k parts' "tq144:4k".
            std::string hint = DidYouMean(m_wanted, m_db.packages);
            for (const std::string& package : m_db.packages) {
                if (package.rfind(std::string(m_wanted) + ":", 0) == 0) {
                    hint = " (did you mean " + package + "?)";
                }
            }
            error += hint;
            error += m_db.packages.empty() ? "; the file has no .pins section"
                                           : "; the file has: " + Join(m_db.packages);
            return false;
        }
        if (m_cutShort) {
            error =
                AtLine(m_source, m_line, "the last line has no line end: the file is cut short");
            return false;
        }
        // Every place of the grid but the four corners holds a tile; fewer means the file
        // was cut short or damaged, and the picture would quietly miss part of the device.
        const std::size_t expected = static_cast<std::size_t>(m_db.width) * m_db.height -
                                     (m_db.width > 1 && m_db.height > 1 ? 4 : 0);
        if (m_tilesPlaced != expected) {
            error = AtLine(m_source, m_line,
                           "the file ends with " + std::to_string(m_tilesPlaced) + " of the " +
                               std::to_string(expected) + " tiles of a " +
                               std::to_string(m_db.width) + " x " + std::to_string(m_db.height) +
                               " device: it is cut short or damaged");
            return false;
        }
        // Pins come before the tiles in the file, so their tiles are checked at the end.
        for (Pin& pin : m_db.pins) {
            if (m_grid[Cell(pin.x, pin.y)] != kIoCell) {
                error = AtLine(m_source, pin.line,
                               "pin " + pin.name + " lies on " + std::to_string(pin.x) + " " +
                                   std::to_string(pin.y) + ", which is no IO tile");
                return false;
            }
        }
        MarkLockedPlls();
        return true;
    }

    // Called once the stream has ended: a last line without its line end is the mark of
    // a file cut short in the middle of a line.
    void CutShort() { m_cutShort = true; }

    // In a section the reader keeps nothing of, a line matters only if it begins with '.':
    // the next section's header. The lines before it need only be counted.
    bool Skipping() const { return m_section == Section::Skipped; }
    void PassLines(std::size_t lines) { m_line += lines; }

private:
    static std::string Join(const std::vector<std::string>& names) {
        std::string text;
        for (const auto& name : names) {
            text += (text.empty() ? "" : ", ") + name;
        }
        return text;
    }
    // The grid holds, per place, what occupies it: nothing, a tile of a TileKind (stored
    // plus one), or a tile the tool does not draw.
    static constexpr unsigned char kEmptyCell = 0;
    static constexpr unsigned char kIoCell = static_cast<unsigned char>(TileKind::Io) + 1;
    static constexpr unsigned char kOtherCell = 0xff;
    std::size_t Cell(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_db.width) +
               static_cast<std::size_t>(x);
    }

    bool Fail(const std::string& why) {
        if (!m_failed) {
            m_failed = true;
            m_error = AtLine(m_source, m_line, why);
        }
        return false;
    }

    bool Header(std::string_view line) {
        const std::string_view first = line.substr(0, line.find_first_of(" \t"));
        for (std::string_view skipped : kSkippedSections) {
            if (first == skipped) {
                m_section = Section::Skipped;
                return true;
            }
        }
        auto fields = Fields(line);
        std::string_view name = fields[0];
        TileKind kind;
        if (name == ".device") {
            return DeviceLine(fields);
        }
        if (TileKindOfSection(name, kind)) {
            return TileLine(fields, kind);
        }
        if (name == ".pins") {
            return PinsHeader(fields);
        }
        if (name == ".gbufpin") {
            m_section = Section::GlobalBufferPins;
            return true;
        }
        // The PLLs and LED drivers name the IO blocks they take; the other hard blocks do
        // not reach the pins.
        if (name == ".extra_cell" && fields.size() >= 4) {
            m_extraCell = std::string(fields.back());
            if (m_extraCell == "PLL") {
                ++m_plls;
            }
            bool wanted =
                m_extraCell == "PLL" || m_extraCell == "RGBA_DRV" || m_extraCell == "RGB_DRV";
            m_section = wanted ? Section::ExtraCell : Section::Skipped;
            return true;
        }
        for (std::string_view other : kOtherTileSections) {
            if (name == other) {
                return OtherTileLine(fields);
            }
        }
        bool known = false;
        for (std::string_view section : kKnownSections) {
            known = known || name == section;
        }
        if (!known) {
            return Fail("unknown section " + std::string(name.substr(0, 64)) +
                        " (a damaged file?)");
        }
        m_section = Section::Skipped;
        return true;
    }

    // A kept text's stand-in for lines of the file the reader passed over: only where the
    // reading of the file was passing over lines too, so a damaged or made-up kept text
    // cannot hide a line the reader would have looked at.
    bool PassMark(std::string_view count) {
        std::size_t lines = 0;
        auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), lines);
        if (ec != std::errc() || end != count.data() + count.size() || lines == 0 ||
            lines > kMaxPassedLines || !Skipping()) {
            return Fail("a damaged pass mark");
        }
        m_line += lines - 1;
        return true;
    }

    bool Place(std::string_view section, int x, int y, unsigned char what) {
        if (!InGrid(x, y)) {
            return Fail(std::string(section) + " outside the device grid");
        }
        unsigned char& cell = m_grid[Cell(x, y)];
        if (cell != kEmptyCell) {
            return Fail("a second tile at " + std::to_string(x) + " " + std::to_string(y));
        }
        cell = what;
        ++m_tilesPlaced;
        return true;
    }

    bool OtherTileLine(const std::vector<std::string_view>& f) {
        if (!m_seenDevice) {
            return Fail(std::string(f[0]) + " before the .device line");
        }
        int x = 0;
        int y = 0;
        if (f.size() != 3 || !ToInt(f[1], x) || !ToInt(f[2], y)) {
            return Fail(std::string(f[0]) + " wants two coordinates");
        }
        if (!Place(f[0], x, y, kOtherCell)) {
            return false;
        }
        // Its bits follow in the lines below, as after the other tile headers.
        m_section = Section::Skipped;
        return true;
    }

    bool DeviceLine(const std::vector<std::string_view>& f) {
        if (m_seenDevice) {
            return Fail("a second .device line");
        }
        int nets = 0;
        if (f.size() != 5 || !ToInt(f[2], m_db.width) || !ToInt(f[3], m_db.height) ||
            !ToInt(f[4], nets)) {
            return Fail(".device wants a name, a width, a height and a net count");
        }
        if (m_db.width < 1 || m_db.height < 1 || m_db.width > kMaxGridSide ||
            m_db.height > kMaxGridSide || nets < 0) {
            return Fail("device size out of range");
        }
        m_db.device = std::string(f[1]);
        m_grid.assign(static_cast<std::size_t>(m_db.width) * m_db.height, kEmptyCell);
        m_seenDevice = true;
        m_section = Section::Device;
        return true;
    }

    bool InGrid(int x, int y) const {
        return x >= 0 && y >= 0 && x < m_db.width && y < m_db.height;
    }

    bool TileLine(const std::vector<std::string_view>& f, TileKind kind) {
        if (!m_seenDevice) {
            return Fail(std::string(f[0]) + " before the .device line");
        }
        Tile tile;
        tile.kind = kind;
        if (f.size() != 3 || !ToInt(f[1], tile.x) || !ToInt(f[2], tile.y)) {
            return Fail(std::string(f[0]) + " wants two coordinates");
        }
        if (!Place(f[0], tile.x, tile.y, static_cast<unsigned char>(kind) + 1)) {
            return false;
        }
        m_db.tiles.push_back(tile);
        m_section = Section::Tile;
        return true;
    }

    bool PinsHeader(const std::vector<std::string_view>& f) {
        if (f.size() != 2) {
            return Fail(".pins wants one package name");
        }
        std::string package(f[1]);
        for (const auto& seen : m_db.packages) {
            if (seen == package) {
                return Fail("package " + package + " listed twice");
            }
        }
        if (m_db.packages.size() == kMaxPackages) {
            return Fail("more than " + std::to_string(kMaxPackages) + " packages");
        }
        m_db.packages.push_back(package);
        bool wanted = m_db.package.empty() && (m_wanted.empty() || m_wanted == package);
        if (wanted) {
            m_db.package = package;
        }
        m_section = wanted ? Section::WantedPins : Section::Skipped;
        return true;
    }

    bool PinLine(const std::vector<std::string_view>& f) {
        if (!m_seenDevice) {
            return Fail("pins before the .device line");
        }
        Pin pin;
        if (f.size() != 4 || !ToInt(f[1], pin.x) || !ToInt(f[2], pin.y) || !ToInt(f[3], pin.pio)) {
            return Fail("a pin line wants a pin name, two coordinates and an IO block number");
        }
        if (!InGrid(pin.x, pin.y)) {
            return Fail("pin " + std::string(f[0]) + " outside the device grid");
        }
        if (pin.pio < 0) {
            return Fail("pin " + std::string(f[0]) + " has a negative IO block number");
        }
        if (pin.pio >= kIoBlocksPerTile) {
            return Fail("pin " + std::string(f[0]) + " names IO block " + std::to_string(pin.pio) +
                        "; an IO tile has blocks 0 and 1");
        }
        pin.bank = IoBankOf(pin.x, pin.y, m_db.width, m_db.height);
        // Banks are edges; a pin inside the grid would belong to none.
        if (pin.bank < 0) {
            return Fail("pin " + std::string(f[0]) + " lies on " + std::to_string(pin.x) + " " +
                        std::to_string(pin.y) + ", which is on no edge of the device");
        }
        pin.name = std::string(f[0]);
        if (!m_pinNames.insert(pin.name).second) {
            return Fail("pin " + pin.name + " listed twice");
        }
        const auto [claimed, fresh] =
            m_blockOwners.try_emplace(Cell(pin.x, pin.y) * kIoBlocksPerTile + pin.pio, pin.name);
        if (!fresh) {
            return Fail("pin " + pin.name + " claims IO block " + std::to_string(pin.pio) +
                        " of tile " + std::to_string(pin.x) + " " + std::to_string(pin.y) +
                        ", which pin " + claimed->second + " has");
        }
        pin.line = m_line;
        m_db.pins.push_back(std::move(pin));
        return true;
    }

    bool GlobalBufferPinLine(const std::vector<std::string_view>& f) {
        GlobalBufferPin pin;
        if (f.size() != 4 || !ToInt(f[0], pin.x) || !ToInt(f[1], pin.y) || !ToInt(f[2], pin.pio) ||
            !ToInt(f[3], pin.network)) {
            return Fail("a .gbufpin line wants two coordinates, an IO block and a network number");
        }
        if (!m_seenDevice || !InGrid(pin.x, pin.y) || pin.pio < 0 || pin.network < 0) {
            return Fail("global buffer pin outside the device");
        }
        m_db.globalBufferPins.push_back(pin);
        return true;
    }

    // "PLLOUT_A 6 0 1", "RGB0 4 31 0", "LOCKED cb81 cm36 ...": the lines that place
    // the block's pads; the rest of the section configures it.
    bool ExtraCellLine(const std::vector<std::string_view>& f) {
        const bool pll = m_extraCell == "PLL";
        if (pll && f[0] == "LOCKED") {
            m_lockedPlls.emplace_back(m_plls - 1, std::vector<std::string>(f.begin() + 1, f.end()));
            return true;
        }
        HardBlockPad pad;
        if (pll && (f[0] == "PLLOUT_A" || f[0] == "PLLOUT_B")) {
            pad.role = f[0] == "PLLOUT_A" ? HardBlockPad::Role::PllInput
                                          : HardBlockPad::Role::PllSecondOut;
            pad.block = m_plls - 1;
        } else if (!pll && (f[0] == "RGB0" || f[0] == "RGB1" || f[0] == "RGB2")) {
            pad.role = HardBlockPad::Role::LedDriver;
            pad.block = f[0][3] - '0';
        } else {
            return true;
        }
        if (f.size() != 4 || !ToInt(f[1], pad.x) || !ToInt(f[2], pad.y) || !ToInt(f[3], pad.pio) ||
            !m_seenDevice || !InGrid(pad.x, pad.y) || pad.pio < 0) {
            return Fail("a hard block's pad wants a place in the device: " + std::string(f[0]));
        }
        m_db.hardBlockPads.push_back(pad);
        return true;
    }

    std::string_view m_source;
    std::string_view m_wanted;
    ChipDb& m_db;
    bool m_passMarks;
    std::string m_extraCell;
    int m_plls = 0;
    std::vector<std::pair<int, std::vector<std::string>>> m_lockedPlls;

    // A PLL listed as locked in the package read is not bonded out there.
    void MarkLockedPlls() {
        for (const auto& [block, packages] : m_lockedPlls) {
            bool locked =
                std::find(packages.begin(), packages.end(), m_db.package) != packages.end();
            for (HardBlockPad& pad : m_db.hardBlockPads) {
                if (pad.role != HardBlockPad::Role::LedDriver && pad.block == block) {
                    pad.lockedInPackage = pad.lockedInPackage || locked;
                }
            }
        }
    }

    std::size_t m_line = 0;
    Section m_section = Section::None;
    bool m_seenDevice = false;
    bool m_failed = false;
    std::string m_error;
    bool m_cutShort = false;
    std::vector<unsigned char> m_grid; // by Cell(x, y)
    std::size_t m_tilesPlaced = 0;
    std::unordered_set<std::string> m_pinNames;
    std::unordered_map<std::size_t, std::string> m_blockOwners; // IO block → pin name
};

// The sections that make up the bulk of every file: a .buffer and a .routing for every
// switch, a .net for every wire. In a run of skipped sections their headers change nothing
// but the line count, so the scan passes over them too, without handing them to Header().
constexpr std::string_view kBulkSections[] = {".net", ".buffer", ".routing"};
constexpr std::size_t kLongestBulkHeader = 9; // ".routing" and the blank after it

// A bulk header's name as the first bytes of a little-endian word, and which bytes it fills.
struct BulkName {
    std::uint64_t word = 0;
    std::uint64_t mask = 0;
    std::size_t size = 0;
};

constexpr BulkName NameWord(std::string_view name) {
    BulkName bulk;
    for (std::size_t i = 0; i < name.size(); ++i) {
        bulk.word |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
        bulk.mask |= std::uint64_t{0xff} << (8 * i);
    }
    bulk.size = name.size();
    return bulk;
}

constexpr BulkName kBulkNames[] = {NameWord(kBulkSections[0]), NameWord(kBulkSections[1]),
                                   NameWord(kBulkSections[2])};

constexpr bool BulkSectionsAreSkipped() {
    for (std::string_view bulk : kBulkSections) {
        if (std::find(std::begin(kSkippedSections), std::end(kSkippedSections), bulk) ==
                std::end(kSkippedSections) ||
            bulk.size() + 1 > kLongestBulkHeader || bulk.size() > sizeof(std::uint64_t)) {
            return false;
        }
    }
    return std::size(kBulkNames) == std::size(kBulkSections);
}
static_assert(BulkSectionsAreSkipped(), "a bulk section is one the reader skips");

// Whether the line at `head`, which begins with '.' and has at least kLongestBulkHeader
// bytes, is the header of a bulk section: its name and then a blank, as Header() cuts the
// first word. Without a branch per name: the three alternate all through the file, and a
// guess at which comes next would miss on most headers.
inline bool IsBulkHeaderAt(const char* head) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, head, sizeof word);
    } else {
        for (std::size_t i = 0; i < sizeof word; ++i) {
            word |= std::uint64_t{static_cast<unsigned char>(head[i])} << (8 * i);
        }
    }
    const auto is = [word, head](const BulkName& name) {
        const char after = head[name.size];
        return ((word & name.mask) == name.word) & ((after == ' ') | (after == '\t'));
    };
    return is(kBulkNames[0]) | is(kBulkNames[1]) | is(kBulkNames[2]);
}

#if defined(__SSE2__)
// The line ends counted per byte lane in `lanes`.
std::size_t SumOfLanes(__m128i lanes) {
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
           static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}

// The bytes of 64 equal to `c`, one bit each, from the first byte up.
inline std::uint64_t ByteMask(__m128i a, __m128i b, __m128i c, __m128i d, __m128i wanted) {
    const auto bits = [wanted](__m128i part) {
        return std::uint64_t{
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(part, wanted)))};
    };
    return bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define VENLOMER_CHIPDB_AVX2 1
// The bytes of the 64 in `low` and `high` equal to `wanted`, one bit each, from the first
// byte up.
[[gnu::target("avx2")]] inline std::uint64_t ByteMaskWide(__m256i low, __m256i high,
                                                          __m256i wanted) {
    // Spelt out, not a lambda: a lambda would not take this function's target.
    const auto lowBits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
    const auto highBits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
    return std::uint64_t{lowBits} | std::uint64_t{highBits} << 32;
}

// The windows of FindHeader, 64 bytes in two halves where the processor has AVX2, which
// takes a third less time over the bulk: from `i`, as far as windows fit; the place of
// the first header that is no bulk header, or npos with `i` after the last window.
[[gnu::target("avx2,popcnt")]] std::size_t FindHeaderWide(std::string_view text, bool afterLineEnd,
                                                          std::size_t& i, std::size_t& ends) {
    const __m256i feed = _mm256_set1_epi8('\n');
    const __m256i dot = _mm256_set1_epi8('.');
    std::uint64_t lineStart = afterLineEnd ? 1 : 0;
    for (; i + 64 + kLongestBulkHeader <= text.size(); i += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + i));
        const __m256i high =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + i + 32));
        const std::uint64_t feeds = ByteMaskWide(low, high, feed);
        const std::uint64_t dots = ByteMaskWide(low, high, dot);
        for (std::uint64_t heads = dots & (feeds << 1 | lineStart); heads != 0;
             heads &= heads - 1) {
            const int into = std::countr_zero(heads);
            if (!IsBulkHeaderAt(text.data() + i + into)) {
                ends += static_cast<std::size_t>(
                    std::popcount(feeds & ((std::uint64_t{1} << into) - 1)));
                return i + static_cast<std::size_t>(into);
            }
        }
        lineStart = feeds >> 63;
        ends += static_cast<std::size_t>(std::popcount(feeds));
    }
    return std::string_view::npos;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return has;
}
#endif

#if defined(__SSE2__)
// The windows of FindHeader in 16-byte vectors, which every x86-64 processor has: from `i`,
// as far as windows fit; the place of the first header that is no bulk header, or npos
// with `i` after the last window.
std::size_t FindHeaderSse2(std::string_view text, bool afterLineEnd, std::size_t& i,
                           std::size_t& ends) {
    // Nearly every byte of the file passes here, 64 at a time: the lines that begin with
    // '.' are found as masks of the dots and line ends, the line ends counted in byte
    // lanes, emptied before they can overflow. A window stops short of the end by a
    // header's length, so each header in it can be looked at whole.
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i dot = _mm_set1_epi8('.');
    __m128i lanes = _mm_setzero_si128();
    std::uint64_t lineStart = afterLineEnd ? 1 : 0;
    unsigned rounds = 0;
    for (; i + 64 + kLongestBulkHeader <= text.size(); i += 64) {
        const char* at64 = text.data() + i;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at64));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at64 + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at64 + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at64 + 48));
        const std::uint64_t feeds = ByteMask(a, b, c, d, feed);
        for (std::uint64_t heads = ByteMask(a, b, c, d, dot) & (feeds << 1 | lineStart); heads != 0;
             heads &= heads - 1) {
            const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(heads));
            if (!IsBulkHeaderAt(text.data() + at)) {
                ends +=
                    SumOfLanes(lanes) +
                    static_cast<std::size_t>(std::count(text.data() + i, text.data() + at, '\n'));
                return at;
            }
        }
        lineStart = feeds >> 63;
        // The compare's all-ones is minus one in each lane.
        lanes = _mm_sub_epi8(
            lanes, _mm_add_epi8(_mm_add_epi8(_mm_cmpeq_epi8(a, feed), _mm_cmpeq_epi8(b, feed)),
                                _mm_add_epi8(_mm_cmpeq_epi8(c, feed), _mm_cmpeq_epi8(d, feed))));
        // Each round adds at most four to a lane.
        if (++rounds == 63) {
            ends += SumOfLanes(lanes);
            lanes = _mm_setzero_si128();
            rounds = 0;
        }
    }
    ends += SumOfLanes(lanes);
    return std::string_view::npos;
}
#endif

// Where in `text` the first line that begins with '.' and is no bulk header starts, or
// text.size() when none does; `afterLineEnd` says whether the byte before `text` ends a
// line (or there is none); `wide` lets it take AVX2 where the processor has it. `ends` gains
// the line ends before that place.
std::size_t FindHeader(std::string_view text, bool afterLineEnd, [[maybe_unused]] bool wide,
                       std::size_t& ends) {
    std::size_t i = 0;
#if defined(VENLOMER_CHIPDB_AVX2)
    if (wide && HasAvx2()) {
        const std::size_t at = FindHeaderWide(text, afterLineEnd, i, ends);
        if (at != std::string_view::npos) {
            return at;
        }
        afterLineEnd = i == 0 ? afterLineEnd : text[i - 1] == '\n';
    }
#endif
#if defined(__SSE2__)
    {
        const std::size_t at = FindHeaderSse2(text, afterLineEnd, i, ends);
        if (at != std::string_view::npos) {
            return at;
        }
        afterLineEnd = i == 0 ? afterLineEnd : text[i - 1] == '\n';
    }
#endif
    // The last bytes of a block, short inputs, and machines without SSE2.
    for (; i < text.size(); ++i) {
        if (text[i] == '.' && (i == 0 ? afterLineEnd : text[i - 1] == '\n') &&
            (text.size() - i < kLongestBulkHeader || !IsBulkHeaderAt(text.data() + i))) {
            return i;
        }
        ends += text[i] == '\n' ? 1 : 0;
    }
    return text.size();
}

// Hands the reader the lines of its input as blocks of it arrive. A line may begin in one
// block and end in the next. In a section the reader keeps nothing of, the lines up to the
// next header are passed over with FindHeader unless `scan` says to cut them one by one.
class Feeder {
public:
    // `kept`, when given, gains the kept text of what is read (ChipDbCache.h).
    Feeder(Reader& reader, ChipDbScan scan, std::string* kept = nullptr)
        : m_reader(reader), m_skipBodies(scan != ChipDbScan::EveryLine),
          m_wide(scan == ChipDbScan::HeaderToHeader), m_kept(kept) {}

    // False once the reader has refused a line: nothing after it is read.
    bool Block(std::string_view rest) {
        while (!rest.empty()) {
            if (m_skipBodies && m_carried.empty() && m_reader.Skipping()) {
                std::size_t ends = 0;
                const std::size_t at = FindHeader(rest, m_afterLineEnd, m_wide, ends);
                m_reader.PassLines(ends);
                m_passed += ends;
                if (at == rest.size()) {
                    m_afterLineEnd = rest.back() == '\n';
                    return true;
                }
                rest.remove_prefix(at);
            }
            const std::size_t feed = rest.find('\n');
            if (feed == std::string_view::npos) {
                m_carried.append(rest);
                m_afterLineEnd = false;
                return true;
            }
            bool taken = true;
            if (m_carried.empty()) {
                taken = Hand(rest.substr(0, feed));
            } else {
                m_carried.append(rest.substr(0, feed));
                taken = Hand(m_carried);
                m_carried.clear();
            }
            rest.remove_prefix(feed + 1);
            m_afterLineEnd = true;
            if (!taken) {
                return false;
            }
        }
        return true;
    }

    // At the end of the input: a last line without its line end, whether it was carried to
    // be read or passed over, is the mark of a file cut short.
    void End() {
        if (!m_carried.empty()) {
            if (m_reader.Line(m_carried)) {
                m_reader.CutShort();
            }
        } else if (!m_afterLineEnd) {
            m_reader.PassLines(1);
            m_reader.CutShort();
        }
        KeepPassed();
    }

private:
    // A line in a section the reader keeps nothing of is kept as one more line passed
    // over: only headers and the lines the reader looks at are kept whole.
    bool Hand(std::string_view line) {
        if (m_kept != nullptr) {
            if (m_reader.Skipping() && (line.empty() || line[0] != '.')) {
                ++m_passed;
            } else {
                KeepPassed();
                m_kept->append(line).push_back('\n');
            }
        }
        return m_reader.Line(line);
    }

    void KeepPassed() {
        if (m_kept != nullptr && m_passed > 0) {
            m_kept->append(kPassMark).append(std::to_string(m_passed)).push_back('\n');
        }
        m_passed = 0;
    }

    Reader& m_reader;
    bool m_skipBodies;
    bool m_wide;                // AVX2 where the processor has it
    std::string m_carried;      // a line begun in the block before, to be read whole
    bool m_afterLineEnd = true; // the last byte seen ends a line (or none was seen)
    std::string* m_kept;        // null unless the kept text is wanted
    std::size_t m_passed = 0;   // lines passed over since the last one kept
};

} // namespace

const char* TileKindName(TileKind kind) {
    switch (kind) {
    case TileKind::Logic:
        return "logic";
    case TileKind::Io:
        return "io";
    case TileKind::RamBottom:
        return "ramb";
    case TileKind::RamTop:
        return "ramt";
    }
    return "?";
}

bool IsGlobalBufferPin(const ChipDb& db, const Pin& pin) {
    for (const GlobalBufferPin& g : db.globalBufferPins) {
        if (g.x == pin.x && g.y == pin.y && g.pio == pin.pio) {
            return true;
        }
    }
    return false;
}

const Pin* PinOfPad(const ChipDb& db, const HardBlockPad& pad) {
    for (const Pin& pin : db.pins) {
        if (pin.x == pad.x && pin.y == pad.y && pin.pio == pad.pio) {
            return &pin;
        }
    }
    return nullptr;
}

const Pin* DifferentialPartner(const ChipDb& db, const Pin& pin) {
    for (const Pin& other : db.pins) {
        if (other.x == pin.x && other.y == pin.y && other.pio != pin.pio) {
            return &other;
        }
    }
    return nullptr;
}

std::string HardBlockRoleOf(const ChipDb& db, const Pin& pin) {
    std::string roles;
    for (const HardBlockPad& pad : db.hardBlockPads) {
        if (pad.x != pin.x || pad.y != pin.y || pad.pio != pin.pio || pad.lockedInPackage) {
            continue;
        }
        std::string role;
        switch (pad.role) {
        case HardBlockPad::Role::PllInput:
            role = "PLL " + std::to_string(pad.block) + " pad";
            break;
        case HardBlockPad::Role::PllSecondOut:
            role = "PLL " + std::to_string(pad.block) + " second output";
            break;
        case HardBlockPad::Role::LedDriver:
            role = "LED driver RGB" + std::to_string(pad.block);
            break;
        }
        roles += (roles.empty() ? "" : ", ") + role;
    }
    return roles;
}

int IoBankOf(int x, int y, int width, int height) {
    if (y == height - 1) {
        return 0;
    }
    if (x == width - 1) {
        return 1;
    }
    if (y == 0) {
        return 2;
    }
    if (x == 0) {
        return 3;
    }
    return -1;
}

namespace {

// The reading of ReadChipDb, and of ReadChipDbKeeping when `kept` is given.
bool ReadBlocks(std::istream& in, std::string_view source, std::string_view package, ChipDb& db,
                std::string& error, ChipDbScan scan, std::string* kept) {
    db = ChipDb{};
    Reader reader(source, package, db, false);
    // Nearly all of the file's million lines are skipped, so a line read by line through
    // the stream costs more than the reader's work on it: the file is read in blocks.
    Feeder feeder(reader, scan, kept);
    std::vector<char> block(kChipDbBlockBytes);
    bool reading = true;
    while (reading) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (in.gcount() <= 0) {
            break;
        }
        reading =
            feeder.Block(std::string_view(block.data(), static_cast<std::size_t>(in.gcount())));
    }
    if (reading) {
        feeder.End();
    }
    if (in.bad()) {
        error = std::string(source) + ": read error";
        return false;
    }
    return reader.Finish(error);
}

} // namespace

bool ReadChipDb(std::istream& in, std::string_view source, std::string_view package, ChipDb& db,
                std::string& error, ChipDbScan scan) {
    return ReadBlocks(in, source, package, db, error, scan, nullptr);
}

bool ReadChipDbKeeping(std::istream& in, std::string_view source, std::string_view package,
                       ChipDb& db, std::string& error, std::string& kept) {
    kept.clear();
    return ReadBlocks(in, source, package, db, error, ChipDbScan::HeaderToHeader, &kept);
}

bool ReadKeptChipDb(std::string_view kept, std::string_view source, std::string_view package,
                    ChipDb& db, std::string& error) {
    db = ChipDb{};
    Reader reader(source, package, db, true);
    Feeder feeder(reader, ChipDbScan::HeaderToHeader);
    if (feeder.Block(kept)) {
        feeder.End();
    }
    return reader.Finish(error);
}

} // namespace VnTool
