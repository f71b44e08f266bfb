//===-- tests/colour/ColourSchemeTest.cpp - each kind of scheme file gives its colours -===//
//
// Each suite expects the scheme file its ctest registration points VENLOMER_DATA_PATH at
// (see CMakeLists.txt), and each test runs in a process of its own: the scheme is read
// once when the library loads, and the lookups change the state they read.
//
//===------------------------------------------------------------------------------===//
#include "MessageCapture.h"

#include "CommonI/IRefCount.h"
#include "devdata/PM_DEVKEY.h"
#include "devdata/PM_PIC.h"
#include "s/ColorManager.h"
#include "s/ColorScheme.h"
#include "s/PropertyFactory.h"
#include "s/internal/ColorManagerImp.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using Vn::Eng::ColorManager;
using Vn::Eng::ColorManagerImp;
using Color = ColorManager::Color;
using ColorList = ColorManagerImp::ColorList;
using Rgb = std::array<int, 3>;

// Dereferences the colour manager's static m_imp, so tests can read and change the lists behind
// the public lookups directly.
ColorManagerImp& State() {
    return *ColorManager::m_imp;
}

Rgb RgbOf(const Color& c) {
    return {c->GetRed(), c->GetGreen(), c->GetBlue()};
}

// Reads the reference count through the IRefCount interface. Tests use it to tell a shared object
// from a copy: a stored colour at 2 means the manager's reference plus the one the test holds.
int RefCount(const Color& c) {
    int count = 0;
    static_cast<CommonI::IRefCount*>(c->GetInterface(CommonI::IID_IRefCount))->GetRefCount(count);
    return count;
}

// Each component is passed through a char cast, so callers keep to values a char holds. The
// adopted result leaves the caller with the only reference, a count of 1.
Color NewColor(int r, int g, int b) {
    return Color::Adopt(Vn::Eng::PropertyFactory::CreateColorProperty(
        static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), true));
}

// The small scheme numbers these in this order: name n has colour (100 + n, n, 0), so IO at n = 1
// is (101, 1, 0). The shipped scheme must define a key NAME_TILE for each of them.
const std::vector<std::string> kTileNames = {
    "SLICE",     "IO",       "TB_IO",       "LR_IO", "CLK",   "BRAM",  "GT",     "GT_TOP",
    "GT_BOTTOM", "GT10_TOP", "GT10_BOTTOM", "PPC",   "EMPTY", "TERM",  "L_BUFG", "R_BUFG",
    "T_BUFG",    "B_BUFG",   "BUFG",        "LBUFR", "RBUFR", "TBUFR", "BBUFR"};

// Copies the map's keys into a std::set, so comparisons ignore the map's order.
std::set<std::string> MapNames() {
    std::set<std::string> names;
    for (const auto& [name, color] : State().m_tileTypeColors) {
        names.insert(name.str());
    }
    return names;
}

// The two growing palettes behave alike; their cases run on both.
struct Palette {
    const char* name;
    // The bool picks the default list when true and the working list when false.
    Color (*get)(int, bool);
    bool (*set)(unsigned int, Color);
    int (*numDefaults)();
    // Pointers to members of ColorManagerImp let one Palette value name its two lists. They are
    // resolved against the live state only when Working or Defaults is called.
    ColorList ColorManagerImp::*working;
    ColorList ColorManagerImp::*defaults;

    ColorList& Working() const { return State().*working; }
    ColorList& Defaults() const { return State().*defaults; }
};

const Palette kIOBanks{"IOBank",
                       &ColorManager::GetIOBankColor,
                       &ColorManager::SetIOBankColor,
                       &ColorManager::GetNumDefaultIOBankColors,
                       &ColorManagerImp::m_ioBankColors,
                       &ColorManagerImp::m_defaultIOBankColors};
const Palette kClockRegions{"ClockRegion",
                            &ColorManager::GetClockRegionColor,
                            &ColorManager::SetClockRegionColor,
                            &ColorManager::GetNumDefaultClkRgnColors,
                            &ColorManagerImp::m_clockRegionColors,
                            &ColorManagerImp::m_defaultClockRegionColors};

// Lets googletest print a parameter by its name rather than as raw bytes.
void PrintTo(const Palette& palette, std::ostream* out) {
    *out << palette.name;
}

// Gives each instantiated case the palette's name as its suffix, for example IOBank.
std::string PaletteName(const ::testing::TestParamInfo<Palette>& info) {
    return info.param.name;
}

// ---- no scheme file (also: a scheme file that is rejected) --------------------------

// The installed copy is looked for last, so a build installed into its own prefix would
// be found there: these cases cannot tell then, and skip.
class NoScheme : public ::testing::Test {
protected:
    // Searches for the scheme file with the same settings as the shipped-scheme case. A nonzero
    // validity means a usable file was found. If that file is the installed copy, the no-scheme
    // expectations cannot hold, so the case skips.
    void SetUp() override {
        PM_PIC part(nullptr, nullptr, nullptr);
        PM_DEVKEY keys("rareroded.acd", &part, PM_DEVKEY::kAbsentIsSilent,
                       PM_DEVKEY::kSearchDataPath, PM_DEVKEY::kRejectionIsReported);
        m_found = keys.get_validity() != 0;
        if (m_found && keys.GetPath() == VENLOMER_TEST_INSTALLED_SCHEME) {
            GTEST_SKIP() << "a scheme is installed at " << VENLOMER_TEST_INSTALLED_SCHEME;
        }
    }
    bool m_found = false;
};

TEST_F(NoScheme, StartsWithNoColoursAtAllAndTheViewSaysWhy) {
    EXPECT_FALSE(ColorManager::GetTileColor());
    EXPECT_FALSE(ColorManager::GetSignalColor());
    EXPECT_FALSE(ColorManager::GetSwitchBoxColor());
    EXPECT_TRUE(State().m_tileTypeColors.empty());
    for (const ColorList* list :
         {&State().m_genericColors, &State().m_selectedPathColors, &State().m_ioBankColors,
          &State().m_clockRegionColors, &State().m_flightTimeColors, &State().m_defaultIOBankColors,
          &State().m_defaultClockRegionColors, &State().m_defaultFlightTimeColors}) {
        EXPECT_TRUE(list->empty());
    }
    EXPECT_EQ(ColorManager::GetNumDefaultIOBankColors(), 0);
    EXPECT_EQ(ColorManager::GetNumDefaultClkRgnColors(), 0);
    EXPECT_EQ(ColorManager::GetNumDefaultFltTimeColors(), 0);
    // A usable file found here means the registration points this suite at the wrong folder.
    EXPECT_FALSE(m_found) << "the registration points at a folder with a usable scheme";

    // The view says which file was rejected, or that none was found.
    const std::filesystem::path here = std::filesystem::path(std::getenv("VENLOMER_DATA_PATH"));
    using Vn::Eng::ColorScheme;
    // A file that exists but was refused is reported as Rejected with its path. Only when no file
    // exists is the source Absent with an empty path.
    if (std::filesystem::exists(here / "rareroded.acd")) {
        EXPECT_EQ(ColorScheme::GetSource(), ColorScheme::Source::Rejected);
        EXPECT_TRUE(std::filesystem::equivalent(ColorScheme::GetPath(), here / "rareroded.acd"));
    } else {
        EXPECT_EQ(ColorScheme::GetSource(), ColorScheme::Source::Absent);
        EXPECT_EQ(ColorScheme::GetPath(), "");
    }
    EXPECT_FALSE(ColorScheme::GetTileColor().present);
    EXPECT_TRUE(ColorScheme::GetTileTypes().empty());
    EXPECT_TRUE(ColorScheme::GetDefaultPalette(ColorScheme::Palette::IOBank).empty());
}

TEST_F(NoScheme, LookupsAnswerNullWithoutReadingOutOfRange) {
    VnTest::MessageCapture capture;
    // With an empty generic list, allocation answers null twice and the next index stays at 0.
    EXPECT_FALSE(ColorManager::AllocateColor());
    EXPECT_FALSE(ColorManager::AllocateColor());
    EXPECT_EQ(State().m_nextGenericColor, 0);

    // An unknown name is entered into the map with no colour. The second lookup finds that entry,
    // answers null again, and reports nothing.
    EXPECT_FALSE(ColorManager::GetTileSiteColor("SLICE"));
    EXPECT_EQ(MapNames(), std::set<std::string>{"SLICE"}) << "the name is entered, uncoloured";
    EXPECT_FALSE(ColorManager::GetTileSiteColor("SLICE"));
    EXPECT_TRUE(capture.Debug().empty());

    // Each out-of-range get or set writes one debug line, and the two flight-time gets report
    // alike whichever list they ask for.
    EXPECT_FALSE(ColorManager::GetSelectedPathColor(0));
    EXPECT_FALSE(ColorManager::GetFlightTimeColor(0, false));
    EXPECT_FALSE(ColorManager::GetFlightTimeColor(0, true));
    EXPECT_FALSE(ColorManager::SetFlightTimeColor(0, NewColor(1, 1, 1)));
    EXPECT_EQ(capture.Debug(), (std::vector<std::string>{
                                   "Path ID 0 out of range, 0 colors allocated for paths\n",
                                   "Failed to get flight time: Flight Time 0 out of range\n",
                                   "Failed to get flight time: Flight Time 0 out of range\n",
                                   "Failed to set flight time: Flight Time 0 out of range\n"}));
}

TEST_F(NoScheme, EmptyGrowingPalettesStartFromTheCallersColours) {
    VnTest::MessageCapture capture;
    for (const Palette* p : {&kIOBanks, &kClockRegions}) {
        SCOPED_TRACE(p->name);
        EXPECT_FALSE(p->get(0, true)) << "no defaults to repeat";
        EXPECT_FALSE(p->get(3, true));
        EXPECT_FALSE(p->get(0, false));
        EXPECT_TRUE(p->Working().empty()) << "a read has nothing to grow from";

        // Nothing to fill a gap with: refused, nothing changed.
        EXPECT_FALSE(p->set(2, NewColor(1, 2, 3)));
        EXPECT_TRUE(p->Working().empty());
        // Appending right at the end needs no filling.
        const Color c = NewColor(9, 8, 7);
        // Index 0 is exactly the end of an empty palette, so it appends without filling.
        EXPECT_TRUE(p->set(0, c));
        ASSERT_EQ(p->Working().size(), 1u);
        EXPECT_EQ(RgbOf(p->get(0, false)), (Rgb{9, 8, 7}));
        EXPECT_NE(p->get(0, false).Get(), c.Get()) << "beyond the length the palette copies";
        EXPECT_FALSE(p->get(1, false));
        EXPECT_EQ(p->numDefaults(), 0);
    }
    // Only the two refused sets, one per palette, are reported; the null reads are silent.
    EXPECT_EQ(capture.Debug().size(), 2u) << "one report per refused change";
}

// ---- a small scheme with every key ---------------------------------------------------

TEST(SmallScheme, ReadsEveryColourAndTheViewShowsThemWithoutChangingAnything) {
    EXPECT_EQ(RgbOf(ColorManager::GetTileColor()), (Rgb{1, 2, 3}));
    EXPECT_EQ(RgbOf(ColorManager::GetSignalColor()), (Rgb{4, 5, 6}));
    EXPECT_EQ(RgbOf(ColorManager::GetSwitchBoxColor()), (Rgb{7, 8, 9}));
    EXPECT_TRUE(ColorManager::GetTileColor()->IsValid());
    EXPECT_TRUE(ColorManager::GetTileColor()->IsVisible());
    // Every one of the twenty-three names is present, each coloured by the (100 + n, n, 0) rule
    // checked below.
    EXPECT_EQ(MapNames(), std::set<std::string>(kTileNames.begin(), kTileNames.end()));
    for (int n = 0; n < static_cast<int>(kTileNames.size()); ++n) {
        const Color c =
            State().m_tileTypeColors.at(kTileNames[static_cast<std::size_t>(n)].c_str());
        EXPECT_EQ(RgbOf(c), (Rgb{100 + n, n, 0})) << kTileNames[static_cast<std::size_t>(n)];
    }

    using Vn::Eng::ColorScheme;
    using Swatch = ColorScheme::Swatch;
    EXPECT_EQ(ColorScheme::GetSource(), ColorScheme::Source::Read);
    EXPECT_TRUE(std::filesystem::equivalent(
        ColorScheme::GetPath(),
        std::filesystem::path(std::getenv("VENLOMER_DATA_PATH")) / "rareroded.acd"));
    EXPECT_EQ(ColorScheme::GetSwitchBoxColor(), (Swatch{true, true, 7, 8, 9}));

    const auto types = ColorScheme::GetTileTypes();
    ASSERT_EQ(types.size(), kTileNames.size());
    // Adjacent pairs in strict order prove the whole list sorted with no duplicate names.
    for (std::size_t i = 1; i < types.size(); ++i) {
        EXPECT_LT(types[i - 1].name, types[i].name) << "sorted by name";
    }
    for (const auto& type : types) {
        const Color c = State().m_tileTypeColors.at(type.name.c_str());
        EXPECT_EQ((Rgb{type.color.red, type.color.green, type.color.blue}), RgbOf(c)) << type.name;
    }
    EXPECT_EQ(ColorScheme::GetGenericColors().size(), 3u);
    EXPECT_EQ(ColorScheme::GetSelectedPathColors().at(3), (Swatch{true, true, 40, 40, 40}));

    // Looking allocates nothing: the next generic colour is still the first.
    EXPECT_EQ(State().m_nextGenericColor, 0);
    // The working side follows the callers' changes; the default side stays as read.
    ColorManager::GetIOBankColor(0, false)->SetRGB(50, 60, 70);
    EXPECT_EQ(ColorScheme::GetWorkingPalette(ColorScheme::Palette::IOBank).at(0),
              (Swatch{true, true, 50, 60, 70}));
    EXPECT_EQ(ColorScheme::GetDefaultPalette(ColorScheme::Palette::IOBank).at(0),
              (Swatch{true, true, 1, 0, 0}));
    EXPECT_EQ(ColorScheme::GetDefaultPalette(ColorScheme::Palette::FlightTime).size(), 3u);
    EXPECT_EQ(ColorScheme::GetWorkingPalette(ColorScheme::Palette::ClockRegion).size(), 4u);
}

// Changes to the working side are checked by the view's case and the flight times' case.
TEST(SmallScheme, KeepsWorkingAndDefaultPalettesApart) {
    // References, so the loop looks at the manager's lists in place rather than at copies.
    struct Pair {
        const ColorList& working;
        const ColorList& defaults;
    };
    for (const Pair& p : {Pair{State().m_ioBankColors, State().m_defaultIOBankColors},
                          Pair{State().m_clockRegionColors, State().m_defaultClockRegionColors},
                          Pair{State().m_flightTimeColors, State().m_defaultFlightTimeColors}}) {
        ASSERT_EQ(p.working.size(), p.defaults.size());
        for (std::size_t i = 0; i < p.working.size(); ++i) {
            EXPECT_EQ(RgbOf(p.working[i]), RgbOf(p.defaults[i]));
            // Same components but different objects: the working side starts as copies of the
            // defaults, not as shared entries.
            EXPECT_NE(p.working[i].Get(), p.defaults[i].Get());
        }
    }
    EXPECT_EQ(RgbOf(State().m_ioBankColors[3]), (Rgb{4, 0, 0})) << "entries in file order";
}

TEST(SmallScheme, HandsOutSharedObjectsNotCopies) {
    const Color tile = ColorManager::GetTileColor();
    // Two references mean no copy was made for the caller.
    EXPECT_EQ(RefCount(tile), 2) << "the record's reference and ours";
    EXPECT_EQ(ColorManager::GetTileColor().Get(), tile.Get());
    // The held object is the record's own, so a change through it shows in the next lookup.
    tile->SetRGB(11, 22, 33);
    EXPECT_EQ(RgbOf(ColorManager::GetTileColor()), (Rgb{11, 22, 33}));

    // A known tile name answers its own colour, and allocates nothing.
    const Color io = ColorManager::GetTileSiteColor("IO");
    EXPECT_EQ(io.Get(), State().m_tileTypeColors.at("IO").Get());
    EXPECT_EQ(RgbOf(io), (Rgb{101, 1, 0}));
    EXPECT_EQ(State().m_nextGenericColor, 0);
    EXPECT_EQ(State().m_tileTypeColors.size(), 23u);
    io->SetRGB(1, 1, 1);
    // The tile name's colour is shared too, so recolouring it changes later lookups of that name.
    EXPECT_EQ(RgbOf(ColorManager::GetTileSiteColor("IO")), (Rgb{1, 1, 1}));
}

// Five allocations over three generic colours: the first three come in order, then the last
// repeats. The index stops at 2, the last position, rather than running past the end.
TEST(SmallScheme, AllocatesGenericColoursInOrderThenSticksOnTheLast) {
    const ColorList& generic = State().m_genericColors;
    ASSERT_EQ(generic.size(), 3u);
    std::vector<VnI::IColorProperty*> handed;
    for (int i = 0; i < 5; ++i) {
        handed.push_back(ColorManager::AllocateColor().Get());
    }
    EXPECT_EQ(handed, (std::vector<VnI::IColorProperty*>{generic[0].Get(), generic[1].Get(),
                                                         generic[2].Get(), generic[2].Get(),
                                                         generic[2].Get()}));
    EXPECT_EQ(State().m_nextGenericColor, 2);
    EXPECT_EQ(generic.size(), 3u) << "no colour is made";
}

TEST(SmallScheme, NewTileNamesTakeTheNextGenericColourAndKeepIt) {
    const ColorList& generic = State().m_genericColors;
    // The first lookup of DSP takes generic[0] and stores it, so the repeat answers the same
    // object without allocating. The next allocation therefore gets generic[1].
    EXPECT_EQ(ColorManager::GetTileSiteColor("DSP").Get(), generic[0].Get());
    EXPECT_EQ(ColorManager::GetTileSiteColor("DSP").Get(), generic[0].Get());
    EXPECT_EQ(ColorManager::AllocateColor().Get(), generic[1].Get());

    // Names are exact: the key, another case and a padded name are all new names.
    EXPECT_EQ(ColorManager::GetTileSiteColor("SLICE_TILE").Get(), generic[2].Get());
    EXPECT_NE(ColorManager::GetTileSiteColor("SLICE_TILE").Get(),
              State().m_tileTypeColors.at("SLICE").Get());
    // generic[2] is the last colour, so every later new name shares it.
    EXPECT_EQ(ColorManager::GetTileSiteColor("slice").Get(), generic[2].Get()) << "used up";
    EXPECT_EQ(ColorManager::GetTileSiteColor("SLICE ").Get(), generic[2].Get());
    EXPECT_EQ(RgbOf(ColorManager::GetTileSiteColor("SLICE")), (Rgb{100, 0, 0}));
    // Four names were added: DSP, SLICE_TILE, slice and "SLICE ".
    EXPECT_EQ(State().m_tileTypeColors.size(), 23u + 4u);
}

// IDs 0 to 3 index the four path colours silently. Any other ID, negative included, gets the last
// colour and a report that gives the ID and the count.
TEST(SmallScheme, PathIdsOutOfRangeGetTheLastPathColourAndAReport) {
    const ColorList& paths = State().m_selectedPathColors;
    ASSERT_EQ(paths.size(), 4u);
    VnTest::MessageCapture capture;
    EXPECT_EQ(ColorManager::GetSelectedPathColor(0).Get(), paths[0].Get());
    EXPECT_EQ(ColorManager::GetSelectedPathColor(2).Get(), paths[2].Get());
    EXPECT_EQ(ColorManager::GetSelectedPathColor(3).Get(), paths[3].Get());
    EXPECT_TRUE(capture.Debug().empty());
    EXPECT_EQ(ColorManager::GetSelectedPathColor(4).Get(), paths[3].Get());
    EXPECT_EQ(ColorManager::GetSelectedPathColor(-1).Get(), paths[3].Get());
    EXPECT_EQ(capture.Debug(), (std::vector<std::string>{
                                   "Path ID 4 out of range, 4 colors allocated for paths\n",
                                   "Path ID -1 out of range, 4 colors allocated for paths\n"}));
}

// The flight-time list has a fixed length of 3 and never grows. Negative reads are null and
// silent, while index 3 is null and reported.
TEST(SmallScheme, FlightTimesHaveAFixedLengthWithBothReports) {
    VnTest::MessageCapture capture;
    EXPECT_EQ(ColorManager::GetFlightTimeColor(2, false).Get(),
              State().m_flightTimeColors[2].Get());
    EXPECT_EQ(ColorManager::GetFlightTimeColor(2, true).Get(),
              State().m_defaultFlightTimeColors[2].Get());
    EXPECT_FALSE(ColorManager::GetFlightTimeColor(-1, false));
    EXPECT_FALSE(ColorManager::GetFlightTimeColor(-1, true));
    EXPECT_TRUE(capture.Debug().empty()) << "a negative index is not reported";

    EXPECT_FALSE(ColorManager::GetFlightTimeColor(3, false));
    EXPECT_FALSE(ColorManager::GetFlightTimeColor(3, true));
    EXPECT_FALSE(ColorManager::SetFlightTimeColor(3, NewColor(1, 2, 3)));
    // The unsigned index is reported as -1 here, unlike the growing palettes, which print
    // 4294967295.
    EXPECT_FALSE(ColorManager::SetFlightTimeColor(0xFFFFFFFFu, NewColor(1, 2, 3)));
    EXPECT_EQ(capture.Debug(), (std::vector<std::string>{
                                   "Failed to get flight time: Flight Time 3 out of range\n",
                                   "Failed to get flight time: Flight Time 3 out of range\n",
                                   "Failed to set flight time: Flight Time 3 out of range\n",
                                   "Failed to set flight time: Flight Time -1 out of range\n"}));
    EXPECT_EQ(State().m_flightTimeColors.size(), 3u);

    const Color c = NewColor(5, 6, 7);
    // A set within the length stores the caller's object itself, while the default at that index
    // stays (0, 0, 2).
    EXPECT_TRUE(ColorManager::SetFlightTimeColor(1, c));
    EXPECT_EQ(ColorManager::GetFlightTimeColor(1, false).Get(), c.Get());
    EXPECT_EQ(RgbOf(ColorManager::GetFlightTimeColor(1, true)), (Rgb{0, 0, 2}));
}

// ---- the growing palettes of the small scheme (defaults D0..D3) ------------------------

class GrowingPalette : public ::testing::TestWithParam<Palette> {};

// Default reads wrap modulo the four defaults: 6 gives 2, 4 gives 0 and 3 gives 3. None of these
// reads grows the working palette.
TEST_P(GrowingPalette, DefaultReadsWrapNegativeReadsAreNullAndTheWorkingPaletteStays) {
    const Palette& p = GetParam();
    EXPECT_EQ(p.get(6, true).Get(), p.Defaults()[2].Get());
    EXPECT_EQ(p.get(3, true).Get(), p.Defaults()[3].Get());
    EXPECT_EQ(p.get(4, true).Get(), p.Defaults()[0].Get());
    EXPECT_EQ(p.get(1, false).Get(), p.Working()[1].Get());
    // Negative indices read null, silently.
    VnTest::MessageCapture capture;
    EXPECT_FALSE(p.get(-1, false));
    EXPECT_FALSE(p.get(-1, true));
    // INT_MIN as well as -1 reads null without a message.
    EXPECT_FALSE(p.get(-2147483647 - 1, false));
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(p.Working().size(), 4u);
}

// Reading index 6 grows the working palette from 4 to 7 entries. Entries 4 to 6 are copies of
// defaults 0 to 2, that is, index modulo 4, and each copy is its own object.
TEST_P(GrowingPalette, WorkingReadsGrowWithFreshCopiesOfTheRepeatedDefaults) {
    const Palette& p = GetParam();
    const Color six = p.get(6, false);
    ASSERT_EQ(p.Working().size(), 7u);
    EXPECT_EQ(six.Get(), p.Working()[6].Get());
    for (std::size_t i = 4; i < 7; ++i) {
        EXPECT_EQ(RgbOf(p.Working()[i]), RgbOf(p.Defaults()[i - 4]));
        EXPECT_NE(p.Working()[i].Get(), p.Defaults()[i - 4].Get());
        EXPECT_TRUE(p.Working()[i]->IsValid());
    }
    EXPECT_NE(p.Working()[4].Get(), p.Working()[5].Get());
    EXPECT_EQ(p.get(6, false).Get(), six.Get()) << "grown once";
    EXPECT_EQ(p.Working().size(), 7u);
    EXPECT_EQ(p.numDefaults(), 4);
    // A default recoloured after growth does not reach the copies.
    p.Defaults()[0]->SetRGB(77, 77, 77);
    EXPECT_NE(RgbOf(p.Working()[4]), (Rgb{77, 77, 77}));
}

// Within the length, set keeps the caller's object and releases the old one. The old colour drops
// from 2 to 1, leaving only our reference, and the new one rises to 2 once the argument's
// reference is gone.
TEST_P(GrowingPalette, ChangesWithinTheLengthShareTheCallersObject) {
    const Palette& p = GetParam();
    const Color old = p.Working()[2];
    EXPECT_EQ(RefCount(old), 2);
    const Color c = NewColor(9, 9, 9);
    EXPECT_TRUE(p.set(2, c));
    EXPECT_EQ(RefCount(old), 1) << "the palette released its old colour";
    EXPECT_EQ(RefCount(c), 2) << "the palette's reference and ours; the argument's is gone";
    EXPECT_EQ(p.get(2, false).Get(), c.Get());
    c->SetRGB(1, 2, 3);
    EXPECT_EQ(RgbOf(p.get(2, false)), (Rgb{1, 2, 3}));
    EXPECT_EQ(RgbOf(p.get(2, true)), RgbOf(p.Defaults()[2])) << "defaults are never changed";
    EXPECT_EQ(p.Working().size(), 4u);
}

// Setting at the end appends a copy: a distinct object whose count stays at 1 and which ignores
// later changes to the caller's colour.
TEST_P(GrowingPalette, ChangesAtTheEndAppendACopyAndBeyondItFillTheGapFromTheDefaults) {
    const Palette& p = GetParam();
    const Color c = NewColor(9, 9, 9);
    EXPECT_TRUE(p.set(4, c));
    ASSERT_EQ(p.Working().size(), 5u);
    EXPECT_EQ(RgbOf(p.Working()[4]), (Rgb{9, 9, 9}));
    EXPECT_NE(p.Working()[4].Get(), c.Get());
    EXPECT_EQ(RefCount(c), 1);
    c->SetRGB(1, 2, 3);
    EXPECT_EQ(RgbOf(p.get(4, false)), (Rgb{9, 9, 9}));

    // Index 7 lies beyond the end of 5, so 5 and 6 are filled from defaults 1 and 2 (index modulo
    // 4) before 7 takes the given colour.
    EXPECT_TRUE(p.set(7, NewColor(8, 8, 8)));
    ASSERT_EQ(p.Working().size(), 8u);
    EXPECT_EQ(RgbOf(p.Working()[5]), RgbOf(p.Defaults()[1]));
    EXPECT_EQ(RgbOf(p.Working()[6]), RgbOf(p.Defaults()[2]));
    EXPECT_EQ(RgbOf(p.get(7, false)), (Rgb{8, 8, 8}));
}

// A null colour beyond the end is refused before any filling, so the size stays 4. Indices at or
// past kMaxPaletteLength are refused too, and reported.
TEST_P(GrowingPalette, RefusesNullBeyondTheEndAndStopsGrowingAtTheLimitWithAReport) {
    const Palette& p = GetParam();
    const unsigned int limit = ColorManager::kMaxPaletteLength;
    VnTest::MessageCapture capture;
    // A null colour beyond the end is refused, with no partial growth.
    EXPECT_FALSE(p.set(4, nullptr));
    EXPECT_FALSE(p.set(9, nullptr));
    EXPECT_EQ(p.Working().size(), 4u);
    ASSERT_EQ(capture.Debug().size(), 2u);
    capture.Clear();
    EXPECT_FALSE(p.set(0xFFFFFFFFu, NewColor(1, 2, 3)));
    EXPECT_FALSE(p.set(limit, NewColor(1, 2, 3)));
    EXPECT_FALSE(p.get(static_cast<int>(limit), false));
    EXPECT_FALSE(p.get(2147483647, false));
    EXPECT_EQ(p.Working().size(), 4u);
    ASSERT_EQ(capture.Debug().size(), 4u);
    EXPECT_NE(capture.Debug()[0].find("4294967295 out of range"), std::string::npos)
        << capture.Debug()[0];
    // 2147483647 modulo 4 is 3, so the default read still answers the last default.
    EXPECT_EQ(RgbOf(p.get(2147483647, true)), RgbOf(p.Defaults()[3])) << "defaults still wrap";

    // Right up to the limit is fine.
    const Color last = p.get(static_cast<int>(limit - 1), false);
    ASSERT_TRUE(last);
    EXPECT_EQ(p.Working().size(), limit);
    EXPECT_EQ(RgbOf(last), RgbOf(p.Defaults()[(limit - 1) % 4]));
    EXPECT_TRUE(p.set(limit - 1, NewColor(1, 2, 3)));
}

// The SmallScheme prefix puts these cases with the small scheme's, whose growing palettes each
// have four defaults.
INSTANTIATE_TEST_SUITE_P(SmallScheme, GrowingPalette, ::testing::Values(kIOBanks, kClockRegions),
                         PaletteName);

// ---- a scheme lacking keys, with an empty list and odd components --------------------

TEST(PartialScheme, ReducesComponentsToEightBitsAndReadsWhatIsMissingAsZeroOrEmpty) {
    // Components keep their low eight bits: 300 becomes 44, -1 becomes 255 and 256 becomes 0.
    // Likewise 511 becomes 255, -256 becomes 0 and -255 becomes 1.
    EXPECT_EQ(RgbOf(ColorManager::GetTileColor()), (Rgb{44, 255, 0})) << "300, -1, 256";
    EXPECT_EQ(RgbOf(ColorManager::GetSwitchBoxColor()), (Rgb{255, 0, 1})) << "511, -256, -255";
    EXPECT_EQ(RgbOf(State().m_clockRegionColors[0]), (Rgb{10, 20, 30}));
    EXPECT_EQ(RgbOf(State().m_clockRegionColors[1]), (Rgb{40, 50, 60}));
    EXPECT_EQ(State().m_clockRegionColors.size(), 2u);

    // Missing keys still give colours and all twenty-three names.
    const Color signal = ColorManager::GetSignalColor();
    // A missing single key still yields an object, black, rather than null.
    ASSERT_TRUE(signal) << "a missing single key reads as a colour all the same";
    EXPECT_EQ(RgbOf(signal), (Rgb{0, 0, 0}));
    EXPECT_EQ(MapNames(), std::set<std::string>(kTileNames.begin(), kTileNames.end()));
    EXPECT_EQ(RgbOf(State().m_tileTypeColors.at("IO")), (Rgb{4, 5, 6}));
    EXPECT_EQ(RgbOf(State().m_tileTypeColors.at("BBUFR")), (Rgb{7, 8, 9}));
    EXPECT_EQ(RgbOf(State().m_tileTypeColors.at("GT")), (Rgb{0, 0, 0}));
    // Missing list keys are empty lists.
    EXPECT_TRUE(State().m_selectedPathColors.empty());
    EXPECT_EQ(ColorManager::GetNumDefaultIOBankColors(), 0);
    EXPECT_TRUE(State().m_ioBankColors.empty());

    // Uneven entries read missing fields as zero.
    ASSERT_EQ(ColorManager::GetNumDefaultFltTimeColors(), 2);
    // Flight-time entries with fields missing read those fields as zero: the first entry fills its
    // third field and the second its last two.
    EXPECT_EQ(RgbOf(ColorManager::GetFlightTimeColor(0, true)), (Rgb{1, 2, 0}));
    EXPECT_EQ(RgbOf(ColorManager::GetFlightTimeColor(1, true)), (Rgb{3, 0, 0}));
}

// With no generic colours, DSP is entered uncoloured only once: the map grows from 23 to 24, and
// the second lookup adds nothing.
TEST(PartialScheme, AnEmptyGenericListLeavesNewTileNamesUncoloured) {
    EXPECT_TRUE(State().m_genericColors.empty());
    EXPECT_FALSE(ColorManager::AllocateColor());
    EXPECT_FALSE(ColorManager::GetTileSiteColor("DSP"));
    EXPECT_FALSE(ColorManager::GetTileSiteColor("DSP"));
    EXPECT_EQ(State().m_tileTypeColors.size(), 24u);
    EXPECT_EQ(State().m_nextGenericColor, 0);
    EXPECT_EQ(RgbOf(ColorManager::GetTileSiteColor("SLICE")), (Rgb{1, 2, 3}));
}

// ---- the scheme we ship ----------------------------------------------------------------

// The shipped file read directly, beside what the colour manager made of it.
struct ShippedScheme : ::testing::Test {
    // Reads whichever scheme file the data-path search finds, with the same settings as the colour
    // manager. There is no skip, so a failure here concerns the shipped file.
    ShippedScheme()
        : part(nullptr, nullptr, nullptr),
          keys("rareroded.acd", &part, PM_DEVKEY::kAbsentIsSilent, PM_DEVKEY::kSearchDataPath,
               PM_DEVKEY::kRejectionIsReported) {}
    PM_PIC part;
    PM_DEVKEY keys;
};

TEST_F(ShippedScheme, DefinesEveryKeyWithThreeComponentsInRange) {
    // The shipped file must read as fully valid, with a validity of exactly 1.
    ASSERT_EQ(keys.get_validity(), 1) << "the shipped scheme must parse";
    std::vector<std::string> single = {"TILE_COLOR", "SIGNAL_COLOR", "SWITCH_BOX_COLOR"};
    for (const std::string& tile : kTileNames) {
        single.push_back(tile + "_TILE");
    }
    for (const std::string& key : single) {
        // GetMaxIndex answers the number of entries and the number of fields as a pair: each
        // single key must be one entry of three fields.
        EXPECT_EQ(keys.GetMaxIndex(key.c_str(), ':', ','), (std::pair<short, short>{1, 3})) << key;
    }
    const std::pair<const char*, short> lists[] = {{"GENERIC_COLORS", 16},
                                                   {"SELECTED_PATH_COLORS", 8},
                                                   {"IO_BANK_COLORS", 16},
                                                   {"CLK_REGION_COLORS", 16},
                                                   {"FLIGHT_TIME_COLORS", 5}};
    const char entry = ':', field = ',';
    for (const auto& [key, least] : lists) {
        const auto [count, fields] = keys.GetMaxIndex(key, entry, field);
        EXPECT_GE(count, least) << key;
        EXPECT_EQ(fields, 3) << key;
        for (short e = 0; e < count; ++e) {
            for (short f = 0; f < 3; ++f) {
                // Every component of every entry must already lie in 0 to 255, so none depends on
                // the reduction to eight bits.
                const int v = keys.GetInt32ByKey(key, &entry, e, &field, f);
                EXPECT_TRUE(v >= 0 && v <= 255) << key << " entry " << e << " field " << f;
            }
        }
    }
}

TEST_F(ShippedScheme, LoadsIntoTheColourManagerWithColoursThatCanBeToldApart) {
    ASSERT_TRUE(ColorManager::GetTileColor());
    EXPECT_TRUE(ColorManager::GetSignalColor());
    EXPECT_TRUE(ColorManager::GetSwitchBoxColor());
    EXPECT_EQ(MapNames(), std::set<std::string>(kTileNames.begin(), kTileNames.end()));
    // The cast matches the short count GetMaxIndex returns.
    EXPECT_EQ(static_cast<short>(ColorManager::GetNumDefaultIOBankColors()),
              keys.GetMaxIndex("IO_BANK_COLORS", ':', ',').first);

    // The palettes' colours can be told apart. A floor well below what the palettes were chosen
    // for, so that a pasted duplicate or a near-twin added later fails here.
    for (const ColorList* list :
         {&State().m_genericColors, &State().m_selectedPathColors, &State().m_defaultIOBankColors,
          &State().m_defaultClockRegionColors, &State().m_defaultFlightTimeColors}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            for (std::size_t j = i + 1; j < list->size(); ++j) {
                const Rgb a = RgbOf((*list)[i]), b = RgbOf((*list)[j]);
                // This is the squared distance, compared with 30² so no square root is needed. For
                // example, (0, 0, 0) against (20, 20, 10) gives 400 + 400 + 100 = 900, which is
                // exactly at the floor and passes.
                const int d2 = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                               (a[2] - b[2]) * (a[2] - b[2]);
                EXPECT_GE(d2, 30 * 30) << "colours " << i << " and " << j << " are near twins";
            }
        }
    }
    // Flight-time bands get lighter from short to long.
    const ColorList& bands = State().m_defaultFlightTimeColors;
    // These are the BT.709 luminance weights scaled by 10000 to stay in integers. A full 255 green
    // alone scores 7152 × 255 = 1823760.
    auto luminance = [](const Rgb& c) { return 2126 * c[0] + 7152 * c[1] + 722 * c[2]; };
    for (std::size_t i = 1; i < bands.size(); ++i) {
        EXPECT_LT(luminance(RgbOf(bands[i - 1])), luminance(RgbOf(bands[i]))) << "band " << i;
    }
}

} // namespace
