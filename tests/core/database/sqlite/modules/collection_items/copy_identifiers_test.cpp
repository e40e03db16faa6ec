#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <map>

#include "core/database/sqlite/modules/collection_items/accession_numbering.h"
#include "core/database/sqlite/modules/collection_items/copy_identifier_probe.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/numbering_seed.h"
#include "schema_seed.h"
#include "core/errors/errors.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::ExistingCopies;
using collection::Json;

class CopyIdentifiersTest : public NumberingStoreTest {
protected:
    // The refusal text of an operation, or "" when it passed.
    template <typename Fn>
    std::string refusal(Fn&& fn) {
        try {
            store().withConnection([&](sqlite::Connection& db) { fn(db); });
        } catch (const StateError& error) {
            return error.what();
        }
        return {};
    }

    std::string checkSingle(const std::string& library, const Json& copyRow, const Json* own = nullptr) {
        return refusal([&](sqlite::Connection& db) {
            collection::validateSingleCopyIdentifierUniqueness(db, kTenant, library, copyRow, own);
        });
    }

    std::string checkSave(const std::string& library, const Json& copyRows, const ExistingCopies& existing) {
        return refusal([&](sqlite::Connection& db) {
            collection::validateCopyIdentifierUniqueness(db, kTenant, library, copyRows, existing);
        });
    }
};

TEST(CopyIdentifierValues, NormalisesByRemovingWhiteSpaceAndUpperCasing) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"acc 001", "ACC001"},
        {" ACC001 ", "ACC001"},
        {"a\tc\nc 0 0 1", "ACC001"},
        {"acc\xC2\xA0" "001", "ACC001"},          // no-break space
        {"acc\xE3\x80\x80" "001", "ACC001"},      // ideographic space
        {"caf\xC3\xA9-1", "CAF\xC3\x89-1"},       // é upper-cased too
        {"   ", ""},
        {"", ""},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(collection::normalizeCopyIdentifier(value), expected) << value;
    }
}

TEST(CopyIdentifierValues, DuplicateMessagesNameTheType) {
    EXPECT_EQ(collection::copyIdentifierDuplicateMessage("accession", "ACC-001"),
              "Accession number \"ACC-001\" is already used in this library.");
    EXPECT_EQ(collection::copyIdentifierDuplicateMessage("barcode_qr", "b1"),
              "Barcode / QR Code \"b1\" is already used in this library.");
    EXPECT_EQ(collection::copyIdentifierDuplicateMessage("rfid", "r1"), "RFID UID \"r1\" is already used in this library.");
    EXPECT_EQ(collection::copyIdentifierDuplicateMessage("shelf", "x"), "Copy identifier \"x\" is already used in this library.");
}

TEST(CopyIdentifierValues, ReadsRowsAndBuildsIdentityKeys) {
    const Json row = {{"accessionNumber", " acc 1 "}, {"barcode", "  "}, {"qrCode", " q 1 "}, {"rfidUid", 42}};
    const auto values = collection::copyIdentifierValuesFromRow(row);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].value, " acc 1 ");  // untrimmed
    EXPECT_EQ(values[1].value, "q 1");      // barcode blank: the QR code, trimmed
    EXPECT_EQ(values[2].value, "42");
    EXPECT_EQ(collection::copyRowIdentityKeys(row),
              (std::vector<std::string>{"accession:ACC1", "barcode_qr:Q1", "rfid:42"}));
    EXPECT_TRUE(collection::copyRowIdentityKeys(Json{{"accessionNumber", " "}}).empty());
}

TEST(CopyIdentifierValues, MatchesByIdThenByIdentityKeyInTypeOrder) {
    const Json a = {{"id", "A"}, {"accession_number", "ACC1"}, {"barcode", "B1"}};
    const Json b = {{"id", "B"}, {"accession_number", "ACC2"}, {"rfid_uid", "R2"}};
    const auto existing = ExistingCopies::fromRows({a, b});

    auto matched = [&](const Json& row) -> std::string {
        const Json* copy = collection::matchedExistingCopy(existing, row);
        return copy ? (*copy)["id"].get<std::string>() : "none";
    };
    EXPECT_EQ(matched(Json{{"copyId", " B "}, {"accessionNumber", "ACC1"}}), "B");
    EXPECT_EQ(matched(Json{{"copyId", "gone"}, {"accessionNumber", "acc 1"}}), "A");
    // The accession is tried before the RFID.
    EXPECT_EQ(matched(Json{{"accessionNumber", "ACC2"}, {"barcode", "b1"}}), "B");
    EXPECT_EQ(matched(Json{{"barcode", "b 1"}}), "A");
    EXPECT_EQ(matched(Json{{"accessionNumber", "ACC3"}}), "none");
}

TEST(CopyIdentifierValues, CopyRowFromCopyPrefersMetadataValues) {
    const Json copy = {{"id", "C1"},
                       {"copy_uuid", nullptr},
                       {"accession_number", "ACC1"},
                       {"barcode", "B1"},
                       {"status", " lost "},
                       {"copy_metadata_json", R"({"barcode":"b-meta","condition":"good","status":"x"})"}};
    const Json row = collection::copyRowFromCopy(copy);
    EXPECT_EQ(row["copyId"], "C1");
    EXPECT_TRUE(row["copyUuid"].is_null());
    EXPECT_EQ(row["accessionNumber"], "ACC1");
    EXPECT_EQ(row["barcode"], "b-meta");
    EXPECT_EQ(row["status"], "lost");
    EXPECT_EQ(row["condition"], "good");
}

// --- History --------------------------------------------------------------------------------------

TEST_F(CopyIdentifiersTest, SameNormalisedValueKeepsTheRowAndBlocksOtherCopies) {
    writeCopy(copiesRow("C1", "L1", " acc 001 "));
    const auto first = identifierRows("C1");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["value"], "acc 001");
    EXPECT_EQ(first[0]["normalized_value"], "ACC001");
    EXPECT_EQ(first[0]["current_lookup_key"], "ACC001");
    EXPECT_EQ(first[0]["reason"], "copy_created");
    ASSERT_EQ(events("C1").size(), 1u);
    EXPECT_EQ(events("C1")[0]["event_type"], "identifier_assigned");
    EXPECT_EQ(events("C1")[0]["to_value_json"], R"({"type":"accession","value":"acc 001"})");

    writeCopy(copiesRow("C1", "L1", "ACC001"), copiesRow("C1", "L1", " acc 001 "));
    const auto after = identifierRows("C1");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["id"], first[0]["id"]);
    EXPECT_EQ(after[0]["value"], "acc 001");
    EXPECT_EQ(events("C1").size(), 1u);

    EXPECT_EQ(checkSingle("L1", Json{{"accessionNumber", "Acc 001"}}),
              "Accession number \"Acc 001\" is already used in this library.");
    // The copy's own row does not block it.
    const Json own = copiesRow("C1", "L1", "ACC001");
    EXPECT_EQ(checkSingle("L1", Json{{"accessionNumber", "acc001"}}, &own), "");
}

TEST_F(CopyIdentifiersTest, SameValueInAnotherLibraryIsAllowed) {
    writeCopy(copiesRow("C1", "L1", "ACC001", "B1"));
    EXPECT_EQ(checkSingle("L2", Json{{"accessionNumber", "acc 001"}, {"barcode", "b1"}}), "");
    writeCopy(copiesRow("C2", "L2", "acc 001", "b1"));
    EXPECT_EQ(currentIdentifiers("C2").size(), 2u);
}

TEST_F(CopyIdentifiersTest, ClearingTheBarcodeMakesTheQrCodeTheIdentifier) {
    const Json before = copiesRow("C1", "L1", "", "B1", "Q1");
    writeCopy(before);
    writeCopy(copiesRow("C1", "L1", "", "", "Q1"), before, {std::nullopt, "batch-9", "copy_rows_save"});

    const auto history = identifierRows("C1");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0]["value"], "B1");
    EXPECT_EQ(history[0]["is_current"], 0);
    EXPECT_TRUE(history[0]["current_lookup_key"].is_null());
    EXPECT_EQ(history[0]["reason"], "identifier_replaced");
    EXPECT_FALSE(history[0]["removed_at"].is_null());
    EXPECT_EQ(history[1]["value"], "Q1");
    EXPECT_EQ(history[1]["reason"], "identifier_replaced");
    EXPECT_EQ(history[1]["batch_id"], "batch-9");

    const auto event = events("C1").back();
    EXPECT_EQ(event["event_type"], "identifier_replaced");
    EXPECT_EQ(event["from_value_json"], R"({"type":"barcode_qr","value":"B1"})");
    EXPECT_EQ(event["to_value_json"], R"({"type":"barcode_qr","value":"Q1"})");
    EXPECT_EQ(event["metadata_json"], R"({"batch_type":"copy_rows_save"})");
    EXPECT_EQ(event["batch_id"], "batch-9");
}

TEST_F(CopyIdentifiersTest, ClearingTheOnlyRfidClosesItAsCleared) {
    const Json before = copiesRow("C1", "L1", "", "", "", "R1");
    writeCopy(before);
    writeCopy(copiesRow("C1", "L1", ""), before);

    const auto history = identifierRows("C1");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0]["is_current"], 0);
    EXPECT_EQ(history[0]["reason"], "identifier_cleared");
    const auto event = events("C1").back();
    EXPECT_EQ(event["event_type"], "identifier_replaced");
    EXPECT_EQ(event["from_value_json"], R"({"type":"rfid","value":"R1"})");
    EXPECT_EQ(event["to_value_json"], R"({"type":"rfid","value":null})");
}

TEST_F(CopyIdentifiersTest, CopyWithoutHistoryGetsItOnItsNextWrite) {
    const Json stored = copiesRow("C1", "L1", "ACC1");
    insertCopy(stored);
    writeCopy(copiesRow("C1", "L1", "ACC1", "B1"), stored);

    ASSERT_EQ(currentIdentifiers("C1").size(), 2u);
    const auto recorded = events("C1");
    ASSERT_EQ(recorded.size(), 2u);
    // The column value stands as the held identifier, so the unchanged value is recorded too.
    EXPECT_EQ(recorded[0]["event_type"], "identifier_replaced");
    EXPECT_EQ(recorded[0]["from_value_json"], R"({"type":"accession","value":"ACC1"})");
    EXPECT_EQ(recorded[0]["to_value_json"], R"({"type":"accession","value":"ACC1"})");
    // A type the copy did not have before: no from value.
    EXPECT_EQ(recorded[1]["event_type"], "identifier_replaced");
    EXPECT_TRUE(recorded[1]["from_value_json"].is_null());
}

TEST_F(CopyIdentifiersTest, KeepsOneCurrentRowPerTypeAndRefreshesItsLibrary) {
    const Json before = copiesRow("C1", "L1", "ACC1");
    writeCopy(before);
    // A stray second current row of the same type (an older database could hold one).
    exec("INSERT INTO copy_identifiers (id, copy_id, tenant_id, library_id, identifier_type, value, normalized_value, "
         "is_current, created_at, updated_at) VALUES ('stray', 'C1', ?, 'L1', 'accession', 'OLD', 'OLD', 1, 'x', 'x')",
         {kTenant});

    writeCopy(copiesRow("C1", "L2", "ACC1"), before);
    const auto current = currentIdentifiers("C1");
    ASSERT_EQ(current.size(), 1u);
    EXPECT_EQ(current[0]["library_id"], "L2");
    EXPECT_EQ(current[0]["library_catalog_id"], "LC2");
    EXPECT_EQ(row("SELECT reason FROM copy_identifiers WHERE id = 'stray'")->at("reason"), "duplicate_current_cleanup");
}

TEST_F(CopyIdentifiersTest, MovesCurrentIdentifiersToAnotherLibrary) {
    const Json before = copiesRow("C1", "L1", "ACC1", "B1");
    writeCopy(before);
    writeCopy(copiesRow("C1", "L1", "ACC1"), before);  // the barcode row is closed
    inTransaction([](sqlite::Connection& db) {
        collection::moveCurrentCopyIdentifiersToLibrary(db, "C1", "L2", "LC2", "bulk_transfer");
    });
    const auto all = identifierRows("C1");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["library_id"], "L2");
    EXPECT_EQ(all[0]["reason"], "bulk_transfer");
    EXPECT_EQ(all[0]["current_lookup_key"], "ACC1");
    EXPECT_EQ(all[1]["library_id"], "L1");  // closed rows stay where they were
}

TEST_F(CopyIdentifiersTest, TransferFindsOrCreatesTheTargetLibraryCatalog) {
    addLibrary("L3", kTenant, "Annex", "2026-01-03T00:00:00Z");
    exec("UPDATE library_catalogs SET circulation_rules_json = '{\"loanDays\":7}', "
         "acquisition_defaults_json = '{\"copyFields\":{}}' WHERE id = 'LC1'");
    const Json source = *row("SELECT * FROM library_catalogs WHERE id = 'LC1'");
    std::string existing;
    std::string created;
    inTransaction([&](sqlite::Connection& db) {
        existing = collection::findOrCreateTransferLibraryCatalog(db, kTenant, source, "L2");
        created = collection::findOrCreateTransferLibraryCatalog(db, kTenant, source, "L3");
    });
    EXPECT_EQ(existing, "LC2");
    const auto made = row("SELECT * FROM library_catalogs WHERE id = ?", {created});
    ASSERT_TRUE(made);
    EXPECT_EQ((*made)["library_catalog_uuid"], created);
    EXPECT_EQ((*made)["library_id"], "L3");
    EXPECT_EQ((*made)["tenant_catalog_id"], "TC1");
    EXPECT_EQ((*made)["catalog_id"], "C1");
    EXPECT_EQ((*made)["circulation_rules_json"], "{\"loanDays\":7}");
    EXPECT_EQ((*made)["acquisition_defaults_json"], "{\"copyFields\":{}}");
    EXPECT_TRUE((*made)["deleted_at"].is_null());

    // A deleted library catalogue of the record in the target library is revived, not duplicated
    // (the unique keys count deleted rows).
    exec("UPDATE library_catalogs SET deleted_at = '2026-03-01T00:00:00Z' WHERE id = 'LC2'");
    std::string revived;
    inTransaction([&](sqlite::Connection& db) {
        revived = collection::findOrCreateTransferLibraryCatalog(db, kTenant, source, "L2");
    });
    EXPECT_EQ(revived, "LC2");
    const auto lc2 = row("SELECT deleted_at, circulation_rules_json FROM library_catalogs WHERE id = 'LC2'");
    EXPECT_TRUE((*lc2)["deleted_at"].is_null());
    EXPECT_EQ((*lc2)["circulation_rules_json"], "{\"loanDays\":7}");
    EXPECT_EQ(count("library_catalogs"), 3);
}

// --- Uniqueness of a save ---------------------------------------------------------------------------

TEST_F(CopyIdentifiersTest, SwapWithinOneSavePassesAndReleasesBothRows) {
    const Json a = copiesRow("A", "L1", "ACC1");
    const Json b = copiesRow("B", "L1", "ACC2");
    writeCopy(a);
    writeCopy(b);
    const auto existing = ExistingCopies::fromRows({a, b});
    const Json save = Json::array({Json{{"copyId", "A"}, {"accessionNumber", "ACC2"}},
                                   Json{{"copyId", "B"}, {"accessionNumber", "acc 1"}}});

    EXPECT_EQ(checkSave("L1", save, existing), "");
    inTransaction([&](sqlite::Connection& db) {
        collection::releaseConflictingIncludedCopyIdentifiers(db, save, existing);
    });
    EXPECT_EQ(count("copy_identifiers"), 2);
    for (const auto& r : rows("SELECT * FROM copy_identifiers")) {
        EXPECT_EQ(r["is_current"], 0);
        EXPECT_EQ(r["reason"], "identifier_transferred_within_update");
    }
    // Both copies can now be written without the unique index refusing them.
    writeCopy(copiesRow("A", "L1", "ACC2"), a);
    writeCopy(copiesRow("B", "L1", "acc 1"), b);
    EXPECT_EQ(currentIdentifiers("A").at(0)["normalized_value"], "ACC2");
    EXPECT_EQ(currentIdentifiers("B").at(0)["normalized_value"], "ACC1");
    EXPECT_EQ(events("A").back()["event_type"], "identifier_replaced");
    EXPECT_EQ(events("A").back()["from_value_json"], R"({"type":"accession","value":"ACC1"})");
}

TEST_F(CopyIdentifiersTest, RefusesDuplicatesOfASave) {
    const Json a = copiesRow("A", "L1", "ACC1", "", "", "R1");
    writeCopy(a);
    writeCopy(copiesRow("Z", "L2", "ACC9"));  // another library does not count
    insertCopy(copiesRow("H", "L1", "", "", "Q 1"));  // no history rows
    insertCopy(copiesRow("T", "L1", "", "", "Q\t2"));
    insertCopy(copiesRow("D", "L1", "GONE"), "2026-02-01T00:00:00Z");
    // A is a copy of another catalogue record of L1 unless a case saves it.
    const auto existing = ExistingCopies::fromRows({a});
    const ExistingCopies none;

    struct Case {
        Json rows;
        std::string expected;
        bool savesA = false;
    };
    const std::vector<Case> cases = {
        {Json::array({Json{{"barcode", "b 12"}}, Json{{"barcode", "B12"}}}),
         "Barcode / QR Code \"B12\" is already used in this library."},
        // Two rows for the same stored copy still may not share a value.
        {Json::array({Json{{"copyId", "A"}, {"accessionNumber", "X1"}}, Json{{"copyId", "A"}, {"accessionNumber", "x1"}}}),
         "Accession number \"x1\" is already used in this library.", true},
        // Held by a copy the save does not include.
        {Json::array({Json{{"accessionNumber", " acc1 "}}}), "Accession number \"acc1\" is already used in this library."},
        {Json::array({Json{{"rfidUid", "r1"}}}), "RFID UID \"r1\" is already used in this library."},
        // Column check: a copy without history rows.
        {Json::array({Json{{"qrCode", "q1"}}}), "Barcode / QR Code \"q1\" is already used in this library."},
        // The column check removes blanks only: a tab in the column does not match.
        {Json::array({Json{{"barcode", "q2"}}}), ""},
        // Deleted copies and other libraries do not block.
        {Json::array({Json{{"accessionNumber", "gone"}}, Json{{"accessionNumber", "ACC9"}}}), ""},
        // The included copy keeps its own values.
        {Json::array({Json{{"copyId", "A"}, {"accessionNumber", "ACC1"}, {"rfidUid", "R1"}}}), "", true},
        {Json::array({Json{{"accessionNumber", "acc 1"}}}), "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkSave("L1", c.rows, c.savesA ? existing : none), c.expected) << c.rows.dump();
    }
}

TEST_F(CopyIdentifiersTest, ColumnConflictIgnoresExcludedCopies) {
    insertCopy(copiesRow("H", "L1", "ACC 7"));
    bool found = false;
    bool foundExcluded = true;
    store().withConnection([&](sqlite::Connection& db) {
        found = collection::currentCopyIdentifierConflictExists(db, kTenant, "L1", "accession", "acc7", {});
        foundExcluded = collection::currentCopyIdentifierConflictExists(db, kTenant, "L1", "accession", "acc7", {"H"});
    });
    EXPECT_TRUE(found);
    EXPECT_FALSE(foundExcluded);
}

TEST_F(CopyIdentifiersTest, AnOlderDatabaseGainsTheKeyIndexesAndAnswersTheSame) {
    // An older layout: copies written before the key indexes existed, some without history rows.
    for (const char* column : {"accession_number", "barcode", "qr_code", "rfid_uid"}) {
        exec(std::string("DROP INDEX idx_copies_library_") + column + "_key");
    }
    insertCopy(copiesRow("H1", "L1", "acc 001", "b 7", "", "r-1"));
    insertCopy(copiesRow("H2", "L1", "", "", "q 9"));
    insertCopy(copiesRow("H3", "L2", "ACC001"));
    store().withConnection([&](sqlite::Connection& db) { collectionItems().schema().ensureTablesUncached(db); });
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE "
                         "'idx\\_copies\\_library\\_%\\_key' ESCAPE '\\'"),
              4);

    const std::vector<std::pair<Json, std::string>> cases = {
        {Json{{"accessionNumber", "ACC001"}}, "Accession number \"ACC001\" is already used in this library."},
        {Json{{"barcode", "B7"}}, "Barcode / QR Code \"B7\" is already used in this library."},
        {Json{{"barcode", "Q9"}}, "Barcode / QR Code \"Q9\" is already used in this library."},
        {Json{{"rfidUid", "R-1"}}, "RFID UID \"R-1\" is already used in this library."},
        {Json{{"accessionNumber", "ACC002"}}, ""},
    };
    for (const auto& [copyRow, expected] : cases) EXPECT_EQ(checkSingle("L1", copyRow), expected) << copyRow.dump();
    // The same value in the other library is its own.
    const Json own = copiesRow("H3", "L2", "ACC001");
    EXPECT_EQ(checkSingle("L2", Json{{"accessionNumber", "acc 001"}}, &own), "");
}

TEST_F(CopyIdentifiersTest, EveryIdentifierCheckAndNumberingProbeIsAnIndexSearch) {
    writeCopy(copiesRow("A", "L1", "ACC00001", "B-000001"));
    insertCopy(copiesRow("H", "L1", "acc 00002", "", "q 1"));
    exec("INSERT INTO collection_accession_settings (id, tenant_id, mode, revision, created_at, updated_at) "
         "VALUES ('m1', ?, 'auto', 1, 'x', 'x')",
         {kTenant});
    const Json accessionAuto = {{"mode", "auto"}, {"prefix", "ACC"}, {"totalDigits", 5}};
    const Json barcodeAuto = {{"mode", "auto"}, {"source", "sequence"}, {"prefix", "B"}};
    const Json payload = {{"accessionSettings", accessionAuto}, {"barcodeSettings", barcodeAuto}};
    const Json existingA = copiesRow("A", "L1", "ACC00001", "B-000001");
    const auto existing = ExistingCopies::fromRows({existingA});

    std::vector<std::string> statements;
    {
        StatementTrace trace(store());
        checkSingle("L1", Json{{"accessionNumber", "x"}, {"barcode", "y"}, {"rfidUid", "z"}});
        checkSave("L1", Json::array({Json{{"copyId", "A"}, {"accessionNumber", "ACC00001"}, {"qrCode", "n"}}}), existing);
        inTransaction([&](sqlite::Connection& db) {
            const Json numbered = collection::applyAutoAccessions(db, kTenant, "L1", Json::array({Json::object()}), payload);
            EXPECT_EQ(numbered[0]["accessionNumber"], "ACC00003");
            collection::applyAutoBarcodeQr(db, kTenant, "L1", numbered, payload);
        });
        collection::previewCollectionAccessionNumbers(
            store(), Json{{"tenant_id", kTenant}, {"library_id", "L1"}, {"accessionSettings", accessionAuto}});
        statements = trace.statements();
    }

    std::set<std::string> keyIndexesUsed;
    int probes = 0;
    for (const auto& sql : statements) {
        const bool onCopies = sql.find("FROM copies") != std::string::npos;
        const bool onIdentifiers = sql.find("FROM copy_identifiers") != std::string::npos;
        if (sql.rfind("SELECT", 0) != 0 || (!onCopies && !onIdentifiers)) continue;
        ++probes;
        // The plan does not depend on the values: every parameter is bound as NULL.
        std::size_t parameters = 0, plain = 0;
        for (std::size_t i = 0; i < sql.size(); ++i) {
            if (sql[i] != '?') continue;
            if (i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
                parameters = std::max<std::size_t>(parameters, std::stoul(sql.substr(i + 1)));
            } else {
                ++plain;
            }
        }
        const sqlite::Params nulls(std::max(parameters, plain), sqlite::Value());
        for (const auto& step : rows("EXPLAIN QUERY PLAN " + sql, nulls)) {
            const std::string detail = step.at("detail");
            EXPECT_EQ(detail.rfind("SCAN", 0), std::string::npos) << sql << "\n" << detail;
            if (onCopies) {
                // A search on the library alone would still read every live copy of it. The
                // numbering's walk over a run of held numbers starts at the first of them.
                const bool fromKey = detail.find("_key (") != std::string::npos ||
                                     detail.find("accession_number>?)") != std::string::npos;
                EXPECT_TRUE(fromKey) << sql << "\n" << detail;
                keyIndexesUsed.insert(detail.substr(detail.find("idx_"), detail.find(" (") - detail.find("idx_")));
            } else {
                EXPECT_NE(detail.find("normalized_value=?"), std::string::npos) << sql << "\n" << detail;
            }
        }
    }
    EXPECT_GE(probes, 5);
    EXPECT_EQ(keyIndexesUsed, (std::set<std::string>{"idx_copies_library_accession_number_key",
                                                      "idx_copies_library_barcode_key", "idx_copies_library_qr_code_key",
                                                      "idx_copies_library_rfid_uid_key",
                                                      "idx_copies_library_live_accession"}));
}

TEST_F(CopyIdentifiersTest, AColumnNoCopyHoldsIsStillProbedOnItsKeyIndex) {
    // A library whose copies carry accession numbers and barcodes but no QR code or RFID UID: every
    // key of those two columns is the same empty text, and the statistics say so.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
         "INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, barcode, "
         "status, created_at, updated_at) SELECT 'C' || i, 'uuid-C' || i, ?, 'L1', 'LC1', printf('ACC%05d', i), "
         "printf('B%06d', i), 'available', 'x', 'x' FROM n",
         {kTenant});
    exec("ANALYZE");
    for (const auto& sql : collection::CopyIdentifierProbe::statementTexts()) {
        if (sql.find("FROM copies") == std::string::npos) continue;
        std::string plan;
        for (const auto& step : rows("EXPLAIN QUERY PLAN " + sql, {kTenant, "L1", "Q1"})) {
            plan += step.at("detail").get<std::string>() + "\n";
        }
        EXPECT_NE(plan.find("_key ("), std::string::npos) << sql << "\n" << plan;
    }
}

// Each save makes its own probe: on the store's connection, which keeps its statements, the probes
// of later saves run the statements the first one compiled instead of compiling their own.
TEST_F(CopyIdentifiersTest, ProbesOfSuccessiveSavesRunTheConnectionsKeptStatements) {
    store().withConnection([&](sqlite::Connection& db) {
        for (int save = 0; save < 3; ++save) {
            collection::CopyIdentifierProbe probe(db, kTenant);
            EXPECT_FALSE(probe.held("L1", "accession", "ACC-NONE"));
            EXPECT_FALSE(probe.held("L1", "barcode_qr", "BC-NONE"));
        }
        std::map<std::string, int> runs;
        for (sqlite3_stmt* kept = sqlite3_next_stmt(db.handle(), nullptr); kept != nullptr;
             kept = sqlite3_next_stmt(db.handle(), kept)) {
            if (const char* text = sqlite3_sql(kept)) runs[text] += sqlite3_stmt_status(kept, SQLITE_STMTSTATUS_RUN, 0);
        }
        for (const auto& sql : collection::CopyIdentifierProbe::statementTexts()) {
            if (sql.find("rfid_uid") != std::string::npos) continue;  // no RFID value was probed
            // The history probe runs once per type, twice a save.
            const int expected = sql.find("copy_identifiers") != std::string::npos ? 6 : 3;
            EXPECT_EQ(runs[sql], expected) << sql;
        }
    });
}

// --- Batch preview and import ------------------------------------------------------------------------

TEST(CopyIdentifierChecks, BatchPreviewRefusesOneValueForTwoCopiesOfALibrary) {
    auto check = [](const Json& entries) -> std::string {
        try {
            collection::validateBatchPreviewCopyIdentifierUniqueness(entries);
        } catch (const StateError& error) {
            return error.what();
        }
        return {};
    };
    auto entry = [](const std::string& library, const std::string& copyId, const Json& row) {
        return Json{{"library_id", library}, {"row", row}, {"copy_id", copyId}};
    };
    const Json accession = {{"accessionNumber", "acc 1"}};
    EXPECT_EQ(check(Json::array({entry("L1", "A", accession), entry("L1", "B", Json{{"accessionNumber", " ACC1 "}})})),
              "Accession number \"ACC1\" is already used in this library.");
    EXPECT_EQ(check(Json::array({entry("L1", "A", accession), entry("L1", " A ", accession)})), "");
    EXPECT_EQ(check(Json::array({entry("L1", "A", accession), entry("L2", "B", accession)})), "");
    // Without copy ids the positions tell the entries apart.
    EXPECT_EQ(check(Json::array({entry("L1", "", accession), entry("L1", "", accession)})),
              "Accession number \"acc 1\" is already used in this library.");
    EXPECT_EQ(check(Json::array({entry("", "A", accession), entry("", "B", accession), entry("L1", "C", Json::object())})), "");
}

TEST_F(CopyIdentifiersTest, ImportRefusesDuplicatesWithTheRowNumber) {
    writeCopy(copiesRow("A", "L1", "ACC1"));
    auto check = [&](const Json& copyRows) {
        return refusal([&](sqlite::Connection& db) {
            collection::validateImportCopyIdentifierUniqueness(db, kTenant, "L1", copyRows);
        });
    };
    EXPECT_EQ(check(Json::array({Json{{"barcode", "B1"}}, Json{{"barcode", "b 1"}}})),
              "Copy row 2: Barcode / QR Code \"b 1\" is already used in this library.");
    EXPECT_EQ(check(Json::array({Json{{"accessionNumber", "acc1"}}})),
              "Copy row 1: Accession number \"acc1\" is already used in this library.");
    EXPECT_EQ(check(Json::array({Json{{"accessionNumber", "ACC2"}, {"barcode", "ACC2"}}})), "");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
