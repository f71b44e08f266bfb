//===-- tests/netlist/DesignModelTest.cpp - netlist files told apart, read, written whole -===//
//
// The design-model library: telling netlist files apart, reading them back, and writing
// them all or nothing.
//
//===------------------------------------------------------------------------------===//
#include "MessageCapture.h"
#include "NetlistFiles.h"
#include "Slots.h"

#include "designmodel/Nhlp_PartAnno.h"
#include "designmodel/Nmod_Exception.h"
#include "devdata/PM_PIC.h"

#include <sys/stat.h>

#include <stdexcept>

using VnTest::BulkyDesign;
using VnTest::DamageLastPage;
using VnTest::DesignSpec;
using VnTest::ExecSql;
using VnTest::GoodDesign;
using VnTest::ReadNetlist;
using VnTest::WriteFile;
using VnTest::WriteNetlist;

namespace {

// Fixture for every netlist test below. The folder, PathOf, m_folder and FolderContents come from
// VnTest::NetlistFolder. This class adds only Outside, which builds a file by plain SQL instead of
// through Nmod_Model. That lets the reader be fed rows and value types that its own writer never
// produces.
class NetlistFiles : public VnTest::NetlistFolder {
protected:
    /// A file written as another program would, without STRICT tables (every column takes
    /// any type of value): the format record, then `rows`.
    std::string Outside(const std::string& name, const std::string& rows) {
        // The file lands in the fixture's folder, so FolderContents and the cleanup cover it like
        // any file the model writes.
        std::string path = PathOf(name);
        ExecSql(path, VnTest::kOutsideSchema);
        // The version comes from Nmod_Model::kFormatVersion, so the record matches what the reader
        // accepts, and the three trailing values are just short text. The caller's `rows` are
        // appended to the same SQL text, so its INSERTs and UPDATEs run after the record exists
        // and can change it as well as add to it.
        ExecSql(path, ("INSERT INTO nmod_format VALUES (1, 'NGD', " +
                       std::to_string(Nmod_Model::kFormatVersion) + ", 'm', 't', 'v');" + rows)
                          .c_str());
        return path;
    }
};

} // namespace

TEST_F(NetlistFiles, CanReadTellsEveryKindOfFileApart) {
    // Our own files, as written and with the format record changed after.
    const std::pair<const char*, Nhlp_FileConv::FileStatus> records[] = {
        {"", Nhlp_FileConv::FILE_READABLE},
        {"DELETE FROM nmod_format", Nhlp_FileConv::FILE_NOT_NGD},
        {"UPDATE nmod_format SET version = 1", Nhlp_FileConv::FILE_OBSOLETE},
        {"UPDATE nmod_format SET version = 3", Nhlp_FileConv::FILE_NOT_NGD},
    };
    // Each case gets a file of its own, so a change made for one row of the table never carries
    // into the next.
    int serial = 0;
    for (const auto& [change, status] : records) {
        SCOPED_TRACE(change);
        const std::string path = PathOf("ours" + std::to_string(serial++) + ".ngd");
        // Each file starts as a good netlist; the change below alters only its format record. The
        // first row is the file exactly as written. Version 1 reads as obsolete, while version 3
        // reads as not NGD at all, so a newer format is never taken for an older one.
        WriteNetlist(path, {GoodDesign()});
        ExecSql(path, change);
        EXPECT_EQ(Nhlp_FileConv::CanRead(path.c_str()), status);
    }

    // Files of other kinds, and names that lead to no file.
    WriteFile(PathOf("text.ngd"), "design D\npart P\n");
    // A zero-length file exists but holds no format record, so it must be told apart from a
    // missing one.
    WriteFile(PathOf("empty.ngd"), "");
    WriteNetlist(PathOf("stub.ngc"), {GoodDesign()}, false);
    ExecSql(PathOf("foreign.db"), "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
    // The link points at itself, so opening it cannot resolve to any file. That case is neither
    // missing nor foreign, and it is expected as FILE_UNKNOWN_ERROR.
    std::filesystem::create_symlink(PathOf("loop.ngd"), PathOf("loop.ngd"));
    // A path that runs through a regular file (ours0.ngd/below.ngd) counts as not found, as does
    // the empty name. The folder itself exists but is not a netlist.
    const std::pair<std::string, Nhlp_FileConv::FileStatus> others[] = {
        {PathOf("missing.ngd"), Nhlp_FileConv::FILE_NOT_FOUND},
        {PathOf("ours0.ngd/below.ngd"), Nhlp_FileConv::FILE_NOT_FOUND},
        {"", Nhlp_FileConv::FILE_NOT_FOUND},
        {m_folder.string(), Nhlp_FileConv::FILE_NOT_NGD},
        {PathOf("text.ngd"), Nhlp_FileConv::FILE_NOT_NGD},
        {PathOf("empty.ngd"), Nhlp_FileConv::FILE_NOT_NGD},
        {PathOf("stub.ngc"), Nhlp_FileConv::FILE_NOT_NGD},
        {PathOf("foreign.db"), Nhlp_FileConv::FILE_NOT_NGD},
        {PathOf("loop.ngd"), Nhlp_FileConv::FILE_UNKNOWN_ERROR},
    };
    for (const auto& [path, status] : others) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Nhlp_FileConv::CanRead(path.c_str()), status);
    }
    // A null path is treated like the empty name: not found, not a crash.
    EXPECT_EQ(Nhlp_FileConv::CanRead(nullptr), Nhlp_FileConv::FILE_NOT_FOUND);
}

TEST_F(NetlistFiles, CanReadReportsAFileItMayNotRead) {
    // Root reads files whatever their mode bits say, so the permission case cannot be produced
    // there.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root: permissions do not keep root from reading";
    }
    const std::string locked = PathOf("locked.ngd");
    WriteNetlist(locked, {GoodDesign()});
    // Mode 0 takes every permission away from the file, which is still a complete netlist, so only
    // the permission can make it unreadable.
    ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
    EXPECT_EQ(Nhlp_FileConv::CanRead(locked.c_str()), Nhlp_FileConv::FILE_NO_READ_PERMISSION);
}

TEST_F(NetlistFiles, IntegrityCheckFindsDamageThatTheFormatRecordHides) {
    const std::string good = PathOf("good.ngd");
    // A bulky design makes the file span enough pages that damaging the last one hits data rather
    // than the header and format record.
    WriteNetlist(good, {BulkyDesign()});
    EXPECT_TRUE(Nmod_Model::IsQdbReadable(good.c_str()));

    const std::string damaged = PathOf("damaged.ngd");
    WriteNetlist(damaged, {BulkyDesign()});
    DamageLastPage(damaged);
    // CanRead looks only at the format record, which survives the damage, so it still says
    // readable. The whole-file check on the next line is what finds the damaged page.
    EXPECT_EQ(Nhlp_FileConv::CanRead(damaged.c_str()), Nhlp_FileConv::FILE_READABLE);
    EXPECT_FALSE(Nmod_Model::IsQdbReadable(damaged.c_str()));

    WriteFile(PathOf("text.ngd"), "not a database at all, but long enough to have a header");
    EXPECT_FALSE(Nmod_Model::IsQdbReadable(PathOf("text.ngd").c_str()));
    // A name with no file behind it is simply not readable.
    EXPECT_FALSE(Nmod_Model::IsQdbReadable(PathOf("missing.ngd").c_str()));
    // Checking must not create what it checks.
    EXPECT_FALSE(std::filesystem::exists(PathOf("missing.ngd")));
    // A null path is refused rather than dereferenced.
    EXPECT_FALSE(Nmod_Model::IsQdbReadable(nullptr));
}

TEST_F(NetlistFiles, ReadBackGivesWhatWasWrittenInOrder) {
    const std::string path = PathOf("two.ngd");
    {
        // Model name, tool name and tool version given here are read back below through
        // GetModelName, GetToolName and GetToolVersion.
        Nmod_Model model("top", "mytool", "4.2", false);
        model.Create(path.c_str(), true, false);
        model.CreateTxn("build", Nmod_Txn::NMOD_TXN_UPDATE);
        // zeta is created before alpha, and the read-back below yields zeta first, so designs keep
        // their creation order rather than being sorted by name.
        Nmod_Design* second = model.GetDesignMgr()->CreateDesign("zeta");
        Nmod_Design* first = model.GetDesignMgr()->CreateDesign("alpha");
        Nmod_View* view = first->CreateView("EXPANDED", true);
        // PART is set twice, with "note" in between. The read-back finds two properties, and PART
        // holds the later value, so setting a name again replaces it in place.
        view->CreatePropertyString("PART", "old");
        // Quotes and a printf-style "%s" must come back byte for byte, showing the value is stored
        // and read as data, never as a format.
        view->CreatePropertyString("note", "it's \"quoted\" and %s");
        view->CreatePropertyString("PART", "ice40hx8k-ct256");
        view->CreateBlock("root", 7);
        // With false as the second argument, asking again for an existing view name hands back
        // that view. With true, the same request is refused (see MisuseIsRefusedWithUsageErrors).
        EXPECT_EQ(first->CreateView("EXPANDED", false), view);
        second->CreateView("SOURCE", true);
    }
    const auto model = ReadNetlist(path);
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->GetModelName(), "top");
    EXPECT_STREQ(model->GetToolName(), "mytool");
    EXPECT_STREQ(model->GetToolVersion(), "4.2");
    EXPECT_TRUE(model->IsNgd());
    ASSERT_NE(model->GetTxn(), nullptr);
    // The model was built under an UPDATE transaction, yet a model read back carries a read-only
    // one.
    EXPECT_EQ(model->GetTxn()->GetType(), Nmod_Txn::NMOD_TXN_READ_ONLY);

    auto designs = model->GetDesignMgr()->GetDesignItr();
    ASSERT_EQ(designs.GetCount(), 2u);
    EXPECT_STREQ((*designs)->GetName(), "zeta");
    designs.Next();
    Nmod_Design* alpha = designs.Current();
    EXPECT_STREQ(alpha->GetName(), "alpha");
    designs.Next();
    EXPECT_TRUE(designs.IsEnd());
    // Once the iterator has passed the last design, Current gives null rather than a stale
    // pointer.
    EXPECT_EQ(designs.Current(), nullptr);

    Nmod_View* view = alpha->GetViewByName("EXPANDED");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetNumProperties(), 2u);
    EXPECT_STREQ(view->GetPropertyString("PART"), "ice40hx8k-ct256");
    EXPECT_STREQ(view->GetPropertyString("note"), "it's \"quoted\" and %s");
    // Property names are matched case-sensitively: "part" does not find "PART".
    EXPECT_EQ(view->GetPropertyString("part"), nullptr);
    ASSERT_NE(view->GetBlock(), nullptr);
    EXPECT_STREQ(view->GetBlock()->GetName(), "root");
    EXPECT_EQ(view->GetBlock()->GetType(), 7u);
    EXPECT_EQ(alpha->GetViewByName("SOURCE"), nullptr);
    // zeta's SOURCE view was created without a block, and it reads back with none.
    EXPECT_EQ(model->GetDesignMgr()->GetDesignByName("zeta")->GetViewByName("SOURCE")->GetBlock(),
              nullptr);

    // Nhlp_PartAnno resolves the view's PART property to device data, whose databook name is that
    // same string. A null view, or a view without PART, yields no device data.
    Nhlp_PartAnno part(view);
    ASSERT_NE(part.GetPmPic(), nullptr);
    EXPECT_EQ(part.GetPmPic()->getDatabookName(), "ice40hx8k-ct256");
    EXPECT_EQ(Nhlp_PartAnno(nullptr).GetPmPic(), nullptr);
    Nmod_View* noPart = model->GetDesignMgr()->GetDesignByName("zeta")->GetViewByName("SOURCE");
    EXPECT_EQ(Nhlp_PartAnno(noPart).GetPmPic(), nullptr);
}

TEST_F(NetlistFiles, ReadingRefusesWhatItCannotReadAndHandsOutNothing) {
    WriteFile(PathOf("text.ngd"), "design D\n");
    Nmod_Model* model = nullptr;
    Nmod_Txn* txn = nullptr;
    try {
        // model and txn are out-parameters. The checks after the try show that a refused read
        // leaves both null.
        Nhlp_FileConv::ReadAsNmod(PathOf("text.ngd").c_str(), model, txn, false);
        ADD_FAILURE() << "a text file was read as a netlist";
    } catch (const Nmod_Exception::Database& e) {
        // The engine's own words reach the caller.
        EXPECT_NE(std::string(e.what()).find("file is not a database"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("text.ngd"), std::string::npos) << e.what();
    }
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(txn, nullptr);

    const std::string orphan = PathOf("orphan.ngd");
    WriteNetlist(orphan, {GoodDesign()});
    // Foreign keys are switched off only for this statement, so the designs can be deleted while
    // their views remain. The reader must then refuse the views that have no owner as a Format
    // error.
    ExecSql(orphan, "PRAGMA foreign_keys = OFF; DELETE FROM nmod_design;");
    EXPECT_THROW(Nhlp_FileConv::ReadAsNmod(orphan.c_str(), model, txn, false),
                 Nmod_Exception::Format);

    const std::string damaged = PathOf("damaged.ngd");
    WriteNetlist(damaged, {BulkyDesign()});
    DamageLastPage(damaged);
    // The damaged file from the integrity test is refused here as some Nmod_Exception, with the
    // last argument set to true.
    EXPECT_THROW(Nhlp_FileConv::ReadAsNmod(damaged.c_str(), model, txn, true),
                 Nmod_Exception::Base);
    // A missing file is an engine-level Database error, and reading does not create the file.
    EXPECT_THROW(Nhlp_FileConv::ReadAsNmod(PathOf("missing.ngd").c_str(), model, txn, false),
                 Nmod_Exception::Database);
    EXPECT_EQ(model, nullptr);
    EXPECT_FALSE(std::filesystem::exists(PathOf("missing.ngd")));
}

TEST_F(NetlistFiles, AFileNamedLikeAnEngineUriIsAPlainFile) {
    const std::string name = "file:x.ngd?mode=memory";
    const auto previous = std::filesystem::current_path();
    // The working folder is changed so that the URI-like string is used as a relative file name
    // exactly as given.
    std::filesystem::current_path(m_folder);
    WriteNetlist(name, {GoodDesign()});
    const auto model = ReadNetlist(name);
    // The previous folder is restored before any ASSERT can return early, so a failure here cannot
    // leave later tests in the wrong folder.
    std::filesystem::current_path(previous);
    // A file with the literal name exists in the folder, so the name was not taken as an engine
    // URI (an in-memory database would leave no file).
    EXPECT_TRUE(std::filesystem::exists(PathOf(name)));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetDesignMgr()->GetNumDesigns(), 1u);
}

TEST_F(NetlistFiles, EveryFailedWriteStepLeavesNothingBehind) {
    const std::string path = PathOf("top.ngd");
    long failures = 0;
    // Each round fails one more write step. The first round in which nothing fails marks the end
    // of the steps, and that round writes the file checked after the loop.
    for (long step = 0;; ++step) {
        // A bound on the number of rounds, so a writer that never completes fails the test rather
        // than looping forever.
        ASSERT_LT(step, 100) << "writing never finished";
        Nmod_Testing::FailWriteStep(step);
        // A failure in a step the destructor runs cannot throw. It is reported as an error
        // message, which this capture collects.
        VnTest::MessageCapture capture;
        bool thrown = false;
        try {
            WriteNetlist(path, {GoodDesign()});
        } catch (const Nmod_Exception::Database& e) {
            thrown = true;
            EXPECT_EQ(e.GetCode(), SQLITE_FULL);
        }
        // Neither an exception nor a reported error means the injected step lies past the last
        // real one, so writing completed.
        if (!thrown && capture.Errors().empty()) {
            break; // the chosen step lies beyond the last one
        }
        ++failures;
        SCOPED_TRACE("failing step " + std::to_string(step));
        // Steps inside the destructor cannot throw; they are reported instead.
        EXPECT_TRUE(thrown || capture.Errors().size() == 1u);
        // After any failed step the folder is empty: neither a part-written file nor a private
        // working file is left.
        EXPECT_TRUE(FolderContents().empty());
    }
    // Schema, format record, rows, commit and move together give at least 8 distinct failing
    // steps; fewer would mean some steps go untested.
    EXPECT_GE(failures, 8) << "schema, record, rows, commit and move are all steps";
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(Nhlp_FileConv::CanRead(path.c_str()), Nhlp_FileConv::FILE_READABLE);
}

TEST_F(NetlistFiles, CreateNeverReplacesAFileUnlessAsked) {
    const std::string path = PathOf("top.ngc");
    WriteFile(path, "keep me");
    Nmod_Model refused("m", "t", "v", false);
    // Create with both flags false refuses an existing file, and the file's content is left as it
    // was.
    EXPECT_THROW(refused.Create(path.c_str(), false, false), Nmod_Exception::Usage);
    EXPECT_EQ(VnTest::ReadFile(path), "keep me");

    {
        Nmod_Model model("m", "t", "v", false);
        // With the third flag true the same name is replaced. The folder then holds only top.ngc,
        // so no working file is left beside it.
        model.Create(path.c_str(), false, true);
        model.GetDesignMgr()->CreateDesign("D");
    }
    EXPECT_TRUE(Nmod_Model::IsQdbReadable(path.c_str()));
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"top.ngc"});
}

TEST_F(NetlistFiles, MisuseIsRefusedWithUsageErrors) {
    Nmod_Model unopened("m", "t", "v", false);
    // A model that was never created has a design manager, but creating a design through it is
    // refused.
    EXPECT_THROW(unopened.GetDesignMgr()->CreateDesign("D"), Nmod_Exception::Usage);
    EXPECT_THROW(unopened.Create(nullptr, false, false), Nmod_Exception::Usage);
    EXPECT_THROW(unopened.Create("", false, false), Nmod_Exception::Usage);
    // A model constructed with its last argument true refuses Create.
    EXPECT_THROW(Nmod_Model("m", "t", "v", true).Create(PathOf("x.ngc").c_str(), false, false),
                 Nmod_Exception::Usage);

    Nmod_Model model("m", "t", "v", false);
    model.Create(PathOf("x.ngc").c_str(), false, false);
    // A model is created once; a second Create to another path is refused.
    EXPECT_THROW(model.Create(PathOf("y.ngc").c_str(), false, false), Nmod_Exception::Usage);
    model.CreateTxn("t", Nmod_Txn::NMOD_TXN_UPDATE);
    // Only one transaction at a time. After DeleteTxn there is none, and designs can still be
    // created without one.
    EXPECT_THROW(model.CreateTxn("u", Nmod_Txn::NMOD_TXN_UPDATE), Nmod_Exception::Usage);
    model.DeleteTxn();
    EXPECT_EQ(model.GetTxn(), nullptr);
    Nmod_Design* design = model.GetDesignMgr()->CreateDesign("D");
    EXPECT_THROW(model.GetDesignMgr()->CreateDesign("D"), Nmod_Exception::Usage);
    EXPECT_THROW(model.GetDesignMgr()->CreateDesign(nullptr), Nmod_Exception::Usage);
    Nmod_View* view = design->CreateView("V", true);
    EXPECT_THROW(design->CreateView("V", true), Nmod_Exception::Usage);
    view->CreateBlock("B", 0);
    // A view holds one block; a second block is refused even under another name.
    EXPECT_THROW(view->CreateBlock("C", 0), Nmod_Exception::Usage);
    EXPECT_THROW(view->CreatePropertyString("PART", nullptr), Nmod_Exception::Usage);
    // Close writes the file. The read-back below shows the refused calls left only D, V and B in
    // it.
    model.Close();
    // Refused misuse does not spoil the file.
    const auto read = ReadNetlist(PathOf("x.ngc"));
    EXPECT_EQ(read->GetDesignMgr()->GetNumDesigns(), 1u);
    EXPECT_STREQ(
        read->GetDesignMgr()->GetDesignByName("D")->GetViewByName("V")->GetBlock()->GetName(), "B");
    // A model read from a file refuses additions.
    EXPECT_THROW(read->GetDesignMgr()->CreateDesign("E"), Nmod_Exception::Usage);
}

TEST_F(NetlistFiles, AMissingFolderIsADatabaseErrorWithTheSystemsWords) {
    Nmod_Model model("m", "t", "v", false);
    try {
        // Nothing exists under "no"; the error must carry the system's own wording for a missing
        // path.
        model.Create(PathOf("no/such/folder/top.ngc").c_str(), false, false);
        ADD_FAILURE() << "created a file in a folder that does not exist";
    } catch (const Nmod_Exception::Database& e) {
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
            << e.what();
    }
    // The failed Create leaves nothing in the folder.
    EXPECT_TRUE(FolderContents().empty());
}

TEST(NmodExceptions, ReportIsTheThirdVirtualOperationAndIssuesOneError) {
    // Destructor (two slots), what(), Report(): callers reach Report by its place.
    EXPECT_EQ(VnTest::SlotOf(&Nmod_Exception::Base::Report), 3);
    VnTest::MessageCapture capture;
    const Nmod_Exception::Database error("cannot write \"a%n.ngc\": disk full", 13);
    // The line taken is the one where the exception is constructed. The check on message.line
    // shows that Report gives the construction site, not the place where Report is called.
    const int line = __LINE__ - 1;
    // Report is called through a Base reference, so the Database override is reached by virtual
    // dispatch, as it would be for callers that hold only the base type.
    static_cast<const Nmod_Exception::Base&>(error).Report();
    ASSERT_EQ(capture.Messages().size(), 1u);
    const Port::Message& message = capture.Messages()[0];
    EXPECT_EQ(message.severity, Port::Severity::Error);
    EXPECT_EQ(message.domain, "Nmod");
    // The "%n" reaches the message unchanged, and a newline is added, so the text is never used as
    // a format string.
    EXPECT_EQ(message.text, "cannot write \"a%n.ngc\": disk full\n");
    EXPECT_EQ(message.unit, "../designmodel/DesignModelTest");
    EXPECT_EQ(message.line, line);
}

namespace {

/// Reads `path` and expects a Format refusal whose message holds `words`, with nothing
/// handed out.
void ExpectRefusedAsFormat(const std::string& path, const std::string& words) {
    Nmod_Model* model = nullptr;
    Nmod_Txn* txn = nullptr;
    try {
        Nhlp_FileConv::ReadAsNmod(path.c_str(), model, txn, false);
        ADD_FAILURE() << "read although it holds " << words;
        // This is reached only if the read wrongly succeeded; the model is freed so that even this
        // failure does not leak.
        delete model;
    } catch (const Nmod_Exception::Format& e) {
        EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
    }
    // A refused read hands out neither a model nor a transaction.
    EXPECT_EQ(model, nullptr);
    EXPECT_EQ(txn, nullptr);
}

} // namespace

TEST_F(NetlistFiles, TheLargeNgdWriterThrowsWhereItCannotWriteAWholeFile) {
    // The benchmarks have no test framework to stop them: a file the writer could not
    // finish must be an exception, never a half-written input measured as if whole.
    EXPECT_THROW(VnTest::WriteLargeNgd(PathOf("missing/large.ngd"), 10, 0, 0), std::runtime_error);
    const std::string existing = PathOf("existing.ngd");
    // The arguments are 10 designs, 2 views of one design and 3 properties of one view, small
    // enough to write quickly.
    ASSERT_NO_THROW(VnTest::WriteLargeNgd(existing, 10, 2, 3));
    // Writing over an existing file is refused. The read-back below still finds the 10 designs
    // written first, so the existing file is left as it was.
    EXPECT_THROW(VnTest::WriteLargeNgd(existing, 10, 0, 0), std::runtime_error);
    const auto model = ReadNetlist(existing);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetDesignMgr()->GetNumDesigns(), 10u);
}

TEST_F(NetlistFiles, ALargeNgdIsReadInTimeProportionalToItsSize) {
    // A reader that looked for duplicates by walking what it had read so far would take
    // many minutes here: 100,000 designs, 50,000 views of one design and 50,000
    // properties of one view.
    const std::string path = PathOf("large.ngd");
    // The three counts are designs, views of one design and properties of one view, per the
    // comment above.
    ASSERT_NO_THROW(VnTest::WriteLargeNgd(path, 100000, 50000, 50000));
    // The same names in other owners are no duplicates.
    ExecSql(path, "INSERT INTO nmod_design(id, name) VALUES (200000, 'other');"
                  "INSERT INTO nmod_view(design_id, name) VALUES (200000, 'V0');"
                  "INSERT INTO nmod_view_property VALUES (2, 'N0', 'x');");
    EXPECT_EQ(Nhlp_FileConv::CanRead(path.c_str()), Nhlp_FileConv::FILE_READABLE);
    {
        const auto model = ReadNetlist(path);
        ASSERT_NE(model, nullptr);
        Nmod_DesignMgr* designs = model->GetDesignMgr();
        // 100,000 written designs plus the one added by hand.
        ASSERT_EQ(designs->GetNumDesigns(), 100001u);
        auto order = designs->GetDesignItr();
        EXPECT_STREQ(order.Current()->GetName(), "D0");
        Nmod_Design* first = order.Current();
        EXPECT_EQ(first->GetViewItr().GetCount(), 50001u);
        EXPECT_NE(first->GetViewByName("V49999"), nullptr);
        Nmod_View* wide = first->GetViewByName("EXPANDED");
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(wide->GetNumProperties(), 50001u);
        EXPECT_STREQ(wide->GetPropertyString("N49999"), "v49999");
        Nmod_View* last = designs->GetDesignByName("D99999")->GetViewByName("EXPANDED");
        ASSERT_NE(last, nullptr);
        EXPECT_STREQ(last->GetPropertyString("PART"), "P99999");
        ASSERT_NE(last->GetBlock(), nullptr);
        EXPECT_STREQ(last->GetBlock()->GetName(), "B99999");
    }

    // A duplicate at the very end is still found, in each of the three tables.
    const char* duplicates[][3] = {
        {"nmod_design", "INSERT INTO nmod_design(name) VALUES ('D0')", "design \"D0\" twice"},
        {"nmod_view", "INSERT INTO nmod_view(design_id, name) VALUES (1, 'V0')",
         "view \"V0\" of design \"D0\" twice"},
        {"nmod_view_property", "INSERT INTO nmod_view_property VALUES (1, 'N0', 'again')",
         "property \"N0\" of view \"EXPANDED\" twice"},
    };
    // Each round adds one duplicate row, which lands after every existing row. The read must be
    // refused with the words naming it, and then the row with the largest rowid is deleted, so the
    // next table is tested with only its own duplicate present.
    for (const auto& [table, sql, words] : duplicates) {
        SCOPED_TRACE(sql);
        ExecSql(path, sql);
        ExpectRefusedAsFormat(path, words);
        const std::string undo = std::string("DELETE FROM ") + table +
                                 " WHERE rowid = (SELECT max(rowid) FROM " + table + ")";
        ExecSql(path, undo.c_str());
    }
}

TEST_F(NetlistFiles, ValuesOfAnotherTypeThanTheColumnsAreRefused) {
    // The reader must look at the type of each value.
    const auto outside = [this](const std::string& name, const std::string& changes) {
        return Outside(name, "INSERT INTO nmod_design VALUES (1, 'D');"
                             "INSERT INTO nmod_view VALUES (1, 1, 'EXPANDED');"
                             "INSERT INTO nmod_view_property VALUES (1, 'PART', 'P');"
                             "INSERT INTO nmod_block VALUES (1, 1, 'B', 0);" +
                                 changes);
    };
    // With no extra change the hand-built file reads like one written by the model. This shows
    // that each refusal below comes from its single changed value.
    const std::string good = outside("good.ngd", "");
    EXPECT_EQ(Nhlp_FileConv::CanRead(good.c_str()), Nhlp_FileConv::FILE_READABLE);
    const auto read = ReadNetlist(good);
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetDesignMgr()
                     ->GetDesignByName("D")
                     ->GetViewByName("EXPANDED")
                     ->GetBlock()
                     ->GetName(),
                 "B");

    struct Case {
        const char* change;
        const char* refusal;
        // When true, the change touches the format record, which is all CanRead looks at. CanRead
        // then says not NGD; otherwise it still says readable, and only the full read below
        // refuses.
        bool formatRecord; // CanRead looks at the format record only
    };
    const Case cases[] = {
        {"UPDATE nmod_format SET version = '2abc'", "format version that is not a whole", true},
        {"UPDATE nmod_format SET version = 2.5", "format version that is not a whole", true},
        {"UPDATE nmod_format SET version = CAST('2' AS BLOB)", "format version that is not a whole",
         true},
        {"UPDATE nmod_format SET kind = CAST('NGD' AS BLOB)", "format kind that is not text", true},
        {"UPDATE nmod_format SET tool = x'7474'", "tool name that is not text", false},
        {"UPDATE nmod_design SET name = CAST('D' AS BLOB)", "design name that is not text", false},
        {"UPDATE nmod_view SET design_id = 'one'", "view's design that is not a whole", false},
        {"UPDATE nmod_view SET name = x'4558'", "view name that is not text", false},
        {"UPDATE nmod_view_property SET view_id = 1.5", "property's view that is not a whole",
         false},
        {"UPDATE nmod_view_property SET value = x'50'", "property value that is not text", false},
        {"UPDATE nmod_block SET type = '0x'", "block type that is not a whole", false},
        {"UPDATE nmod_block SET type = -1", "of a type out of range", false},
        {"UPDATE nmod_block SET type = 4294967296", "of a type out of range", false},
        {"UPDATE nmod_block SET name = NULL", "block name with no value", false},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::string path = outside("bad" + std::to_string(serial++) + ".ngd", c.change);
        // For every case the full read is refused with the listed words. A check of the record
        // alone misses the bad values held in other tables.
        EXPECT_EQ(Nhlp_FileConv::CanRead(path.c_str()),
                  c.formatRecord ? Nhlp_FileConv::FILE_NOT_NGD : Nhlp_FileConv::FILE_READABLE);
        ExpectRefusedAsFormat(path, c.refusal);
    }
    // The largest type a block can carry is kept whole.
    const std::string widest = outside("widest.ngd", "UPDATE nmod_block SET type = 4294967295");
    EXPECT_EQ(ReadNetlist(widest)
                  ->GetDesignMgr()
                  ->GetDesignByName("D")
                  ->GetViewByName("EXPANDED")
                  ->GetBlock()
                  ->GetType(),
              4294967295u);
}

TEST_F(NetlistFiles, ANameHoldingANulByteIsRefusedNotCut) {
    const std::pair<const char*, const char*> cases[] = {
        {"UPDATE nmod_design SET name = CAST(x'440078' AS TEXT)", "design name with a NUL"},
        {"UPDATE nmod_view SET name = CAST(x'45585000' AS TEXT)", "view name with a NUL"},
        {"UPDATE nmod_view_property SET name = CAST(x'0050' AS TEXT)", "property name with a NUL"},
        {"UPDATE nmod_view_property SET value = CAST(x'500031' AS TEXT)",
         "property value with a NUL"},
        {"UPDATE nmod_block SET name = CAST(x'420042' AS TEXT)", "block name with a NUL"},
        {"UPDATE nmod_format SET model_name = CAST(x'6d006d' AS TEXT)", "model name with a NUL"},
    };
    int serial = 0;
    for (const auto& [change, refusal] : cases) {
        SCOPED_TRACE(change);
        const std::string path = PathOf("nul" + std::to_string(serial++) + ".ngd");
        // The file comes from the model's writer; the ExecSql below is what puts a NUL inside one
        // text value.
        WriteNetlist(path, {GoodDesign()});
        // Without STRICT checks on, the engine keeps the NUL inside the text.
        ExecSql(path, change);
        // The read is refused by name instead of cutting the text at the NUL and keeping a shorter
        // name.
        ExpectRefusedAsFormat(path, refusal);
    }
}

TEST_F(NetlistFiles, RowsNumberedWithGapsOrFarApartFindTheirOwners) {
    // Writers number rows 1, 2, 3, ..., but another program may leave gaps, start below
    // zero or use ids near the ends of the range: each row must still land under the
    // owner its id names, and a row whose id names no owner in the file is refused by
    // name rather than filed under a guess or dropped.
    const auto outside = [this](const std::string& name, const std::string& more) {
        // Design -3 "low" owns view 9e18 "UP" with Plow and Blow. Design 1e12 "high" owns view
        // -9e18 "DOWN" with Phigh and no block. Design 5 "mid" owns view 2 "MID" with Pmid and
        // Bmid. Rows are matched by id, not by their position.
        return Outside(name, "INSERT INTO nmod_design VALUES (-3, 'low'), (5, 'mid'), "
                             "(1000000000000, 'high');"
                             "INSERT INTO nmod_view VALUES (9000000000000000000, -3, 'UP'), "
                             "(-9000000000000000000, 1000000000000, 'DOWN'), (2, 5, 'MID');"
                             "INSERT INTO nmod_view_property VALUES (2, 'PART', 'Pmid'), "
                             "(-9000000000000000000, 'PART', 'Phigh'), "
                             "(9000000000000000000, 'PART', 'Plow');"
                             "INSERT INTO nmod_block VALUES (1, 2, 'Bmid', 0), "
                             "(2, 9000000000000000000, 'Blow', 0);" +
                                 more);
    };
    const auto model = ReadNetlist(outside("sparse.ngd", ""));
    ASSERT_NE(model, nullptr);
    const struct {
        const char* design;
        const char* view;
        const char* part;
        const char* block;
    } expected[] = {{"low", "UP", "Plow", "Blow"},
                    {"mid", "MID", "Pmid", "Bmid"},
                    {"high", "DOWN", "Phigh", nullptr}};
    for (const auto& [design, view, part, block] : expected) {
        SCOPED_TRACE(design);
        Nmod_Design* owner = model->GetDesignMgr()->GetDesignByName(design);
        ASSERT_NE(owner, nullptr);
        ASSERT_EQ(owner->GetViewItr().GetCount(), 1u);
        Nmod_View* read = owner->GetViewByName(view);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetNumProperties(), 1u);
        EXPECT_STREQ(read->GetPropertyString("PART"), part);
        if (block == nullptr) {
            EXPECT_EQ(read->GetBlock(), nullptr);
        } else {
            ASSERT_NE(read->GetBlock(), nullptr);
            EXPECT_STREQ(read->GetBlock()->GetName(), block);
        }
    }

    // Designs exist only at ids -3, 5 and 1e12, so a view naming design 4 has no owner.
    ExpectRefusedAsFormat(outside("gap-design.ngd", "INSERT INTO nmod_view VALUES (3, 4, 'X')"),
                          "a view of a design it does not hold");
    // Views exist only at ids 9e18, -9e18 and 2, so a property of view 3 has no owner.
    ExpectRefusedAsFormat(outside("gap-view.ngd", "INSERT INTO nmod_view_property VALUES "
                                                  "(3, 'X', 'y')"),
                          "a property of a view it does not hold");
    // The lowest 64-bit id names no view either, and must be refused rather than wrapped or
    // clamped onto some view.
    ExpectRefusedAsFormat(outside("below.ngd", "INSERT INTO nmod_block VALUES (3, "
                                               "-9223372036854775808, 'X', 0)"),
                          "a block of a view it does not hold");
}

namespace {

bool IsWalMode(const std::string& path) {
    const std::string bytes = VnTest::ReadFile(path);
    // At least 20 bytes are needed. The result is true only when the bytes at offsets 18 and 19
    // both equal 2, and the tests use it right after switching the journal mode, to confirm the
    // switch reached the file itself.
    return bytes.size() > 19 && bytes[18] == 2 && bytes[19] == 2;
}

} // namespace

TEST_F(NetlistFiles, AWriteAheadLogNgdIsReadWithoutWritingBesideIt) {
    const std::string ngd = PathOf("wal.ngd");
    WriteNetlist(ngd, {GoodDesign("top", "ice40hx8k-ct256", "root")});
    ExecSql(ngd, "PRAGMA journal_mode = WAL");
    ASSERT_TRUE(IsWalMode(ngd));
    // Before any read, the folder holds only the netlist, so any file that appears later was made
    // by the reader.
    ASSERT_EQ(FolderContents(), std::vector<std::string>{"wal.ngd"});

    // The folder is writable here, so a -wal or -shm file made by any step would show.
    EXPECT_EQ(Nhlp_FileConv::CanRead(ngd.c_str()), Nhlp_FileConv::FILE_READABLE);
    EXPECT_TRUE(Nmod_Model::IsQdbReadable(ngd.c_str()));
    const auto model = ReadNetlist(ngd);
    ASSERT_NE(model, nullptr);
    Nmod_View* view = model->GetDesignMgr()->GetDesignByName("top")->GetViewByName("EXPANDED");
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetPropertyString("PART"), "ice40hx8k-ct256");
    // Checked while the model is still alive, so a log or shared-memory file kept open by the
    // reader would still be there.
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"wal.ngd"})
        << "reading wrote beside the file, even with the model still open";
}

TEST_F(NetlistFiles, AWriteAheadLogNgdInAReadOnlyFolderIsRead) {
    if (::geteuid() == 0) {
        // Root can write into a folder whatever its mode, so mode 0555 would prove nothing there.
        GTEST_SKIP() << "running as root: a folder's permissions do not keep root from writing "
                        "there, so they prove nothing; the test above checks that nothing is "
                        "written beside the file";
    }
    const std::string ngd = PathOf("wal.ngd");
    WriteNetlist(ngd, {GoodDesign()});
    ExecSql(ngd, "PRAGMA journal_mode = WAL");
    // 0555 leaves the folder readable and searchable but not writable, so the reader cannot create
    // anything beside the file.
    ASSERT_EQ(::chmod(m_folder.c_str(), 0555), 0);
    EXPECT_EQ(Nhlp_FileConv::CanRead(ngd.c_str()), Nhlp_FileConv::FILE_READABLE);
    EXPECT_TRUE(Nmod_Model::IsQdbReadable(ngd.c_str()));
    const auto model = ReadNetlist(ngd);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetDesignMgr()->GetNumDesigns(), 1u);
}

TEST_F(NetlistFiles, AnNgdWhoseLastChangesStayInALogBesideItIsRefused) {
    // Copy a file and its log while a writer holds changes in the log only.
    const std::string live = PathOf("live.ngd");
    WriteNetlist(live, {GoodDesign()});
    ExecSql(live, "PRAGMA journal_mode = WAL");
    // This second connection stays open across the copies, so its update sits in the -wal file and
    // not yet in live.ngd.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(live.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(writer, "UPDATE nmod_design SET name = 'renamed'", nullptr, nullptr, nullptr),
        SQLITE_OK);
    const std::string copy = PathOf("copy.ngd");
    std::filesystem::copy_file(live, copy);
    std::filesystem::copy_file(live + "-wal", copy + "-wal");
    // Closing the writer takes the log back into live.ngd. The copy keeps the stale main file and
    // the log holding the rename.
    sqlite3_close(writer);
    ASSERT_GT(std::filesystem::file_size(copy + "-wal"), 0u);
    const std::string log = VnTest::ReadFile(copy + "-wal");

    // The copy's main file lacks changes still held in its log. It is refused outright rather than
    // read without them or merged.
    EXPECT_EQ(Nhlp_FileConv::CanRead(copy.c_str()), Nhlp_FileConv::FILE_NOT_NGD);
    EXPECT_FALSE(Nmod_Model::IsQdbReadable(copy.c_str()));
    ExpectRefusedAsFormat(copy, "never written into it");
    // The copy's log is byte for byte as it was, and no -shm file appears, so the refusal did not
    // touch the log.
    EXPECT_EQ(VnTest::ReadFile(copy + "-wal"), log);
    EXPECT_FALSE(std::filesystem::exists(copy + "-shm"));
    // The writer's own file, its log taken back in when it closed, reads with the change.
    EXPECT_NE(ReadNetlist(live)->GetDesignMgr()->GetDesignByName("renamed"), nullptr);
}

TEST_F(NetlistFiles, AFileAppearsOnlyWhenItsModelIsDoneAndThePlacementIsRecorded) {
    const std::string mine = PathOf("mine.ngc");
    // Starting from true shows that RecordPlacementIn itself resets the flag to false.
    bool placed = true;
    {
        Nmod_Model model("m", "t", "v", false);
        model.RecordPlacementIn(&placed);
        EXPECT_FALSE(placed);
        model.Create(mine.c_str(), false, false);
        model.GetDesignMgr()->CreateDesign("D")->CreateView("SOURCE", true)->CreateBlock("B", 0);
        EXPECT_FALSE(placed) << "nothing is in place before the model is done";
        EXPECT_FALSE(std::filesystem::exists(mine));
        // During writing the folder holds one file under another name. The target name appears
        // only when the model is done.
        EXPECT_EQ(FolderContents().size(), 1u) << "one private file while writing";
    }
    EXPECT_TRUE(placed);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"mine.ngc"});
    EXPECT_TRUE(Nmod_Model::IsQdbReadable(mine.c_str()));

    // Another writer's file under the name: the model keeps out, and says it did.
    const std::string raced = PathOf("raced.ngc");
    {
        VnTest::MessageCapture capture;
        {
            Nmod_Model model("m", "t", "v", false);
            model.RecordPlacementIn(&placed);
            model.Create(raced.c_str(), false, false);
            // A file appears under the target name before the model is done. The model must then
            // leave it alone.
            WriteFile(raced, "first");
        }
        // The destructor cannot throw, so it reports the refusal as exactly one error, and the
        // flag stays false.
        EXPECT_EQ(capture.Errors().size(), 1u);
    }
    EXPECT_FALSE(placed);
    EXPECT_EQ(VnTest::ReadFile(raced), "first");

    // Close finishes early and records it there; the model writes nothing after that.
    const std::string early = PathOf("closed.ngc");
    Nmod_Model closing("m", "t", "v", false);
    closing.RecordPlacementIn(&placed);
    closing.Create(early.c_str(), false, false);
    Nmod_Design* design = closing.GetDesignMgr()->CreateDesign("D");
    closing.Close();
    EXPECT_TRUE(placed);
    EXPECT_TRUE(std::filesystem::exists(early));
    // After Close the model's objects refuse changes, since the file is already in place.
    EXPECT_THROW(design->CreateView("SOURCE", true), Nmod_Exception::Usage);
    // A second Close is allowed and has no effect.
    closing.Close();

    // A model unwound by an exception, or one that never wrote, places nothing.
    try {
        // The exception leaves this scope while the model is mid-write, so its destructor must
        // drop the work instead of placing unwound.ngc.
        Nmod_Model model("m", "t", "v", false);
        model.RecordPlacementIn(&placed);
        model.Create(PathOf("unwound.ngc").c_str(), false, false);
        model.GetDesignMgr()->CreateDesign("D");
        throw std::runtime_error("given up");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(placed);
    {
        Nmod_Model idle("m", "t", "v", false);
        idle.RecordPlacementIn(&placed);
        // This model never called Create, so closing it places nothing.
        idle.Close();
    }
    EXPECT_FALSE(placed);
    // unwound.ngc is absent, and so is any working file; only the three placed files remain.
    EXPECT_EQ(FolderContents(), (std::vector<std::string>{"closed.ngc", "mine.ngc", "raced.ngc"}));
}
