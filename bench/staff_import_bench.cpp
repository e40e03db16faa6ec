// Staff import reading and validation at a college's scale. Goals (one core): a 10,000-row XLSX
// read in at most 2 s and validated in at most 1 s; an ODS whose filler row is repeated 1,000,000
// times read in at most 0.5 s; a 300 MB photo archive refused before any entry is inflated.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/utils/spreadsheet_writers.h"
#include "core/utils/zip_memory_writer.h"
#include "features/staff_accounts/data/staff_import_reader.h"
#include "features/staff_accounts/domain/staff_import_validation.h"

namespace {

using namespace shelvora;
using namespace shelvora::staff_import;

SpreadsheetTable staffTable(int rows) {
    SpreadsheetTable table{{"Staff ID", "Full Name", "Email", "Mobile Number", "Role", "Libraries", "DOJ",
                            "Designation", "Password"}};
    for (int i = 0; i < rows; ++i) {
        const std::string n = std::to_string(i);
        table.push_back({"EMP" + n, "Staff Member " + n, "staff" + n + "@college.edu", std::to_string(9000000000LL + i),
                         i % 3 ? "Librarian" : "Library Assistant", i % 5 ? "Central Library" : "Central Library; Branch 2",
                         std::to_string(1 + i % 28) + "/" + std::to_string(1 + i % 12) + "/2024", "Assistant", "pass1234"});
    }
    return table;
}

ImportInputs collegeInputs() {
    ImportInputs inputs;
    for (int i = 0; i < 30; ++i) {
        StaffRole role;
        role.id = "role-" + std::to_string(i);
        role.name = i == 0 ? "Librarian" : i == 1 ? "Library Assistant" : "Role " + std::to_string(i);
        inputs.roles.push_back(role);
    }
    for (int i = 0; i < 20; ++i) {
        Library library;
        library.id = "lib-" + std::to_string(i);
        library.name = i == 0 ? "Central Library" : "Branch " + std::to_string(i);
        library.isMain = i == 0;
        inputs.libraries.push_back(library);
    }
    for (int i = 0; i < 500; ++i) {
        StaffAccount account;
        account.id = "acc-" + std::to_string(i);
        account.email = "existing" + std::to_string(i) + "@college.edu";
        account.employeeId = "OLD" + std::to_string(i);
        inputs.existingAccounts.push_back(account);
    }
    inputs.defaultCountry = CountryService::getByCode("BD");
    inputs.today = "2026-03-01";
    return inputs;
}

void BM_StaffImportReadXlsx10k(benchmark::State& state) {
    const std::string bytes = spreadsheetXlsx(staffTable(10'000), "Staff");
    for (auto _ : state) {
        ParsedSpreadsheet sheet = parseSpreadsheetBytes("staff.xlsx", bytes, "d/m/Y");
        benchmark::DoNotOptimize(sheet.rows.size());
    }
}
BENCHMARK(BM_StaffImportReadXlsx10k)->Unit(benchmark::kMillisecond);

void BM_StaffImportValidate10k(benchmark::State& state) {
    const ImportInputs inputs = collegeInputs();
    const ParsedSpreadsheet sheet = parseSpreadsheetBytes("staff.csv", spreadsheetCsv(staffTable(10'000)), "d/m/Y");
    const std::vector<std::string> fields = mapHeaders(sheet.headers);
    int lastPercent = 0;
    for (auto _ : state) {
        auto rows = buildPreview(inputs, ImportMode::Create, {}, sheet, fields, [&](int p) { lastPercent = p; });
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["percent"] = lastPercent;
}
BENCHMARK(BM_StaffImportValidate10k)->Unit(benchmark::kMillisecond);

void BM_StaffImportOdsRepeatedRow(benchmark::State& state) {
    const std::string content =
        "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"o\" xmlns:table=\"t\" xmlns:text=\"x\">"
        "<office:body><office:spreadsheet><table:table>"
        "<table:table-row><table:table-cell><text:p>Full Name</text:p></table:table-cell></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
        "table:number-columns-repeated=\"16384\"><text:p>filler</text:p></table:table-cell></table:table-row>"
        "</table:table></office:spreadsheet></office:body></office:document-content>";
    const std::string bytes = writeZipInMemory({{"content.xml", content}});
    for (auto _ : state) {
        SheetRows rows = parseOdsRows(bytes, "d/m/Y");
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_StaffImportOdsRepeatedRow)->Unit(benchmark::kMillisecond);

void BM_StaffImportRefusesLargeArchive(benchmark::State& state) {
    static const std::string large(300u * 1024 * 1024, 'P');
    for (auto _ : state) {
        PhotoMap photos;
        try {
            readPhotoArchive(large, photos);
        } catch (const BoundedZipError&) {
        }
        benchmark::DoNotOptimize(photos.size());
    }
}
BENCHMARK(BM_StaffImportRefusesLargeArchive)->Unit(benchmark::kMicrosecond);

}  // namespace
