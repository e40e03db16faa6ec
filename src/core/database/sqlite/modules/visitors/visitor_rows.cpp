#include "core/database/sqlite/modules/visitors/visitor_rows.h"

#include <cstdio>

#include "core/database/sqlite/sqlite_database.h"
#include "core/services/interfaces/visitor_service.h"
#include "core/services/security_service.h"
#include "core/utils/date_formatter.h"
#include "core/utils/field_bounds.h"

namespace shelvora::visitors {
sqlite::Value visitorActor(const SqliteDatabase& database) {
    const auto actor = database.currentActorId();
    return actor ? sqlite::Value(*actor) : sqlite::Value();
}

std::string textOf(const Json& row, const char* key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string visitorTimeText(TimePoint time) {
    const auto millis = std::chrono::time_point_cast<std::chrono::milliseconds>(time);
    const auto days = std::chrono::floor<std::chrono::days>(millis);
    const std::chrono::year_month_day ymd{days};
    const std::chrono::hh_mm_ss<std::chrono::milliseconds> clock{millis - days};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return buffer;
}

void requireVisitorTexts(const std::optional<std::string>& guestName, const std::optional<std::string>& guestPhone,
                         const std::optional<std::string>& purpose, const std::optional<std::string>& notes,
                         const std::optional<std::string>& reason) {
    using field_bounds::TextKind;
    const struct {
        const std::optional<std::string>& value;
        const char* label;
        TextKind kind;
    } fields[] = {{guestName, "Guest name", TextKind::Name},
                  {guestPhone, "Guest phone", TextKind::Phone},
                  {purpose, "Purpose", TextKind::Name},
                  {notes, "Notes", TextKind::Notes},
                  {reason, "Reason", TextKind::Notes}};
    for (const auto& field : fields) {
        if (field.value) field_bounds::requireText(field.label, field.kind, *field.value);
    }
}

std::optional<TimePoint> readVisitorInstant(const std::string& value) {
    const auto reading = DateFormatter::readIsoWallClock(value);
    if (!reading || reading->wallClock == TimePoint::max()) return std::nullopt;
    return reading->offset ? reading->wallClock - *reading->offset : reading->wallClock;
}

std::string openMemberKey(const std::string& tenantId, const std::string& libraryId, const std::string& memberId) {
    return tenantId + ":" + libraryId + ":" + memberId;
}

Json serializeVisitor(const Json& row) {
    Json visit = row;
    const auto entered = readVisitorInstant(textOf(row, "entered_at"));
    const auto exited = readVisitorInstant(textOf(row, "exited_at"));
    if (entered) visit["entered_at"] = visitorTimeText(*entered);
    visit["exited_at"] = exited ? Json(visitorTimeText(*exited)) : Json(nullptr);
    visit["status"] = exited ? "completed" : "inside";
    if (entered && exited) {
        visit["duration_seconds"] = std::chrono::duration_cast<std::chrono::seconds>(*exited - *entered).count();
    } else {
        visit["duration_seconds"] = nullptr;
    }
    return visit;
}

std::optional<Json> visitorById(sqlite::Connection& db, const std::string& visitId) {
    return db.queryOne(
        "SELECT v.*, m.full_name AS member_name, m.library_card_number AS member_visible_id, "
        "m.profile_image AS member_image, m.status AS member_status "
        "FROM visitor_visits v LEFT JOIN members m ON m.id = v.member_id WHERE v.id = ?",
        {visitId});
}

void appendVisitorAudit(sqlite::Connection& db, const Json& visit, const std::string& action,
                        const std::optional<Json>& before, const Json& after, const std::optional<std::string>& reason,
                        const sqlite::Value& actor, const std::string& now) {
    db.execute(
        "INSERT INTO visitor_visit_audits (id, tenant_id, library_id, visit_id, action, before_json, after_json, "
        "reason, actor_id, occurred_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {SecurityService::generateUuidV7(), textOf(visit, "tenant_id"), textOf(visit, "library_id"), textOf(visit, "id"),
         action, before ? sqlite::Value(before->dump()) : sqlite::Value(), after.dump(),
         reason ? sqlite::Value(*reason) : sqlite::Value(), actor, now});
}

Json createMemberVisitor(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId,
                         const std::string& memberId, const std::string& purpose, const std::string& entryMethod,
                         const std::string& enteredAt, const sqlite::Value& actor) {
    const std::string id = SecurityService::generateUuidV7();
    db.execute(
        "INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, purpose, entered_at, "
        "entry_method, created_by, updated_by, open_member_key, created_at, updated_at) "
        "VALUES (?, ?, ?, 'member', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, tenantId, libraryId, memberId, purpose, enteredAt, entryMethod, actor, actor,
         openMemberKey(tenantId, libraryId, memberId), enteredAt, enteredAt});
    const Json visit = serializeVisitor(*visitorById(db, id));
    appendVisitorAudit(db, visit, "entry", std::nullopt, visit, std::nullopt, actor, enteredAt);
    return visit;
}

bool visitorHasActiveInHouseLoans(sqlite::Connection& db, const Json& visit) {
    const std::string memberId = textOf(visit, "member_id");
    if (memberId.empty()) return false;
    return !membersWithActiveInHouseLoans(db, textOf(visit, "tenant_id"), textOf(visit, "library_id"), {memberId}).empty();
}

void assertVisitorHasNoActiveInHouseLoans(sqlite::Connection& db, const Json& visit) {
    if (visitorHasActiveInHouseLoans(db, visit)) throw VisitorExitBlockedException();
}

std::vector<std::string> membersWithActiveInHouseLoans(sqlite::Connection& db, const std::string& tenantId,
                                                       const std::string& libraryId,
                                                       const std::vector<std::string>& memberIds) {
    std::vector<std::string> holders;
    if (memberIds.empty() || !db.tableExists("reading_room_in_house_loans")) return holders;
    std::string marks;
    sqlite::Params params{tenantId, libraryId};
    for (const auto& id : memberIds) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    for (const auto& row : db.query("SELECT DISTINCT member_id FROM reading_room_in_house_loans "
                                    "WHERE tenant_id = ? AND library_id = ? AND returned_at IS NULL AND member_id IN (" +
                                        marks + ")",
                                    params)) {
        holders.push_back(textOf(row, "member_id"));
    }
    return holders;
}

std::optional<Json> closeVisit(sqlite::Connection& db, const Json& before, const std::string& exitMethod,
                               const sqlite::Value& actor, const std::string& now, bool reread) {
    db.execute(
        "UPDATE visitor_visits SET exited_at = ?, updated_at = ?, exit_method = ?, exited_by = ?, updated_by = ?, "
        "open_member_key = NULL WHERE id = ? AND exited_at IS NULL AND deleted_at IS NULL",
        {now, now, exitMethod, actor, actor, textOf(before, "id")});
    if (db.changes() != 1) return std::nullopt;
    Json after;
    if (reread) {
        after = serializeVisitor(*visitorById(db, textOf(before, "id")));
    } else {
        Json applied = before;
        applied["exited_at"] = now;
        applied["updated_at"] = now;
        applied["exit_method"] = exitMethod;
        applied["exited_by"] = actor.toJson();
        applied["updated_by"] = actor.toJson();
        applied["open_member_key"] = nullptr;
        after = serializeVisitor(applied);
    }
    appendVisitorAudit(db, before, "exit", before, after, std::nullopt, actor, now);
    return after;
}

}  // namespace shelvora::visitors
