#include <gtest/gtest.h>

#include <stdexcept>

#include "features/collection_manager/domain/accession_settings_save.h"
#include "features/collection_manager/domain/collection_copy_entry.h"
#include "features/collection_manager/domain/collection_delete_failure.h"
#include "features/collection_manager/domain/collection_mutation_state.h"
#include "features/collection_manager/domain/collection_row_action.h"
#include "features/collection_manager/domain/collection_save_failure.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace collection_entry;

const Json kTemplate = Json::parse(R"({"accessionNumber": "ACC-1", "barcode": "B-1", "copyId": "c1", "id": "i1",
                                       "createdAt": "t", "updated_at": "t", "vendor": "Acme", "status": "Available"})");

}  // namespace

TEST(CollectionCopyEntryTest, ResizingKeepsRowsAndAddsTemplatesWithoutIdentity) {
    const Json two = Json::array({Json{{"accessionNumber", "A"}}, Json{{"accessionNumber", "B"}}});
    const Json four = resizeEntryCopies(two, kTemplate, 4);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0], two[0]);
    EXPECT_EQ(four[1], two[1]);
    EXPECT_EQ(four[3], (Json{{"vendor", "Acme"}, {"status", "Available"}}));

    const Json three = resizeEntryCopies(Json::array(), kTemplate, 3);
    EXPECT_EQ(three[0], kTemplate);
    EXPECT_EQ(three[2], (Json{{"vendor", "Acme"}, {"status", "Available"}}));

    EXPECT_TRUE(resizeEntryCopies(two, kTemplate, 0).empty());
    EXPECT_TRUE(resizeEntryCopies(two, kTemplate, -2).empty());
    EXPECT_EQ(resizeEntryCopies(four, kTemplate, 2), two);
    // A typed count beyond the store's limit builds no more rows than one save takes.
    EXPECT_EQ(resizeEntryCopies(two, kTemplate, 1'000'000'000).size(), 1000u);
}

TEST(CollectionCopyEntryTest, SharedValuesFollowTheRowsThatStillHoldThem) {
    const Json rows = Json::parse(R"([{"barcode": "", "vendor": "Acme"}, {"vendor": " Acme "}, {"vendor": "Own"}])");
    const Json shared = Json{{"vendor", "Acme"}};
    const Json barcode = updateSharedCopyField(rows, shared, "barcode", "B-9", false);
    EXPECT_EQ(barcode[0]["barcode"], "B-9");
    EXPECT_FALSE(barcode[1].contains("barcode"));
    EXPECT_FALSE(barcode[2].contains("barcode"));

    const Json vendor = updateSharedCopyField(rows, shared, "vendor", "Books Ltd", false);
    EXPECT_EQ(vendor[0]["vendor"], "Books Ltd");
    EXPECT_EQ(vendor[1]["vendor"], "Books Ltd");
    EXPECT_EQ(vendor[2]["vendor"], "Own");
    EXPECT_EQ(updateSharedCopyField(rows, shared, "vendor", "Books Ltd", true)[2]["vendor"], "Books Ltd");

    const Json single = updateSharedCopyField(Json::array({Json::object()}), Json::object(), "rfidUid", "R1", false);
    EXPECT_EQ(single[0]["rfidUid"], "R1");
    // A field no row held yet counts as the empty previous value.
    EXPECT_EQ(updateSharedCopyField(rows, shared, "remarks", "new", false)[2]["remarks"], "new");
}

TEST(CollectionCopyEntryTest, ValueComparison) {
    EXPECT_FALSE(copyValueDiffers(" x ", "x"));
    EXPECT_FALSE(copyValueDiffers(nullptr, ""));
    EXPECT_TRUE(copyValueDiffers(5, "5"));
    EXPECT_FALSE(copyValueDiffers(Json::array({1}), Json::array({1})));
}

TEST(CollectionMutationStateTest, RefreshWarningAndDeleteReconciliation) {
    EXPECT_TRUE(shouldShowCollectionRefreshWarning(4, true, 4));
    EXPECT_FALSE(shouldShowCollectionRefreshWarning(5, true, 4));
    EXPECT_FALSE(shouldShowCollectionRefreshWarning(4, false, 4));

    std::vector<std::string> deleted;
    for (int i = 1; i <= 7; ++i) deleted.push_back("d" + std::to_string(i));
    const auto result = reconcileCollectionDelete(50, 7, deleted, {"f1"}, {"s1", "s2"});
    EXPECT_EQ(result.remainingTotal, 43);
    EXPECT_EQ(result.deletedIds, std::set<std::string>(deleted.begin(), deleted.end()));
    EXPECT_EQ(result.retainedSelection, (std::vector<std::string>{"s1", "s2", "f1"}));
    EXPECT_EQ(reconcileCollectionDelete(5, 9, {}, {}, {}).remainingTotal, 0);
    EXPECT_EQ(reconcileCollectionDelete(5, -3, {}, {}, {}).remainingTotal, 5);
}

TEST(CollectionFailureKindsTest, MessagesClassifyAsThePagesExpect) {
    const std::vector<std::pair<std::optional<std::string>, CollectionDeleteFailureKind>> deletes = {
        {"Copy is currently issued", CollectionDeleteFailureKind::issuedItem},
        {"Item has an Active Loan", CollectionDeleteFailureKind::issuedItem},
        {"still CURRENTLY IN CIRCULATION", CollectionDeleteFailureKind::issuedItem},
        {std::nullopt, CollectionDeleteFailureKind::unknown},
        {"Network down", CollectionDeleteFailureKind::unknown}};
    for (const auto& [message, kind] : deletes) {
        EXPECT_EQ(classifyCollectionDeleteFailure(message), kind) << message.value_or("(none)");
    }
    const std::vector<std::pair<std::string, CollectionSaveFailureKind>> saves = {
        {"UNIQUE constraint failed: copies.tenant_id, copies.library_id, copies.accession_number",
         CollectionSaveFailureKind::duplicateAccession},
        {"Accession number ACC-1 is already used in this library.", CollectionSaveFailureKind::duplicateAccession},
        {"Duplicate entry for key 'copies_library_accession_unique'", CollectionSaveFailureKind::duplicateAccession},
        {"Barcode B-1 is already used.", CollectionSaveFailureKind::unknown},
        {"Accession number is required.", CollectionSaveFailureKind::unknown}};
    for (const auto& [text, kind] : saves) EXPECT_EQ(classifyCollectionSaveFailure(text), kind) << text;
    EXPECT_EQ(classifyCollectionSaveFailure(std::runtime_error("accession_number already in use")),
              CollectionSaveFailureKind::duplicateAccession);

    EXPECT_EQ(toString(CollectionRowAction::view360), "CollectionRowAction.view360");
    EXPECT_EQ(toString(CollectionDeleteFailureKind::issuedItem), "CollectionDeleteFailureKind.issuedItem");
    EXPECT_EQ(toString(CollectionSaveFailureKind::unknown), "CollectionSaveFailureKind.unknown");
    EXPECT_EQ(collectionRowActionPermission(CollectionRowAction::auditLog), "audit_logs.view");
    EXPECT_EQ(collectionRowActionPermission(CollectionRowAction::copies), "");
}

TEST(AccessionSettingsCompensationTest, AFailedItemSaveRestoresThePreviousModeWithTheNewRevision) {
    std::vector<std::pair<std::string, std::int64_t>> modeSaves;
    const auto saveMode = [&](const std::string& mode, std::int64_t revision) {
        modeSaves.emplace_back(mode, revision);
        return CollectionAccessionModeState{"org", mode, revision + 1};
    };
    std::vector<std::string> undoFailures;
    const auto onUndoFailure = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            undoFailures.emplace_back(e.what());
        }
    };
    const std::function<int(const std::string&)> failing = [](const std::string&) -> int {
        throw std::runtime_error("item save failed");
    };
    try {
        saveAccessionSettingsWithCompensation<int>("manual", "auto", 2, saveMode, failing, onUndoFailure);
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "item save failed");
    }
    EXPECT_EQ(modeSaves, (std::vector<std::pair<std::string, std::int64_t>>{{"auto", 2}, {"manual", 3}}));

    // Equal modes: nothing saved, nothing undone, the failure passed on.
    modeSaves.clear();
    EXPECT_THROW(saveAccessionSettingsWithCompensation<int>("AUTO", "manual", 2, saveMode, failing, onUndoFailure),
                 std::runtime_error);
    EXPECT_TRUE(modeSaves.empty());

    // The dependent save sees the mode in effect and its value comes back.
    std::string seen;
    const std::function<int(const std::string&)> succeeding = [&](const std::string& mode) {
        seen = mode;
        return 7;
    };
    EXPECT_EQ(saveAccessionSettingsWithCompensation<int>("manual", "auto", 0, saveMode, succeeding, onUndoFailure), 7);
    EXPECT_EQ(seen, "auto");

    // A failed undo reaches the handler; the caller still sees the item save's failure.
    const auto undoRefused = [&](const std::string& mode, std::int64_t revision) {
        if (mode == "manual") throw std::runtime_error("undo refused");
        return CollectionAccessionModeState{"org", mode, revision + 1};
    };
    EXPECT_THROW(saveAccessionSettingsWithCompensation<int>("manual", "auto", 0, undoRefused, failing, onUndoFailure),
                 std::runtime_error);
    EXPECT_EQ(undoFailures, std::vector<std::string>{"undo refused"});
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
