#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// An organization the user can work in.
struct Tenant {
    std::string id;
    std::string name;
    std::optional<std::string> logoUrl;

    // Throws FormatError when "name" is present and not text.
    static Tenant fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    bool operator==(const Tenant&) const = default;
};

// One library (branch) of an organization, read alike from a cloud answer and a local row.
struct Library {
    std::string id;
    std::string tenantId;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> address;
    std::optional<std::string> phone;
    std::optional<std::string> email;
    std::optional<std::string> website;
    std::optional<std::string> timezone;
    std::optional<double> latitude;
    std::optional<double> longitude;
    nlohmann::ordered_json weeklyHours = nlohmann::ordered_json::object();
    std::vector<nlohmann::ordered_json> temporaryClosures;
    std::optional<std::string> publicStatusMessage;
    std::optional<std::string> logoUrl;
    std::optional<std::string> imageUrl;  // a URL in cloud mode, a local file path in local mode
    std::optional<std::string> createdAt;
    std::optional<Tenant> tenant;
    bool isMain = false;
    long long totalCollection = 0;
    long long totalMember = 0;
    long long totalStaff = 0;
    bool canDelete = false;

    // Throws FormatError when "name" or "address" is present and not text. The server's
    // "can_delete" can grant deletion but never refuse it: an unused branch stays deletable.
    static Library fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    // An integer; other numbers truncated toward zero; decimal text parsed; anything else 0.
    static long long _readInt(const nlohmann::ordered_json& value);
    // An object, or text holding a JSON object; anything else an empty object.
    static nlohmann::ordered_json _readMap(const nlohmann::ordered_json& value);
    // The object elements of a list, or of text holding a JSON list; anything else empty.
    static std::vector<nlohmann::ordered_json> _readMapList(const nlohmann::ordered_json& value);

    bool operator==(const Library&) const = default;
};

// The state of an organization's library profile questionnaire.
struct LibraryDnaProfile {
    std::string status = "not_started";  // "not_started", "in_progress", "completed", "skipped"
    long long currentStep = 0;
    nlohmann::ordered_json answers = nlohmann::ordered_json::object();
    nlohmann::ordered_json featurePreferences = nlohmann::ordered_json::object();

    // The profile of an organization that never opened the questionnaire.
    static const LibraryDnaProfile& defaultProfile();

    // Null gives the default profile. Throws FormatError when "answers" or
    // "feature_preferences" is present and not an object.
    static LibraryDnaProfile fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    // The dashboard offers the questionnaire until it is completed or skipped.
    bool requiresSetup() const { return status != "completed" && status != "skipped"; }

    bool operator==(const LibraryDnaProfile&) const = default;
};

}  // namespace shelvora
