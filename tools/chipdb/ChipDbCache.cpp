//===-- tools/chipdb/ChipDbCache.cpp - a chip database read, kept for the next ---===//
#include "ChipDbCache.h"

#include "Port/SafeFile.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace VnTool {

namespace {

// The first line of every kept text's file; a new layout takes a new number, so a file
// another version wrote is passed by, never misread.
constexpr std::string_view kMagic = "venlomer kept chip database 1\n";
// A kept text is the size of the headers the reader looked at: tens of kilobytes for the
// family's largest device. Anything near this is no kept text.
constexpr std::uint64_t kMaxKeptBytes = std::uint64_t{16} << 20;

std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ULL) {
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    return hash;
}

std::string Hex(std::uint64_t value) {
    char text[17] = {};
    auto [end, ec] = std::to_chars(text, text + 16, value, 16);
    return std::string(16 - static_cast<std::size_t>(end - text), '0') + std::string(text, end);
}

// What a kept text's file says of the read it came from.
struct Header {
    std::uint64_t sourceBytes = 0;
    std::uint64_t packageBytes = 0;
    Port::FileStamp stamp;
    std::uint64_t bodyBytes = 0;
    std::uint64_t bodyHash = 0;
};

std::string HeaderLine(const Header& h) {
    const auto n = [](auto value) { return std::to_string(value) + ' '; };
    return n(h.sourceBytes) + n(h.packageBytes) + n(h.stamp.id.device) + n(h.stamp.id.inode) +
           n(h.stamp.size) + n(h.stamp.modifiedNs) + n(h.stamp.changedNs) + n(h.bodyBytes) +
           Hex(h.bodyHash) + '\n';
}

// Reads HeaderLine's fields from the front of `text`, which it leaves after the line.
bool ParseHeader(std::string_view& text, Header& h) {
    const char* at = text.data();
    const char* end = text.data() + text.size();
    const auto field = [&](auto& value, char after = ' ', int base = 10) {
        auto [next, ec] = std::from_chars(at, end, value, base);
        if (ec != std::errc() || next == end || *next != after) {
            return false;
        }
        at = next + 1;
        return true;
    };
    if (!field(h.sourceBytes) || !field(h.packageBytes) || !field(h.stamp.id.device) ||
        !field(h.stamp.id.inode) || !field(h.stamp.size) || !field(h.stamp.modifiedNs) ||
        !field(h.stamp.changedNs) || !field(h.bodyBytes) || !field(h.bodyHash, '\n', 16)) {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(at - text.data()));
    return true;
}

// The kept text in `file` when it was kept from `source` read for `package` with the
// stamp `stamp`, whole and unchanged; empty otherwise.
std::string_view KeptBody(std::string_view file, std::string_view source, std::string_view package,
                          const Port::FileStamp& stamp) {
    if (!file.starts_with(kMagic)) {
        return {};
    }
    file.remove_prefix(kMagic.size());
    Header h;
    if (!ParseHeader(file, h) || !(h.stamp == stamp) || h.sourceBytes != source.size() ||
        h.packageBytes != package.size() ||
        file.size() != h.sourceBytes + h.packageBytes + 1 + h.bodyBytes ||
        file.substr(0, source.size()) != source ||
        file.substr(source.size(), package.size()) != package ||
        file[source.size() + package.size()] != '\n') {
        return {};
    }
    const std::string_view body = file.substr(source.size() + package.size() + 1);
    return Fnv1a(body) == h.bodyHash ? body : std::string_view();
}

// The name the file is kept under: the same file under another spelling finds the same
// kept text, and the stamp tells whether it is still the file the text was kept from.
// Empty when nothing is kept: no folder, standard input, a path that does not resolve.
std::string KeyOf(const ChipDbCache& cache, const std::string& path) {
    if (cache.folder.empty() || path == "-") {
        return {};
    }
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::string() : canonical.string();
}

std::string KeptName(const std::string& folder, std::string_view key, std::string_view package) {
    const std::uint64_t hash = Fnv1a(package, Fnv1a(std::string_view("\0", 1), Fnv1a(key)));
    return (std::filesystem::path(folder) / ("chipdb-" + Hex(hash) + ".kept")).string();
}

enum class Kept { Taken, None, NotPrivate };

// Reads the device from the kept text at `keptPath` when it is the user's own and was kept
// from this file as it is now.
Kept TakeKept(const std::string& keptPath, std::string_view key, std::string_view source,
              std::string_view package, const Port::FileStamp& stamp, ChipDb& db) {
    Port::InputFile file;
    std::string ignored;
    if (!file.Open(keptPath, ignored, kMaxKeptBytes)) {
        return Kept::None;
    }
    // Anyone who may write the file could make it describe another device, checksum and all.
    if (!file.PrivateToUser()) {
        return Kept::NotPrivate;
    }
    std::string kept;
    if (!Port::ReadRest(file, kept, ignored)) {
        return Kept::None;
    }
    const std::string_view body = KeptBody(kept, key, package, stamp);
    return !body.empty() && ReadKeptChipDb(body, source, package, db, ignored) ? Kept::Taken
                                                                               : Kept::None;
}

// `replace`: the file there is not the user's own; a new one is made in its place rather
// than written over it, which would keep its owner and mode.
void Keep(const ChipDbCache& cache, const std::string& keptPath, const std::string& source,
          const std::string& key, std::string_view package, const Port::FileStamp& stamp,
          const std::string& body, bool replace) {
    std::error_code ec;
    if (replace) {
        std::filesystem::remove(keptPath, ec);
    }
    if (std::filesystem::create_directories(cache.folder, ec) && !ec) {
        // What the user reads is nobody else's business, as for every cache folder.
        std::filesystem::permissions(cache.folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    }
    Header h;
    h.sourceBytes = key.size();
    h.packageBytes = package.size();
    h.stamp = stamp;
    h.bodyBytes = body.size();
    h.bodyHash = Fnv1a(body);
    std::string text;
    text.reserve(kMagic.size() + 200 + key.size() + body.size());
    text.append(kMagic).append(HeaderLine(h)).append(key).append(package).append(1, '\n');
    text.append(body);
    // A cache that cannot be written is only a slower next read: never the read's error.
    std::string ignored;
    Port::WriteFileSafely(keptPath, text, ignored, {source});
}

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

ChipDbCache ChipDbCache::FromEnvironment() {
    ChipDbCache cache;
    if (const char* folder = std::getenv("VENLOMER_CACHE_DIR")) {
        cache.folder = folder;
    } else if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
        // A relative XDG_CACHE_HOME is to be ignored, as the base directory rules say.
        cache.folder = std::string(xdg) + "/venlomer";
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        cache.folder = std::string(home) + "/.cache/venlomer";
    }
    return cache;
}

std::string KeptTextPath(const ChipDbCache& cache, const std::string& path,
                         std::string_view package) {
    const std::string key = KeyOf(cache, path);
    return key.empty() ? std::string() : KeptName(cache.folder, key, package);
}

bool ReadChipDbFile(const std::string& path, std::string_view package, ChipDb& db,
                    std::string& error, const ChipDbCache& cache, ChipDbFrom* from) {
    const std::int64_t began = NowNs();
    ChipDbFrom ignoredFrom = ChipDbFrom::File;
    ChipDbFrom& took = from != nullptr ? *from : ignoredFrom;
    took = ChipDbFrom::File;
    Port::InputFile file;
    if (!file.Open(path, error, Port::kMaxInputBytes, true)) {
        return false;
    }
    const std::string source = path == "-" ? "standard input" : path;
    const std::string key = KeyOf(cache, path);
    const std::string keptPath = key.empty() ? std::string() : KeptName(cache.folder, key, package);
    bool replaceKept = false;
    if (!key.empty()) {
        switch (TakeKept(keptPath, key, source, package, file.Stamp(), db)) {
        case Kept::Taken:
            took = ChipDbFrom::KeptText;
            return true;
        case Kept::NotPrivate:
            replaceKept = true;
            break;
        case Kept::None:
            break;
        }
    }
    std::string body;
    if (!ReadChipDbKeeping(file.Stream(), source, package, db, error, body)) {
        // A read cut short at the limit shows up as a truncated file; say which it was.
        file.Failed(error);
        return false;
    }
    if (file.Failed(error)) {
        return false;
    }
    if (!key.empty() && file.Stamp().changedNs <= began - cache.settled.count() &&
        file.UnchangedSinceOpen()) {
        Keep(cache, keptPath, path, key, package, file.Stamp(), body, replaceKept);
    }
    return true;
}

bool ReadChipDbFile(const std::string& path, std::string_view package, ChipDb& db,
                    std::string& error) {
    return ReadChipDbFile(path, package, db, error, ChipDbCache::FromEnvironment());
}

} // namespace VnTool
