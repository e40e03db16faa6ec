#include <gtest/gtest.h>

#include "support/staff_samples.h"

#include "features/staff_accounts/domain/staff_import_validation.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::staffLibrary;
using testing::staffRole;

using namespace staff_import;

StaffAccount account(std::string id, std::string email, std::string employeeId) {
    StaffAccount a;
    a.id = std::move(id);
    a.email = std::move(email);
    a.employeeId = std::move(employeeId);
    return a;
}

ImportInputs inputs() {
    ImportInputs in;
    in.roles = {staffRole("role-lib", "Librarian"), staffRole("role-asst", "Library  Assistant")};
    in.libraries = {staffLibrary("lib-branch", "Branch Library"), staffLibrary("lib-main", "Main Library", true)};
    in.existingAccounts = {account("acc-1", "Rafi@Example.com", "EMP-9")};
    in.defaultCountry = CountryService::getByCode("BD");
    in.today = "2026-03-01";
    return in;
}

const std::vector<std::string> kHeaders = {"Full Name", "Email", "Staff ID", "Role", "Libraries", "DOJ",
                                           "Mobile Number", "Password", "Photo", "Status"};

// One row of the headers above; unset cells stay empty.
std::vector<std::string> cells(std::string name, std::string email, std::map<std::string, std::string> more = {}) {
    std::vector<std::string> row(kHeaders.size());
    row[0] = std::move(name);
    row[1] = std::move(email);
    row[7] = "secret1";
    for (auto& [header, value] : more) {
        const auto at = std::find(kHeaders.begin(), kHeaders.end(), header);
        row[static_cast<std::size_t>(at - kHeaders.begin())] = value;
    }
    return row;
}

std::vector<PreviewRow> preview(const std::vector<std::vector<std::string>>& rows, ImportMode mode = ImportMode::Create,
                                const PhotoMap& photos = {}, ImportInputs in = inputs()) {
    ParsedSpreadsheet sheet{kHeaders, rows};
    return buildPreview(in, mode, photos, sheet, mapHeaders(sheet.headers));
}

TEST(StaffImportValidation, HeadersMapThroughNormalisedAliases) {
    EXPECT_EQ(headerAliases().size(), 50u);
    EXPECT_EQ(mapHeaders({"Employee-ID", " e_mail ", "Full  Name", "Notes", "DOJ", "mobile number"}),
              (std::vector<std::string>{"employee_id", "email", "name", "ignore", "date_of_joining", "phone"}));
    EXPECT_EQ(aliasesForField("email"), "e-mail, email, mail, official email");
    // Email and EMAIL are one header twice; staff_id and "Staff ID" too.
    for (const auto& headers : std::vector<std::vector<std::string>>{{"Email", "EMAIL"}, {"staff_id", "Staff ID"}}) {
        try {
            mapHeaders(headers);
            ADD_FAILURE() << headers[0];
        } catch (const StaffImportReadError& error) {
            EXPECT_EQ(error.what(), kDuplicateHeadersMessage);
        }
    }
}

TEST(StaffImportValidation, TheRightmostColumnOfAFieldWinsEvenWhenBlank) {
    const ImportInputs in = inputs();
    const std::vector<std::string> fields = mapHeaders({"Full Name", "E-mail", "Email", "Password"});
    const RowValidator validator(in, ImportMode::Create, {}, fields);
    SeenValues seen;
    EXPECT_EQ(validator.previewRow(0, {"Karim", "left@example.com", "right@example.com", "pw1234"}, seen).email,
              "right@example.com");
    const PreviewRow blank = validator.previewRow(1, {"Karim", "left2@example.com", "", "pw1234"}, seen);
    EXPECT_EQ(blank.errors, (std::vector<std::string>{"Valid email is required."}));
}

TEST(StaffImportValidation, RolesAndLibrariesResolveByLookupToken) {
    const ImportInputs in = inputs();
    const RowValidator v(in, ImportMode::Create, {}, {});
    EXPECT_EQ(v.findRole("")->id, "role-lib");
    EXPECT_EQ(v.findRole(" library assistant ")->id, "role-asst");
    EXPECT_EQ(v.findRole("ROLE-ASST")->id, "role-asst");
    EXPECT_EQ(v.findRole("Director"), nullptr);

    const LibrarySelection blank = v.resolveLibraries(" ");
    ASSERT_EQ(blank.libraries.size(), 1u);
    EXPECT_EQ(blank.libraries[0].id, "lib-main");
    const LibrarySelection twice = v.resolveLibraries("lib-branch; branch   library | ");
    ASSERT_EQ(twice.libraries.size(), 1u);
    EXPECT_TRUE(twice.unmatched.empty());
    const LibrarySelection partly = v.resolveLibraries("Main Library, Annex ");
    ASSERT_EQ(partly.libraries.size(), 1u);
    EXPECT_EQ(partly.unmatched, (std::vector<std::string>{"Annex"}));

    ImportInputs bare = in;
    bare.libraries = {staffLibrary("a", "A"), staffLibrary("b", "B")};
    EXPECT_EQ(RowValidator(bare, ImportMode::Create, {}, {}).resolveLibraries("").libraries.front().id, "a");
    bare.libraries.clear();
    bare.roles.clear();
    EXPECT_TRUE(RowValidator(bare, ImportMode::Create, {}, {}).resolveLibraries("").libraries.empty());
    EXPECT_EQ(RowValidator(bare, ImportMode::Create, {}, {}).findRole(""), nullptr);
}

TEST(StaffImportValidation, DatesReadByTheOrganizationPattern) {
    struct Case {
        std::string pattern;
        std::string text;
        std::optional<std::string> date;
    };
    const std::vector<Case> cases = {
        {"d/m/Y", "5/3/2024", "2024-03-05"},
        {"d/m/Y", "05/03/2024", "2024-03-05"},
        {"d/m/Y", "31/4/2024", std::nullopt},
        {"d/m/Y", "29/2/2023", std::nullopt},
        {"d/m/Y", "1/13/2024", std::nullopt},
        {"d/m/Y", "2024-03-05", std::nullopt},
        {"d/m/Y", " ", "2026-03-01"},  // blank: the organization's day
        {"M j, Y", "Mar 5, 2024", "2024-03-05"},
        {"M j, Y", "March 5, 2024", "2024-03-05"},
        {"Y-m-d", "2024-03-05", "2024-03-05"},
        {"d.m.y", "5.3.24", "2024-03-05"},
        // Fields give back digits until the rest matches, as a pattern would.
        {"dmY", "532024", "2024-03-05"},
        {"dmY", "05032024", "2024-03-05"},
        {"MY", "Mar2024", "2024-03-01"},
        // A cell of 100,000 letters or digits is no date, and reading it is one short pass.
        {"M j, Y", std::string(100000, 'a'), std::nullopt},
        {"d/m/Y", std::string(100000, '9'), std::nullopt},
    };
    for (const auto& c : cases) {
        ImportInputs in = inputs();
        in.dateFormat = c.pattern;
        EXPECT_EQ(RowValidator(in, ImportMode::Create, {}, {}).parseDate(c.text), c.date) << c.pattern << " " << c.text;
    }
}

TEST(StaffImportValidation, RowChecksRunInOrderAndReportEveryProblem) {
    const auto rows = preview({
        cells("", "not-an-email", {{"Role", "Director"}, {"Libraries", "Annex"}, {"DOJ", "31/4/2024"}}),
        cells("Karim", "karim@example.com", {{"Password", " "}}),
    });
    EXPECT_EQ(rows[0].rowNumber, 2);
    EXPECT_EQ(rows[0].errors, (std::vector<std::string>{
                                  "Staff name is required.", "Valid email is required.", "Select a staff role.",
                                  "Select at least one library.",
                                  "Unmatched library name: Annex. Use an existing library name or leave Libraries "
                                  "blank for Main Library.",
                                  "Invalid date format. Expected: d/m/Y"}));
    EXPECT_FALSE(rows[0].valid);
    EXPECT_EQ(rows[0].statusText.substr(0, 25), "Staff name is required., ");
    EXPECT_EQ(rows[1].errors, (std::vector<std::string>{"Temporary password is required."}));
}

TEST(StaffImportValidation, DuplicatesWithinTheFileFailEveryLaterRow) {
    const auto rows = preview({
        cells("A", "Same@Example.com", {{"Staff ID", "E1"}, {"Mobile Number", "1711 000000"}}),
        cells("B", "same@example.com", {{"Staff ID", "e1"}, {"Mobile Number", "1711000000"}}),
        cells("C", "c@example.com", {{"Mobile Number", "8801711000001"}}),
    });
    EXPECT_TRUE(rows[0].valid);
    EXPECT_EQ(rows[0].email, "same@example.com");
    EXPECT_EQ(rows[1].errors, (std::vector<std::string>{"Duplicate email found in this import.",
                                                        "Duplicate Staff ID found.",
                                                        "Duplicate phone number found in this import."}));
    EXPECT_EQ(rows[2].errors, (std::vector<std::string>{
                                  "Phone number already includes the country code. Keep the country code in the "
                                  "selector and enter only the local number."}));
}

TEST(StaffImportValidation, ModesDecideWhetherExistingAccountsMayBeMatched) {
    const std::vector<std::vector<std::string>> rows = {
        cells("Rafi", "new@example.com", {{"Staff ID", "emp-9"}, {"Password", ""}}),
        cells("Mina", "mina@example.com", {{"Password", ""}}),
    };
    const auto create = preview(rows, ImportMode::Create);
    EXPECT_EQ(create[0].errors, (std::vector<std::string>{"Temporary password is required.",
                                                          "This staff account already exists."}));
    EXPECT_EQ(create[0].existingAccount->id, "acc-1");
    const auto update = preview(rows, ImportMode::Update);
    EXPECT_TRUE(update[0].valid);
    EXPECT_EQ(update[1].errors, (std::vector<std::string>{"No matching staff account was found to update."}));
    const auto upsert = preview(rows, ImportMode::Upsert);
    EXPECT_TRUE(upsert[0].valid);
    EXPECT_TRUE(upsert[1].valid);
    EXPECT_FALSE(upsert[1].existingAccount);
}

TEST(StaffImportValidation, ValuesOfAReadyRow) {
    const auto rows = preview({cells(" Nusrat ", "NUSRAT@example.com",
                                     {{"Libraries", "Branch Library, Main Library"}, {"Status", "Suspended"},
                                      {"DOJ", "5/3/2024"}, {"Role", "library assistant"}})});
    const PreviewRow& row = rows[0];
    EXPECT_TRUE(row.valid);
    EXPECT_EQ(row.statusText, "OK");
    EXPECT_EQ(row.name, "Nusrat");
    EXPECT_EQ(row.status, "active");
    EXPECT_EQ(row.dateOfJoining, "2024-03-05");
    EXPECT_EQ(row.staffRoleId, "role-asst");
    EXPECT_EQ(row.libraryIds, (std::vector<std::string>{"lib-branch", "lib-main"}));
    EXPECT_EQ(row.libraryNames, "Branch Library, Main Library");
    EXPECT_EQ(row.country.code, "BD");
    EXPECT_EQ(row.password, "secret1");
    EXPECT_EQ(normalizeStatus(" Blocked "), "blocked");
    EXPECT_EQ(normalizeStatus("restricted"), "restricted");

    const auto blankDate = preview({cells("N", "n@example.com")});
    EXPECT_EQ(blankDate[0].dateOfJoining, "2026-03-01");
}

TEST(StaffImportValidation, CountryColumnsResolveTheRowsCountry) {
    const ImportInputs in = inputs();
    const RowValidator v(in, ImportMode::Create, {}, mapHeaders({"Full Name", "Email", "Password", "Country ISO",
                                                                 "Dialing Code", "Phone"}));
    SeenValues seen;
    EXPECT_EQ(v.previewRow(0, {"A", "a@example.com", "pw1234", "in", "", "98765"}, seen).country.code, "IN");
    EXPECT_EQ(v.previewRow(1, {"B", "b@example.com", "pw1234", "", "+91", "98765"}, seen).country.code, "IN");
    // The same local number under another dialing code is another phone.
    EXPECT_TRUE(v.previewRow(2, {"C", "c@example.com", "pw1234", "", "+880", "98765"}, seen).valid);
}

TEST(StaffImportValidation, AMissingPhotoWarnsAndKeepsTheImportClosed) {
    const std::vector<std::vector<std::string>> rows = {cells("Nusrat", "n@example.com", {{"Photo", "Nusrat.JPG"}})};
    const auto without = preview(rows);
    EXPECT_TRUE(without[0].valid);
    EXPECT_EQ(without[0].warnings.size(), 1u);
    EXPECT_EQ(without[0].statusText,
              "Image file was not found in the ZIP. You can still import this staff member without the image.");
    EXPECT_FALSE(allRowsReadyToImport(without));

    const auto with = preview(rows, ImportMode::Create, {{"nusrat.jpg", "jpeg bytes"}});
    EXPECT_EQ(with[0].photoBytes, "jpeg bytes");
    EXPECT_TRUE(allRowsReadyToImport(with));
    EXPECT_FALSE(allRowsReadyToImport({}));
}

TEST(StaffImportValidation, ProgressReachesOneHundredPercent) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(cells("S" + std::to_string(i), "s" + std::to_string(i) + "@example.com"));
    std::vector<int> percents;
    ParsedSpreadsheet sheet{kHeaders, rows};
    buildPreview(inputs(), ImportMode::Create, {}, sheet, mapHeaders(kHeaders), [&](int p) { percents.push_back(p); });
    EXPECT_EQ(percents, (std::vector<int>{33, 67, 100}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
