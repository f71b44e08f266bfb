//===-- tests/support/Slots.h - virtual slot numbers from the compiler, for the contract -===//
//
// Under the Itanium C++ ABI a pointer to a virtual member function holds 1 + the byte
// offset of its slot in the vtable. A virtual destructor takes two slots (complete and
// deleting), so for an interface whose slots are GetInterface, ~, Op the slot numbers are
// GetInterface 0, Op 3. Tests compare these numbers with the published order, so
// reordering a declaration fails a test.
//
//===------------------------------------------------------------------------------===//
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace VnTest {

template <class MemberFunction> std::ptrdiff_t SlotOf(MemberFunction f) {
    static_assert(sizeof(MemberFunction) == 2 * sizeof(void*), "Itanium ABI member pointer");
    std::uintptr_t raw[2];
    std::memcpy(raw, &f, sizeof raw);
    if ((raw[0] & 1u) == 0) {
        return -1; // not virtual
    }
    return static_cast<std::ptrdiff_t>((raw[0] - 1) / sizeof(void*));
}

/// Whether the functions take consecutive slots from first on, in the order given: the
/// published order of an interface's operations, one call per interface.
template <class... MemberFunctions>
::testing::AssertionResult SlotsFrom(std::ptrdiff_t first, MemberFunctions... functions) {
    const std::ptrdiff_t slots[] = {SlotOf(functions)...};
    for (std::size_t i = 0; i < sizeof...(MemberFunctions); ++i) {
        const std::ptrdiff_t expected = first + static_cast<std::ptrdiff_t>(i);
        if (slots[i] != expected) {
            return ::testing::AssertionFailure()
                   << "function " << i << " is in slot " << slots[i] << ", not " << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace VnTest
