#include "core/database/sqlite/modules/members/member_import.h"

#include "core/errors/refusal_fields.h"
#include "core/services/caller_failure_text.h"

#include "core/database/sqlite/modules/members/member_record_writer.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::members {

namespace {

long long importRowNumber(const Json& row, std::size_t index) {
    for (const char* key : {"row_number", "rowNumber"}) {
        if (const auto number = wholeNumberText(row.value(key, Json(nullptr)))) return *number;
    }
    return static_cast<long long>(index) + 2;
}

}  // namespace

Json importMemberRowsInTransaction(MemberScope& scope, const std::string& mode, const Json& rows,
                                   const MemberImportProgress& onProgress) {
    const std::string organization = scope.organization;
    Json results = Json::array();
    Json imported = Json::array();
    long long successes = 0;
    long long failures = 0;
    const std::size_t total = rows.is_array() ? rows.size() : 0;
    for (std::size_t i = 0; i < total; ++i) {
        Json row = rows[i].is_object() ? rows[i] : Json::object();
        row["tenant_id"] = organization;
        scope.organization = organization;
        const long long rowNumber = importRowNumber(row, i);
        const std::string memberId = trimmedAt(row, "id");
        sqlite::Savepoint savepoint(scope.db, "member_import_" + std::to_string(i));
        try {
            if (mode == "create" && !memberId.empty()) throw refusalError(RefusalCode::import_member_exists);
            if (mode == "update" && memberId.empty()) {
                throw refusalError(RefusalCode::import_member_missing);
            }
            Json member = memberId.empty() ? createMemberRowInTransaction(scope, row, false)
                                           : updateMemberRowInTransaction(scope, memberId, row, false);
            savepoint.release();
            ++successes;
            results.push_back(Json{{"row_number", rowNumber}, {"success", true}, {"member", member}});
            imported.push_back(std::move(member));
        } catch (const sqlite::TransactionAbortedError&) {
            // The engine ended the whole transaction: nothing of the import can stand.
            throw;
        } catch (const std::exception& error) {
            // The savepoint rolls the row back as it goes out of scope.
            ++failures;
            Json failed{{"row_number", rowNumber}, {"success", false}, {"message", callerFailureText(error, "MemberImport")}};
            writeRefusalFields(failed, error);
            results.push_back(std::move(failed));
        }
        if (onProgress && (i % 25 == 0 || i + 1 == total)) {
            onProgress(static_cast<long long>(i) + 1, successes, failures);
        }
    }
    scope.organization = organization;
    return Json{{"total", static_cast<long long>(total)},
                {"success", successes},
                {"failed", failures},
                {"results", results},
                {"members", imported}};
}

}  // namespace shelvora::members
