//===-- tools/design/PortIndex.cpp - a design's ports by name, flat ---------------===//
#include "PortIndex.h"

#include <functional>
#include <stdexcept>

namespace VnTool {

namespace {

std::uint64_t HashOf(std::string_view name) {
    return std::hash<std::string_view>{}(name);
}

// The tag keeps the hash's high 32 bits, and the slot's low 32 bits hold the port number plus one.
// That is why the two can share one 64-bit word.
std::uint64_t TagOf(std::uint64_t hash) {
    return hash & 0xffffffff00000000ULL;
}

} // namespace

PortIndex::PortIndex(const std::vector<DesignPort>& ports) : m_ports(ports) {
    // A port number plus one must fit in the slot's low 32 bits, so the count must stay below
    // 0xffffffff.
    if (ports.size() >= 0xffffffffULL) {
        throw std::length_error("more design ports than a port index holds");
    }
    // The size is the smallest power of two, at least 16, that is at least twice the port count:
    // 20 ports give 16, then 32, then 64 slots. The mask can stand in for a modulo, and an empty
    // slot always ends a probe.
    std::size_t size = 16;
    while (size < 2 * ports.size()) {
        size *= 2;
    }
    m_slots.assign(size, 0);
    m_first.reserve(ports.size());
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const std::uint64_t hash = HashOf(ports[i].name);
        std::size_t at = static_cast<std::size_t>(hash) & mask;
        // Linear probing: a free slot takes the port; a slot of the same name keeps its first.
        for (;; at = (at + 1) & mask) {
            const std::uint64_t slot = m_slots[at];
            if (slot == 0) {
                m_slots[at] = TagOf(hash) | (i + 1);
                m_first.push_back(static_cast<std::uint32_t>(i));
                break;
            }
            const std::size_t other = static_cast<std::uint32_t>(slot) - 1;
            if (TagOf(slot) == TagOf(hash) && ports[other].name == ports[i].name) {
                // A repeated name leaves the earlier port's slot as it was and records that
                // earlier port as this one's first.
                m_first.push_back(static_cast<std::uint32_t>(other));
                break;
            }
        }
    }
}

// Follows the same probe order the constructor used, stopping at the first empty slot or at a
// matching tag and name.
std::size_t PortIndex::Find(std::string_view name) const {
    const std::uint64_t hash = HashOf(name);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash) & mask;; at = (at + 1) & mask) {
        const std::uint64_t slot = m_slots[at];
        if (slot == 0) {
            return npos;
        }
        const std::size_t port = static_cast<std::uint32_t>(slot) - 1;
        if (TagOf(slot) == TagOf(hash) && m_ports[port].name == name) {
            return port;
        }
    }
}

} // namespace VnTool
