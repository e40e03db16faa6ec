// The member import's reading and checking at the sizes a school brings at term start: a
// 100,000-row XLSX parsed (goal 8 s), its dates analysed (300 ms), its rows checked against a store of
// 200,000 members (15 s; the existing-member look-up alone 300 ms; a rebuild after a fix is the same
// pass, 10 s), and a photo archive of 2,000 images (200 MB) read and matched (10 s).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bench_store.h"
#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/localization/member_import_texts.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/utils/background_executor.h"
#include "core/utils/spreadsheet_writers.h"
#include "core/utils/zip_memory_writer.h"
#include "features/members/data/member_import_photo_archive.h"
#include "features/members/domain/member_import_validation.h"

namespace {

using namespace shelvora;

constexpr int kRows = 100'000;
constexpr int kStoredMembers = 200'000;

MemberTypeField importField(std::string key, std::string label, std::string inputType, bool required, bool unique = false) {
    MemberTypeField field;
    field.fieldKey = std::move(key);
    field.label = std::move(label);
    field.inputType = std::move(inputType);
    field.required = required;
    if (unique) field.validation = {{"unique", true}};
    return field;
}

MemberImportContext importContext() {
    MemberImportContext context;
    MemberType type;
    type.id = "type-1";
    type.name = "Student";
    type.code = "STU";
    type.defaultPasswordConfigured = true;
    type.fields = {importField("library_card_number", "Member ID", "text", true, true),
                   importField("full_name", "Full Name", "text", true), importField("email", "Email", "email", true, true),
                   importField("phone", "Phone", "phone", false), importField("date_of_birth", "Date of Birth", "date", false),
                   importField("gender", "Gender", "single_select", false)};
    type.fields.back().options = {"Male", "Female", "Other", "Rather Not Say"};
    context.memberTypes = {type};
    MembershipPlan plan;
    plan.id = "plan-1";
    plan.name = "Standard";
    context.membershipPlans = {plan};
    Library library;
    library.id = "lib-1";
    library.name = "Main";
    context.libraries = {library};
    context.country = Country{"Bangladesh", "BD", "+880"};
    return context;
}

// Every other row names a stored member (update mode finds it), the rest are new.
const SpreadsheetTable& importTable() {
    static const SpreadsheetTable table = [] {
        SpreadsheetTable rows;
        rows.push_back({"Member Type", "Plan", "Libraries", "Member ID", "Full Name", "Email", "Phone", "Date of Birth",
                        "Gender"});
        for (int i = 0; i < kRows; ++i) {
            const bool stored = i % 2 == 0;
            const std::string id = stored ? "LIB-" + std::to_string(i + 1) : "NEW-" + std::to_string(i);
            rows.push_back({"Student", "Standard", "Main", id, "Member " + std::to_string(i),
                            (stored ? "member" + std::to_string(i + 1) : "new" + std::to_string(i)) + "@example.org",
                            std::to_string(1711000000 + i), std::to_string(1 + i % 28) + "/0" + std::to_string(1 + i % 9) + "/2010",
                            i % 2 ? "F" : "Male"});
        }
        return rows;
    }();
    return table;
}

const MemberImportSpreadsheet& importSheet() {
    static const MemberImportSpreadsheet sheet = parseMemberImportSpreadsheet("members.csv", spreadsheetCsv(importTable()));
    return sheet;
}

void BM_MemberImportParseXlsx(benchmark::State& state) {
    const std::string bytes = spreadsheetXlsx(importTable(), "Members");
    for (auto _ : state) {
        const auto sheet = parseMemberImportSpreadsheet("members.xlsx", bytes);
        if (sheet.rows.size() != kRows) state.SkipWithError("rows lost");
    }
}
BENCHMARK(BM_MemberImportParseXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MemberImportDateAnalysis(benchmark::State& state) {
    const MemberImportFieldCatalog fields(importContext().memberTypes);
    // The file is read before (its reading is the parse benchmark's).
    const MemberImportSpreadsheet& sheet = importSheet();
    for (auto _ : state) benchmark::DoNotOptimize(analyzeMemberImportDateFormat(sheet, fields, "d/m/Y"));
}
BENCHMARK(BM_MemberImportDateAnalysis)->Unit(benchmark::kMillisecond)->Iterations(1);

// Dates only one order reads (days 13 to 28): no sample stops the look early, every row's cell is
// read against every candidate pattern.
void BM_MemberImportDateAnalysisEveryRow(benchmark::State& state) {
    const MemberImportFieldCatalog fields(importContext().memberTypes);
    MemberImportSpreadsheet sheet = importSheet();
    for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
        auto& cells = sheet.rows[i].values;
        if (cells.size() > 7) cells[7] = std::to_string(13 + i % 16) + "/0" + std::to_string(1 + i % 9) + "/2010";
    }
    for (auto _ : state) {
        const auto decision = analyzeMemberImportDateFormat(sheet, fields, "m/d/Y");
        if (decision.format != "d/m/Y") state.SkipWithError("the file's pattern not settled");
    }
}
BENCHMARK(BM_MemberImportDateAnalysisEveryRow)->Unit(benchmark::kMillisecond)->Iterations(1);

struct StoredMembers {
    std::unique_ptr<bench::BenchStoreCopy> copy;
    std::shared_ptr<SqliteMemberService> service;
};

StoredMembers& storedMembers() {
    static StoredMembers members = [] {
        const auto kept = bench::pristineBenchStore("member-import-200k-v1.sqlite", [](sqlite::Connection& db) {
            members::ensureMemberTables(db);
            db.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(kStoredMembers) +
                ") INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
                "full_name, email, status, created_at) SELECT 'mem-' || i, 'local-organization', 'user-' || i, 'LIB-' || i, "
                "'type-1', 'plan-1', 'Member ' || i, 'member' || i || '@example.org', 'active', '2025-01-01' FROM n");
        });
        // A copy without statistics, as every installation's store is.
        StoredMembers opened;
        opened.copy = std::make_unique<bench::BenchStoreCopy>(kept);
        opened.service = std::make_shared<SqliteMemberService>(
            *opened.copy->store, std::make_shared<UnavailableNotificationManagementService>(),
            std::make_shared<ManualBackgroundExecutor>());
        return opened;
    }();
    return members;
}

MemberImportMatchLookup storeLookup() {
    return [](const std::vector<std::string>& ids, const std::vector<std::string>& emails) {
        return storedMembers().service->findImportMatches("local-organization", ids, emails);
    };
}

void BM_MemberImportExistingMemberLookup(benchmark::State& state) {
    const MemberImportValidator validator(importContext(), memberImportTextsEnglish(), {}, storeLookup());
    MemberImportPassState pass;
    pass.mode = "update";
    storedMembers();
    const MemberImportSpreadsheet& sheet = importSheet();
    for (auto _ : state) {
        const auto existing = validator.existingMembers(sheet, pass);
        if (existing.size() != kRows / 2) state.SkipWithError("stored members not all found");
    }
}
BENCHMARK(BM_MemberImportExistingMemberLookup)->Unit(benchmark::kMillisecond)->Iterations(1);

// A whole pass; a rebuild after a fix runs the same pass.
void BM_MemberImportValidation(benchmark::State& state) {
    const MemberImportValidator validator(importContext(), memberImportTextsEnglish(), {}, storeLookup());
    MemberImportPassState pass;
    pass.mode = "update";
    pass.importDateFormat = "d/m/Y";
    pass.fixes[7].values = {{"full_name", "Fixed Name"}};
    storedMembers();
    const MemberImportSpreadsheet& sheet = importSheet();
    for (auto _ : state) {
        const auto rows = validator.buildRows(sheet, pass, [](int) {});
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_MemberImportValidation)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MemberImportPhotoArchive(benchmark::State& state) {
    const auto archive = std::filesystem::temp_directory_path() / "member-import-photos-bench.zip";
    std::vector<std::string> keys;
    {
        std::mt19937 random(7);
        std::string image(100'000, '\0');
        std::vector<ZipMemoryEntry> entries;
        for (int i = 1; i <= 2000; ++i) {
            for (char& c : image) c = static_cast<char>(random());
            entries.push_back({"photos/LIB-" + std::to_string(i) + ".jpg", image, false});
        }
        std::ofstream(archive, std::ios::binary) << writeZipInMemory(entries);
    }
    for (auto _ : state) {
        MemberImportImageFolder folder;
        MemberImportImages images;
        readMemberImportPhotoArchive(archive, folder, images);
        std::vector<std::string> found;
        for (const auto& image : images) found.push_back(image.first);
        const MemberImportImageIndex index(found);
        int matched = 0;
        for (int i = 1; i <= 2000; ++i) matched += index.resolve("", "LIB-" + std::to_string(i), "").has_value();
        if (matched != 2000) state.SkipWithError("images not matched");
    }
    std::filesystem::remove(archive);
}
BENCHMARK(BM_MemberImportPhotoArchive)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
