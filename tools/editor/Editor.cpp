//===-- tools/editor/Editor.cpp - the pin-planning editor's engine --------===//
#include "Editor.h"

#include "PlanSession.h"

#include "CompareFlags.h"
#include "DeviceModel.h"
#include "Package.h"
#include "Palette.h"
#include "PinCsv.h"
#include "PortHolders.h"
#include "PropertyText.h"

#include "CommonI/RefCountPtr.h"
#include "Port/Regexp.h"
#include "Port/SafeFile.h"
#include "VnI/ITreeNode.h"
#include "VnI/PropertyType.h"
#include "s/ColorManager.h"
#include "s/FindItr.h"
#include "s/HighlightManager.h"
#include "s/PropertyFactory.h"
#include "s/PropertyHolderItr.h"
#include "s/SelectionManager.h"
#include "s/TreeDataModel.h"
#include "s/TreeNode.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace VnTool {

namespace {

using json = nlohmann::json;
using Text = Port::StringBase<char>;
template <class T> using Ptr = CommonI::RefCountPtr<T>;

using Refusal = PlanRefusal;

// Nesting deeper than this is no request of the page's; refused before parsing, so that
// neither the parser nor a refusal quoting the value recurses without bound.
constexpr int kMaxJsonDepth = 32;

// Text from a request quoted in a refusal is cut to this.
constexpr std::size_t kMaxQuoted = 200;

std::string Quoted(const std::string& text) {
    return text.size() <= kMaxQuoted ? text : text.substr(0, kMaxQuoted) + "...";
}

// The deepest nesting of `body`, counted without parsing (strings skipped), stopping as
// soon as it passes the limit.
bool TooDeep(const std::string& body) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (inString) {
            i += c == '\\' ? 1 : 0;
            inString = c != '"';
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                return true;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

json ValueOf(const Ptr<VnI::IProperty>& property) {
    switch (property->GetType()) {
    case VnI::INT_TYPE:
        return property->GetIntProperty();
    case VnI::DOUBLE_TYPE:
        return property->GetDoubleProperty();
    case VnI::BOOL_TYPE:
        return property->GetBoolProperty();
    default:
        return property->GetStringProperty().str();
    }
}

const char* TypeName(VnI::PropertyType type) {
    switch (type) {
    case VnI::INT_TYPE:
        return "int";
    case VnI::DOUBLE_TYPE:
        return "double";
    case VnI::BOOL_TYPE:
        return "bool";
    case VnI::ENUM_TYPE:
        return "enum";
    default:
        return "string";
    }
}

std::string StringField(const json& request, const char* name) {
    auto it = request.find(name);
    if (it == request.end() || !it->is_string()) {
        throw Refusal{400, std::string("the request needs \"") + name + "\" as a string"};
    }
    return it->get<std::string>();
}

std::string PortId(const std::string& name) {
    return "port:" + name;
}

} // namespace

struct Editor::State {
    EditorFiles files;
    std::unique_ptr<DeviceModel> device;
    const ChipDb* dbp = nullptr;
    Design design;
    PlanSession plan;
    std::unique_ptr<PortHolders> ports;
    std::unordered_map<std::string, const DesignPort*> portRecord;
    Ptr<VnI::ITreeModel> designTree;
    mutable DevicePalette palette;    // remembers whether it fell back; no plan state
    std::vector<std::string> matches; // ids of the last search
    std::string recoveryError;        // why the last change's recovery was not written
    // Last, so that it dies first: it holds device pins and port holders by plain pointer.
    mutable ViewSelection chosen;

    const ChipDb& db() const { return *dbp; }
    Vn::Eng::SelectionManager& selection() const { return chosen.selection; }
    Vn::Eng::HighlightManager& highlight() const { return chosen.highlight; }

    void NoteRecovery() {
        recoveryError.clear();
        if (!plan.WriteRecovery(recoveryError)) {
            recoveryError = "unsaved work is not in the recovery file: " + recoveryError;
        }
    }

    // Ports by name, in one pass over the holders (they are in design order).
    void IndexPorts() {
        for (const DesignPort& port : design.ports) {
            portRecord.emplace(port.name, &port);
        }
        // The holders read each port's pin from the plan when asked, so no edit, undo,
        // recovery or reload has to tell them.
        ports = std::make_unique<PortHolders>(design, db(), LookupIn(plan.PinOfPort()));
    }

    // The design > bus > bit tree; a one-bit port sits directly under the design.
    void BuildDesignTree() {
        auto root = Vn::Eng::TreeGroupNode::CreateInstance(Text(design.top.c_str()), nullptr);
        // The design's children in netlist order: a one-bit port, or a bus's group with
        // its bits in their netlist order.
        std::vector<Ptr<VnI::ITreeNode>> children;
        std::map<std::string, std::pair<Ptr<VnI::ITreeNode>, std::vector<PortHolder*>>> buses;
        for (const DesignPort& port : design.ports) {
            PortHolder* holder = ports->Find(port.name);
            if (port.bit < 0 && port.width == 1) {
                children.push_back(Vn::Eng::TreeNode::CreateInstance(holder, root));
                continue;
            }
            auto& [node, bits] = buses[port.bus];
            if (!node) {
                node = Vn::Eng::TreeGroupNode::CreateInstance(Text(port.bus.c_str()), root);
                children.push_back(node);
            }
            bits.push_back(holder);
        }
        // AddChild puts a child in front of its siblings: add last to first.
        for (auto& [name, bus] : buses) {
            auto& [node, bits] = bus;
            for (auto it = bits.rbegin(); it != bits.rend(); ++it) {
                node->AddChild(Vn::Eng::TreeNode::CreateInstance(*it, node));
            }
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            root->AddChild(*it);
        }
        designTree = Vn::Eng::TreeDataModel::CreateInstance(root);
    }

    // ---- ids ----------------------------------------------------------------------------

    // Ids name holders in the page: "port:led[0]", "pin:B5", "bank:0", "tile:IO_4_33",
    // "device".
    static std::string IdOf(VnI::IPropertyHolder* holder) {
        if (holder->GetType() == kPortHolderType) {
            return PortId(holder->GetName().str());
        }
        auto* resource = dynamic_cast<DeviceHolder*>(holder);
        if (resource == nullptr) {
            return "";
        }
        switch (resource->GetKind()) {
        case DeviceHolder::Kind::Pin:
            return "pin:" + resource->GetName().str();
        case DeviceHolder::Kind::Bank:
            return "bank:" + std::to_string(resource->GetIndex());
        case DeviceHolder::Kind::Tile:
            return "tile:" + resource->GetName().str();
        case DeviceHolder::Kind::Device:
            return "device";
        }
        return "";
    }

    VnI::IPropertyHolder* HolderOf(const std::string& id) const {
        if (id.rfind("port:", 0) == 0) {
            return ports->Find(id.substr(5));
        }
        if (id.rfind("pin:", 0) == 0) {
            return device->FindPin(id.substr(4));
        }
        if (id.rfind("bank:", 0) == 0) {
            std::string number = id.substr(5);
            int bank = -1;
            auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), bank);
            bool whole = ec == std::errc() && end == number.data() + number.size();
            return whole && bank >= 0 && bank < kBankCount ? device->Bank(bank) : nullptr;
        }
        if (id.rfind("tile:", 0) == 0) {
            // A tree click away; a linear look among a thousand tiles costs nothing.
            for (DeviceHolder* tile : device->Tiles()) {
                if (tile->GetName().str() == id.substr(5)) {
                    return tile;
                }
            }
            return nullptr;
        }
        if (id == "device") {
            return device->Device();
        }
        return nullptr;
    }

    PortHolder* PortNamed(const std::string& name) const {
        PortHolder* holder = ports->Find(name);
        if (holder == nullptr) {
            throw Refusal{404, "the design has no port \"" + Quoted(name) + "\""};
        }
        return holder;
    }

    // ---- answers ------------------------------------------------------------------------

    // An answer carries only the parts its request can change, and the page lays it over
    // what it holds: a search among 200 ports answers a kilobyte of marks, not the whole
    // plan with a message for every port. GET /api/state is both parts.
    json StateJson() const {
        json state = PlanJson();
        state.update(MarksJson());
        return state;
    }

    // The first set_io line of every port: what the plan says of its pull-up and lock.
    std::unordered_map<std::string, const PcfLine*> LineOfPort() const {
        std::unordered_map<std::string, const PcfLine*> lines;
        for (const PcfLine& line : plan.Pcf().Lines()) {
            if (line.kind == PcfLine::Kind::SetIo) {
                lines.emplace(line.port, &line);
            }
        }
        return lines;
    }

    // -pullup as yes or no; empty when the line leaves it out.
    static std::string PullupWord(const PcfLine* line) {
        if (line == nullptr || line->pullup < 0) {
            return "";
        }
        return line->pullup != 0 ? "yes" : "no";
    }

    json PortJson(const DesignPort& port, const std::string& pin, const PcfLine* line) const {
        DeviceHolder* holder = pin.empty() ? nullptr : device->FindPin(pin);
        const Pin* record = holder == nullptr ? nullptr : &device->PinOf(holder);
        const Pin* partner = record != nullptr && port.padUse == PadUse::Differential
                                 ? DifferentialPartner(db(), *record)
                                 : nullptr;
        return {{"id", PortId(port.name)},
                {"name", port.name},
                {"bus", port.bus},
                {"bit", port.bit},
                {"width", port.width},
                {"direction", PortDirectionName(port.direction)},
                {"clock", port.clock},
                {"pin", pin},
                {"bank", record == nullptr ? -1 : record->bank},
                {"ioStandard", port.ioStandard.empty() ? "SB_LVCMOS" : port.ioStandard},
                {"cell", port.padCell},
                {"differential", port.padUse == PadUse::Differential},
                {"partner", partner == nullptr ? "" : partner->name},
                {"pullup", PullupWord(line)},
                {"locked", line != nullptr && line->locked}};
    }

    json PortsJson() const {
        const auto& pins = plan.PinOfPort();
        const auto lines = LineOfPort();
        json list = json::array();
        for (const DesignPort& port : design.ports) {
            auto pin = pins.find(port.name);
            auto line = lines.find(port.name);
            list.push_back(PortJson(port, pin == pins.end() ? "" : pin->second,
                                    line == lines.end() ? nullptr : line->second));
        }
        return list;
    }

    // The page names the files once, in its header: a message names them as the user
    // gave them on the command line, which in a list of a hundred is mostly noise.
    std::string Short(std::string message) const {
        for (const std::string* path : {&files.pcf, &files.design}) {
            const std::string name = std::filesystem::path(*path).filename().string();
            if (path->empty() || name == *path) {
                continue;
            }
            for (auto at = message.find(*path); at != std::string::npos;
                 at = message.find(*path, at + name.size())) {
                message.replace(at, path->size(), name);
            }
        }
        return message;
    }

    json ProblemJson(const PinProblem& problem) const {
        const bool error = problem.severity == PinProblem::Severity::Error;
        return {{"severity", error ? "error" : "warning"},
                {"port", problem.port},
                {"pin", problem.pin},
                {"message", Short(problem.message)}};
    }

    int ErrorCount() const {
        return static_cast<int>(
            std::count_if(plan.Problems().begin(), plan.Problems().end(), [](const PinProblem& p) {
                return p.severity == PinProblem::Severity::Error;
            }));
    }

    // What every change answers whole: the plan's revision, undo and save state.
    json PlanHead() const {
        json state;
        state["revision"] = plan.Revision();
        state["saved"] = !plan.Unsaved();
        state["canUndo"] = plan.CanUndo();
        state["canRedo"] = plan.CanRedo();
        state["recoveryError"] = recoveryError;
        state["errors"] = ErrorCount();
        state["files"] = {{"design", std::filesystem::path(files.design).filename().string()},
                          {"pcf", std::filesystem::path(files.pcf).filename().string()}};
        return state;
    }

    // The whole plan, for the page's first look: the ports, the pins they hold and the
    // problems, errors first (the checks order them so).
    json PlanJson() const {
        json state = PlanHead();
        state["ports"] = PortsJson();
        json assignments = json::object();
        for (const auto& [port, pin] : plan.PinOfPort()) {
            if (!assignments.contains(pin)) {
                assignments[pin] = port;
            }
        }
        state["assignments"] = std::move(assignments);
        json problems = json::array();
        std::set<std::string> problemPins;
        std::set<std::string> problemPorts;
        for (const PinProblem& problem : plan.Problems()) {
            problems.push_back(ProblemJson(problem));
            if (!problem.pin.empty()) {
                problemPins.insert(problem.pin);
            }
            if (!problem.port.empty()) {
                problemPorts.insert(problem.port);
            }
        }
        state["problems"] = std::move(problems);
        state["problemPins"] = problemPins;
        state["problemPorts"] = problemPorts;
        return state;
    }

    // What a search and a click change: the selection and the highlight. The revision rides
    // along so that the page's undo step stays the plan's.
    json MarksJson() const {
        json state;
        state["revision"] = plan.Revision();
        json selected = json::array();
        for (auto it = selection().GetAllSelectedItems(); !it->IsEnd(); it->Next()) {
            std::string id = IdOf(it->CurrentItem());
            if (!id.empty()) {
                selected.push_back(id);
            }
        }
        state["selected"] = std::move(selected);
        state["matches"] = matches;
        json lit = json::object();
        for (auto it = highlight().GetHighlightedItems(); !it->IsEnd(); it->Next()) {
            VnI::IDeviceResource* resource = it->CurrentItem();
            auto* holder = static_cast<VnI::IPropertyHolder*>(
                resource->GetInterface(VnI::IPropertyHolder::kIID));
            lit[holder->GetName().str()] = palette.Of(resource->GetHighlightColor(), "#ff0000");
        }
        state["highlighted"] = std::move(lit);
        // A match is shown in the first selected-path colour, as the pin view rings it.
        state["matchColor"] = HexColour(Vn::Eng::ColorManager::GetSelectedPathColor(0));
        return state;
    }

    // What never changes while the editor runs: the grid, the pins and their colours.
    json DeviceJson() {
        const ChipDb& chip = db();
        json tiles = json::array();
        for (DeviceHolder* tile : device->Tiles()) {
            int x = 0;
            int y = 0;
            tile->GetLocation(x, y);
            tiles.push_back({{"name", tile->GetName().str()},
                             {"x", x},
                             {"y", y},
                             {"type", tile->GetPropertyByName("Type")->GetStringProperty().str()},
                             {"site", tile->GetSiteType().str()},
                             {"color", palette.TileColour(*tile)}});
        }
        json pins = json::array();
        for (DeviceHolder* pin : device->Pins()) {
            const Pin& record = device->PinOf(pin);
            pins.push_back({{"id", IdOf(pin)},
                            {"name", record.name},
                            {"bank", record.bank},
                            {"x", record.x},
                            {"y", record.y},
                            {"block", record.pio},
                            {"gbuf", device->IsGlobalBufferPin(pin)},
                            {"role", HardBlockRoleOf(chip, record)},
                            {"partner", PartnerName(record)},
                            {"color", palette.BankColour(record.bank)}});
        }
        json banks = json::array();
        for (DeviceHolder* bank : device->Banks()) {
            int number = bank->GetIndex();
            banks.push_back({{"id", IdOf(bank)},
                             {"bank", number},
                             {"edge", BankEdgeName(number)},
                             {"pins", device->PinCount(number)},
                             {"color", palette.BankColour(number)}});
        }
        json sites = json::object();
        for (const char* site : {"SLICE", "TB_IO", "LR_IO", "BRAM"}) {
            sites[site] = palette.SiteColour(site);
        }
        json paths = json::array();
        for (int path = 0; path < 4; ++path) {
            paths.push_back(palette.PathColour(path));
        }
        return {{"name", chip.device},
                {"package", chip.package},
                {"width", chip.width},
                {"height", chip.height},
                {"tiles", std::move(tiles)},
                {"pins", std::move(pins)},
                {"banks", std::move(banks)},
                {"sites", std::move(sites)},
                {"selectedPath", std::move(paths)}};
    }

    std::string PartnerName(const Pin& pin) const {
        const Pin* partner = DifferentialPartner(db(), pin);
        return partner == nullptr ? "" : partner->name;
    }

    static const char* SideName(PackageSite::Side side) {
        switch (side) {
        case PackageSite::Side::Left:
            return "left";
        case PackageSite::Side::Bottom:
            return "bottom";
        case PackageSite::Side::Right:
            return "right";
        case PackageSite::Side::Top:
            return "top";
        default:
            return "";
        }
    }

    // The package as the board designer sees it, from the top; each site carries its
    // place in the mirrored bottom view as well, so the page flips views without asking.
    json PackageJson() const {
        PackageLayout top;
        PackageLayout bottom;
        std::string error;
        if (!LayOutPackage(db(), false, top, error) || !LayOutPackage(db(), true, bottom, error)) {
            throw Refusal{409, error};
        }
        json sites = json::array();
        for (std::size_t i = 0; i < top.sites.size(); ++i) {
            const PackageSite& site = top.sites[i];
            const Pin* pin =
                site.pin < 0 ? nullptr : &db().pins[static_cast<std::size_t>(site.pin)];
            json entry{
                {"name", site.name}, {"x", site.x}, {"bottomX", bottom.sites[i].x}, {"y", site.y}};
            entry["pin"] = pin == nullptr ? json(nullptr) : json(pin->name);
            if (top.kind == PackageLayout::Kind::Perimeter) {
                entry["side"] = SideName(site.side);
                entry["ring"] = site.ring;
                entry["number"] = site.number;
            } else {
                entry["row"] = site.row;
                entry["column"] = site.column;
            }
            sites.push_back(std::move(entry));
        }
        return {{"kind", top.kind == PackageLayout::Kind::BallGrid ? "grid" : "perimeter"},
                {"package", top.package},
                {"footprint", top.footprint},
                {"declaredCount", top.declaredCount},
                {"width", top.width},
                {"height", top.height},
                {"rows", top.rowNames},
                {"columns", top.columns},
                {"skippedLetters", top.skippedLetters},
                {"ioCount", top.ioCount},
                {"otherCount", top.otherCount},
                {"note", top.note},
                {"sites", std::move(sites)}};
    }

    json TreeNodeJson(const Ptr<VnI::ITreeNode>& node) const {
        // The trees are a few levels deep (device > bank > pin, design > bus > bit), so
        // recursion here is bounded by the data's shape, not its size.
        json out;
        VnI::IPropertyHolder* holder = node->GetDataRef();
        if (holder != nullptr) {
            out["label"] = holder->GetName().str();
            out["id"] = IdOf(holder);
        } else if (auto* group = dynamic_cast<Vn::Eng::TreeGroupNode*>(
                       Vn::Eng::TreeNode::FromInterface(node.Get()))) {
            out["label"] = group->GetName().str();
        }
        json children = json::array();
        for (auto it = node->GetChildren(); !it->IsEnd(); it->Next()) {
            children.push_back(TreeNodeJson(it->CurrentItem()));
        }
        out["children"] = std::move(children);
        return out;
    }

    json TreeJson() const {
        json roots = json::array();
        roots.push_back(TreeNodeJson(device->Tree()->GetRootNode()));
        roots.push_back(TreeNodeJson(designTree->GetRootNode()));
        return {{"roots", roots}};
    }

    json PropertiesJson() const {
        VnI::IPropertyHolder* last = nullptr;
        for (auto it = selection().GetAllSelectedItems(); !it->IsEnd(); it->Next()) {
            last = it->CurrentItem();
        }
        if (last == nullptr) {
            return {{"id", nullptr}, {"properties", json::array()}};
        }
        VnI::IPropertyNameList* names = last->GetPropertyNames();
        json list = json::array();
        for (auto it = last->GetProperties(); !it->IsEnd(); it->Next()) {
            auto property = it->CurrentItem();
            VnI::IPropertyName* name = names->GetPropertyName(property->GetIndex());
            list.push_back({{"name", name != nullptr ? name->GetName().str() : ""},
                            {"type", TypeName(property->GetType())},
                            {"value", ValueOf(property)}});
        }
        std::string id = IdOf(last);
        json answer{
            {"id", id}, {"kind", id.substr(0, id.find(':'))}, {"properties", std::move(list)}};
        if (last->GetType() == kPortHolderType) {
            answer["choices"] = ChoicesJson(last->GetName().str());
        }
        return answer;
    }

    // The pins a port may go on, free ones first, each in the order people count pins;
    // `fits` false with `why` where the port's hard block or buffer rules the pin out,
    // `preferred` where it suits fully (a clock on a global-buffer pin). The page filters,
    // the rules stay here.
    json ChoicesJson(const std::string& port) const {
        const DesignPort* record = portRecord.at(port);
        std::unordered_map<std::string, std::string> holderOf;
        for (const auto& [name, pin] : plan.PinOfPort()) {
            holderOf.emplace(pin, name);
        }
        json free = json::array();
        json taken = json::array();
        for (const PinChoice& choice : PinChoices(db(), *record)) {
            auto holder = holderOf.find(choice.pin->name);
            json entry{{"pin", choice.pin->name},
                       {"bank", choice.pin->bank},
                       {"fits", choice.refusal.empty()},
                       {"preferred", choice.preferred}};
            if (!choice.refusal.empty()) {
                entry["why"] = choice.refusal;
            }
            if (holder != holderOf.end()) {
                entry["holder"] = holder->second;
            }
            (holder == holderOf.end() || holder->second == port ? free : taken)
                .push_back(std::move(entry));
        }
        for (json& entry : taken) {
            free.push_back(std::move(entry));
        }
        return free;
    }

    // ---- search and selection ----------------------------------------------------------

    // The value typed as the schema declares `property`, since a property only equals one
    // of its own type. Null when the schema lacks the name.
    static Ptr<VnI::IProperty> Wanted(VnI::IPropertyNameList* names, const std::string& property,
                                      const std::string& value) {
        int position = names->Contains(Text(property.c_str()));
        if (position < 0) {
            return nullptr;
        }
        std::string error;
        Ptr<VnI::IProperty> wanted =
            TypedValue(names->GetPropertyName(position)->GetType(), property, value, error);
        if (!wanted) {
            throw Refusal{400, Quoted(error)};
        }
        return wanted;
    }

    // Runs the library's search over one kind of holder; appends the matches.
    static bool SearchOver(std::list<VnI::IPropertyHolder*>& holders, VnI::IPropertyNameList* names,
                           const std::string& property, const std::string& value, int flags,
                           std::vector<VnI::IPropertyHolder*>& found) {
        Ptr<VnI::IProperty> wanted = Wanted(names, property, value);
        if (!wanted) {
            return false;
        }
        auto it = Vn::Eng::FindItr::CreateInstance(
            Vn::Eng::PropertyHolderItr::CreateInstance(&holders), Text(property.c_str()),
            Ptr<const VnI::IProperty>(wanted.Get()), flags);
        for (; !it->IsEnd(); it->Next()) {
            found.push_back(it->CurrentItem());
        }
        return true;
    }

    void Search(const json& request) {
        if (request.value("clear", false)) {
            highlight().RemoveAll();
            matches.clear();
            return;
        }
        std::string property = StringField(request, "property");
        std::string value = StringField(request, "value");
        int flags = 0;
        if (auto it = request.find("flags"); it != request.end()) {
            if (!it->is_array()) {
                throw Refusal{400, "\"flags\" is a list of compare flag names"};
            }
            for (const json& flag : *it) {
                const std::optional<int> bit =
                    flag.is_string() ? CompareFlagNamed(flag.get<std::string>()) : std::nullopt;
                if (!bit) {
                    throw Refusal{400, "unknown compare flag " + Quoted(flag.dump())};
                }
                flags |= *bit;
            }
        }
        if ((flags & VnI::MATCH_REGEXP) != 0 && !Port_Regexp(std::string_view(value)).IsValid()) {
            throw Refusal{400, "\"" + Quoted(value) + "\" is no valid regular expression"};
        }
        std::vector<VnI::IPropertyHolder*> found;
        std::list<VnI::IPropertyHolder*> pinList(device->Pins().begin(), device->Pins().end());
        std::list<VnI::IPropertyHolder*> portList = ports->List();
        bool any = SearchOver(pinList, device->PinNames(), property, value, flags, found);
        any = SearchOver(portList, ports->Names(), property, value, flags, found) || any;
        if (!any) {
            throw Refusal{400, "pins and ports have no property \"" + Quoted(property) + "\""};
        }
        highlight().RemoveAll();
        matches.clear();
        // A port found lights the pin it is on, as `pins show --find` marks it.
        const auto& pinOfPort = plan.PinOfPort();
        for (VnI::IPropertyHolder* holder : found) {
            matches.push_back(IdOf(holder));
            DeviceHolder* pin = dynamic_cast<DeviceHolder*>(holder);
            if (pin == nullptr && holder->GetType() == kPortHolderType) {
                auto on = pinOfPort.find(holder->GetName().str());
                pin = on == pinOfPort.end() ? nullptr : device->FindPin(on->second);
            }
            if (pin != nullptr && !pin->IsHighlighted()) {
                highlight().AddHighlightedItem(pin->AsResource());
            }
        }
    }

    void Select(const json& request) {
        if (request.value("clear", false)) {
            selection().RemoveAll();
            return;
        }
        std::string id = StringField(request, "id");
        VnI::IPropertyHolder* holder = HolderOf(id);
        if (holder == nullptr) {
            throw Refusal{404, "nothing is called \"" + Quoted(id) + "\""};
        }
        std::string mode = request.value("mode", "replace");
        bool descend = request.value("descend", false);
        if (mode == "replace") {
            selection().RemoveAll();
            selection().AddSelectedItem(holder, descend);
        } else if (mode == "toggle") {
            if (holder->IsSelected()) {
                selection().RemoveSelectedItem(holder, descend);
            } else {
                selection().AddSelectedItem(holder, descend);
            }
        } else if (mode == "add") {
            selection().AddSelectedItem(holder, descend);
        } else {
            throw Refusal{400, "mode is replace, toggle or add; got \"" + Quoted(mode) + "\""};
        }
    }

    // ---- routes -------------------------------------------------------------------------

    json Assign(const json& request) {
        std::string port = StringField(request, "port");
        std::string pin = StringField(request, "pin");
        PortNamed(port);
        PinNamed(pin);
        RefuseLocked(port, pin);
        return Edited([&] {
            plan.Edit([&](PcfFile& next) {
                next.Assign(port, pin);
                // The check tells a shared pin from the later line's side; the one asking
                // wants to hear who holds the pin it asked for.
                if (std::string held = HeldByAnother(design, next, {{port, pin}}, false);
                    !held.empty()) {
                    throw Refusal{409, "refused: " + held};
                }
            });
        });
    }

    const Pin& PinNamed(const std::string& pin) const {
        DeviceHolder* holder = device->FindPin(pin);
        if (holder == nullptr) {
            throw Refusal{404, "package " + db().package + " has no pin \"" + Quoted(pin) + "\""};
        }
        return device->PinOf(holder);
    }

    // A locked port stays where it is until it is unlocked; `pin` is where a change would
    // put it (empty: off its pin).
    void RefuseLocked(const std::string& port, const std::string& pin) const {
        for (const PcfLine& line : plan.Pcf().Lines()) {
            if (line.kind == PcfLine::Kind::SetIo && line.port == port) {
                if (line.locked && line.pin != pin) {
                    throw Refusal{409, "port '" + Quoted(port) + "' is locked on pin " + line.pin +
                                           "; unlock it first"};
                }
                return;
            }
        }
    }

    // The port on `pin` to change places with `port`: both move in one step, the other
    // port to where `port` was (or off its pin when `port` had none).
    json Swap(const json& request) {
        std::string port = StringField(request, "port");
        std::string pin = StringField(request, "pin");
        PortNamed(port);
        PinNamed(pin);
        std::string other;
        for (const PcfLine& line : plan.Pcf().Lines()) {
            if (line.kind == PcfLine::Kind::SetIo && line.pin == pin && line.port != port) {
                other = line.port;
                break;
            }
        }
        auto from = plan.PinOfPort().find(port);
        const std::string was = from == plan.PinOfPort().end() ? "" : from->second;
        RefuseLocked(port, pin);
        if (!other.empty()) {
            RefuseLocked(other, was);
        }
        return Edited([&] {
            plan.Edit([&](PcfFile& next) {
                if (!other.empty()) {
                    if (was.empty()) {
                        next.Unassign(other);
                    } else {
                        next.Assign(other, was);
                    }
                }
                next.Assign(port, pin);
            });
        });
    }

    // A bus dropped on a pin: its bits in order from there along the edge.
    json AssignBus(const json& request) {
        std::string bus = StringField(request, "bus");
        const Pin& start = PinNamed(StringField(request, "pin"));
        std::string error;
        const auto placed = PlaceBusFrom(db(), design, plan.Pcf(), bus, start, error);
        if (placed.empty()) {
            throw Refusal{409, Quoted(error)};
        }
        for (const auto& [port, pin] : placed) {
            RefuseLocked(port, pin);
        }
        return Edited([&] {
            plan.Edit([&](PcfFile& next) {
                for (const auto& [port, pin] : placed) {
                    next.Assign(port, pin);
                }
            });
        });
    }

    // Pull-up and lock change a port's line but not its pin: the answer names the port so
    // the page shows the new value.
    json Pullup(const json& request) {
        std::string port = StringField(request, "port");
        std::string value = StringField(request, "pullup");
        PortNamed(port);
        if (value != "yes" && value != "no" && !value.empty()) {
            throw Refusal{400, "\"pullup\" is \"yes\", \"no\" or \"\" (as the design says)"};
        }
        return Edited(
            [&] {
                plan.Edit([&](PcfFile& next) {
                    if (!next.SetPullup(port, value)) {
                        throw Refusal{409, "port '" + Quoted(port) +
                                               "' has no set_io line to carry -pullup; give it "
                                               "a pin first"};
                    }
                });
            },
            port);
    }

    json Lock(const json& request) {
        std::string port = StringField(request, "port");
        auto locked = request.find("locked");
        if (locked == request.end() || !locked->is_boolean()) {
            throw Refusal{400, "\"locked\" is true or false"};
        }
        PortNamed(port);
        return Edited(
            [&] {
                plan.Edit([&](PcfFile& next) {
                    if (!next.SetLocked(port, locked->get<bool>())) {
                        throw Refusal{409, "port '" + Quoted(port) + "' has no pin to lock it on"};
                    }
                });
            },
            port);
    }

    json Unassign(const json& request) {
        std::string port = StringField(request, "port");
        PortNamed(port);
        RefuseLocked(port, "");
        return Edited([&] {
            plan.Edit([&](PcfFile& next) {
                if (next.Unassign(port) == 0) {
                    throw Refusal{409, "port \"" + Quoted(port) + "\" has no pin"};
                }
            });
        });
    }

    // With "replace", every design port that is not locked leaves its pin first, so the
    // assigner places them all again around the locked ones; lines for ports the design
    // lacks say what the board wires there and stay.
    json Auto(const json& request) {
        const bool replace = request.value("replace", false);
        return Edited([&] {
            plan.Edit([&](PcfFile& next) {
                if (replace) {
                    std::set<std::string> moving;
                    for (const PcfLine& line : next.Lines()) {
                        if (line.kind == PcfLine::Kind::SetIo && !line.locked &&
                            ports->Find(line.port) != nullptr) {
                            moving.insert(line.port);
                        }
                    }
                    for (const std::string& port : moving) {
                        next.Unassign(port);
                    }
                }
                if (AutoAssign(db(), design, next).empty() && !replace) {
                    throw Refusal{409, "no port without a pin got one"};
                }
            });
        });
    }

    static long Step(const json& request) {
        auto it = request.find("step");
        if (it == request.end() || !it->is_number_integer()) {
            throw Refusal{400, "undo and redo need \"step\": the revision the page shows"};
        }
        return it->get<long>();
    }

    // A plan with errors is refused unless the request says to write it anyway, as
    // `pins assign` writes nothing then: the page asks the person first.
    json Save(const json& request) {
        auto force = request.find("force");
        if (force != request.end() && !force->is_boolean()) {
            throw Refusal{400, "\"force\" is true (write a plan with errors) or false"};
        }
        const int errors = ErrorCount();
        if (errors > 0 && (force == request.end() || !force->get<bool>())) {
            Refusal refusal{409, "the plan has " + std::to_string(errors) +
                                     (errors == 1 ? " error" : " errors") +
                                     "; nextpnr-ice40 will refuse it. Save anyway?"};
            refusal.errors = errors;
            throw refusal;
        }
        plan.Save({files.design, files.device.chipDb, DeviceModel::ColourSchemePath()});
        recoveryError.clear();
        return Delta(Before(), json::array());
    }

    json TakeDisk(const json& request) {
        auto it = request.find("reapply");
        if (it == request.end() || !it->is_boolean()) {
            throw Refusal{400, "\"reapply\" is true (keep this editor's edits on top) or false"};
        }
        const bool reapply = it->get<bool>();
        return Edited([&] { plan.TakeDisk(reapply); });
    }

    // ---- what a change answers ------------------------------------------------------------

    // What the page shows of the plan before a change, to answer only what the change did.
    struct Shown {
        std::map<std::string, std::string> pins;
        std::vector<PinProblem> problems;
    };

    Shown Before() const { return {plan.PinOfPort(), plan.Problems()}; }

    json Edited(const std::function<void()>& change, const std::string& touched = {}) {
        Shown before = Before();
        change();
        json moved = MovedPorts(before.pins, touched);
        NoteRecovery();
        return Delta(before, std::move(moved));
    }

    // The ports whose pin differs between two port -> pin maps, walked side by side.
    json MovedPorts(const std::map<std::string, std::string>& before,
                    const std::string& touched) const {
        const auto& now = plan.PinOfPort();
        std::vector<std::string> moved;
        auto was = before.begin();
        auto is = now.begin();
        while (was != before.end() || is != now.end()) {
            if (is == now.end() || (was != before.end() && was->first < is->first)) {
                moved.push_back((was++)->first);
            } else if (was == before.end() || is->first < was->first) {
                moved.push_back((is++)->first);
            } else {
                if (was->second != is->second) {
                    moved.push_back(is->first);
                }
                ++was;
                ++is;
            }
        }
        if (!touched.empty() && std::find(moved.begin(), moved.end(), touched) == moved.end()) {
            moved.push_back(touched);
        }
        json changed = json::array();
        if (moved.empty()) {
            return changed;
        }
        const auto lines = LineOfPort();
        for (const std::string& name : moved) {
            auto record = portRecord.find(name);
            auto pin = now.find(name);
            auto line = lines.find(name);
            if (record != portRecord.end()) {
                changed.push_back(PortJson(*record->second, pin == now.end() ? "" : pin->second,
                                           line == lines.end() ? nullptr : line->second));
            }
        }
        return changed;
    }

    // The plan's head and what changed since `before`: the ports whose pin changed and the
    // problems that came and went. At 10,000 ports a click moves one row, and the answer
    // says so in a few hundred bytes where the whole plan is megabytes. The checks keep
    // their order, so what changed lies between a common head and a common tail.
    json Delta(const Shown& before, json moved) const {
        json answer = PlanHead();
        const std::vector<PinProblem>& was = before.problems;
        const std::vector<PinProblem>& now = plan.Problems();
        std::size_t head = 0;
        while (head < was.size() && head < now.size() && was[head].message == now[head].message) {
            ++head;
        }
        std::size_t tail = 0;
        while (tail < was.size() - head && tail < now.size() - head &&
               was[was.size() - 1 - tail].message == now[now.size() - 1 - tail].message) {
            ++tail;
        }
        json removed = json::array();
        for (std::size_t i = head; i < was.size() - tail; ++i) {
            removed.push_back(Short(was[i].message));
        }
        json added = json::array();
        for (std::size_t i = head; i < now.size() - tail; ++i) {
            added.push_back(ProblemJson(now[i]));
        }
        answer["changed"] = {{"ports", std::move(moved)},
                             {"problemsAdded", std::move(added)},
                             {"problemsRemoved", std::move(removed)}};
        answer["properties"] = PropertiesJson();
        return answer;
    }

    using Route = json (State::*)(const json&);
    static const std::map<std::string, std::pair<bool, Route>>& Routes() {
        // path -> (whether it is a POST, what serves it)
        static const std::map<std::string, std::pair<bool, Route>> routes{
            {"/api/ping", {false, &State::GetPing}},
            {"/api/flags", {false, &State::GetFlags}},
            {"/api/state", {false, &State::GetState}},
            {"/api/device", {false, &State::GetDevice}},
            {"/api/tree", {false, &State::GetTree}},
            {"/api/properties", {false, &State::GetProperties}},
            {"/api/search", {true, &State::PostSearch}},
            {"/api/select", {true, &State::PostSelect}},
            {"/api/assign", {true, &State::Assign}},
            {"/api/unassign", {true, &State::Unassign}},
            {"/api/auto", {true, &State::Auto}},
            {"/api/swap", {true, &State::Swap}},
            {"/api/assign-bus", {true, &State::AssignBus}},
            {"/api/pullup", {true, &State::Pullup}},
            {"/api/lock", {true, &State::Lock}},
            {"/api/package", {false, &State::GetPackage}},
            {"/api/undo", {true, &State::Undo}},
            {"/api/redo", {true, &State::Redo}},
            {"/api/save", {true, &State::Save}},
            {"/api/take-disk", {true, &State::TakeDisk}},
        };
        return routes;
    }

    json GetPing(const json&) { return {{"revision", plan.Revision()}}; }
    // The compare-flag words the search takes, so the page offers exactly these.
    json GetFlags(const json&) {
        json words = json::array();
        for (const CompareFlagWord& flag : CompareFlagTable()) {
            words.push_back(flag.word);
        }
        return {{"flags", words}};
    }
    // The plan as the table `pins export --csv` writes, for the page's download.
    std::string PlanTable() const { return PlanCsv(db(), design, files.design, plan.Pcf()); }
    json GetState(const json&) { return StateJson(); }
    json GetDevice(const json&) { return DeviceJson(); }
    json GetPackage(const json&) { return PackageJson(); }
    json GetTree(const json&) { return TreeJson(); }
    json GetProperties(const json&) { return PropertiesJson(); }
    json PostSearch(const json& request) {
        Search(request);
        return MarksJson();
    }
    // The properties ride along, so that a click is one request.
    json PostSelect(const json& request) {
        Select(request);
        json marks = MarksJson();
        marks["properties"] = PropertiesJson();
        return marks;
    }
    json Undo(const json& request) {
        const long step = Step(request);
        return Edited([&] { plan.Undo(step); });
    }
    json Redo(const json& request) {
        const long step = Step(request);
        return Edited([&] { plan.Redo(step); });
    }

    json Dispatch(const std::string& method, const std::string& path, const std::string& body) {
        const bool post = method == "POST";
        if (!post && method != "GET") {
            throw Refusal{405, Quoted(method) + " is not served"};
        }
        auto route = Routes().find(path);
        if (route == Routes().end()) {
            throw Refusal{404, "no such API: " + Quoted(path)};
        }
        if (route->second.first != post) {
            throw Refusal{405, path + " wants " + (route->second.first ? "POST" : "GET")};
        }
        json request = json::object();
        if (post) {
            if (TooDeep(body)) {
                throw Refusal{400, "the body nests deeper than " + std::to_string(kMaxJsonDepth) +
                                       " levels"};
            }
            request = json::parse(body, nullptr, false);
            if (request.is_discarded() || !request.is_object()) {
                throw Refusal{400, "the body is no JSON object"};
            }
        }
        return (this->*route->second.second)(request);
    }
};

namespace {

// A name the page could not show or send back as it is: the holders keep names as C
// strings, and a control byte has no place in a constraint file.
bool ServableName(const std::string& name, std::string& why) {
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            why = "port \"" + Port::Printable(Quoted(name)) +
                  "\" holds a control byte; the editor cannot serve it";
            return false;
        }
    }
    return true;
}

std::string Dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace

Editor::Editor() : m_state(std::make_unique<State>()) {}

Editor::~Editor() = default;

bool Editor::Open(const EditorFiles& files, std::string& error) {
    std::unique_ptr<DeviceModel> device = DeviceModel::Open(files.device, error);
    return device && Open(files, std::move(device), error);
}

bool Editor::Open(const EditorFiles& files, std::unique_ptr<DeviceModel> device,
                  std::string& error) {
    std::lock_guard<std::mutex> hold(m_lock);
    State& s = *m_state;
    s.files = files;
    s.device = std::move(device);
    if (!ReadYosysPortsFile(files.design, s.design, error)) {
        return false;
    }
    for (const DesignPort& port : s.design.ports) {
        if (!ServableName(port.name, error)) {
            error.insert(0, files.design + ": ");
            return false;
        }
    }
    s.dbp = &s.device->Db();
    if (!s.plan.Open(s.db(), s.design, files.design, files.pcf, error)) {
        return false;
    }
    s.IndexPorts();
    s.BuildDesignTree();
    return true;
}

std::string Editor::RecoveryPath() const {
    return m_state->plan.RecoveryPath();
}

bool Editor::HasRecovery() const {
    std::error_code ec;
    return std::filesystem::exists(RecoveryPath(), ec);
}

bool Editor::LoadRecovery(std::string& error) {
    std::lock_guard<std::mutex> hold(m_lock);
    State& s = *m_state;
    if (!s.plan.LoadRecovery(error)) {
        return false;
    }
    return true;
}

bool Editor::WriteRecovery(std::string& error) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state->plan.WriteRecovery(error);
}

bool Editor::Unsaved() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state->plan.Unsaved();
}

std::size_t Editor::HistoryBytes() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state->plan.HistoryBytes();
}

EditorReply Editor::Handle(const std::string& method, const std::string& path,
                           const std::string& body) {
    std::lock_guard<std::mutex> hold(m_lock);
    EditorReply reply;
    try {
        if (method == "GET" && path == "/api/export.csv") {
            reply.body = m_state->PlanTable();
            reply.type = "text/csv; charset=utf-8";
            return reply;
        }
        reply.body = Dump(m_state->Dispatch(method, path, body));
    } catch (const Refusal& refusal) {
        reply.status = refusal.status;
        json answer{{"error", m_state->Short(refusal.what)}};
        if (refusal.changedOnDisk) {
            answer["changedOnDisk"] = true;
            answer["conflicts"] = refusal.conflicts;
        }
        if (refusal.errors > 0) {
            answer["errors"] = refusal.errors;
        }
        reply.body = Dump(answer);
    } catch (const json::exception& e) {
        // A field of the wrong type: the request's fault, not the editor's.
        reply.status = 400;
        reply.body = Dump(json{{"error", std::string("a field has the wrong type: ") + e.what()}});
    } catch (const std::exception& e) {
        reply.status = 500;
        reply.body = Dump(json{{"error", e.what()}});
    }
    return reply;
}

} // namespace VnTool
