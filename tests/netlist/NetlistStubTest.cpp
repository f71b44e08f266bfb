//===-- tests/netlist/NetlistStubTest.cpp - stubs from texts or an NGD; refusals named -===//
//
// Netlist stubs made by the library's utilities, from four texts or from an NGD file.
//
//===------------------------------------------------------------------------------===//
#include "MessageCapture.h"
#include "NetlistFiles.h"

#include "designmodel/Nmod_Exception.h"
#include "s/Utilities.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>

using Vn::Eng::Utilities;
using VnTest::DesignSpec;
using VnTest::ExecSql;
using VnTest::GoodDesign;
using VnTest::ReadNetlist;
using VnTest::WriteFile;
using VnTest::WriteNetlist;

namespace {

// Adds to the folder fixture helpers that check what a MessageCapture gathered during one call.
// The inherited TearDown disarms both write hooks and restores the folder's permissions, so a case
// that arms a hook or locks a file does not affect the next case.
class NetlistStubs : public VnTest::NetlistFolder {
protected:
    /// A refusal's messages: the debug notes given, then one error from this library's
    /// utilities; answers the error's line.
    static int ExpectOnlyError(const VnTest::MessageCapture& capture, const std::string& text,
                               const std::vector<std::string>& debugFirst = {}) {
        EXPECT_EQ(capture.Debug(), debugFirst);
        EXPECT_EQ(capture.Errors(), std::vector<std::string>{text});
        // The count is checked before back() is read, so an empty capture is never indexed. A
        // wrong count returns -1 instead of a line, and the set-size checks in the callers then
        // see a value that no real message has.
        if (capture.Messages().size() != debugFirst.size() + 1) {
            ADD_FAILURE() << capture.Messages().size() << " messages";
            return -1;
        }
        const Port::Message& message = capture.Messages().back();
        EXPECT_EQ(message.severity, Port::Severity::Error);
        EXPECT_EQ(message.domain, "Venlomer");
        EXPECT_EQ(message.unit, "../s/Utilities");
        EXPECT_EQ(message.revision, "$Revision: 1.3 $");
        EXPECT_GT(message.line, 0);
        // This is the source line in the utilities unit that raised the error. Tests gather these
        // lines into a set: one element means one reporting site, and N elements mean N separate
        // sites.
        return message.line;
    }

    // Requires that the capture holds exactly one message and that it is this debug note, so a
    // refusal that also raised an error does not pass.
    static void ExpectOnlyDebug(const VnTest::MessageCapture& capture, const std::string& text) {
        EXPECT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.Debug(), std::vector<std::string>{text});
    }

    /// Runs CreateNGCFromNGD on an NGD made from `designs` and expects the refusal
    /// "The ngd file \"<ngd>\" <what>", and no stub.
    int ExpectRefusal(const std::vector<DesignSpec>& designs, const std::string& what,
                      const std::vector<std::string>& debugFirst = {}) {
        const std::string ngd = PathOf("in.ngd");
        const std::string ngc = PathOf("out.ngc");
        // The same path is reused on every call within one test, so the old NGD is removed before
        // a new one is written from `designs`.
        std::filesystem::remove(ngd);
        WriteNetlist(ngd, designs);
        VnTest::MessageCapture capture;
        EXPECT_FALSE(Utilities::CreateNGCFromNGD(ngd.c_str(), ngc.c_str()));
        // A refusal must leave no stub at all, because a stub's existence alone makes a later call
        // report success.
        EXPECT_FALSE(std::filesystem::exists(ngc));
        return ExpectOnlyError(capture, "The ngd file \"" + ngd + "\" " + what, debugFirst);
    }
};

} // namespace

// If either path is empty, the call returns false with only a debug note. The final folder listing
// shows that nothing was created next to good.ngd.
TEST_F(NetlistStubs, MissingArgumentsAreADebugNoteAndFalse) {
    const std::string ngd = PathOf("good.ngd");
    WriteNetlist(ngd, {GoodDesign()});
    const std::pair<std::string, std::string> cases[] = {
        {ngd, ""}, {"", PathOf("out.ngc")}, {"", ""}};
    for (const auto& [in, out] : cases) {
        VnTest::MessageCapture capture;
        EXPECT_FALSE(Utilities::CreateNGCFromNGD(in.c_str(), out.c_str()));
        ExpectOnlyDebug(capture, "No ngd or ngc file specified.\n");
    }
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"good.ngd"});
}

// The NGD named here does not exist, so success can only come from the existence check on the NGC.
// The stub's bytes and the folder listing prove that it was left untouched.
TEST_F(NetlistStubs, AnExistingStubCountsAsDoneWithoutLookingAtTheNgd) {
    const std::string ngc = PathOf("out.ngc");
    WriteFile(ngc, "an old stub");
    VnTest::MessageCapture capture;
    EXPECT_TRUE(Utilities::CreateNGCFromNGD(PathOf("missing.ngd").c_str(), ngc.c_str()));
    ExpectOnlyDebug(capture, "Specified ngc file " + ngc + " exists.\n");
    EXPECT_EQ(VnTest::ReadFile(ngc), "an old stub");
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"out.ngc"});
}

TEST_F(NetlistStubs, EveryFileThatIsNoReadableNgdIsRefusedByName) {
    const std::string ngc = PathOf("out.ngc");
    const std::string missing = PathOf("missing.ngd");
    const std::string text = PathOf("text.ngd");
    WriteFile(text, "design D\n");
    const std::string stub = PathOf("stub.ngc");
    WriteNetlist(stub, {GoodDesign()}, false);
    const std::string old = PathOf("old.ngd");
    WriteNetlist(old, {GoodDesign()});
    // Writing 1 into the format record makes an otherwise valid NGD look like an older format,
    // which is the "obsolete" case.
    ExecSql(old, "UPDATE nmod_format SET version = 1");
    const std::string loop = PathOf("loop.ngd");
    // The link points to itself, so resolving it fails with a loop error instead of "not found".
    // That is why this file gets the "unknown error" wording.
    std::filesystem::create_symlink(loop, loop);
    // Names holding format directives are printed as they are.
    const std::string missingPercent = PathOf("%n%s%x%n.ngd");
    const std::string textPercent = PathOf("%s%s%s%n.ngd");
    WriteFile(textPercent, "text");

    // Each case pairs a path with the whole expected error. The inputs are: a missing file, plain
    // text, a valid netlist written as a non-NGD, the folder itself, the obsolete NGD, the
    // self-link, and two names containing percent signs.
    const std::pair<std::string, std::string> cases[] = {
        {missing, "The ngd file \"" + missing + "\" was not found \n"},
        {text, "The file " + text + " is not an ngd file \n"},
        {stub, "The file " + stub + " is not an ngd file \n"},
        {m_folder.string(), "The file " + m_folder.string() + " is not an ngd file \n"},
        {old, "The ngd file \"" + old + "\" is obsolete \n"},
        {loop, "An unknown error was returned reading the file \"" + loop + "\" \n"},
        {missingPercent, "The ngd file \"" + missingPercent + "\" was not found \n"},
        {textPercent, "The file " + textPercent + " is not an ngd file \n"},
    };
    std::set<int> lines;
    for (const auto& [ngd, error] : cases) {
        SCOPED_TRACE(ngd);
        VnTest::MessageCapture capture;
        EXPECT_FALSE(Utilities::CreateNGCFromNGD(ngd.c_str(), ngc.c_str()));
        lines.insert(ExpectOnlyError(capture, error));
        EXPECT_FALSE(std::filesystem::exists(ngc));
    }
    EXPECT_EQ(lines.size(), 1u) << "one place reports every status of the file check";
}

TEST_F(NetlistStubs, AnNgdThatMayNotBeReadIsRefusedByName) {
    // Root bypasses the mode bits, so chmod 0 would not cause a read failure and the expected
    // message would never appear.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: permissions do not keep root from reading";
    }
    const std::string ngd = PathOf("locked.ngd");
    WriteNetlist(ngd, {GoodDesign()});
    // Mode 0 takes away every permission from the file. TearDown restores the folder's permissions
    // only.
    ASSERT_EQ(::chmod(ngd.c_str(), 0), 0);
    VnTest::MessageCapture capture;
    EXPECT_FALSE(Utilities::CreateNGCFromNGD(ngd.c_str(), PathOf("out.ngc").c_str()));
    ExpectOnlyError(capture,
                    "The file \"" + ngd + "\" cannot be read. Please check the file permission \n");
}

TEST_F(NetlistStubs, ADamagedNgdIsNotQdbReadable) {
    const std::string ngd = PathOf("damaged.ngd");
    // BulkyDesign adds 200 properties of 100 bytes each, which pushes the file past the four
    // 4096-byte pages that DamageLastPage requires before it overwrites the last page.
    WriteNetlist(ngd, {VnTest::BulkyDesign()});
    VnTest::DamageLastPage(ngd);

    VnTest::MessageCapture capture;
    EXPECT_FALSE(Utilities::CreateNGCFromNGD(ngd.c_str(), PathOf("out.ngc").c_str()));
    // The format record sits outside the damaged page, so the file passes the type checks and
    // fails only when its contents are read.
    ExpectOnlyError(capture, "The ngd file \"" + ngd + "\" is not QDB readable\n");
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.ngc")));
}

TEST_F(NetlistStubs, AnNgdWithoutOneCompleteDesignIsRefusedByName) {
    std::set<int> lines;
    lines.insert(
        ExpectRefusal({GoodDesign("D1"), GoodDesign("D2")}, "contains more than one design\n"));
    lines.insert(ExpectRefusal({}, "does not contain a design\n"));
    // The only view is SOURCE, so no EXPANDED view exists even though PART and a block are
    // present.
    lines.insert(ExpectRefusal({{"D", {{"SOURCE", {{"PART", "P"}}, "B"}}}},
                               "does not contain an EXPANDED view\n"));
    // The EXPANDED view has a property, but none of them is named PART.
    lines.insert(
        ExpectRefusal({{"D", {{"EXPANDED", {{"NOTPART", "P"}}, "B"}}}}, "does not name a part\n"));
    // The part is announced before the block is looked for.
    lines.insert(ExpectRefusal({{"D", {{"EXPANDED", {{"PART", "xc-pkg"}}, ""}}}},
                               "does not contain a ROOT block\n",
                               {"Parttype Databook format: xc-pkg\n"}));
    // The five refusals must come from five distinct lines. Because ExpectOnlyError returns -1 on
    // a wrong message count, a mismatch shows up here as well.
    EXPECT_EQ(lines.size(), 5u) << "each refusal is reported from a place of its own";
}

// The names hold format directives: they are printed and stored as they are.
TEST_F(NetlistStubs, AGoodNgdGivesAStubWithItsDesignPartAndRootBlock) {
    // Every name carries printf directives: the NGD, design, part, block and NGC. Any of them
    // passed as a format string would print or store something different.
    const std::string ngd = PathOf("100%n.ngd");
    DesignSpec design = GoodDesign("top_%n%s", "ice40hx8k-%s%n", "%x_root");
    // This SOURCE view has its own part and block. The stub must take its values from the EXPANDED
    // view, never from this one.
    design.views.push_back({"SOURCE", {{"PART", "other"}}, "other_root"});
    // The EXPANDED view is marked PHYSICAL, while the stub's view must read LOGICAL (checked
    // below), which shows that the stub sets its own VIEW_TYPE.
    design.views[0].properties.emplace_back("VIEW_TYPE", "PHYSICAL");
    WriteNetlist(ngd, {design});
    const std::string ngdBytes = VnTest::ReadFile(ngd);
    const std::string ngc = PathOf("%s%n.ngc");

    VnTest::MessageCapture capture;
    EXPECT_TRUE(Utilities::CreateNGCFromNGD(ngd.c_str(), ngc.c_str()));
    EXPECT_EQ(capture.Debug(),
              std::vector<std::string>{"Parttype Databook format: ice40hx8k-%s%n\n"});
    EXPECT_TRUE(capture.Errors().empty());
    EXPECT_EQ(VnTest::ReadFile(ngd), ngdBytes) << "the NGD is only read";
    // Entries are listed in sorted order, and '%' (0x25) sorts before '1' (0x31), so the NGC comes
    // first.
    EXPECT_EQ(FolderContents(), (std::vector<std::string>{"%s%n.ngc", "100%n.ngd"}));

    const auto stub = ReadNetlist(ngc);
    ASSERT_NE(stub, nullptr);
    // The stub is a non-NGD model with fixed model and tool names. Its tool version matches the
    // revision text in the utilities' error messages.
    EXPECT_FALSE(stub->IsNgd());
    EXPECT_STREQ(stub->GetModelName(), "STE_VARO_DUMMY_NGC_MODEL");
    EXPECT_STREQ(stub->GetToolName(), "STE_VARO");
    EXPECT_STREQ(stub->GetToolVersion(), "$Revision: 1.3 $");
    ASSERT_EQ(stub->GetDesignMgr()->GetNumDesigns(), 1u);
    auto designs = stub->GetDesignMgr()->GetDesignItr();
    Nmod_Design* read = designs.Current();
    EXPECT_STREQ(read->GetName(), "top_%n%s");
    // Exactly one view survives, and it is named SOURCE even though the values came from EXPANDED.
    // It holds only PART and VIEW_TYPE, and its root block has type 0.
    ASSERT_EQ(read->GetViewItr().GetCount(), 1u);
    Nmod_View* view = read->GetViewByName("SOURCE");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetNumProperties(), 2u);
    EXPECT_STREQ(view->GetPropertyString("VIEW_TYPE"), "LOGICAL");
    EXPECT_STREQ(view->GetPropertyString("PART"), "ice40hx8k-%s%n");
    ASSERT_NE(view->GetBlock(), nullptr);
    EXPECT_STREQ(view->GetBlock()->GetName(), "%x_root");
    EXPECT_EQ(view->GetBlock()->GetType(), 0u);

    // Asked again, the stub is there and stays as it is.
    const std::string stubBytes = VnTest::ReadFile(ngc);
    VnTest::MessageCapture exists;
    // The second call takes the early-exit path seen in AnExistingStubCountsAsDone, and the bytes
    // show that nothing was rewritten.
    EXPECT_TRUE(Utilities::CreateNGCFromNGD(ngd.c_str(), ngc.c_str()));
    ExpectOnlyDebug(exists, "Specified ngc file " + ngc + " exists.\n");
    EXPECT_EQ(VnTest::ReadFile(ngc), stubBytes);
}

TEST_F(NetlistStubs, ReadFailuresOfTheNgdReachTheCaller) {
    const std::string ngd = PathOf("orphan.ngd");
    WriteNetlist(ngd, {GoodDesign()});
    // With foreign keys off, the design rows can be deleted while the rows that refer to them stay
    // behind. Reading that file throws an exception, and the call passes it on instead of
    // returning false.
    ExecSql(ngd, "PRAGMA foreign_keys = OFF; DELETE FROM nmod_design;");
    EXPECT_THROW(Utilities::CreateNGCFromNGD(ngd.c_str(), PathOf("out.ngc").c_str()),
                 Nmod_Exception::Base);
    EXPECT_FALSE(std::filesystem::exists(PathOf("out.ngc")));
}

TEST_F(NetlistStubs, CreateNgcWritesTheFourTextsAndNeverReplacesAFile) {
    const std::string ngc = PathOf("direct.ngc");
    EXPECT_TRUE(Utilities::CreateNGC(ngc.c_str(), "D", "P", "B"));
    const auto stub = ReadNetlist(ngc);
    Nmod_View* view = stub->GetDesignMgr()->GetDesignByName("D")->GetViewByName("SOURCE");
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetPropertyString("PART"), "P");
    EXPECT_STREQ(view->GetBlock()->GetName(), "B");

    const std::string kept = PathOf("kept.ngc");
    WriteFile(kept, "someone else's");
    VnTest::MessageCapture capture;
    // CreateNGC does not stop at an existing file the way CreateNGCFromNGD does. It reports one
    // error, returns false and keeps the file's bytes.
    EXPECT_FALSE(Utilities::CreateNGC(kept.c_str(), "D", "P", "B"));
    EXPECT_EQ(capture.Errors().size(), 1u);
    EXPECT_EQ(VnTest::ReadFile(kept), "someone else's");

    VnTest::MessageCapture missingFolder;
    EXPECT_FALSE(Utilities::CreateNGC(PathOf("none/x.ngc").c_str(), "D", "P", "B"));
    ASSERT_EQ(missingFolder.Errors().size(), 1u);
    // The missing parent folder is reported by the model library's own domain, not by the
    // utilities.
    EXPECT_EQ(missingFolder.Messages()[0].domain, "Nmod");
    // An empty path is refused as well; its messages are not checked.
    EXPECT_FALSE(Utilities::CreateNGC("", "D", "P", "B"));
}

TEST_F(NetlistStubs, ALinkPlantedUnderTheStubsNameIsNeitherFollowedNorReplaced) {
    const std::string victim = PathOf("victim.txt");
    WriteFile(victim, "the planter's target");
    const std::string toFile = PathOf("to-file.ngc");
    std::filesystem::create_symlink(victim, toFile);
    // A link to nothing would create the file it names if the write followed it.
    const std::string toNothing = PathOf("to-nothing.ngc");
    // This link names a file that does not exist. created.txt missing from the final listing shows
    // that the write never went through the link.
    std::filesystem::create_symlink(PathOf("created.txt"), toNothing);

    for (const std::string& ngc : {toFile, toNothing}) {
        SCOPED_TRACE(ngc);
        VnTest::MessageCapture capture;
        EXPECT_FALSE(Utilities::CreateNGC(ngc.c_str(), "D", "P", "B"));
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_NE(capture.Errors()[0].find("exists already"), std::string::npos)
            << capture.Errors()[0];
        // Each name must still be the link afterward, so the link was neither replaced nor
        // removed.
        EXPECT_TRUE(std::filesystem::is_symlink(ngc));
    }
    EXPECT_EQ(VnTest::ReadFile(victim), "the planter's target");
    EXPECT_EQ(FolderContents(),
              (std::vector<std::string>{"to-file.ngc", "to-nothing.ngc", "victim.txt"}))
        << "no temporary is left and nothing is created through a link";
}

TEST_F(NetlistStubs, AStubThatFailsWhileBeingWrittenLeavesNoFile) {
    const std::string ngc = PathOf("top.ngc");
    // Each pass arms the write hook with one step number and counts the calls that fail. The loop
    // ends on the first pass whose call succeeds; TearDown's FailWriteStep(-1) disarms the hook.
    long failures = 0;
    for (long step = 0;; ++step) {
        // Limits the search to 100 steps, so a hook that never lets the write through fails the
        // test instead of looping forever.
        ASSERT_LT(step, 100) << "the stub was never written";
        SCOPED_TRACE("failing step " + std::to_string(step));
        Nmod_Testing::FailWriteStep(step);
        VnTest::MessageCapture capture;
        if (Utilities::CreateNGC(ngc.c_str(), "D", "P", "B")) {
            EXPECT_TRUE(capture.Errors().empty());
            break;
        }
        ++failures;
        EXPECT_EQ(capture.Errors().size(), 1u);
        // After every failed step the folder must be empty: no partial stub and no private
        // temporary file.
        EXPECT_TRUE(FolderContents().empty()) << "a stub left behind would later pass as done";
    }
    // At least 8 distinct steps must have been failed before the first success, so the cases cover
    // more than one or two early steps.
    EXPECT_GE(failures, 8);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"top.ngc"});
    EXPECT_EQ(ReadNetlist(ngc)->GetDesignMgr()->GetNumDesigns(), 1u);
}

TEST_F(NetlistStubs, OfWritersRacingForOneNameOnlyTheOneWhoseStubLandedSucceeds) {
    // Errors of the losers are counted, not printed; the sink may be called from every
    // thread at once.
    std::mutex sinkMutex;
    int errors = 0;
    // The test's own sink replaces the previous one and is put back after the rounds.
    Port::MessageSink previous = Port::SetMessageSink([&](const Port::Message& message) {
        const std::lock_guard<std::mutex> lock(sinkMutex);
        errors += message.severity == Port::Severity::Error ? 1 : 0;
    });
    constexpr int kWriters = 8;
    constexpr int kRounds = 25;
    int lateLosers = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string ngc = PathOf("race" + std::to_string(round) + ".ngc");
        std::mutex startMutex;
        std::condition_variable start;
        bool go = false;
        // Each thread writes only its own slot. The slots are read only after every join, so they
        // need no lock.
        bool results[kWriters] = {};
        std::vector<std::thread> writers;
        for (int i = 0; i < kWriters; ++i) {
            writers.emplace_back([&, i] {
                {
                    std::unique_lock<std::mutex> lock(startMutex);
                    // All eight writers wait on `go` and are then released together by notify_all,
                    // which maximises their overlap on the single name.
                    start.wait(lock, [&] { return go; });
                }
                const std::string design = "design" + std::to_string(i);
                results[i] = Utilities::CreateNGC(ngc.c_str(), design.c_str(), "P", "B");
            });
        }
        {
            const std::lock_guard<std::mutex> lock(startMutex);
            go = true;
        }
        start.notify_all();
        for (auto& writer : writers) {
            writer.join();
        }
        std::vector<int> winners;
        for (int i = 0; i < kWriters; ++i) {
            if (results[i]) {
                winners.push_back(i);
            }
        }
        // Only one call may return true. The file must then hold that writer's design, named after
        // its index, such as "design3" for i = 3.
        ASSERT_EQ(winners.size(), 1u) << "exactly one writer's stub is in the file";
        const auto stub = ReadNetlist(ngc);
        ASSERT_EQ(stub->GetDesignMgr()->GetNumDesigns(), 1u);
        EXPECT_STREQ(stub->GetDesignMgr()->GetDesignItr().Current()->GetName(),
                     ("design" + std::to_string(winners[0])).c_str());
        // Losers that got past the existence check found the name taken only at the end.
        const std::lock_guard<std::mutex> lock(sinkMutex);
        // Errors are summed over all rounds and reset for the next round. The total is only
        // recorded below, not asserted, because it varies from run to run.
        lateLosers += errors;
        errors = 0;
    }
    Port::SetMessageSink(std::move(previous));
    // One file remains per round, 25 in all, so no temporary file survived any round.
    EXPECT_EQ(FolderContents().size(), static_cast<size_t>(kRounds)) << "no private file is left";
    RecordProperty("losers", lateLosers);
}

TEST_F(NetlistStubs, AStubOfAnotherWriterThatLandsFirstIsNoSuccess) {
    // Both writers passed the check for an existing file; the other one's stub lands
    // while this one is finishing.
    Nmod_Testing::BeforeMoveIntoPlace([](const char* finalPath) {
        // The hook disarms itself first, so the nested CreateNGC does not trigger it again. That
        // nested call then places "theirs" at the final path before our own stub is moved into
        // place.
        Nmod_Testing::BeforeMoveIntoPlace(nullptr);
        ASSERT_TRUE(Utilities::CreateNGC(finalPath, "theirs", "P2", "B2"));
    });
    const std::string ngc = PathOf("top.ngc");
    VnTest::MessageCapture capture;
    const bool ours = Utilities::CreateNGC(ngc.c_str(), "ours", "P", "B");
    // Disarms the hook again in case it never ran, so a stale callback cannot fire in later steps.
    Nmod_Testing::BeforeMoveIntoPlace(nullptr);
    EXPECT_FALSE(ours) << "the file holds another writer's design";
    EXPECT_EQ(capture.Errors().size(), 1u) << "the loser says why";
    EXPECT_STREQ(ReadNetlist(ngc)->GetDesignMgr()->GetDesignItr().Current()->GetName(), "theirs");
    // Our own temporary file must be gone as well, leaving only the other writer's stub.
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"top.ngc"});
}
