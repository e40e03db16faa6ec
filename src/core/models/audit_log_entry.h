#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace shelvora {

// Who made an audited change.
struct AuditActor {
    std::optional<std::string> userId;
    std::optional<std::string> name;
    std::optional<std::string> email;
    std::optional<std::string> designation;
    std::optional<std::string> role;
    std::optional<std::string> profileImage;

    // Each field from the first of its keys that holds a value: "actor_id", "actor_user_id",
    // "user_id", "id"; "actor_name", "name"; "actor_email", "email"; "actor_designation",
    // "designation"; "actor_role", "role"; "actor_profile_image_url", "profile_image_url",
    // "actor_profile_image", "profile_image".
    static AuditActor fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;
    // Whether any field holds a non-empty text.
    bool hasAnyValue() const;

    bool operator==(const AuditActor&) const = default;
};

// One audit record, from a cloud entry or a local audit_logs row alike.
struct AuditLogEntry {
    std::string id;
    std::optional<std::string> tenantId;
    std::optional<std::string> userId;
    std::optional<AuditActor> actor;  // only when it names anybody
    std::optional<std::string> actorName;
    std::optional<std::string> actorEmail;
    std::string event;
    std::optional<std::string> entityType;  // "auditable_type"
    std::optional<std::string> entityId;    // "auditable_id"
    // The record's values before and after, in the order stored.
    std::optional<nlohmann::ordered_json> oldValues;
    std::optional<nlohmann::ordered_json> newValues;
    std::optional<std::string> correlationId;
    std::optional<std::string> createdAt;  // "created_at", else the local "timestamp"

    // Never fails on values of unexpected types: they read as absent.
    static AuditLogEntry fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    bool operator==(const AuditLogEntry&) const = default;
};

}  // namespace shelvora
