//===-- tools/render/DeviceDraw.cpp - a device model drawn as an SVG floorplan ---===//
#include "DeviceDraw.h"

#include "PlanColours.h"
#include "Svg.h"

#include <algorithm>

namespace VnTool {

namespace {

// The pixel size of one tile square; positions on the die are multiples of it.
constexpr double kCell = 22;
constexpr double kLabelSize = 8;
// Longer port names are cut; the pin's tooltip holds the whole.
constexpr double kLabelRoom = 100;

// Maps tile coordinates to the pixel top-left corner of the tile. RenderDevice widens left and top
// by the label margin.
struct Frame {
    double left = 30;
    double top = 46;
    int height = 0; // tiles
    void Place(int x, int y, double& px, double& py) const {
        px = left + x * kCell;
        // The y axis is flipped. With height 10, y = 9 lands at top and y = 0 at top + 198.
        py = top + (height - 1 - y) * kCell; // the top edge (bank 0) at the top
    }
};

// Each tile is inset 1 px on every side, so neighbouring tiles show a 2 px gap. The rectangle's
// class carries the tile's Type, and its tooltip carries the name and site type.
void DrawTiles(DeviceModel& model, const Frame& frame, DevicePalette& palette, SvgWriter& svg) {
    for (DeviceHolder* tile : model.Tiles()) {
        int x = 0;
        int y = 0;
        tile->GetLocation(x, y);
        double px = 0;
        double py = 0;
        frame.Place(x, y, px, py);
        std::string kind = tile->GetPropertyByName("Type")->GetStringProperty().str();
        svg.Rect(px + 1, py + 1, kCell - 2, kCell - 2, palette.TileColour(*tile), "tile " + kind,
                 tile->GetTileName().str() + " (" + tile->GetSiteType().str() + ")");
    }
}

// A label runs outward from its pin, away from the die: across the edge on the left and
// right, turned upright on the top and bottom. The two IO blocks of a tile sit side by
// side along the edge, half a tile apart; only upright labels keep theirs from running
// into each other there.
void DrawLabel(SvgWriter& svg, double cx, double cy, int bank, const std::string& label) {
    // The label is cut to fit kLabelRoom at kLabelSize.
    const std::string shown = FitText(label, kLabelRoom, kLabelSize);
    const double across = kLabelSize * 0.35; // centres the upright glyphs on the pin
    // Bank 0 (top) starts 8 px above the pin and reads upward. Bank 2 (bottom) is end-anchored 8
    // px below, so its text lies below the pin. Bank 1 (right) starts to the right. Bank 3 and any
    // other bank end to the left.
    switch (bank) {
    case 0:
        svg.Text(cx + across, cy - 8, shown, kLabelSize, "start", "label", -90);
        break;
    case 2:
        svg.Text(cx + across, cy + 8, shown, kLabelSize, "end", "label", -90);
        break;
    case 1:
        svg.Text(cx + 8, cy + across, shown, kLabelSize, "start", "label");
        break;
    default:
        svg.Text(cx - 8, cy + across, shown, kLabelSize, "end", "label");
        break;
    }
}

// A bank's number written along its edge inside the die, so the banks are told apart
// by more than their colour.
void DrawBankNames(const ChipDb& db, const Frame& frame, SvgWriter& svg) {
    // A quarter along each edge: the middle is where the PLLs' pads are marked.
    const double alongX = frame.left + db.width * kCell / 4;
    // Each bank name sits 1.6 cells in from its edge. The side names are turned upright.
    const double alongY = frame.top + db.height * kCell / 4;
    const double near = 1.6 * kCell;
    const double farX = frame.left + db.width * kCell - near;
    const double farY = frame.top + db.height * kCell - near;
    svg.Text(alongX, frame.top + near + 4, "bank 0", 11, "middle", "bankmark");
    svg.Text(farX + 4, alongY, "bank 1", 11, "middle", "bankmark", -90);
    svg.Text(alongX, farY + 4, "bank 2", 11, "middle", "bankmark");
    svg.Text(frame.left + near + 4, alongY, "bank 3", 11, "middle", "bankmark", -90);
}

// What the die shows of a pin besides its dot: a ring for a global buffer, a word for a
// hard block's pad, written inward from the edge.
void DrawPinFacts(SvgWriter& svg, double cx, double cy, int bank, bool globalBuffer,
                  const std::string& role) {
    if (globalBuffer) {
        // A radius of 7.5 puts the ring outside even the largest dot, which has radius 6.
        svg.Circle(cx, cy, 7.5, "none", "gbuf-ring", {}, "#000000", 1.0);
    }
    const std::string mark = RoleMark(role);
    if (mark.empty()) {
        return;
    }
    // The mark moves 0.9 cell inward: down for bank 0, up for bank 2, left for bank 1 and right
    // for bank 3. Any other bank gets no shift.
    const double in = 0.9 * kCell;
    const double dx = bank == 1 ? -in : bank == 3 ? in : 0;
    const double dy = bank == 0 ? in : bank == 2 ? -in : 0;
    svg.Text(cx + dx, cy + dy + 2, mark, 6, "middle", "role");
}

// Tallies returned to RenderDevice: pins drawn and how many of them were highlighted.
struct PinCounts {
    int drawn = 0;
    int highlighted = 0;
};

PinCounts DrawPins(DeviceModel& model, const DrawRequest& request, const Frame& frame,
                   const PlanColours& colours, DevicePalette& palette, SvgWriter& svg) {
    // Plan mode is on when it is asked for or when any pin carries a mark; it changes the classes
    // of free pins.
    const bool plan = request.plan || !request.marks.empty();
    PinCounts counts;
    for (DeviceHolder* pin : model.Pins()) {
        VnI::IDeviceResource* resource = pin->AsResource();
        const bool lit = resource->IsHighlighted();
        // With highlightOnly set, unlit pins are neither drawn nor counted.
        if (request.highlightOnly && !lit) {
            continue;
        }
        int x = 0;
        int y = 0;
        resource->GetLocation(x, y);
        const int bank = pin->IntOf("Bank");
        const int block = pin->IntOf("Block");
        double px = 0;
        double py = 0;
        frame.Place(x, y, px, py);
        // The two blocks of a tile sit ±0.22 cell (±4.84 px) apart along the edge: horizontally on
        // banks 0 and 2, vertically on banks 1 and 3. Block 0 goes to the negative side and any
        // other block to the positive side.
        const double offset = (block == 0 ? -0.22 : 0.22) * kCell;
        const double cx = px + kCell / 2 + (bank == 0 || bank == 2 ? offset : 0);
        const double cy = py + kCell / 2 + (bank == 1 || bank == 3 ? offset : 0);
        const Pin& record = model.PinOf(pin);
        const bool globalBuffer = model.IsGlobalBufferPin(pin);
        const std::string role = HardBlockRoleOf(model.Db(), record);
        const Pin* partner = DifferentialPartner(model.Db(), record);
        std::string tip = "pin " + pin->GetName().str() + ", bank " + std::to_string(bank) + ", " +
                          resource->GetTileName().str() + (globalBuffer ? ", global buffer" : "") +
                          (role.empty() ? "" : ", " + role) +
                          (partner == nullptr ? "" : ", pair with " + partner->name);
        DrawPinFacts(svg, cx, cy, bank, globalBuffer, role);
        // Marks are keyed by the pin's index.
        auto mark = request.marks.find(pin->GetIndex());
        if (mark != request.marks.end()) {
            const bool problem = mark->second.status == PinMark::Status::Problem;
            tip += ": " + mark->second.label + (problem ? " (" + mark->second.reason + ")" : "");
            // A marked pin has radius 6 when lit and 5 when not. When lit, its outline is the
            // match colour at 2.5 px.
            svg.Circle(cx, cy, lit ? 6 : 5, problem ? colours.problem : colours.assigned,
                       std::string(problem ? "pin problem" : "pin assigned") + (lit ? " hl" : ""),
                       tip, lit ? colours.match : "#000000", lit ? 2.5 : 1.0);
            DrawLabel(svg, cx, cy, bank, mark->second.label);
        } else if (lit) {
            svg.Circle(cx, cy, 5, palette.PinColour(*pin), plan ? "pin free hl" : "pin hl", tip,
                       "#000000", 1.5);
        } else {
            svg.Circle(cx, cy, 3.5, palette.BankColour(bank), plan ? "pin free" : "pin", tip);
        }
        counts.highlighted += lit ? 1 : 0;
        ++counts.drawn;
    }
    return counts;
}

void DrawLegend(DeviceModel& model, const DrawRequest& request, const PlanColours& colours,
                DevicePalette& palette, double legendX, double top, SvgWriter& svg) {
    const bool plan = request.plan || !request.marks.empty();
    double y = top + 4;
    svg.Text(legendX, y + 10, "Tile types", 13);
    y += 18;
    for (const char* site : {"SLICE", "TB_IO", "LR_IO", "BRAM"}) {
        svg.Rect(legendX, y, 14, 14, palette.SiteColour(site), "legend");
        svg.Text(legendX + 20, y + 11, site, 12);
        y += 18;
    }
    y += 8;
    svg.Text(legendX, y + 10, "IO banks", 13);
    y += 18;
    // Marks are counted per bank, and a bank outside the range is clamped to the first or last
    // bank so that it still counts.
    std::vector<int> used(kBankCount, 0);
    for (const auto& [index, mark] : request.marks) {
        const int bank = model.Db().pins[static_cast<std::size_t>(index)].bank;
        used[static_cast<std::size_t>(std::clamp(bank, 0, kBankCount - 1))] += 1;
    }
    for (int bank = 0; bank < kBankCount; ++bank) {
        const int pins = model.PinCount(bank);
        const int taken = used[static_cast<std::size_t>(bank)];
        svg.Circle(legendX + 7, y + 7, 5, colours.banks[static_cast<std::size_t>(bank)], "legend");
        svg.Text(
            legendX + 20, y + 11,
            "Bank " + std::to_string(bank) + " (" + BankEdgeName(bank) + ", " +
                (plan ? std::to_string(taken) + " used, " + std::to_string(pins - taken) + " free)"
                      : std::to_string(pins) + " pins)"),
            12);
        y += 18;
    }
    if (plan) {
        y += 8;
        svg.Text(legendX, y + 10, "Pin plan", 13);
        y += 18;
        svg.Circle(legendX + 7, y + 7, 5, colours.assigned, "legend assigned", {}, "#000000", 1.0);
        svg.Text(legendX + 20, y + 11, "assigned", 12);
        y += 18;
        svg.Circle(legendX + 7, y + 7, 5, colours.problem, "legend problem", {}, "#000000", 1.0);
        svg.Text(legendX + 20, y + 11, "problem", 12);
        y += 18;
        svg.Circle(legendX + 7, y + 7, 3.5, colours.banks[0], "legend");
        svg.Text(legendX + 20, y + 11, "free (bank colour)", 12);
        y += 18;
    }
    y += 8;
    svg.Text(legendX, y + 10, "Pins", 13);
    y += 18;
    svg.Circle(legendX + 7, y + 7, 6, "none", "legend gbuf", {}, "#000000", 1.0);
    svg.Text(legendX + 20, y + 11, "global buffer (ring)", 12);
    y += 18;
    svg.Text(legendX + 7, y + 10, "PLL", 6, "middle", "role");
    svg.Text(legendX + 20, y + 11, "PLL / LED: hard-block pad", 12);
    y += 18;
    y += 8;
    svg.Text(legendX, y + 10, "Highlight", 13);
    y += 18;
    svg.Circle(legendX + 7, y + 7, 5, colours.match, "legend match", {}, "#000000", 1.5);
    svg.Text(legendX + 20, y + 11, "search match", 12);
}

// Room the labels need beyond the die, so that none runs off the picture.
double LabelMargin(const DrawRequest& request) {
    // The width of the widest fitted label plus 12. With no marks it is 0, so the frame keeps its
    // default margins.
    double widest = 0;
    for (const auto& [index, mark] : request.marks) {
        widest =
            std::max(widest, TextWidth(FitText(mark.label, kLabelRoom, kLabelSize), kLabelSize));
    }
    return widest > 0 ? widest + 12 : 0;
}

} // namespace

std::string RoleMark(const std::string& role) {
    // Plain substring tests: a role naming both PLL and LED gets "PLL/LED", and one naming neither
    // gets an empty mark.
    const bool pll = role.find("PLL") != std::string::npos;
    const bool led = role.find("LED") != std::string::npos;
    return pll && led ? "PLL/LED" : pll ? "PLL" : led ? "LED" : "";
}

DeviceDrawing RenderDevice(DeviceModel& model, const DrawRequest& request) {
    const ChipDb& db = model.Db();
    DevicePalette palette;
    const PlanColours colours = ChoosePlanColours(palette);
    const double labels = LabelMargin(request);
    Frame frame;
    // The margin is added before the grid on the left and top, and again after it for the right
    // side and the bottom.
    frame.left = 30 + labels;
    frame.top = 46 + labels;
    frame.height = db.height;
    const double gridWidth = db.width * kCell;
    const double gridHeight = db.height * kCell;
    const double legendX = frame.left + gridWidth + labels + 24;
    const bool plan = request.plan || !request.marks.empty();
    // The picture is tall enough for the die or for the legend, whichever needs more. The plan
    // legend adds a section, so it needs 480 instead of 390. The legend column gets 240 px of
    // width.
    SvgWriter svg(legendX + 240, std::max(frame.top + gridHeight + labels + 30,
                                          frame.top + (plan ? 480.0 : 390.0)));
    svg.Text(30, 26, "Device " + db.device + ", package " + db.package + request.title, 15);
    DrawTiles(model, frame, palette, svg);
    DrawBankNames(db, frame, svg);
    const PinCounts counts = DrawPins(model, request, frame, colours, palette, svg);
    DrawLegend(model, request, colours, palette, legendX, frame.top, svg);
    return {svg.Finish(), counts.drawn, counts.highlighted, palette.UsedFallback(), {}};
}

} // namespace VnTool
