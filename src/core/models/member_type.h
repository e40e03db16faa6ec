#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// One field definition of a member type: what a member record of that type asks for.
struct MemberTypeField {
    std::optional<std::string> id;
    std::string fieldKey;
    std::string label;
    std::string section = "general";
    std::string inputType = "text";  // "dropdown" is always held as "single_select"
    bool required = false;
    bool locked = false;
    bool enabled = true;
    std::vector<std::string> options;
    nlohmann::ordered_json validation = nlohmann::ordered_json::object();
    long long displayOrder = 0;

    // Tolerant: reads a cloud object or a local row; never throws on odd values.
    static MemberTypeField fromJson(const nlohmann::ordered_json& map);
    // The field as a create or update body carries it (no "id").
    nlohmann::ordered_json toJson() const;

    // Replaces only the values given; the identity (id, key, section, input type) is kept.
    struct Changes {
        std::optional<long long> displayOrder{};
        std::optional<bool> enabled{};
        std::optional<std::string> label{};
        std::optional<bool> locked{};
        std::optional<std::vector<std::string>> options{};
        std::optional<bool> required{};
        std::optional<nlohmann::ordered_json> validation{};
    };
    MemberTypeField copyWith(const Changes& changes) const;

    bool operator==(const MemberTypeField&) const = default;
};

// A kind of member (students, teachers...) with the fields its member records carry.
struct MemberType {
    std::string id;  // "" for a type not saved yet
    std::string tenantId;
    std::string name;
    std::string code;
    std::optional<std::string> description;
    std::string templateKey = "blank";
    // The starting password of members of this type; sent only when not empty.
    std::optional<std::string> defaultPassword;
    bool defaultPasswordConfigured = false;
    std::string status = "active";  // "active" or "inactive"
    long long displayOrder = 0;
    std::vector<MemberTypeField> fields;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;

    bool isActive() const { return status == "active"; }

    static MemberType fromJson(const nlohmann::ordered_json& map);
    // The create or update body: no "id", no "default_password_configured".
    nlohmann::ordered_json toJson() const;

    bool operator==(const MemberType&) const = default;
};

// A template a new member type starts from.
struct MemberTypeTemplate {
    std::string key = "blank";
    std::string name;
    std::optional<std::string> description;
    std::vector<MemberTypeField> fields;

    static MemberTypeTemplate fromJson(const nlohmann::ordered_json& map);

    bool operator==(const MemberTypeTemplate&) const = default;
};

struct MemberTypeTemplateResult {
    std::vector<MemberTypeTemplate> templates;

    // From the answer's "templates".
    static MemberTypeTemplateResult fromJson(const nlohmann::ordered_json& answer);
};

struct MemberTypeListResult {
    std::vector<MemberType> memberTypes;

    // From the answer's "member_types".
    static MemberTypeListResult fromJson(const nlohmann::ordered_json& answer);
};

}  // namespace shelvora
