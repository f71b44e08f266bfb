//===-- tests/ProjFileHelperTest.cpp - the lookup finds the files; the host keeps nothing -===//
//
// Each test writes a project description for the sample host, points VENLOMER_PROJECT at
// it and runs the lookup. After every lookup the host must hold nothing of the lookup's:
// the project-manager component no object at all, the task-helper component only its
// open session, and after closing that, nothing.
//
//===------------------------------------------------------------------------------===//
#include "s/ProjFileHelper.h"

#include "CitP/Factory.h"
#include "MessageCapture.h"
#include "ProjectDescription.h"
#include "TempFiles.h"
#include "hostproj/Components.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// A function a sample component exports, or null while the component is not loaded.
template <class F> F ComponentFunction(const char* component, const char* name) {
    // An empty path means the factory has not loaded the component, so there is nothing to look
    // up.
    const std::string path = CitP::Factory::LoadedPath(component);
    if (path.empty()) {
        return nullptr;
    }
    // RTLD_NOLOAD gives a handle only to a library that is already loaded, so asking never loads a
    // component as a side effect.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return nullptr;
    }
    // The pointer stays usable after dlclose only because the factory's own references keep the
    // library loaded.
    auto function = reinterpret_cast<F>(::dlsym(handle, name));
    ::dlclose(handle); // drops only the NOLOAD reference
    return function;
}

// A missing component or symbol counts as zero objects, so a component that never loaded holds
// nothing.
int CallCount(const char* component, const char* name) {
    auto function = ComponentFunction<int (*)()>(component, name);
    return function != nullptr ? function() : 0;
}

int TaskHelperAlive() {
    return CallCount(HostProj::kTaskHelperComponent, "VenlomerSampleTaskHelper_AliveObjects");
}
int SessionObjects() {
    return CallCount(HostProj::kTaskHelperComponent, "VenlomerSampleTaskHelper_SessionObjects");
}
int ProjectManagerAlive() {
    return CallCount(HostProj::kProjectManagerComponent, "VenlomerSampleProjMgr_AliveObjects");
}
void CloseHostProject() {
    if (auto close = ComponentFunction<void (*)()>(HostProj::kTaskHelperComponent,
                                                   "VenlomerSampleTaskHelper_CloseProject")) {
        close();
    }
}

// A snapshot of the three out-parameters and of the messages captured during one lookup.
struct Lookup {
    bool found = false;
    std::string project, ngd, ucf;
    std::vector<std::string> debug;
    std::vector<std::string> errors;
};

class ProjectLookup : public ::testing::Test {
protected:
    // Closing the session even when a test stops early keeps a failure from leaving a project open
    // for the next test.
    void TearDown() override { CloseHostProject(); }

    // Writes the description and makes it the host's project for the next lookup.
    void Describe(const std::string& text) {
        // emplace destroys any earlier ScopedEnv before constructing the new one, so a test may
        // describe several projects in turn.
        m_project.emplace("VENLOMER_PROJECT", m_dir.Write("project.txt", text));
    }

    // Runs the lookup on out-parameters that hold stale text, as a caller's might.
    Lookup Run() {
        // The capture lives only for this call, so each Lookup holds only its own messages.
        VnTest::MessageCapture capture;
        // Failure tests expect empty names, so "stale" shows the lookup clears outputs it cannot
        // fill rather than leaving them alone.
        Port::StringBase<char> project("stale"), ngd("stale"), ucf("stale");
        Lookup result;
        result.found = Vn::Eng::ProjFileHelper::GetFilesFromHost(project, ngd, ucf);
        result.project = project.str();
        result.ngd = ngd.str();
        result.ucf = ucf.str();
        result.debug = capture.Debug();
        result.errors = capture.Errors();
        return result;
    }

    // Nothing the lookup received may still be alive: only the host's own session.
    static void ExpectEverythingReleased() {
        // The counts are taken before closing: every task-helper object must be the session's own,
        // and after the close none may remain.
        EXPECT_EQ(ProjectManagerAlive(), 0) << "project-manager objects left alive";
        EXPECT_EQ(TaskHelperAlive(), SessionObjects()) << "task-helper objects beside the session";
        CloseHostProject();
        EXPECT_EQ(TaskHelperAlive(), 0) << "the session's objects carry extra references";
    }

    VnTest::TempDir m_dir;
    // Unset until a description is written: the host then has no project open.
    VnTest::ScopedEnv m_unset{"VENLOMER_PROJECT", std::nullopt};
    std::optional<VnTest::ScopedEnv> m_project;
};

// The synthesis view is the default and holds the constraints unit; the binding leads to the
// translation view holding the netlist unit. Each name is the directory text followed by the file
// text.
const char kProject[] = R"(# a small design with a synthesis and a translation view
project "/designs/top/top.zam"
view synth VIEW_Synthesis
view xlate VIEW_Translation
default synth
unit synth DESUT_VHDL "/designs/top/src/" "top.vhd"
unit synth DESUT_UCF "/designs/top/" "top.ucf"
binding synth xlate
unit xlate DESUT_NGD "/designs/top/build/" "top.ngd"
)";

TEST_F(ProjectLookup, FindsAllThreeNamesAndReportsEachStepInOrder) {
    Describe(kProject);
    const Lookup result = Run();
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.project, "/designs/top/top.zam");
    EXPECT_EQ(result.ucf, "/designs/top/top.ucf");
    EXPECT_EQ(result.ngd, "/designs/top/build/top.ngd");
    // Every unit scanned logs "Got ID", including the VHDL unit that contributes no name.
    EXPECT_THAT(result.debug,
                ElementsAre("ZAM File /designs/top/top.zam\n", "Got ID for file DESUT_VHDL\n",
                            "Got ID for file DESUT_UCF\n", "UCF File /designs/top/top.ucf\n",
                            "Got ID for file DESUT_NGD\n",
                            "NGD File /designs/top/build/top.ngd\n"));
    EXPECT_TRUE(result.errors.empty());
    ExpectEverythingReleased();
    // The components must still be loaded, so the zero counts above come from released objects,
    // not from unloaded libraries.
    EXPECT_FALSE(CitP::Factory::LoadedPath(HostProj::kTaskHelperComponent).empty());
    EXPECT_FALSE(CitP::Factory::LoadedPath(HostProj::kProjectManagerComponent).empty());
}

TEST_F(ProjectLookup, ReadsTheProjectAnewOnEveryCall) {
    Describe(kProject);
    ASSERT_TRUE(Run().found);
    std::string other = kProject;
    // "top.ngd" occurs once in kProject, so only the netlist file name changes.
    other.replace(other.find("top.ngd"), 7, "next.ngd");
    Describe(other);
    EXPECT_EQ(Run().ngd, "/designs/top/build/next.ngd");
    ExpectEverythingReleased();
}

// Descriptions that bend the plain one: the names are still found wherever the views
// lead, and the lookup still releases everything it received.
TEST_F(ProjectLookup, FindsTheNamesWhereverTheViewsLead) {
    struct Case {
        const char* why;
        std::string text;
        const char* ucf;
        const char* ngd;
    };
    // Each case builds on a synthesis view a; the expected names follow directory plus file, e.g.
    // "C:dir" + "top.ucf" gives "C:dirtop.ucf".
    const std::string head = "project p.zam\nview a VIEW_Synthesis\n";
    const Case cases[] = {
        {"directory and file texts are joined with nothing between",
         head + "view t VIEW_Translation\ndefault a\nunit a DESUT_UCF \"C:dir\" \"top.ucf\"\n"
                "unit t DESUT_NGD \"\" \"only-a-file.ngd\"\nbinding a t\n",
         "C:dirtop.ucf", "only-a-file.ngd"},
        {"the view type ignores case, unit types are taken only exactly",
         head + R"(view t view_TRANSLATION
default a
unit a desut_ucf "/d/" "lower.ucf"
unit a DESUT_UCF "/d/" "exact.ucf"
binding a t
unit t Desut_Ngd "/d/" "mixed.ngd"
unit t DESUT_NGD "/d/" "exact.ngd"
)",
         "/d/exact.ucf", "/d/exact.ngd"},
        // deep is two binding instances down the first one; near is nearer but later.
        {"depth first through binding instances to any depth", R"(project p.zam
view top VIEW_Synthesis
view mid VIEW_Map
view deep VIEW_Translation
view near VIEW_Translation
default top
unit top DESUT_UCF "/d/" "top.ucf"
binding top mid
binding top near
binding mid deep
unit deep DESUT_NGD "/d/" "deep.ngd"
unit near DESUT_NGD "/d/" "near.ngd"
)",
         "/d/top.ucf", "/d/deep.ngd"},
        {"a view type that has only the second identity", head + R"(view untyped
view t VIEW_Translation second
default a
unit a DESUT_UCF "/d/" "a.ucf"
binding a untyped t
unit t DESUT_NGD "/d/" "t.ngd"
)",
         "/d/a.ucf", "/d/t.ngd"},
        {"a later unit of a type overwrites an earlier one", head + R"(view t VIEW_Translation
default a
unit a DESUT_UCF "/d/" "first.ucf"
unit a DESUT_UCF "/d/" "second.ucf"
binding a t
unit t DESUT_NGD "/d/" "first.ngd"
unit t DESUT_NGD "/d/" "second.ngd"
)",
         "/d/second.ucf", "/d/second.ngd"},
        // a -> m -> a closes a cycle; m is also reached twice through a diamond.
        {"a translation view beyond a cycle and shared views", head + R"(view m VIEW_Map
view n VIEW_Par
view t VIEW_Translation
default a
unit a DESUT_UCF "/d/" "a.ucf"
binding a m n
binding m a
binding n m t
unit t DESUT_NGD "/d/" "t.ngd"
)",
         "/d/a.ucf", "/d/t.ngd"},
        {"the default view itself when a cycle leads back to it", R"(project p.zam
view a VIEW_Translation
view m VIEW_Map
default a
unit a DESUT_UCF "/d/" "a.ucf"
unit a DESUT_NGD "/d/" "a.ngd"
binding a m
binding m a
)",
         "/d/a.ucf", "/d/a.ngd"},
        {"host objects that offer only the common counter are released through it",
         std::string(kProject) + "counting common\n", "/designs/top/top.ucf",
         "/designs/top/build/top.ngd"},
    };
    // ExpectEverythingReleased also closes the session, so every case starts with no project open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Describe(c.text);
        const Lookup result = Run();
        EXPECT_TRUE(result.found);
        EXPECT_EQ(result.ucf, c.ucf);
        EXPECT_EQ(result.ngd, c.ngd);
        ExpectEverythingReleased();
    }
}

// The parsed views, one line each: name, units' files in order, bindings' views in order.
std::string Render(const SampleHost::Description& description) {
    std::string text;
    for (const auto& view : description.views) {
        text += view.name + ":";
        for (const auto& unit : view.units) {
            text += " " + unit.typeId + "=" + unit.directory + unit.file;
        }
        for (const auto& produced : view.bindings) {
            text += " [";
            for (std::size_t index : produced) {
                text += " " + description.views.at(index).name;
            }
            text += " ]";
        }
        text += "\n";
    }
    return text;
}

// Parsing from a string and from a stream must give the same result, with views indexed in
// declaration order a, b, c, t, so default c is index 2.
TEST(ProjectDescription, KeepsFileOrderWhereLinesNameAViewAboveAndBelowItsDeclaration) {
    // On view a: lines before its declaration, lines after it that must queue behind
    // those, and a binding waiting for a view further down. On b: a binding filed at once,
    // then one that waits, then one that could be filed at once but must not overtake.
    // On c: a unit filed at once only because nothing of c's waits.
    const std::string text = R"(project p.zam
unit a DESUT_VHDL "/d/" "1.vhd"
binding a t
view a VIEW_Synthesis
view b
binding b a
unit a DESUT_UCF "/d/" "2.ucf"
binding a b
binding b t
view c
unit c DESUT_UCF "/d/" "3.ucf"
binding a b t
view t VIEW_Translation
binding b a
unit a DESUT_VERILOG "/d/" "4.v"
binding a t
unit c DESUT_NGD "/d/" "5.ngd"
binding c a b
default c
)";
    const std::string expected = "a: DESUT_VHDL=/d/1.vhd DESUT_UCF=/d/2.ucf DESUT_VERILOG=/d/4.v"
                                 " [ t ] [ b ] [ b t ] [ t ]\n"
                                 "b: [ a ] [ t ] [ a ]\n"
                                 "c: DESUT_UCF=/d/3.ucf DESUT_NGD=/d/5.ngd [ a b ]\n"
                                 "t:\n";
    SampleHost::Description whole, streamed;
    SampleHost::ParseError error;
    ASSERT_TRUE(SampleHost::ParseDescription(text, whole, error)) << error.line << error.what;
    std::istringstream lines(text);
    ASSERT_TRUE(SampleHost::ParseDescription(lines, streamed, error)) << error.line << error.what;
    // Both parses are checked against the same rendering.
    for (const auto* description : {&whole, &streamed}) {
        EXPECT_EQ(Render(*description), expected);
        EXPECT_TRUE(description->hasDefault);
        EXPECT_EQ(description->defaultView, 2u);
    }
}

TEST_F(ProjectLookup, ANetlistUnitInTheDefaultViewDecidesWhichTranslationUnitIsDelivered) {
    // The same translation view with two netlist units: which one is delivered depends on
    // whether the default view has a netlist unit too, through the text both scans share.
    const std::string translation = R"(binding a t
unit t DESUT_NGD "/d/" "first.ngd"
unit t DESUT_NGD "/d/" "second.ngd"
unit t DESUT_UCF "/d/" "ignored.ucf"
)";
    const std::string head = "project p.zam\nview a VIEW_Synthesis\nview t VIEW_Translation\n"
                             "default a\n";
    const std::string ucf = "unit a DESUT_UCF \"/d/\" \"a.ucf\"\n";

    Describe(head + ucf + translation);
    const Lookup alone = Run();
    EXPECT_TRUE(alone.found);
    EXPECT_EQ(alone.ucf, "/d/a.ucf");
    EXPECT_EQ(alone.ngd, "/d/second.ngd") << "the scan runs through: the last unit wins";
    // Both of t's netlist units are scanned when the default view has none.
    EXPECT_EQ(std::count(alone.debug.begin(), alone.debug.end(), "Got ID for file DESUT_NGD\n"), 2);

    // A netlist unit in the default view fills the shared slot: the first constraints
    // unit then ends the scan there, and the first netlist unit the translation view's.
    Describe(head + "unit a DESUT_NGD \"/d/\" \"synth.ngd\"\n" + ucf +
             "unit a DESUT_UCF \"/d/\" \"second.ucf\"\n" + translation);
    const Lookup shared = Run();
    EXPECT_TRUE(shared.found);
    EXPECT_EQ(shared.ucf, "/d/a.ucf");
    EXPECT_EQ(shared.ngd, "/d/first.ngd") << "the scratch text is full: the first unit ends it";
    EXPECT_THAT(shared.debug,
                ElementsAre("ZAM File p.zam\n", "Got ID for file DESUT_NGD\n",
                            "Got ID for file DESUT_UCF\n", "UCF File /d/a.ucf\n",
                            "Got ID for file DESUT_NGD\n", "NGD File /d/first.ngd\n"));
    ExpectEverythingReleased();
}

TEST_F(ProjectLookup, WalksAVeryDeepChainOfViewsWithoutRecursing) {
    constexpr int kDepth = 20000;
    // The text mixes CRLF, indentation and unquoted words, and names v0 before its declaration;
    // each view binds the next, so the translation view is 20000 links down, and a walk that
    // recursed once per view would need that many nested frames.
    std::string text = "project p.zam\r\ndefault v0\n  unit v0 DESUT_UCF /d/ a.ucf\n";
    for (int i = 0; i < kDepth; ++i) {
        text += "view v" + std::to_string(i) + " VIEW_Step\n";
        text += "binding v" + std::to_string(i) + " v" + std::to_string(i + 1) + "\n";
    }
    text += "view v" + std::to_string(kDepth) + " VIEW_Translation\n";
    text += "unit v" + std::to_string(kDepth) + " DESUT_NGD /d/ deep.ngd\n";
    Describe(text);
    const Lookup result = Run();
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.ngd, "/d/deep.ngd");
    ExpectEverythingReleased();
}

TEST_F(ProjectLookup, AHostWithoutAnOpenProjectGivesOneMessageAndNoNames) {
    const Lookup result = Run(); // VENLOMER_PROJECT unset: nothing is open
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.project, "");
    EXPECT_EQ(result.ucf, "");
    EXPECT_EQ(result.ngd, "");
    EXPECT_THAT(result.debug, ElementsAre("Cannot get IProject Interface\n"));
    EXPECT_TRUE(result.errors.empty());
    ExpectEverythingReleased();
}

TEST_F(ProjectLookup, RefusesEveryKindOfMalformedLineNamingIt) {
    // Each reason names the offending line, counted from 1 including blank and comment lines.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"project a.zam\nbogus x\n", "line 2: unknown directive 'bogus'"},
        {"\n# fine\nproject a\"b\n", "line 3: a quote inside a bare word"},
        {"project \"a\"b\n", "line 1: a quoted word must be followed by a blank"},
        {"project a.zam\nproject b.zam\n", "line 2: a second project line"},
        {"project\n", "line 1: project takes one file name"},
        {"view a X\nview a Y\n", "line 2: view 'a' declared twice"},
        {"view a X first\n", "line 1: view takes a name"},
        {"view a X\nunit a T d\n", "line 2: unit takes a view"},
        {"view a X\nunit a T d f no-such\n", "line 2: unknown unit option 'no-such'"},
        {"fail everything\n", "line 1: unknown step 'everything'"},
        {"counting twice\n", "line 1: counting takes prjrep or common"},
        {"fail\n", "line 1: fail takes one step name"},
        {"default\n", "line 1: default takes one view name"},
        {"view a X\ndefault a\ndefault a\n", "line 3: a second default line"},
        {"binding\n", "line 1: binding takes a view"},
        {"view a X\nbinding a b c\nview b X\n", "line 2: no view named 'c'"},
        {"project p.zam\nview a VIEW_Synthesis\nunit a DESUT_UCF \"/d/ a.ucf\n",
         "line 3: unterminated quoted word"},
        // A view used before its declaration is only known missing at the end.
        {"project p.zam\nview a X\nbinding a b\ndefault nowhere\nview b Y\n",
         "line 4: no view named 'nowhere'"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        Describe(text);
        const Lookup result = Run();
        EXPECT_FALSE(result.found);
        ASSERT_EQ(result.errors.size(), 1u);
        EXPECT_THAT(result.errors[0], HasSubstr(reason));
        // A refused description leaves the host with no project, so the lookup stops at its first
        // step.
        EXPECT_THAT(result.debug, ElementsAre("Cannot get IProject Interface\n"));
        ExpectEverythingReleased();
    }
}

TEST_F(ProjectLookup, AMissingDescriptionFileIsReportedAndOpensNoProject) {
    // The file is never written, so reading it fails.
    m_project.emplace("VENLOMER_PROJECT", (m_dir.path() / "absent.txt").string());
    const Lookup result = Run();
    EXPECT_FALSE(result.found);
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_THAT(result.errors[0], HasSubstr("absent.txt cannot be read"));
    EXPECT_THAT(result.debug, ElementsAre("Cannot get IProject Interface\n"));
    ExpectEverythingReleased();
}

// ---- one row of the failure table per case -------------------------------------------

struct FailureCase {
    const char* name;
    std::string description;
    const char* message;
    bool projectSet;
    bool ucfSet;
};

// Lets gtest print a row by its name instead of by its bytes.
void PrintTo(const FailureCase& row, std::ostream* os) {
    *os << row.name;
}

std::string With(const char* extra) {
    return std::string(kProject) + extra + "\n";
}

// Removes the line and its newline; the line must be present, since find would return npos and
// erase would then throw std::out_of_range.
std::string Without(const char* line) {
    std::string text = kProject;
    text.erase(text.find(line), std::string(line).size() + 1);
    return text;
}

const char kNoProject[] = "Cannot get IProject Interface\n";
const char kNoHelper[] = "Cannot get IProjectHelper interface\n";
const char kNoUcf[] = "Could not find the UCF file\n";
const char kNoTranslation[] = "Cannot get Dpm::IView interface for VIEW_Translation\n";
const char kNoNgd[] = "Could not find the NGD file\n";

// Rows run roughly in the lookup's order: "fail" lines name a host step to break, while the other
// rows remove or change lines so a step finds nothing.
std::vector<FailureCase> FailureCases() {
    return {
        {"NoProjectLine", Without("project \"/designs/top/top.zam\""), kNoProject, false, false},
        {"TaskHelperInterface", With("fail task-helper"), kNoProject, false, false},
        {"ContextRefused", With("fail context-status"), kNoProject, false, false},
        {"NoContext", With("fail context"), kNoProject, false, false},
        {"NoProjectManager", With("fail project-manager"), kNoProject, false, false},
        {"NoCurrentProject", With("fail current-project"), kNoProject, false, false},
        {"ProjectIsNoIProject", With("fail iproject"), kNoProject, false, false},
        {"EmptyProjectFileName",
         std::string("project \"\"\n") + Without("project \"/designs/top/top.zam\""),
         "Cannot get ZAM file name from Host\n", false, false},
        {"NoProjectHelper", With("fail project-helper"), kNoHelper, true, false},
        {"CreatedObjectIsNoProjectHelper", With("fail project-helper-interface"), kNoHelper, true,
         false},
        {"NoProjectReference", With("fail project-reference"),
         "Cannot get IProjectCompReference Interface\n", true, false},
        {"NoViewNetworkHelp", With("fail view-network-help"),
         "Cannot cast to IViewNetworkHelp interface\n", true, false},
        {"NoDefaultViewNetwork", With("fail default-view-network"),
         "Cannot get DefaultViewNetwork\n", true, false},
        {"NoDefaultView", Without("default synth"), "Cannot get DefaultViewNetwork\n", true, false},
        {"DefaultNetworkIsNoView", With("fail default-view"), "Cannot get Dpm::IView interface\n",
         true, false},
        {"NoUcfUnit", Without("unit synth DESUT_UCF \"/designs/top/\" \"top.ucf\""), kNoUcf, true,
         false},
        {"NoDesignUnits", With("fail design-units"), kNoUcf, true, false},
        {"UcfUnitWithoutType",
         Without("unit synth DESUT_UCF \"/designs/top/\" \"top.ucf\"") + "unit synth - /d/ x.ucf\n",
         kNoUcf, true, false},
        {"UcfTypeWithoutIdentity",
         Without("unit synth DESUT_UCF \"/designs/top/\" \"top.ucf\"") +
             "unit synth DESUT_UCF /d/ x.ucf no-id\n",
         kNoUcf, true, false},
        {"UcfUnitWithoutFileAccess",
         Without("unit synth DESUT_UCF \"/designs/top/\" \"top.ucf\"") +
             "unit synth DESUT_UCF /d/ x.ucf no-file-access\n",
         kNoUcf, true, false},
        {"UcfUnitWithoutFile",
         Without("unit synth DESUT_UCF \"/designs/top/\" \"top.ucf\"") +
             "unit synth DESUT_UCF /d/ x.ucf no-file\n",
         kNoUcf, true, false},
        {"NoBindingInstance", Without("binding synth xlate"), kNoTranslation, true, true},
        {"NoBindingSet", With("fail binding-set"), kNoTranslation, true, true},
        {"NoBindingIterator", With("fail binding-iterator"), kNoTranslation, true, true},
        {"NoViewsOfABinding", With("fail binding-views"), kNoTranslation, true, true},
        {"ViewsAreNoIterator", With("fail views-iterator"), kNoTranslation, true, true},
        {"CycleWithoutTranslation",
         Without("binding synth xlate") + "view m VIEW_Map\nbinding synth m\nbinding m synth m\n",
         kNoTranslation, true, true},
        {"NoNgdUnit", Without("unit xlate DESUT_NGD \"/designs/top/build/\" \"top.ngd\""), kNoNgd,
         true, true},
        {"NgdTypeInOtherCase",
         Without("unit xlate DESUT_NGD \"/designs/top/build/\" \"top.ngd\"") +
             "unit xlate desut_ngd /d/ x.ngd\n",
         kNoNgd, true, true},
    };
}

// Rows run with the ProjectLookup fixture, so each gets its own description file and session
// teardown.
class FailingStep : public ProjectLookup, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingStep, ReportsTheStepKeepsWhatWasFoundAndReleasesEverything) {
    const FailureCase& row = GetParam();
    Describe(row.description);
    const Lookup result = Run();
    EXPECT_FALSE(result.found);
    ASSERT_FALSE(result.debug.empty());
    // The last debug message is always the failing step's; earlier ones report the steps that
    // succeeded.
    EXPECT_EQ(result.debug.back(), row.message);
    // A failure before the project file name is known leaves that single message as the only
    // output.
    if (!row.projectSet) {
        EXPECT_EQ(result.debug.size(), 1u) << "a step before the project file name";
    }
    // front() is streamed only when the check fails, which is only when errors is non-empty.
    EXPECT_TRUE(result.errors.empty()) << result.errors.front();
    EXPECT_EQ(result.project, row.projectSet ? "/designs/top/top.zam" : "");
    EXPECT_EQ(result.ucf, row.ucfSet ? "/designs/top/top.ucf" : "");
    // The netlist name is found last, so no failure row can have it set.
    EXPECT_EQ(result.ngd, "");
    ExpectEverythingReleased();
}

// Each instance is named after its row, so the names must stay unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(EveryRow, FailingStep, ::testing::ValuesIn(FailureCases()),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
