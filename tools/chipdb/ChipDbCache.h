//===-- tools/chipdb/ChipDbCache.h - a chip database read, kept for the next ---===//
//
// \file
// Every command reads a chip database, and nearly all of the 8k file's 38 MB is routing the
// reader passes over: the passing over costs more than the rest of a pin check. What the
// reader used of a file (the kept text: every header and every line it looked at, each run
// of lines it passed over reduced to one line that counts them) is kept in the user's cache
// folder under the file's stamp (Port::FileStamp). A later read of the same path and
// package, while the file still has that stamp, reads the kept text instead, through the
// same reader and all its checks, and gives the same ChipDb, line numbers included.
//
//   VnTool::ChipDb db;
//   std::string error;
//   VnTool::ReadChipDbFile("chipdb-8k.txt", "ct256", db, error,
//                          VnTool::ChipDbCache::FromEnvironment());
//
// The folder is $VENLOMER_CACHE_DIR, else $XDG_CACHE_HOME/venlomer, else
// $HOME/.cache/venlomer; VENLOMER_CACHE_DIR set but empty keeps nothing. A kept text that is
// damaged, stale, unreadable, refused by the reader, or not the user's own (another owner,
// or writable by others) is passed by: the file is read whole and its text kept anew. The
// cache never makes a read fail, nor a read succeed that the file itself would not.
//
// Kept only when sure: not a file whose stamp changed while it was read, nor one changed
// less than `settled` before the read began (a second change in the same tick of a coarse
// file clock would leave its stamp as it was), nor standard input.
//
//===------------------------------------------------------------------------------===//
#pragma once

#include "ChipDb.h"

#include <chrono>
#include <istream>
#include <string>
#include <string_view>

namespace VnTool {

struct ChipDbCache {
    std::string folder; ///< where kept texts go; empty keeps nothing
    /// How long before a read a file must have last changed for its text to be kept: the
    /// coarsest file clock in use (FAT's) counts in two-second steps.
    std::chrono::nanoseconds settled = std::chrono::seconds(2);

    /// The folder from the environment, as described above.
    static ChipDbCache FromEnvironment();
};

/// Where a read took its device from.
enum class ChipDbFrom { File, KeptText };

/// ReadChipDbFile, keeping and reusing kept texts in `cache`; `from`, when given, tells
/// where the device came from.
bool ReadChipDbFile(const std::string& path, std::string_view package, ChipDb& db,
                    std::string& error, const ChipDbCache& cache, ChipDbFrom* from = nullptr);

/// The name of the kept text of `path` (as given) for `package` in `cache`'s folder; empty
/// when nothing is kept.
std::string KeptTextPath(const ChipDbCache& cache, const std::string& path,
                         std::string_view package);

/// ReadChipDb with the default scan, which also gives the kept text of what it read.
bool ReadChipDbKeeping(std::istream& in, std::string_view source, std::string_view package,
                       ChipDb& db, std::string& error, std::string& kept);

/// Reads a kept text as ReadChipDb reads the file it was kept from.
bool ReadKeptChipDb(std::string_view kept, std::string_view source, std::string_view package,
                    ChipDb& db, std::string& error);

} // namespace VnTool
