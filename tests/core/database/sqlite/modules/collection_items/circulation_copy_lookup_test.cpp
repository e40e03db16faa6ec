#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/circulation_lookup_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/database/sqlite/modules/collection_items/copy_page_query.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/sqlite_database.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::CirculationStoreTest;
using Json = nlohmann::ordered_json;
using std::chrono::hours;

class CirculationCopyLookupTest : public CirculationStoreTest {
protected:
    CirculationCopyLookupTest() {
        exec("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', ?, 'Main', 'x'), ('L2', ?, 'Branch', 'x')",
             {kTenant, kTenant});
    }

    // A title of its own with one copy.
    void addTitledCopy(const std::string& copy, const std::string& title, const std::string& library = kLibrary,
                       const CopySeed& seed = {}) {
        addTitle("rec-" + copy, "h-" + copy, library);
        exec("UPDATE catalogs SET primary_title = ? WHERE id = ?", {title, "rec-" + copy});
        addCopy(copy, "h-" + copy, library, seed);
    }

    std::vector<Json> lookup(const std::string& query, const std::string& action = "issue", int limit = 10,
                             const std::string& library = "") {
        return circulation().lookupCirculationCopies(kTenant, query, action, library, limit);
    }
    static std::vector<std::string> ids(const std::vector<Json>& rows) {
        std::vector<std::string> found;
        for (const auto& row : rows) found.push_back(row["copyId"].get<std::string>());
        return found;
    }
    static std::vector<std::string> sorted(std::vector<std::string> values) {
        std::sort(values.begin(), values.end());
        return values;
    }
};

}  // namespace

TEST(CirculationLookupTerms, IdentifierModeFollowsTheCountOfDigitsAndX) {
    struct Case {
        const char* query;
        const char* digits;
        bool identifierMode;
    };
    for (const auto& c : {Case{"978-0-13-468599-1", "9780134685991", true}, Case{"0-306-40615-x", "030640615X", true},
                          Case{"1234 5678", "12345678", true}, Case{"123456789", "123456789", false},
                          Case{"box 1234567", "X1234567", true}, Case{"Dune", "", false}}) {
        const auto terms = collection::deskLookupTerms(c.query);
        EXPECT_EQ(terms.digits, c.digits) << c.query;
        EXPECT_EQ(terms.identifierMode, c.identifierMode) << c.query;
    }
    EXPECT_EQ(collection::deskLookupTerms("50%_off").pattern, "%50\\%\\_off%");
}

TEST_F(CirculationCopyLookupTest, ExactIdentifiersComeFirstThenTitlesWithTheTextEscaped) {
    addTitledCopy("c-1", "Aardvark BAR-77 field guide");
    addTitledCopy("c-2", "Zebra", kLibrary, {.barcode = "BAR-77"});
    addTitledCopy("c-3", "50% off");
    addTitledCopy("c-4", "500 days");
    addTitledCopy("c-5", "Gone");
    exec("UPDATE copies SET deleted_at = 'x' WHERE id = 'c-5'");

    EXPECT_TRUE(circulation().lookupCirculationCopies(" ", "c-1", "issue", "", 10).empty());
    EXPECT_TRUE(lookup("  ").empty());
    EXPECT_EQ(ids(lookup("BAR-77")), (std::vector<std::string>{"c-2", "c-1"}));
    EXPECT_EQ(ids(lookup("uuid-c-4")), std::vector<std::string>{"c-4"});
    EXPECT_EQ(ids(lookup("50%")), std::vector<std::string>{"c-3"});
    EXPECT_TRUE(lookup("Gone").empty());
    EXPECT_EQ(ids(lookup("BAR-77", "issue", 10, "L2")), std::vector<std::string>{});
}

// Identifiers are found as the duplicate check compares them: blanks and letter case do not count.
TEST_F(CirculationCopyLookupTest, IdentifiersMatchWithoutBlanksOrLetterCase) {
    addTitledCopy("c-1", "Spaced", kLibrary, {.barcode = "BC 0042"});
    addTitledCopy("c-2", "Packed", kLibrary, {.barcode = "QX9001"});
    addTitledCopy("c-3", "Numbered", kLibrary, {.accession = "Acc 17"});
    addTitledCopy("c-4", "Elsewhere", "L2", {.barcode = "BC 0042"});

    for (const char* typed : {"BC 0042", "bc0042", "BC0042", "b c 0 0 4 2"}) {
        EXPECT_EQ(ids(lookup(typed, "issue", 10, kLibrary)), std::vector<std::string>{"c-1"}) << typed;
    }
    EXPECT_EQ(ids(lookup("qx 9001")), std::vector<std::string>{"c-2"});
    EXPECT_EQ(ids(lookup("ACC17")), std::vector<std::string>{"c-3"});
    exec("UPDATE copies SET deleted_at = 'x' WHERE id = 'c-1'");
    EXPECT_TRUE(lookup("bc0042", "issue", 10, kLibrary).empty());
}

// The copies table of a record tells which copy is out, to whom and until when; a saved table
// never keeps those values.
TEST_F(CirculationCopyLookupTest, CopyPagesCarryTheOpenLoanOfEachCopy) {
    addTitle("rec-1", "h-1");
    addCopy("c-1", "h-1");
    addCopy("c-2", "h-1");
    addMember("m-1", {.libraries = {"L1"}});
    const Json loan = issue("c-1", "m-1");
    collection::CopyPageRequest request;
    request.tenantId = kTenant;
    request.libraryCatalogId = "h-1";
    const auto byId = [&] {
        std::map<std::string, Json> rows;
        const Json page = store().collectionItems().copyPages().getCollectionItemCopyRows(request);
        for (const Json& copy : page["items"]) {
            rows[copy["copyId"].get<std::string>()] = copy;
        }
        return rows;
    };
    auto rows = byId();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows["c-1"]["loanMemberName"], "Member m-1");
    EXPECT_EQ(rows["c-1"]["loanDueAt"], loan["dueAt"]);
    EXPECT_FALSE(rows["c-2"].contains("loanMemberName"));

    giveBack(loan);
    EXPECT_FALSE(byId()["c-1"].contains("loanDueAt"));

    Json metadata{{"loanMemberName", "Member m-1"}, {"loanMemberId", "M-1"}, {"loanDueAt", "2026-01-02"}, {"note", "x"}};
    collection::sanitizeCopyMetadata(metadata);
    EXPECT_EQ(metadata, (Json{{"note", "x"}}));
}

TEST_F(CirculationCopyLookupTest, IdentifierModeComparesIsbnDigitsAndShortDigitRunsSearchTitles) {
    addTitledCopy("c-1", "Clean Code");
    addTitledCopy("c-2", "Manual");
    addTitledCopy("c-3", "Volume 123456789");
    exec("UPDATE catalogs SET isbn_13 = '9780134685991' WHERE id = 'rec-c-1'");
    exec("UPDATE catalogs SET isbn_10 = '030640615X' WHERE id = 'rec-c-2'");

    EXPECT_EQ(ids(lookup("978-0-13-468599-1")), std::vector<std::string>{"c-1"});
    EXPECT_EQ(ids(lookup("0-306-40615-x")), std::vector<std::string>{"c-2"});
    EXPECT_EQ(ids(lookup("123456789")), std::vector<std::string>{"c-3"});
}

TEST_F(CirculationCopyLookupTest, DeskActionsFilterLoansAndReferenceCopies) {
    addTitle("rec-1", "h-1");
    exec("UPDATE catalogs SET primary_title = 'Shared Title' WHERE id = 'rec-1'");
    addCopy("c-1", "h-1");
    addCopy("c-2", "h-1");
    addCopy("c-3", "h-1", kLibrary, {.metadata = Json{{"lendingRestriction", " Reference Only "}}});
    addCopy("c-4", "h-1", kLibrary, {.metadata = Json{{"access_restriction", "REFERENCE-only"}}});
    addCopy("c-5", "h-1", kLibrary, {.metadata = Json{{"lendingRestriction", "not for loan"}}});
    addMember("m-1", {.libraries = {"L1"}});
    issue("c-1", "m-1");

    EXPECT_EQ(sorted(ids(lookup("Shared", " RETURN "))), std::vector<std::string>{"c-1"});
    EXPECT_EQ(sorted(ids(lookup("Shared", "renew"))), std::vector<std::string>{"c-1"});
    EXPECT_EQ(lookup("Shared", "reserve").size(), 5u);
    EXPECT_EQ(sorted(ids(lookup("Shared", "in_house"))), (std::vector<std::string>{"c-3", "c-4"}));
    EXPECT_EQ(lookup("c-3")[0]["lendingRestriction"], "reference_only");
}

TEST_F(CirculationCopyLookupTest, TheLimitIsClampedAndTheActorSeesOnlyItsLibraries) {
    addTitle("rec-1", "h-1");
    exec("UPDATE catalogs SET primary_title = 'Series' WHERE id = 'rec-1'");
    for (int i = 0; i < 30; ++i) addCopy("c-" + std::to_string(i), "h-1");
    addTitledCopy("other", "Series elsewhere", "L2", {.barcode = "B-2"});

    EXPECT_EQ(lookup("Series", "issue", 0).size(), 1u);
    EXPECT_EQ(lookup("Series", "issue", 100).size(), 25u);

    store().setCurrentActorContext(false, {"L1"}, std::string("desk"), std::vector<std::string>{});
    EXPECT_TRUE(lookup("B-2").empty());
    EXPECT_TRUE(lookup("elsewhere").empty());
    store().setCurrentActorContext(false, {"L2"}, std::string("desk"), std::vector<std::string>{});
    EXPECT_EQ(ids(lookup("B-2")), std::vector<std::string>{"other"});
}

TEST_F(CirculationCopyLookupTest, AnOpenLoanShowsItsBorrowerFineDueCurrencyAndDeposit) {
    addTitledCopy("c-1", "Loaned", kLibrary, {.barcode = "B-1"});
    addTitledCopy("c-2", "Idle", kLibrary, {.status = ""});
    exec("UPDATE library_catalogs SET material_type_key = '' WHERE id = 'h-c-2'");
    addMember("m-1", {.libraries = {"L1"}});
    addMember("m-2", {.libraries = {"L1"}});
    const Json loan = issue("c-1", "m-1");
    const std::string loanId = loan["id"];
    exec("UPDATE circulation_transactions SET due_at = ?, metadata_json = ? WHERE id = ?",
         {collection::circulationTimeText(std::chrono::system_clock::now() - hours(24 * 3)),
          Json{{"fine_policy_snapshotted", true}, {"fine_rate", 2}, {"fine_maximum", 100}, {"fine_currency", "eur"}}.dump(),
          loanId});
    const auto fine = [&](const std::string& id, const std::string& memberId, const std::string& library, double amount) {
        addOpenFine(id, memberId, library, "c-1", Json{{"amount_due", amount}});
    };
    fine("f-1", "m-1", kLibrary, 7.5);
    fine("f-2", "m-2", kLibrary, 50);  // another member's
    fine("f-3", "m-1", "L2", 50);      // another library's
    fine("f-4", "m-1", kLibrary, -3);  // not a debt
    exec("INSERT INTO account_invoices (id, tenant_id, library_id, invoice_number, party_name, invoice_date, "
         "currency_code, subtotal_minor, total_minor, paid_minor, balance_minor, status, description, created_by, "
         "updated_by, created_at, updated_at, member_id, source_type) VALUES ('dep-1', ?, 'L1', 'INV-1', 'M', "
         "'2026-01-01', 'EUR', 5000, 5000, 5000, 0, 'paid', 'Deposit', 'x', 'x', 'x', 'x', 'm-1', 'circulation_deposit')",
         {kTenant});
    addDepositAdjustment("adj", "m-1", "EUR", 1250);

    const Json row = lookup("B-1").at(0);
    EXPECT_EQ(row["title"], "Loaned");
    EXPECT_EQ(row["libraryName"], "Main");
    EXPECT_EQ(row["activeLoanTransactionId"], loanId);
    EXPECT_EQ(row["borrowerMemberId"], "m-1");
    EXPECT_EQ(row["borrowerName"], "Member m-1");
    EXPECT_EQ(row["activeLoanStatus"], "overdue");
    EXPECT_EQ(row["activeLoanStoredStatus"], "issued");
    EXPECT_EQ(row["dueStatus"], "overdue");
    EXPECT_EQ(row["overdueDays"], 3);
    EXPECT_EQ(row["fineAmountDue"], 7.5) << "the recorded fine is more than the 6 accrued";
    EXPECT_EQ(row["currencyCode"], "EUR");
    EXPECT_EQ(row["securityDepositBalance"], 37.5);
    EXPECT_TRUE(row["replacementCopyTemplate"].is_object());
    EXPECT_TRUE(row["replacementCopyFieldDefinitions"].is_object() || row["replacementCopyFieldDefinitions"].is_array());

    exec("UPDATE circulation_transactions SET metadata_json = ? WHERE id = 'f-1'", {Json{{"amount", 1}}.dump()});
    EXPECT_EQ(lookup("B-1").at(0)["fineAmountDue"], 6) << "the accrued fine is more than the recorded 1";

    const Json idle = lookup("c-2").at(0);
    EXPECT_TRUE(idle["borrowerMemberId"].is_null());
    EXPECT_TRUE(idle["activeLoanDueAt"].is_null());
    EXPECT_EQ(idle["activeLoanStatus"], "issued");
    EXPECT_EQ(idle["dueStatus"], "normal");
    EXPECT_EQ(idle["overdueDays"], 0);
    EXPECT_EQ(idle["fineAmountDue"], 0);
    EXPECT_EQ(idle["securityDepositBalance"], 0);
    EXPECT_EQ(idle["status"], "available");
    EXPECT_EQ(idle["materialType"], "book");
    EXPECT_EQ(idle["replacementCostSuggestion"], 0);
}

TEST_F(CirculationCopyLookupTest, EveryCandidateIsFoundThroughAnIndex) {
    addTitledCopy("c-1", "Indexed");
    const auto plan = [&](const std::string& query, const std::string& action) {
        return store().withConnection([&](sqlite::Connection& db) {
            const auto statement = collection::deskCopyLookupStatement(store(), db, kTenant, query, action, "", 10);
            std::string text;
            for (const auto& step : db.query("EXPLAIN QUERY PLAN " + statement.text, statement.params)) {
                text += step.value("detail", std::string()) + "\n";
            }
            return text;
        });
    };
    for (const auto& [query, action] : {std::pair{"Indexed", "issue"}, std::pair{"978-0-13-468599-1", "return"},
                                        std::pair{"B-1", "in_house"}}) {
        const std::string text = plan(query, action);
        for (const char* scan : {"SCAN cp", "SCAN lc", "SCAN c\n", "SCAN ct", "SCAN o\n", "SCAN copies"}) {
            EXPECT_EQ(text.find(scan), std::string::npos) << query << "\n" << text;
        }
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
