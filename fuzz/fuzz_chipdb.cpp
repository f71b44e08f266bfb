//===-- fuzz/fuzz_chipdb.cpp - the tool's chip-database reader on any input -----===//
//
// A chip database is a file the user points the tool at; whatever it holds, the reader
// must answer with a device or a reason, never crash, hang or read out of bounds, and
// answer the same whether it passes over sections from header to header or line by line.
// What is kept of it for the next read must read back to the same device, and the input
// read as a kept text (pass marks and all) must still give a device that holds together.
//
//===------------------------------------------------------------------------------===//
#include "ChipDb.h"
#include "ChipDbCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* package : {"", "p"}) {
        std::istringstream in(text);
        VnTool::ChipDb db;
        std::string error;
        bool ok = VnTool::ReadChipDb(in, "fuzz", package, db, error);
        // The jumps from header to header must read what reading every line reads.
        for (VnTool::ChipDbScan scan :
             {VnTool::ChipDbScan::EveryLine, VnTool::ChipDbScan::HeaderToHeaderSse2}) {
            std::istringstream again(text);
            VnTool::ChipDb other;
            std::string otherError;
            if (VnTool::ReadChipDb(again, "fuzz", package, other, otherError, scan) != ok ||
                otherError != error || (ok && !(other == db))) {
                std::abort();
            }
        }
        std::istringstream keeping(text);
        VnTool::ChipDb kept;
        VnTool::ChipDb fromKept;
        std::string keptText;
        std::string keptError;
        if (VnTool::ReadChipDbKeeping(keeping, "fuzz", package, kept, keptError, keptText) != ok ||
            keptError != error ||
            (ok && (!(kept == db) ||
                    !VnTool::ReadKeptChipDb(keptText, "fuzz", package, fromKept, keptError) ||
                    !(fromKept == db)))) {
            std::abort();
        }
        // A damaged kept text is refused or read as a device like any other.
        VnTool::ChipDb asKept;
        if (VnTool::ReadKeptChipDb(text, "fuzz", package, asKept, keptError)) {
            for (const auto& pin : asKept.pins) {
                if (pin.bank < 0 || pin.bank > 3 || pin.x < 0 || pin.x >= asKept.width) {
                    std::abort();
                }
            }
        }
        if (ok) {
            // What the floorplan relies on: every tile inside the grid, every pin on an
            // IO tile of an edge.
            for (const auto& tile : db.tiles) {
                if (tile.x < 0 || tile.y < 0 || tile.x >= db.width || tile.y >= db.height) {
                    std::abort();
                }
            }
            for (const auto& pin : db.pins) {
                if (pin.bank < 0 || pin.bank > 3) {
                    std::abort();
                }
            }
        } else if (error.rfind("fuzz", 0) != 0) {
            std::abort(); // every refusal names its input
        }
    }
    return 0;
}
