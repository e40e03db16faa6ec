#include "core/models/audit_log_entry.h"

#include <initializer_list>

#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::optional<std::string> auditEntryTextOf(const Json& map, const char* key) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> firstTextOf(const Json& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (auto text = auditEntryTextOf(map, key)) return text;
    }
    return std::nullopt;
}

// An object, or the JSON text of one; anything else is no map.
std::optional<Json> readAuditMap(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    if (it->is_object()) return *it;
    if (it->is_string() && !isBlank(it->get<std::string>())) {
        auto decoded = Json::parse(it->get<std::string>(), nullptr, false);
        if (decoded.is_object()) return decoded;
    }
    return std::nullopt;
}

// The actor's keys when the entry has no "actor" object of its own.
Json flatActorSource(const Json& entry) {
    Json source = Json::object();
    const auto copy = [&](const char* key, const std::optional<Json>& value) { source[key] = value.value_or(nullptr); };
    const auto valueOf = [&entry](const char* key) -> std::optional<Json> {
        const auto it = entry.find(key);
        if (it == entry.end() || it->is_null()) return std::nullopt;
        return *it;
    };
    std::optional<Json> actorId = valueOf("actor_id");
    if (!actorId) actorId = valueOf("actor_user_id");
    if (!actorId) actorId = valueOf("user_id");
    copy("actor_id", actorId);
    for (const char* key : {"actor_name", "actor_email", "actor_designation", "actor_role",
                            "actor_profile_image_url", "actor_profile_image"}) {
        copy(key, valueOf(key));
    }
    return source;
}

Json orNull(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

}  // namespace

AuditActor AuditActor::fromJson(const Json& map) {
    AuditActor actor;
    actor.userId = firstTextOf(map, {"actor_id", "actor_user_id", "user_id", "id"});
    actor.name = firstTextOf(map, {"actor_name", "name"});
    actor.email = firstTextOf(map, {"actor_email", "email"});
    actor.designation = firstTextOf(map, {"actor_designation", "designation"});
    actor.role = firstTextOf(map, {"actor_role", "role"});
    actor.profileImage =
        firstTextOf(map, {"actor_profile_image_url", "profile_image_url", "actor_profile_image", "profile_image"});
    return actor;
}

Json AuditActor::toJson() const {
    return {{"actor_id", orNull(userId)},     {"actor_name", orNull(name)},
            {"actor_email", orNull(email)},   {"actor_designation", orNull(designation)},
            {"actor_role", orNull(role)},     {"actor_profile_image_url", orNull(profileImage)}};
}

bool AuditActor::hasAnyValue() const {
    for (const auto* field : {&userId, &name, &email, &designation, &role, &profileImage}) {
        if (field->has_value() && !(*field)->empty()) return true;
    }
    return false;
}

AuditLogEntry AuditLogEntry::fromJson(const Json& map) {
    AuditLogEntry entry;
    if (!map.is_object()) return entry;
    entry.id = auditEntryTextOf(map, "id").value_or("");
    entry.tenantId = auditEntryTextOf(map, "tenant_id");
    entry.userId = auditEntryTextOf(map, "user_id");

    const auto nested = map.find("actor");
    const AuditActor actor =
        AuditActor::fromJson(nested != map.end() && nested->is_object() ? *nested : flatActorSource(map));
    if (actor.hasAnyValue()) entry.actor = actor;
    entry.actorName = entry.actor && entry.actor->name ? entry.actor->name : auditEntryTextOf(map, "actor_name");
    entry.actorEmail = entry.actor && entry.actor->email ? entry.actor->email : auditEntryTextOf(map, "actor_email");

    entry.event = auditEntryTextOf(map, "event").value_or("");
    entry.entityType = auditEntryTextOf(map, "auditable_type");
    entry.entityId = auditEntryTextOf(map, "auditable_id");
    entry.oldValues = readAuditMap(map, "old_values");
    entry.newValues = readAuditMap(map, "new_values");
    entry.correlationId = auditEntryTextOf(map, "correlation_id");
    entry.createdAt = auditEntryTextOf(map, "created_at");
    if (!entry.createdAt) entry.createdAt = auditEntryTextOf(map, "timestamp");
    return entry;
}

Json AuditLogEntry::toJson() const {
    return {
        {"id", id},
        {"tenant_id", orNull(tenantId)},
        {"user_id", orNull(userId)},
        {"actor", actor ? actor->toJson() : Json()},
        {"actor_name", orNull(actorName)},
        {"actor_email", orNull(actorEmail)},
        {"event", event},
        {"auditable_type", orNull(entityType)},
        {"auditable_id", orNull(entityId)},
        {"old_values", oldValues.value_or(Json())},
        {"new_values", newValues.value_or(Json())},
        {"correlation_id", orNull(correlationId)},
        {"created_at", orNull(createdAt)},
    };
}

}  // namespace shelvora
