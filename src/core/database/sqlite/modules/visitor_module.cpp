#include "core/database/sqlite/modules/visitor_module.h"

#include <algorithm>
#include <chrono>

#include "core/database/sqlite/modules/visitors/visitor_rows.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/localization/refusal_catalogue.h"
#include "core/services/security_service.h"
#include "core/utils/clock.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using visitors::Json;

constexpr auto kVisitorDuplicateScanWindow = std::chrono::milliseconds(1200);
constexpr int kVisitorExitBatch = 200;

sqlite::Value visitorTrimmedOrNull(const std::optional<std::string>& value) {
    return value ? sqlite::Value(trim(*value)) : sqlite::Value();
}

}  // namespace

VisitorModule::VisitorModule(SqliteDatabase& database) : _database(database) {}

std::string VisitorModule::now() const { return visitors::visitorTimeText(_database.clock().now()); }

Json VisitorModule::toggleVisitorMemberRow(const std::string& tenantId, const std::string& libraryId,
                                           const std::string& memberId, const std::string& method,
                                           const std::string& purpose) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    Json result;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const bool attached = db.queryOne(
            "SELECT 1 FROM members m JOIN member_libraries ml ON ml.member_id = m.id AND ml.tenant_id = m.tenant_id "
            "AND ml.library_id = ? WHERE m.id = ? AND m.tenant_id = ? LIMIT 1",
            {libraryId, memberId, tenantId}).has_value();
        if (!attached) throw refusalError(RefusalCode::visitor_member_not_attached);

        const auto clockNow = _database.clock().now();
        const std::string stamp = visitors::visitorTimeText(clockNow);
        const auto latest = db.queryOne(
            "SELECT id, entered_at, exited_at, entry_method, exit_method FROM visitor_visits "
            "WHERE tenant_id = ? AND library_id = ? AND member_id = ? AND deleted_at IS NULL "
            "ORDER BY updated_at DESC LIMIT 1",
            {tenantId, libraryId, memberId});
        if (latest) {
            const bool exited = !(*latest)["exited_at"].is_null();
            const std::string eventMethod = visitors::textOf(*latest, exited ? "exit_method" : "entry_method");
            const auto eventAt = visitors::readVisitorInstant(visitors::textOf(*latest, exited ? "exited_at" : "entered_at"));
            // A card reader sends one card twice in quick succession; an event in the future counts too.
            if (eventMethod == "card_scan" && eventAt && clockNow - *eventAt < kVisitorDuplicateScanWindow) {
                result = {{"visit", visitors::serializeVisitor(*visitors::visitorById(db, visitors::textOf(*latest, "id")))},
                          {"action", "duplicate_ignored"},
                          {"duplicateIgnored", true}};
                return;
            }
        }
        const sqlite::Value actor = visitors::visitorActor(_database);
        const auto open = db.queryOne("SELECT * FROM visitor_visits WHERE open_member_key = ? AND deleted_at IS NULL",
                                      {visitors::openMemberKey(tenantId, libraryId, memberId)});
        if (!open) {
            result = {{"visit", visitors::createMemberVisitor(db, tenantId, libraryId, memberId, purpose, method, stamp,
                                                              actor)},
                      {"action", "in"},
                      {"duplicateIgnored", false}};
            return;
        }
        visitors::assertVisitorHasNoActiveInHouseLoans(db, *open);
        const auto after = visitors::closeVisit(db, *open, method, actor, stamp, true);
        result = {{"visit", after ? *after : Json(nullptr)}, {"action", "out"}, {"duplicateIgnored", false}};
    });
    _database.markAsDirty();
    return result;
}

Json VisitorModule::createGuestVisitorRow(const std::string& tenantId, const std::string& libraryId,
                                          const std::string& name, const std::optional<std::string>& phone,
                                          const std::string& purpose, const std::optional<std::string>& notes) {
    visitors::requireVisitorTexts(name, phone, purpose, notes, std::nullopt);
    _database.requireCurrentActorLibraryAccess({libraryId});
    Json visit;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const std::string id = SecurityService::generateUuidV7();
        const std::string stamp = now();
        const sqlite::Value actor = visitors::visitorActor(_database);
        db.execute(
            "INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, guest_name, guest_phone, purpose, "
            "notes, entered_at, entry_method, created_by, updated_by, created_at, updated_at) "
            "VALUES (?, ?, ?, 'guest', ?, ?, ?, ?, ?, 'manual', ?, ?, ?, ?)",
            {id, tenantId, libraryId, trim(name), visitorTrimmedOrNull(phone), purpose, visitorTrimmedOrNull(notes), stamp, actor,
             actor, stamp, stamp});
        visit = visitors::serializeVisitor(*visitors::visitorById(db, id));
        visitors::appendVisitorAudit(db, visit, "entry", std::nullopt, visit, std::nullopt, actor, stamp);
    });
    _database.markAsDirty();
    return visit;
}

Json VisitorModule::exitVisitorRow(const std::string& visitId) {
    Json visit;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const auto before =
            db.queryOne("SELECT * FROM visitor_visits WHERE id = ? AND deleted_at IS NULL", {visitId});
        if (!before) throw refusalError(RefusalCode::visitor_record_not_found);
        _database.requireCurrentActorLibraryAccess({visitors::textOf(*before, "library_id")});
        if (!(*before)["exited_at"].is_null()) throw refusalError(RefusalCode::visitor_already_checked_out);
        visitors::assertVisitorHasNoActiveInHouseLoans(db, *before);
        const auto after = visitors::closeVisit(db, *before, "manual", visitors::visitorActor(_database), now(), true);
        if (!after) throw refusalError(RefusalCode::visitor_already_checked_out);
        visit = *after;
    });
    _database.markAsDirty();
    return visit;
}

Json VisitorModule::exitAllVisitorRows(const std::string& tenantId, const std::string& libraryId) {
    _database.requireCurrentActorLibraryAccess({libraryId});
    int exited = 0;
    int blocked = 0;
    int skipped = 0;
    _database.executeTransaction([&](sqlite::Connection& db) {
        const sqlite::Value actor = visitors::visitorActor(_database);
        std::string lastId;
        while (true) {
            const auto batch = db.query(
                "SELECT * FROM visitor_visits WHERE tenant_id = ? AND library_id = ? AND exited_at IS NULL "
                "AND deleted_at IS NULL AND id > ? ORDER BY id LIMIT ?",
                {tenantId, libraryId, lastId, kVisitorExitBatch});
            if (batch.empty()) break;
            // One look at the in-house loans for the whole batch, not one per visit.
            std::vector<std::string> memberIds;
            for (const auto& visit : batch) {
                if (!visitors::textOf(visit, "member_id").empty()) memberIds.push_back(visitors::textOf(visit, "member_id"));
            }
            auto holders = visitors::membersWithActiveInHouseLoans(db, tenantId, libraryId, memberIds);
            std::sort(holders.begin(), holders.end());
            for (const auto& visit : batch) {
                const std::string memberId = visitors::textOf(visit, "member_id");
                if (!memberId.empty() && std::binary_search(holders.begin(), holders.end(), memberId)) {
                    ++blocked;
                } else if (visitors::closeVisit(db, visit, "manual", actor, now(), false)) {
                    ++exited;
                } else {
                    ++skipped;
                }
            }
            lastId = visitors::textOf(batch.back(), "id");
            if (static_cast<int>(batch.size()) < kVisitorExitBatch) break;
        }
    });
    if (exited > 0) _database.markAsDirty();
    return {{"exited", exited}, {"blocked", blocked}, {"skipped", skipped}};
}

}  // namespace shelvora
