//===-- tests/netlist/NetlistFiles.h - netlist files as our writer and others write them -===//
#pragma once

#include "LargeNgd.h"
#include "TempFiles.h"
#include "designmodel/Nhlp_FileConv.h"
#include "designmodel/Nmod_Model.h"
#include "designmodel/Nmod_Testing.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VnTest {

/// What one view of a fixture holds; an empty block name means no root block.
struct ViewSpec {
    std::string name;
    std::vector<std::pair<std::string, std::string>> properties;
    std::string block;
};

struct DesignSpec {
    std::string name;
    std::vector<ViewSpec> views;
};

/// The usual NGD: design D, an EXPANDED view naming part P with root block B.
inline DesignSpec GoodDesign(const std::string& design = "D", const std::string& part = "P",
                             const std::string& block = "B") {
    return {design, {{"EXPANDED", {{"PART", part}}, block}}};
}

/// Writes a netlist file through the design-model library.
inline void WriteNetlist(const std::string& path, const std::vector<DesignSpec>& designs,
                         bool ngd = true) {
    Nmod_Model model("fixture", "venlomer-tests", "1", false);
    model.Create(path.c_str(), ngd, false);
    model.CreateTxn("fixture", Nmod_Txn::NMOD_TXN_UPDATE);
    for (const auto& designSpec : designs) {
        Nmod_Design* design = model.GetDesignMgr()->CreateDesign(designSpec.name.c_str());
        for (const auto& viewSpec : designSpec.views) {
            Nmod_View* view = design->CreateView(viewSpec.name.c_str(), true);
            for (const auto& [name, value] : viewSpec.properties) {
                view->CreatePropertyString(name.c_str(), value.c_str());
            }
            if (!viewSpec.block.empty()) {
                view->CreateBlock(viewSpec.block.c_str(), 0);
            }
        }
    }
}

/// Runs SQL on a file (made when missing) as an outside program would.
inline void ExecSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    // Test files need no durability, and waiting for the disk only slows the suite.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const std::string words = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << words;
}

inline std::unique_ptr<Nmod_Model> ReadNetlist(const std::string& path) {
    Nmod_Model* model = nullptr;
    Nmod_Txn* txn = nullptr;
    Nhlp_FileConv::ReadAsNmod(path.c_str(), model, txn, true);
    return std::unique_ptr<Nmod_Model>(model);
}

/// A design whose properties fill several pages.
inline DesignSpec BulkyDesign() {
    DesignSpec design = GoodDesign();
    for (int i = 0; i < 200; ++i) {
        design.views[0].properties.emplace_back("P" + std::to_string(i), std::string(100, 'v'));
    }
    return design;
}

/// Overwrites the last page of a database file, which the format record does not use.
inline void DamageLastPage(const std::string& path) {
    std::string bytes = ReadFile(path);
    const size_t pageSize = 4096;
    ASSERT_GT(bytes.size(), 4 * pageSize) << "fixture too small to damage one table only";
    std::fill(bytes.end() - static_cast<std::ptrdiff_t>(pageSize), bytes.end(), '\xFF');
    WriteFile(path, bytes);
}

class NetlistFolder : public ::testing::Test {
protected:
    void TearDown() override {
        Nmod_Testing::FailWriteStep(-1);
        Nmod_Testing::BeforeMoveIntoPlace(nullptr);
        std::error_code ignored; // a case may have left the folder read-only
        std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }

    std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }

    /// The names in the folder, hidden ones included (leftover private files show here).
    std::vector<std::string> FolderContents() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir m_tmp;
    const std::filesystem::path& m_folder = m_tmp.path();
};

} // namespace VnTest
