//===-- tools/render/PackageDraw.cpp - a device's package drawn as the board designer sees it
//---===//
#include "PackageDraw.h"

#include "PlanColours.h"
#include "Svg.h"

#include <algorithm>
#include <map>

namespace VnTool {

namespace {

// Picture units per layout unit: 40 px between balls of a grid and 24 px between pads of a
// perimeter package.
constexpr double kBallPitch = 40;
constexpr double kPadPitch = 24;
constexpr double kLabelSize = 7;
// Width in pixels an outer-row label may take; OuterLabelMargin sizes the side margins from it.
constexpr double kOuterLabelRoom = 110;

using Side = PackageSite::Side;

// What one ball or pin shows.
struct Look {
    // Stays false for sites with no I/O pin, whose bank then stays -1.
    bool io = false;
    int bank = -1;
    bool lit = false;
    bool globalBuffer = false;
    std::string fill;
    std::string cssClass;
    std::string label; ///< the port or ports on it
    std::string tip;
};

// Everything the drawing steps share. X and Y turn layout units into picture coordinates: with
// pitch 40 and left 30, X(2) is 110.
struct Canvas {
    DeviceModel& model;
    const PackageLayout& layout;
    const DrawRequest& request;
    DevicePalette palette;
    PlanColours colours;
    SvgWriter& svg;
    // Only a default; RenderPackage sets the pitch for the package kind.
    double pitch = kBallPitch;
    double left = 0; // the frame's top left corner in the picture
    double top = 0;

    double X(double units) const { return left + units * pitch; }
    double Y(double units) const { return top + units * pitch; }
};

// Every state of a site (not I/O, free, assigned, faulty, lit) is decided here at once, so
// that the fill, the class and the tooltip cannot disagree.
Look LookOf(Canvas& canvas, const PackageSite& site) {
    Look look;
    // A negative pin index marks a site without an I/O pin; it returns before any bank lookup and
    // gets no bank class.
    if (site.pin < 0) {
        look.fill = "#eeeeee";
        look.cssClass = "other";
        look.tip = site.name + ": not an I/O pin (power, ground, configuration or not bonded)";
        return look;
    }
    // A non-negative `site.pin` is an index into model.Pins().
    DeviceHolder* holder = canvas.model.Pins()[static_cast<std::size_t>(site.pin)];
    const Pin& pin = canvas.model.PinOf(holder);
    look.io = true;
    look.bank = pin.bank;
    look.lit = holder->AsResource()->IsHighlighted();
    look.globalBuffer = canvas.model.IsGlobalBufferPin(holder);
    const Pin* partner = DifferentialPartner(canvas.model.Db(), pin);
    look.tip = site.name + ": bank " + std::to_string(pin.bank) + ", IO_" + std::to_string(pin.x) +
               "_" + std::to_string(pin.y) + " block " + std::to_string(pin.pio) +
               (look.globalBuffer ? ", global buffer" : "") +
               (site.role.empty() ? "" : ", " + site.role) +
               (partner == nullptr ? "" : ", pair with " + partner->name);
    // Marked pins take their status colour first and are never dimmed; only in highlight-only mode
    // are unlit unmarked pins greyed; the rest keep their bank colour, with class "io free" once
    // the picture is a plan.
    const bool plan = canvas.request.plan || !canvas.request.marks.empty();
    auto mark = canvas.request.marks.find(site.pin);
    if (mark != canvas.request.marks.end()) {
        const bool problem = mark->second.status == PinMark::Status::Problem;
        look.fill = problem ? canvas.colours.problem : canvas.colours.assigned;
        look.cssClass = problem ? "io problem" : "io assigned";
        look.label = mark->second.label;
        // A problem pin's tooltip ends with its label and the reason in brackets, e.g. "...: clk
        // (reason text)".
        look.tip += ": " + look.label + (problem ? " (" + mark->second.reason + ")" : "");
    } else if (canvas.request.highlightOnly && !look.lit) {
        look.fill = "#f8f8f8";
        look.cssClass = "io dim";
    } else {
        look.fill = canvas.palette.BankColour(pin.bank);
        look.cssClass = plan ? "io free" : "io";
    }
    // Every I/O site gets its bank class plus optional markers, e.g. "io assigned bank2 gbuf hl".
    look.cssClass += " bank" + std::to_string(pin.bank) + (look.globalBuffer ? " gbuf" : "") +
                     (look.lit ? " hl" : "") + (site.role.empty() ? "" : " role");
    return look;
}

std::string TextColour(const Look& look) {
    // Grey for sites without I/O; otherwise white on a dark fill and black on a light one.
    return !look.io ? "#707070" : IsDark(look.fill) ? "#ffffff" : "#000000";
}

// ---- ball grids ------------------------------------------------------------------------

void DrawGridFrame(Canvas& canvas) {
    const PackageLayout& layout = canvas.layout;
    SvgWriter& svg = canvas.svg;
    const double w = layout.width * canvas.pitch;
    const double h = layout.height * canvas.pitch;
    svg.Rect(canvas.left, canvas.top, w, h, "#fafafa", "body", {}, "#404040", 1.5);
    // The A1 corner, cut as on the part's marking.
    const double cut = 0.6 * canvas.pitch;
    // A bottom view is mirrored, so the cut marking the A1 corner moves from the top left to the
    // top right.
    const bool right = layout.bottomView;
    const double cx = right ? canvas.left + w : canvas.left;
    const double dx = right ? -cut : cut;
    svg.Polygon({{cx, canvas.top}, {cx + dx, canvas.top}, {cx, canvas.top + cut}}, "#404040",
                "pin1", "A1 corner (pin 1)");
    for (std::size_t row = 0; row < layout.rowNames.size(); ++row) {
        // Row r is labelled at Y(r + 1), on both sides of the frame; the 4 px shift lowers the
        // 11-point text toward the row's centre line.
        const double y = canvas.Y(static_cast<double>(row) + 1.0) + 4;
        svg.Text(canvas.left - 8, y, layout.rowNames[row], 11, "end", "axis");
        svg.Text(canvas.left + w + 8, y, layout.rowNames[row], 11, "start", "axis");
    }
    for (int column = 0; column < layout.columns; ++column) {
        // In a bottom view columns are placed mirrored but keep their numbers: with 10 columns,
        // column 0 sits at X(10) and is still labelled "1".
        const int shown = layout.bottomView ? layout.columns - 1 - column : column;
        const double x = canvas.X(shown + 1.0);
        svg.Text(x, canvas.top - 8, std::to_string(column + 1), 11, "middle", "axis");
        svg.Text(x, canvas.top + h + 16, std::to_string(column + 1), 11, "middle", "axis");
    }
}

void DrawBall(Canvas& canvas, const PackageSite& site, const Look& look) {
    SvgWriter& svg = canvas.svg;
    const double cx = canvas.X(site.x);
    const double cy = canvas.Y(site.y);
    // At the 40 px pitch the radius is 14.4 px.
    const double r = 0.36 * canvas.pitch;
    // The ring is drawn before the ball so the ball covers its inner part.
    if (look.globalBuffer) {
        svg.Circle(cx, cy, r + 3, "none", "gbuf-ring", {}, "#000000", 1.2);
    }
    // Non-I/O balls are drawn at 0.8 of the radius; a lit ball gets the match colour as a 3.5 px
    // outline.
    svg.Circle(cx, cy, look.io ? r : 0.8 * r, look.fill, "ball " + look.cssClass, look.tip,
               look.lit  ? canvas.colours.match
               : look.io ? "#202020"
                         : "#9a9a9a",
               look.lit ? 3.5 : 0.8);
    const std::string ink = TextColour(look);
    // An I/O ball's name sits 1 px high to leave room for the bank number 8 px below centre; other
    // balls centre the name 3 px lower.
    svg.Text(cx, look.io ? cy - 1 : cy + 3, site.name, 8, "middle", "name", 0, ink);
    if (look.io) {
        svg.Text(cx, cy + 8, std::to_string(look.bank), 7, "middle", "bankmark", 0, ink);
    }
    if (!site.role.empty()) {
        svg.Text(cx + r, cy - r + 2, RoleMark(site.role), 7, "middle", "role", 0, "#a0006e");
    }
    if (!look.label.empty()) {
        // The port label goes under the ball, cut to fit within the pitch less 2 px.
        svg.Text(cx, cy + r + 8.5, FitText(look.label, canvas.pitch - 2, kLabelSize), kLabelSize,
                 "middle", "label");
    }
}

// ---- pins around four sides ------------------------------------------------------------

// How deep a site lies from its side's edge, and where along the side, in pitch units.
double DepthOf(const PackageLayout& layout, const PackageSite& site) {
    // Depth from a site's own edge: x from the left, width - x from the right, y from the top,
    // height - y from the bottom; any side but the first three counts as the bottom.
    switch (site.side) {
    case Side::Left:
        return site.x;
    case Side::Right:
        return layout.width - site.x;
    case Side::Top:
        return site.y;
    default:
        return layout.height - site.y;
    }
}

double AlongOf(const PackageSite& site) {
    return site.side == Side::Left || site.side == Side::Right ? site.y : site.x;
}

bool Upright(Side side) {
    return side == Side::Top || side == Side::Bottom;
}

// A point `depth` units in from `side`'s edge, `along` units along it, in the picture.
void PointAt(const Canvas& canvas, Side side, double depth, double along, double& px, double& py) {
    const PackageLayout& layout = canvas.layout;
    switch (side) {
    case Side::Left:
        px = canvas.X(depth), py = canvas.Y(along);
        break;
    case Side::Right:
        px = canvas.X(layout.width - depth), py = canvas.Y(along);
        break;
    case Side::Top:
        px = canvas.X(along), py = canvas.Y(depth);
        break;
    default:
        px = canvas.X(along), py = canvas.Y(layout.height - depth);
        break;
    }
}

// The largest depth over all sites, 0 for a layout without sites; bank bars, the pin-1 dot and
// inward labels all start past it.
double InnermostDepth(const PackageLayout& layout) {
    double depth = 0;
    for (const PackageSite& site : layout.sites) {
        depth = std::max(depth, DepthOf(layout, site));
    }
    return depth;
}

// A label `from` units deep, running outward (toward the edge) or inward.
void DrawSideLabel(Canvas& canvas, const PackageSite& site, double from, bool outward,
                   const std::string& text) {
    if (text.empty()) {
        return; // no room: the pin's tooltip still names its port
    }
    double px = 0;
    double py = 0;
    PointAt(canvas, site.side, from, AlongOf(site), px, py);
    // Shifting by 0.35 of the font size across the line centres the glyphs on the pin's axis.
    const double across = kLabelSize * 0.35;
    // Whether the text runs from the point toward smaller coordinates: leftward, or upward
    // (upright text reads from the bottom up, so it then starts at the point).
    const bool towardLow = outward == (site.side == Side::Left || site.side == Side::Top);
    if (Upright(site.side)) {
        canvas.svg.Text(px + across, py, text, kLabelSize, towardLow ? "start" : "end", "label",
                        -90);
    } else {
        canvas.svg.Text(px, py + across, text, kLabelSize, towardLow ? "end" : "start", "label");
    }
}

void DrawPad(Canvas& canvas, const PackageSite& site, const Look& look, double inwardFrom) {
    SvgWriter& svg = canvas.svg;
    const double cx = canvas.X(site.x);
    const double cy = canvas.Y(site.y);
    // Pads are 0.62 pitch along their side and 0.95 across it, swapped for top and bottom sides;
    // at 24 px that is 14.88 by 22.8.
    const double along = 0.62 * canvas.pitch;
    const double across = 0.95 * canvas.pitch;
    const bool upright = Upright(site.side);
    const double w = upright ? along : across;
    const double h = upright ? across : along;
    // Pin 1 is number 1 of the outer ring; unless lit it gets a 2 px black outline.
    const bool first = site.ring == 0 && site.number == 1;
    std::string cssClass = "pad " + look.cssClass + (first ? " pin1" : "");
    svg.Rect(cx - w / 2, cy - h / 2, w, h, look.fill, cssClass, look.tip,
             look.lit  ? canvas.colours.match
             : first   ? "#000000"
             : look.io ? "#202020"
                       : "#9a9a9a",
             look.lit ? 3
             : first  ? 2
                      : 0.6);
    if (look.globalBuffer) {
        // The global-buffer ring is a rectangle 2.5 px outside the pad, drawn after it with no
        // fill.
        svg.Rect(cx - w / 2 - 2.5, cy - h / 2 - 2.5, w + 5, h + 5, "none", "gbuf-ring", {},
                 "#000000", 1.2);
    }
    svg.Text(cx + (upright ? 2.5 : 0), cy + (upright ? 0 : 2.5), site.name, 7, "middle", "name",
             upright ? -90 : 0, TextColour(look));
    if (!site.role.empty()) {
        double rx = 0;
        double ry = 0;
        // The role mark sits just inside the innermost row, 0.2 units past where inward labels
        // start.
        PointAt(canvas, site.side, inwardFrom + 0.2, AlongOf(site), rx, ry);
        svg.Text(rx, ry + 2.5, RoleMark(site.role), 7, "middle", "role", 0, "#a0006e");
    }
    if (look.label.empty()) {
        return;
    }
    const double depth = DepthOf(canvas.layout, site);
    if (site.ring == 0) {
        // Outer-ring labels start at the pad's outer edge (depth less half of 0.95) less 3 px
        // converted to units, run outward into the margin and are cut to kOuterLabelRoom.
        DrawSideLabel(canvas, site, depth - 0.475 - 3 / canvas.pitch, true,
                      FitText(look.label, kOuterLabelRoom, kLabelSize));
        return;
    }
    // Inner rows label inward, as far as the diagonal from the corners lets them run.
    const double a = AlongOf(site);
    const double side = Upright(site.side) ? canvas.layout.width : canvas.layout.height;
    // Room runs to the nearer corner along the side, less the inward start and half a unit, so
    // labels stay inside the diagonals and do not cross those of the next side. Along 6 on a
    // 30-unit side, inwardFrom 4.3, pitch 24: (6 - 4.3 - 0.5) * 24 = 28.8 px.
    const double room = (std::min(a, side - a) - inwardFrom - 0.5) * canvas.pitch;
    DrawSideLabel(canvas, site, inwardFrom, false, FitText(look.label, room, kLabelSize));
}

// Each side's run of pins of one bank, as a bar inside the row of pads with the bank
// named on it.
void DrawBankRuns(Canvas& canvas, double depth) {
    // Per side, (position along the side, bank) for each I/O site; sorting by position and
    // grouping neighbours of equal bank gives the runs. Non-I/O sites are left out, so they never
    // split a run, but another bank's pin does.
    std::map<Side, std::vector<std::pair<double, int>>> io;
    for (const PackageSite& site : canvas.layout.sites) {
        if (site.pin >= 0) {
            io[site.side].emplace_back(
                AlongOf(site), canvas.model.Db().pins[static_cast<std::size_t>(site.pin)].bank);
        }
    }
    for (auto& [side, pins] : io) {
        std::sort(pins.begin(), pins.end());
        for (std::size_t i = 0; i < pins.size();) {
            std::size_t j = i;
            while (j + 1 < pins.size() && pins[j + 1].second == pins[i].second) {
                ++j;
            }
            const int bank = pins[i].second;
            double x0 = 0;
            double y0 = 0;
            double x1 = 0;
            double y1 = 0;
            // The bar reaches 0.35 units past the first and last pins of the run and is 0.22 units
            // thick; min and abs normalise corners that PointAt reverses on the right and bottom
            // sides.
            PointAt(canvas, side, depth, pins[i].first - 0.35, x0, y0);
            PointAt(canvas, side, depth + 0.22, pins[j].first + 0.35, x1, y1);
            const std::string fill = canvas.palette.BankColour(bank);
            canvas.svg.Rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0),
                            std::abs(y1 - y0), fill, "bankrun bank" + std::to_string(bank),
                            "bank " + std::to_string(bank), "#404040", 0.4);
            const double length = (pins[j].first - pins[i].first + 0.7) * canvas.pitch;
            // The width of "bank 0" at 8 points decides whether the full name fits the run's
            // length; otherwise only the number is drawn.
            const std::string name = TextWidth("bank 0", 8) <= length
                                         ? "bank " + std::to_string(bank)
                                         : std::to_string(bank);
            double tx = 0;
            double ty = 0;
            // The name sits 0.75 units deep, beyond the bar, midway along the run.
            PointAt(canvas, side, depth + 0.75, (pins[i].first + pins[j].first) / 2, tx, ty);
            // Along a bar on the left or right the name is turned to run with it.
            const bool upright = Upright(side);
            canvas.svg.Text(tx + (upright ? 0 : 3), ty + (upright ? 3 : 0), name, 8, "middle",
                            "bankmark", upright ? 0 : -90);
            i = j + 1;
        }
    }
}

void DrawPerimeterFrame(Canvas& canvas) {
    const PackageLayout& layout = canvas.layout;
    canvas.svg.Rect(canvas.left, canvas.top, layout.width * canvas.pitch,
                    layout.height * canvas.pitch, "#fafafa", "body", {}, "#404040", 1.5);
    // The moulded dot in pin 1's corner, inside the rows of pads and the bank bars.
    const PackageSite& first = layout.sites.front();
    const double depth = InnermostDepth(layout) + 1.35;
    const double x = first.x < layout.width / 2 ? depth : layout.width - depth;
    canvas.svg.Circle(canvas.X(x), canvas.Y(depth), 0.28 * canvas.pitch, "#404040", "pin1",
                      "pin 1 mark", "#404040", 0.5);
}

// ---- the picture -----------------------------------------------------------------------

struct Tally {
    int io = 0;
    int lit = 0;
    // One used and one free count per bank, kBankCount entries each.
    std::vector<int> used = std::vector<int>(kBankCount, 0);
    std::vector<int> free = std::vector<int>(kBankCount, 0);
};

Tally DrawSites(Canvas& canvas) {
    Tally tally;
    const bool grid = canvas.layout.kind == PackageLayout::Kind::BallGrid;
    // Inward labels start past the innermost pad's inner edge (its depth + 0.475) plus 1.3 units,
    // clear of the bank bar at +0.15 to +0.37 and its name at +0.75.
    const double inward = grid ? 0 : InnermostDepth(canvas.layout) + 0.475 + 1.3;
    for (const PackageSite& site : canvas.layout.sites) {
        const Look look = LookOf(canvas, site);
        if (grid) {
            DrawBall(canvas, site, look);
        } else {
            DrawPad(canvas, site, look, inward);
        }
        if (look.io) {
            ++tally.io;
            tally.lit += look.lit ? 1 : 0;
            // The bank is clamped into 0..kBankCount-1, so an out-of-range bank is counted at the
            // nearest end instead of indexing past the vector. A pin counts as used when it has a
            // mark.
            const auto bank = static_cast<std::size_t>(std::clamp(look.bank, 0, kBankCount - 1));
            (canvas.request.marks.count(site.pin) != 0 ? tally.used : tally.free)[bank] += 1;
        }
    }
    return tally;
}

// Entries stack downward from y, each advancing it; the bottom y is returned, though RenderPackage
// does not use it.
double DrawLegend(Canvas& canvas, const Tally& tally, double x, double y) {
    SvgWriter& svg = canvas.svg;
    const PackageLayout& layout = canvas.layout;
    const bool grid = layout.kind == PackageLayout::Kind::BallGrid;
    const bool plan = canvas.request.plan || !canvas.request.marks.empty();
    const char* what = grid ? "balls" : "pins";
    svg.Text(x, y + 10, layout.bottomView ? "Bottom view (mirrored)" : "Top view", 13);
    y += 18;
    svg.Text(x, y + 10,
             std::to_string(layout.sites.size()) + " " + what + ": " +
                 std::to_string(layout.ioCount) + " I/O, " + std::to_string(layout.otherCount) +
                 " not I/O",
             12);
    y += 26;
    svg.Text(x, y + 10,
             grid ? "IO banks (number on each ball)" : "IO banks (named along each side)", 13);
    y += 18;
    for (int bank = 0; bank < kBankCount; ++bank) {
        const auto b = static_cast<std::size_t>(bank);
        svg.Circle(x + 8, y + 7, 7, canvas.colours.banks[b], "legend bank" + std::to_string(bank));
        svg.Text(x + 8, y + 10, std::to_string(bank), 8, "middle", "bankmark");
        svg.Text(x + 22, y + 11,
                 "Bank " + std::to_string(bank) + " (" + BankEdgeName(bank) +
                     "): " + std::to_string(tally.used[b]) + " used, " +
                     std::to_string(tally.free[b]) + " free",
                 12, "start", "bankcount");
        y += 20;
    }
    y += 8;
    auto entry = [&](const std::string& fill, const std::string& stroke, double width,
                     const std::string& cssClass, const std::string& text) {
        svg.Circle(x + 8, y + 7, 6, fill, "legend " + cssClass, {}, stroke, width);
        svg.Text(x + 22, y + 11, text, 12);
        y += 20;
    };
    if (plan) {
        entry(canvas.colours.assigned, "#000000", 1, "assigned",
              grid ? "assigned (port named below)" : "assigned (port named beside)");
        entry(canvas.colours.problem, "#000000", 1, "problem", "problem");
        // The free swatch shows bank 0's colour as a sample of the bank colours free pins keep.
        entry(canvas.colours.banks[0], "#202020", 0.8, "free", "free (bank colour)");
    }
    entry("#eeeeee", "#9a9a9a", 0.8, "other", "not I/O (power, ground, config)");
    entry("none", "#000000", 1.2, "gbuf", "global buffer (outer ring)");
    svg.Text(x + 8, y + 10, "PLL", 7, "middle", "role", 0, "#a0006e");
    svg.Text(x + 22, y + 11, "PLL / LED: hard-block pad (PLL input or output, LED driver)", 12);
    y += 20;
    entry("#ffffff", canvas.colours.match, 3, "match", "search match");
    entry("#404040", "#404040", 0.5, "pin1", grid ? "A1 corner (pin 1)" : "pin 1");
    if (!layout.note.empty()) {
        svg.Text(x, y + 10, FitText("Note: " + layout.note, 300, 10), 10, "start", "note");
        y += 16;
    }
    return y;
}

// Every mark counts, wherever its pin lies: the widest label after cutting to kOuterLabelRoom,
// plus 14 px.
double OuterLabelMargin(const DrawRequest& request) {
    double widest = 0;
    for (const auto& [index, mark] : request.marks) {
        widest = std::max(widest,
                          TextWidth(FitText(mark.label, kOuterLabelRoom, kLabelSize), kLabelSize));
    }
    return widest + 14;
}

} // namespace

DeviceDrawing RenderPackage(DeviceModel& model, const PackageLayout& layout,
                            const DrawRequest& request) {
    const bool grid = layout.kind == PackageLayout::Kind::BallGrid;
    const double pitch = grid ? kBallPitch : kPadPitch;
    // Ball grids keep a 30 px margin; perimeter packages widen it to fit the outer labels, never
    // below 30.
    const double margin = grid ? 30 : std::max(30.0, OuterLabelMargin(request));
    const double frameWidth = layout.width * pitch;
    const double frameHeight = layout.height * pitch;
    const double legendX = margin + frameWidth + margin + 20;
    // The picture is at least 560 px high to hold the legend; the frame starts 70 + margin down,
    // below the two title lines.
    SvgWriter svg(legendX + 320, std::max(70 + margin + frameHeight + margin, 560.0));
    Canvas canvas{model, layout, request, {}, {}, svg, pitch, margin, 70 + margin};
    // Plan colours are chosen from the canvas's own palette, which was default-constructed just
    // above.
    canvas.colours = ChoosePlanColours(canvas.palette);
    const ChipDb& db = model.Db();
    svg.Text(margin, 26, "Device " + db.device + ", package " + layout.package + request.title, 15);
    svg.Text(margin, 46,
             std::string(grid ? "Ball grid, " : "Pins counter-clockwise from pin 1, ") +
                 (layout.bottomView ? "seen from below (mirrored)" : "seen from the top"),
             12);
    if (grid) {
        DrawGridFrame(canvas);
    } else {
        DrawPerimeterFrame(canvas);
        DrawBankRuns(canvas, InnermostDepth(layout) + 0.475 + 0.15);
    }
    const Tally tally = DrawSites(canvas);
    DrawLegend(canvas, tally, legendX, 60);
    // The pin count is the I/O sites drawn; the fallback flag is read after every site and the
    // legend were drawn, so it covers every colour asked for there.
    DeviceDrawing drawing{svg.Finish(), tally.io, tally.lit, canvas.palette.UsedFallback(), {}};
    drawing.summary = layout.package + ", " + (layout.bottomView ? "bottom" : "top") +
                      " view: " + std::to_string(layout.sites.size()) +
                      (grid ? " balls, " : " pins, ") + std::to_string(layout.ioCount) + " I/O, " +
                      std::to_string(layout.otherCount) + " not I/O, " + std::to_string(tally.lit) +
                      " highlighted";
    return drawing;
}

// The die view goes to RenderDevice and ignores `bottom`; the package view needs a layout first,
// and if LayOutPackage fails `drawing` is left as it was and `error` holds its reason.
bool RenderView(DeviceModel& model, const DrawRequest& request, DeviceDrawing& drawing,
                std::string& error) {
    if (request.view == DrawRequest::View::Die) {
        drawing = RenderDevice(model, request);
        return true;
    }
    PackageLayout layout;
    if (!LayOutPackage(model.Db(), request.bottom, layout, error)) {
        return false;
    }
    drawing = RenderPackage(model, layout, request);
    return true;
}

} // namespace VnTool
