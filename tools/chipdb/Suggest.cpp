//===-- tools/chipdb/Suggest.cpp - "did you mean" for misspelt names ---===//
#include "Suggest.h"

#include <algorithm>
#include <array>
#include <cctype>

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

// The three rows of Distance, kept by the caller: one word is compared with thousands of
// names, and a row allocated per name cost more than the comparison.
struct Rows {
    std::vector<std::size_t> before;
    std::vector<std::size_t> previous;
    std::vector<std::size_t> current;
};

// Edit distance with swaps of neighbours, given up once it exceeds `limit`.
std::size_t Distance(std::string_view a, std::string_view b, std::size_t limit, Rows& rows) {
    std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap > limit) {
        return limit + 1;
    }
    if (rows.current.size() < b.size() + 1) {
        for (auto* row : {&rows.before, &rows.previous, &rows.current}) {
            row->resize(b.size() + 1);
        }
    }
    auto& before = rows.before;
    auto& previous = rows.previous;
    auto& current = rows.current;
    for (std::size_t j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
        }
        before.swap(previous);
        previous.swap(current);
    }
    return previous[b.size()];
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
    Rows rows;
    std::array<int, 256> letters{};
    for (char c : normal) {
        ++letters[static_cast<unsigned char>(c)];
    }
    for (std::size_t i = 0; i < folded.size(); ++i) {
        // Only a nearer name than the best so far counts.
        if (LetterBound(normal.size(), folded[i], letters) >= bestDistance) {
            continue;
        }
        std::size_t d = Distance(normal, folded[i], limit, rows);
        if (d < bestDistance) {
            best = static_cast<long>(i);
            bestDistance = d;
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
