//===-- tools/render/DeviceSearch.cpp - search, select and print a device model's holders ---===//
#include "DeviceSearch.h"

#include "CompareFlags.h"
#include "PropertyText.h"

#include "VnI/IDeviceResource.h"
#include "VnI/ITreeNode.h"
#include "VnI/PropertyType.h"
#include "s/FindItr.h"
#include "s/PropertyHolderItr.h"

#include <algorithm>
#include <cstdio>
#include <list>

namespace VnTool {

namespace {

template <class T> using Ptr = CommonI::RefCountPtr<T>;

// Walks the node's child iterator to its end and counts each step, so a node without children
// gives 0; PrintTree uses it for the pins under each bank and for the tiles.
int CountChildren(const Ptr<VnI::ITreeNode>& node) {
    int count = 0;
    for (auto it = node->GetChildren(); !it->IsEnd(); it->Next()) {
        ++count;
    }
    return count;
}

// One column per property name, in the schema's own order; the reserve clamps a negative count to
// 0 so it never turns into a huge size_t.
std::vector<std::string> ColumnNames(VnI::IPropertyNameList* names) {
    std::vector<std::string> columns;
    columns.reserve(static_cast<std::size_t>(std::max(0, names->GetNumNames())));
    for (int i = 0; i < names->GetNumNames(); ++i) {
        columns.push_back(names->GetPropertyName(i)->GetName().str());
    }
    return columns;
}

} // namespace

std::string FlagsText(int flags) {
    return CompareFlagsText(flags);
}

// Only the first kind whose schema contains the name decides the value's type; later kinds are not
// consulted even if they also declare it.
bool MakeWanted(const SearchRequest& request, const std::vector<SearchKind>& kinds,
                const std::string& who, const std::string& known, Ptr<VnI::IProperty>& wanted,
                std::string& error) {
    Port::StringBase<char> name(request.name.c_str());
    for (const SearchKind& kind : kinds) {
        if (int position = kind.names->Contains(name); position >= 0) {
            wanted = TypedValue(kind.names->GetPropertyName(position)->GetType(), request.name,
                                request.value, error);
            // Success is whether TypedValue produced a property; when it did not, `error` holds
            // whatever TypedValue put there.
            return static_cast<bool>(wanted);
        }
    }
    error = who + " have no property \"" + request.name + "\"; they have " + known;
    return false;
}

// Read back through the model, as a tree view would fill itself.
void PrintTree(DeviceModel& model) {
    // The root's data names the head of the line, e.g. "Tree: device >", and each child of the
    // root follows it.
    auto root = model.Tree()->GetRootNode();
    std::string line = "Tree: " + root->GetDataRef()->GetName().str() + " >";
    bool first = true;
    for (auto it = root->GetChildren(); !it->IsEnd(); it->Next()) {
        auto child = it->CurrentItem();
        VnI::IPropertyHolder* holder = child->GetDataRef();
        int count = CountChildren(child);
        // A child with no data holder is taken as the tiles node: it is called "Tiles" and its
        // count gets no " pins" suffix.
        std::string name = holder != nullptr ? holder->GetName().str() : "Tiles";
        line += std::string(first ? " " : ", ") + name + " (" + std::to_string(count) +
                (holder != nullptr ? " pins)" : ")");
        first = false;
    }
    std::printf("%s\n", line.c_str());
}

// Adapts a table already held whole to the row-callback form by copying row i into the cells.
void PrintTable(const std::vector<std::string>& columns,
                const std::vector<std::vector<std::string>>& rows) {
    PrintTable(columns, rows.size(),
               [&rows](std::size_t i, std::vector<std::string>& cells) { cells = rows[i]; });
}

void PrintTable(const std::vector<std::string>& columns, std::size_t count,
                const std::function<void(std::size_t, std::vector<std::string>&)>& row) {
    // Two passes over the rows: this one only widens each column to its longest cell, starting
    // from the header; the second builds the text. The callback must give the same cells both
    // times or the columns misalign.
    std::vector<std::size_t> widths(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        widths[c] = columns[c].size();
    }
    // The cells are reused from row to row, so the callback has to set every cell; one it skips
    // keeps the previous row's text.
    std::vector<std::string> cells(columns.size());
    for (std::size_t i = 0; i < count; ++i) {
        row(i, cells);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            widths[c] = std::max(widths[c], cells[c].size());
        }
    }
    std::string text;
    // Each line opens with two spaces and pads every cell but the last to its column width plus
    // one, so lines end without trailing blanks. With widths {4, 1} and cells {"ab", "c"} this
    // gives "  ab" + 3 spaces + " c".
    auto add = [&](const std::vector<std::string>& line) {
        text += ' ';
        for (std::size_t c = 0; c < line.size(); ++c) {
            text.append(1, ' ').append(line[c]);
            if (c + 1 < line.size()) {
                text.append(widths[c] - line[c].size() + 1, ' ');
            }
        }
        text += '\n';
        // Flushes only once the gathered text reaches a block; otherwise the line stays in `text`.
        PrintGathered(text);
    };
    add(columns);
    for (std::size_t i = 0; i < count; ++i) {
        row(i, cells);
        add(cells);
    }
    // The final call forces out whatever is left, however short.
    PrintGathered(text, true);
}

void PrintGathered(std::string& text, bool last) {
    // Long output goes out in blocks of this many bytes, not a write per line.
    constexpr std::size_t kPrintBlock = std::size_t{1} << 16;
    // With kPrintBlock = 65536, text is written and emptied once it holds at least that many
    // bytes, or at once when `last` is set.
    if (last || text.size() >= kPrintBlock) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        text.clear();
    }
}

std::vector<VnI::IPropertyHolder*>
SearchAndPrint(const SearchRequest& request, const Ptr<VnI::IProperty>& wanted,
               const std::vector<VnI::IPropertyHolder*>& candidates,
               const std::vector<SearchKind>& kinds, const std::string& over) {
    // The holder iterator runs over this local list, which lives until the matches below are
    // collected.
    std::list<VnI::IPropertyHolder*> list(candidates.begin(), candidates.end());
    auto found = Vn::Eng::FindItr::CreateInstance(Vn::Eng::PropertyHolderItr::CreateInstance(&list),
                                                  Port::StringBase<char>(request.name.c_str()),
                                                  wanted, request.flags);
    std::vector<VnI::IPropertyHolder*> matches;
    for (; !found->IsEnd(); found->Next()) {
        matches.push_back(found->CurrentItem());
    }
    std::printf("Search: %s = \"%s\" (%s) over %s: %zu %s\n", request.name.c_str(),
                request.value.c_str(), FlagsText(request.flags).c_str(), over.c_str(),
                matches.size(), matches.size() == 1 ? "match" : "matches");
    // One table per kind among the matches, in the order the kinds first match.
    std::vector<VnI::IPropertyNameList*> seen;
    for (auto* holder : matches) {
        VnI::IPropertyNameList* kind = holder->GetPropertyNames();
        if (std::find(seen.begin(), seen.end(), kind) != seen.end()) {
            continue;
        }
        seen.push_back(kind);
        std::string title = "Matches";
        // The title defaults to "Matches" for a schema no SearchKind names; with no break, the
        // last kind sharing the pointer wins.
        for (const SearchKind& known : kinds) {
            if (known.names == kind) {
                title = known.title;
            }
        }
        std::printf("%s:\n", title.c_str());
        std::vector<std::string> columns = ColumnNames(kind);
        std::vector<std::vector<std::string>> rows;
        // Every match is rescanned for every kind, keeping only those of the current schema.
        for (auto* match : matches) {
            if (match->GetPropertyNames() != kind) {
                continue;
            }
            std::vector<std::string> row;
            row.reserve(columns.size());
            for (const auto& column : columns) {
                row.push_back(PropertyText(match->GetPropertyByName(column.c_str())));
            }
            rows.push_back(std::move(row));
        }
        PrintTable(columns, rows);
    }
    return matches;
}

void SelectAndHighlight(DeviceModel& model, ViewSelection& chosen,
                        const std::vector<VnI::IPropertyHolder*>& matches) {
    // The counts below come from the whole selection afterwards, not from `matches`, so they
    // include anything the selection already held or brought in with an added item.
    for (auto* holder : matches) {
        chosen.selection.AddSelectedItem(holder, true);
    }
    int selected = 0;
    int highlighted = 0;
    for (auto it = chosen.selection.GetAllSelectedItems(); !it->IsEnd(); it->Next()) {
        VnI::IPropertyHolder* holder = it->CurrentItem();
        ++selected;
        // Only holders whose schema is the model's pin schema are highlighted; anything else in
        // the selection is counted as selected only.
        if (holder->GetPropertyNames() == model.PinNames()) {
            // Resources are not counted: the plain interface pointer is all there is.
            chosen.highlight.AddHighlightedItem(static_cast<VnI::IDeviceResource*>(
                holder->GetInterface(VnI::IDeviceResource::kIID)));
            ++highlighted;
        }
    }
    // The category printed is the constant DEVICE_RESOURCE_HOLDER_TYPE, the same for every item.
    std::printf("Selected: %d resources (category %d, pins below matched banks included)\n",
                selected, VnI::DEVICE_RESOURCE_HOLDER_TYPE);
    std::printf("Highlighted: %d pins\n", highlighted);
}

void SearchDevice(DeviceModel& model, ViewSelection& chosen, const SearchRequest& request,
                  const Ptr<VnI::IProperty>& wanted) {
    // Banks come before pins, so a matching bank puts the "Banks" table ahead of "Pins"; the
    // SearchKind list below only supplies titles.
    std::vector<VnI::IPropertyHolder*> candidates(model.Banks().begin(), model.Banks().end());
    candidates.insert(candidates.end(), model.Pins().begin(), model.Pins().end());
    std::string over = std::to_string(model.Banks().size()) + " banks and " +
                       std::to_string(model.Pins().size()) + " pins";
    auto matches = SearchAndPrint(request, wanted, candidates,
                                  {{model.PinNames(), "Pins"}, {model.BankNames(), "Banks"}}, over);
    SelectAndHighlight(model, chosen, matches);
}

} // namespace VnTool
