#pragma once

#include <filesystem>
#include <string>

#include "support/legacy_database_fixture.h"

namespace shelvora::bench {

struct LegacyLibrarySizes {
    long items;
    long borrowers;
    long issues;
    long payments;
};

// A legacy file of the given size: a third of the items are further copies of an earlier title,
// issues cycle over members and accessions (a tenth of them still out), payments over members.
inline void writeLegacyLibrary(const std::filesystem::path& file, const LegacyLibrarySizes& sizes) {
    testing::LegacyDatabaseFixture db(file);
    db.coreTables();
    db.table("itemDetails", {"itemTitle", "itemAccession", "itemCat", "itemAuthor", "itemPublisher", "itemIsbn",
                             "itemClassification", "entryDate", "addInfo1"});
    db.table("itemSettings", {"catId", "catName", "capInfo"});
    db.table("paymentDetails", {"memberId", "brrName", "amount", "isPaid", "payDate", "feesDesc"});
    db.table("reservationList", {"brrId", "itemAccn", "reserveDate", "status"});
    db.table("userActivity", {"userName", "activity", "entryDate"});
    db.row("itemSettings", {{"catId", "1"}, {"catName", "Book"}, {"capInfo", "1:Donor"}});
    db.row("borrowerSettings", {{"catId", "1"}, {"catName", "Student"}, {"capInfo", "1:Roll number"}});
    const auto series = [](long count) {
        return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) + ") ";
    };
    db.execute("BEGIN");
    db.execute(series(sizes.items) +
               "INSERT INTO itemDetails (itemTitle, itemAccession, itemCat, itemAuthor, itemPublisher, itemClassification, "
               "entryDate, addInfo1) SELECT 'Title ' || (CASE WHEN i % 3 = 0 THEN i - 1 ELSE i END), 'ACC ' || i, "
               "CASE WHEN i % 7 = 0 THEN 'Journal' ELSE 'Book' END, 'Author ' || (i % 5000), 'Publisher ' || (i % 300), "
               "'8' || (i % 1000), '12/03/2019', 'Donor ' || (i % 50) FROM n");
    db.execute(series(sizes.borrowers) +
               "INSERT INTO borrowerDetails (brrId, brrName, brrCategory, brrEmail) SELECT 'B' || i, 'Member ' || i, "
               "'Student', 'member' || i || '@example.org' FROM n");
    db.execute(series(sizes.issues) +
               "INSERT INTO issuedItem (brrId, itemAccn, issueDate, dueDate, itemReturned) SELECT 'B' || (i % " +
               std::to_string(sizes.borrowers) + " + 1), 'ACC ' || (i % " + std::to_string(sizes.items) +
               " + 1), '01/02/2026', '15/02/2026', CASE WHEN i % 10 = 0 THEN 'No' ELSE 'Yes' END FROM n");
    db.execute(series(sizes.payments) +
               "INSERT INTO paymentDetails (memberId, brrName, amount, isPaid, payDate, feesDesc) SELECT 'B' || (i % " +
               std::to_string(sizes.borrowers) + " + 1), 'Member', 'Rs. ' || (i % 900) || '.50', "
               "CASE WHEN i % 2 = 0 THEN 'Yes' ELSE 'No' END, '2026-01-' || printf('%02d', i % 28 + 1), 'Late fee' FROM n");
    db.execute(series(sizes.payments / 10) +
               "INSERT INTO reservationList (brrId, itemAccn, reserveDate, status) SELECT 'B' || i, 'ACC ' || i, "
               "'2026-02-01', 'Active' FROM n");
    db.execute(series(sizes.payments) +
               "INSERT INTO userActivity (userName, activity, entryDate) SELECT 'admin', 'Issued ' || i, '2026-01-01' FROM n");
    db.execute("COMMIT");
}

}  // namespace shelvora::bench
