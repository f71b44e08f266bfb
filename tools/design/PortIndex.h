//===-- tools/design/PortIndex.h - a design's ports by name, flat ---------------===//
//
// \file
// A check looks up every constraint line's port and answers for every port bit: for a
// design of a million bits, a node-based map of the names is a million allocations and
// a cache miss or two per look-up. This index holds only port numbers, in one open-
// addressing table at most half full, each beside a tag of its name's hash; the names
// themselves are read from the design, which must outlive the index.
//
//   VnTool::PortIndex index(design.ports);
//   std::size_t at = index.Find("led[0]");   // PortIndex::npos when no port has the name
//
//===------------------------------------------------------------------------------===//
#pragma once

#include "YosysPorts.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace VnTool {

class PortIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    explicit PortIndex(const std::vector<DesignPort>& ports);

    /// The first port of that name, in design order, or npos.
    std::size_t Find(std::string_view name) const;
    /// The first port with the name of port `i`: `i` itself unless the netlist names two
    /// bits alike.
    std::size_t First(std::size_t i) const { return m_first[i]; }

private:
    const std::vector<DesignPort>& m_ports;
    // Each slot: the port number plus one (0 when empty) in the low half, a tag of the
    // name's hash in the high half, so that a probe reads a name only when its tag matches.
    std::vector<std::uint64_t> m_slots;
    std::vector<std::uint32_t> m_first;
};

} // namespace VnTool
