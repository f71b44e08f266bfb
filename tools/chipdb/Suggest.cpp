//===-- tools/chipdb/Suggest.cpp - "did you mean" for misspelt names ---===//
#include "Suggest.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace VnTool {

std::string FoldedName(std::string_view word) {
    std::string normal;
    for (char c : word) {
        if (c == ']') {
            continue;
        }
        normal += c == '[' || c == '.' || c == '-'
                      ? '_'
                      : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return normal;
}

namespace {

// Edit distance with swaps of neighbours, given up once it exceeds `limit` (limit + 1 is
// returned then). A hint compares one word with every line of a board file, so a
// comparison costs no allocation for a name of ordinary length, and stops at the first row
// of the table past the limit: no later row can come back under it.
std::size_t Distance(std::string_view a, std::string_view b, std::size_t limit) {
    std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap > limit) {
        return limit + 1;
    }
    constexpr std::size_t kOnStack = 96;
    const std::size_t width = b.size() + 1;
    // Left unset: each row is written before it is read.
    std::array<std::size_t, 3 * kOnStack> stack;
    std::vector<std::size_t> heap;
    std::size_t* rows = stack.data();
    if (width > kOnStack) {
        heap.resize(3 * width);
        rows = heap.data();
    }
    std::size_t* before = rows;
    std::size_t* previous = rows + width;
    std::size_t* current = rows + 2 * width;
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        std::size_t least = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
            least = std::min(least, current[j]);
        }
        if (least > limit) {
            return limit + 1;
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return std::min(previous[b.size()], limit + 1);
}

// A bound from below on Distance(a, b) from the letters alone: every edit takes at most
// one letter from a's side and one from b's, and a swap none, so the letters one has
// beyond the other all need an edit. `left` holds a's letter counts and is left as given.
// Most names of a long list share too few letters with the word to be within the limit,
// and this tells so in a pass over each.
std::size_t LetterBound(std::size_t aSize, std::string_view b, std::array<int, 256>& left) {
    std::size_t shared = 0;
    for (char c : b) {
        shared += left[static_cast<unsigned char>(c)]-- > 0 ? 1 : 0;
    }
    for (char c : b) {
        ++left[static_cast<unsigned char>(c)];
    }
    return std::max(aSize - shared, b.size() - shared);
}

} // namespace

long ClosestFoldedIndex(std::string_view word, const std::vector<std::string>& folded) {
    // Names are short; a long word compared with many names would cost more than a hint
    // is worth.
    if (word.empty() || word.size() > 64) {
        return -1;
    }
    // Pin numbers are all alike: "99" is as near "9" as it is "98", so no hint helps.
    if (std::all_of(word.begin(), word.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        return -1;
    }
    const std::string normal = FoldedName(word);
    const std::size_t limit = std::max<std::size_t>(1, word.size() / 3);
    long best = -1;
    std::size_t bestDistance = limit + 1;
    std::array<int, 256> letters{};
    for (char c : normal) {
        ++letters[static_cast<unsigned char>(c)];
    }
    for (std::size_t i = 0; i < folded.size(); ++i) {
        // Only a nearer name than the best so far can change the answer.
        if (LetterBound(normal.size(), folded[i], letters) >= bestDistance) {
            continue;
        }
        std::size_t d = Distance(normal, folded[i], bestDistance - 1);
        if (d < bestDistance) {
            best = static_cast<long>(i);
            bestDistance = d;
        }
        if (bestDistance == 0) {
            break;
        }
    }
    return best;
}

std::string ClosestName(std::string_view word, const std::vector<std::string>& candidates) {
    std::vector<std::string> folded;
    std::vector<std::string> others;
    for (const std::string& candidate : candidates) {
        if (candidate != word) {
            folded.push_back(FoldedName(candidate));
            others.push_back(candidate);
        }
    }
    long best = ClosestFoldedIndex(word, folded);
    return best < 0 ? std::string() : others[static_cast<std::size_t>(best)];
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates) {
    std::string name = ClosestName(word, candidates);
    return name.empty() ? std::string() : " (did you mean " + name + "?)";
}

} // namespace VnTool
