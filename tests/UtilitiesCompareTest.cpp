//===-- tests/UtilitiesCompareTest.cpp - the name predicates are strict weak orderings -===//
#include "s/Utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Port::StringBase;
using Vn::Eng::Utilities;

namespace {

// One row of the name table: numLess is the expected num_compare(a, b) and strLess the expected
// str_compare(a, b), each a strict "less than", so a pair and its reverse can both be false when
// the two rank equal.
struct PredicateRow {
    const char* a;
    const char* b;
    bool numLess;
    bool strLess;
};

} // namespace

// Traced from the rows: "9" before "10" by number, yet after it by bytes, since '9' > '1'; "7" and
// "007" both read 7 and tie, while bytewise "007" comes first; "a" reads as 0, so it ranks below
// "1"; "B" and "Z" precede "a" because uppercase bytes are smaller.
TEST(NameComparison, AnswersThePublishedTable) {
    // Rows whose num_compare result belongs to the text reader are checked for the byte
    // order only below; here texts that are no number count as 0.
    const PredicateRow rows[] = {
        {"9", "10", true, false},
        {"10", "9", false, true},
        {"7", "007", false, false},
        {"007", "7", false, true},
        {"ab", "abc", false, true},
        {"abc", "ab", false, false},
        {"B", "a", false, true},
        {"", "", false, false},
        {"", "a", false, true},
        {"0", "", false, false},
        {"a", "1", true, false},
        {"Z", "a", false, true},
        // Bytes above 0x7F sort after ASCII.
        {"z", "\xC3\xA9", false, true},
        {"\xC3\xA9", "z", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("a=\"") + row.a + "\" b=\"" + row.b + "\"");
        EXPECT_EQ(Utilities::num_compare(row.a, row.b), row.numLess);
        EXPECT_EQ(Utilities::str_compare(row.a, row.b), row.strLess);
    }
}

// Rejected texts rank with 0: each one checked below lies under "1" and ties with "0" in both
// directions.
TEST(NameComparison, NumbersTheReaderRejectsCountAsZero) {
    // Above 4294967295, signs, blanks and mixed text read no number.
    for (const char* notANumber :
         {"4294967296", "99999999999999999999", "-1", " 5", "5 ", "12a", "x", ""}) {
        SCOPED_TRACE(notANumber);
        EXPECT_TRUE(Utilities::num_compare(notANumber, "1"));
        EXPECT_FALSE(Utilities::num_compare("1", notANumber));
        EXPECT_FALSE(Utilities::num_compare(notANumber, "0"));
        EXPECT_FALSE(Utilities::num_compare("0", notANumber));
    }
    // 4294967295 is the largest value the reader accepts, so it still orders as a number against
    // its neighbour.
    EXPECT_TRUE(Utilities::num_compare("4294967294", "4294967295"));
    EXPECT_FALSE(Utilities::num_compare("4294967295", "4294967294"));
}

TEST(NameComparison, ANulInsideATextIsAByteLikeAnyOther) {
    // The explicit length keeps the embedded NUL; with strlen-style reading all three texts would
    // shrink to "a".
    const StringBase<char> withNul("a\0b", 3);
    const StringBase<char> shorter("a", 1);
    EXPECT_TRUE(Utilities::str_compare(shorter, withNul));
    EXPECT_FALSE(Utilities::str_compare(withNul, shorter));
    // The bytes match through the NUL, so the third byte decides: 'b' < 'c'.
    EXPECT_TRUE(Utilities::str_compare(withNul, StringBase<char>("a\0c", 3)));
}

TEST(NameComparison, BothPredicatesAreStrictWeakOrderings) {
    // "", "0", "00", "x", "X", "ab" and "4294967296" all read as 0 under num_compare, and "1" ties
    // with "01", so the set has a large tie class and a small one; 12 names give 1728 triples per
    // predicate.
    const std::vector<StringBase<char>> names = {"",   "0", "00", "1",          "01",         "9",
                                                 "10", "x", "X",  "4294967295", "4294967296", "ab"};
    for (auto less : {Utilities::num_compare, Utilities::str_compare}) {
        for (const auto& a : names) {
            EXPECT_FALSE(less(a, a)) << a.str();
            for (const auto& b : names) {
                EXPECT_FALSE(less(a, b) && less(b, a)) << a.str() << " / " << b.str();
                for (const auto& c : names) {
                    if (less(a, b) && less(b, c)) {
                        EXPECT_TRUE(less(a, c)) << a.str() << " < " << b.str() << " < " << c.str();
                    }
                    // Incomparability is transitive: equal-ranked names form classes.
                    const bool abTie = !less(a, b) && !less(b, a);
                    const bool bcTie = !less(b, c) && !less(c, b);
                    if (abTie && bcTie) {
                        EXPECT_TRUE(!less(a, c) && !less(c, a));
                    }
                }
            }
        }
    }
}
