#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/errors/refusal.h"
#include "core/models/library.h"
#include "core/models/member_type.h"
#include "core/models/membership_plan.h"

// The values that carry members and the outcomes of member operations between the screens, the
// member services and the cloud API. Every fromJson reads a cloud answer and a local row alike:
// missing keys, numbers sent as text and flags sent as 0 or 1 are all accepted.
namespace shelvora {

// One value of one field of a member's type.
struct MemberFieldValue {
    std::optional<std::string> id;
    std::string fieldKey;
    std::optional<std::string> label;
    std::string inputType = "text";
    nlohmann::ordered_json value;  // any JSON value; null when unset
    std::optional<std::string> displayValue;
    bool required = false;
    long long displayOrder = 0;

    static MemberFieldValue fromJson(const nlohmann::ordered_json& map);
    // "field_key", "value".
    nlohmann::ordered_json toPayload() const;
};

// One member record.
struct Member {
    std::string id;
    std::string tenantId;
    std::string userId;
    std::string memberTypeId;
    std::string membershipPlanId;
    std::string fullName;
    std::optional<std::string> email;
    std::optional<std::string> dialingCode;
    std::optional<std::string> country;
    std::optional<std::string> countryIso;
    std::optional<std::string> phone;
    std::optional<std::string> profileImage;
    std::optional<std::string> profileImageUrl;
    std::string status = "active";
    std::optional<std::string> membershipStartDate;
    std::optional<std::string> membershipExpiryDate;
    bool membershipAutoRenewal = false;
    bool mustChangePassword = false;
    std::vector<Library> libraries;
    std::vector<std::string> libraryIds;
    std::optional<MemberType> memberType;
    std::optional<MembershipPlan> membershipPlan;
    std::vector<MemberFieldValue> fieldValues;
    std::optional<std::string> createdAt;
    // The accounts outcome of a fee collected with the operation (its "documents", say).
    std::optional<nlohmann::ordered_json> accounts;

    static Member fromJson(const nlohmann::ordered_json& map);
    // The save form the local service hands to the member store: "tenant_id", "member_type_id",
    // "membership_plan_id", "status", "library_ids", "field_values".
    nlohmann::ordered_json toPayload() const;
    // The display value of the first field value with exactly this key, else "".
    std::string fieldDisplay(const std::string& fieldKey) const;
};

// The member-id numbering of a member type (or of the organization).
struct MemberIdSettings {
    std::string mode = "manual";  // "auto" or "manual"
    std::string prefix;
    bool useMemberTypeCode = false;
    long long memberTypeChars = 3;
    std::string separator;
    long long startingNumber = 1;
    long long currentNumber = 0;  // the last number issued
    long long totalDigits = 5;
    std::string postfix;
    std::string resetRule = "never";

    static MemberIdSettings fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    // The fields a settings dialog may change; the issued number and reset rule always stay.
    struct Changes {
        std::optional<std::string> mode;
        std::optional<std::string> prefix;
        std::optional<bool> useMemberTypeCode;
        std::optional<long long> memberTypeChars;
        std::optional<std::string> separator;
        std::optional<long long> startingNumber;
        std::optional<long long> totalDigits;
        std::optional<std::string> postfix;
    };
    MemberIdSettings copyWith(const Changes& changes) const;
};

struct MemberIdSettingsPreview {
    MemberIdSettings settings;
    std::string preview;  // the next member id the settings would give

    static MemberIdSettingsPreview fromJson(const nlohmann::ordered_json& map);
};

// How member e-mail addresses are generated for a member type.
struct MemberEmailSettings {
    std::string mode = "manual";  // "auto" or "manual"
    std::string domainBase = "library";
    std::string domainSuffix = "local";  // "auto" or "local"
    std::string source = "name";         // "name" or "member_id"
    std::string separator = ".";
    long long serialDigits = 0;

    static MemberEmailSettings fromJson(const nlohmann::ordered_json& map);
    nlohmann::ordered_json toJson() const;

    struct Changes {
        std::optional<std::string> domainBase;
        std::optional<std::string> domainSuffix;
        std::optional<std::string> mode;
        std::optional<std::string> separator;
        std::optional<long long> serialDigits;
        std::optional<std::string> source;
    };
    MemberEmailSettings copyWith(const Changes& changes) const;
};

struct MemberEmailSettingsPreview {
    MemberEmailSettings settings;
    std::string preview;
    std::string message;  // shown by the form when domainAdjusted is set
    bool domainAdjusted = false;
    std::string requestedDomainBase;

    static MemberEmailSettingsPreview fromJson(const nlohmann::ordered_json& map);
};

// One page of members with what the members screens need beside it.
struct MemberListResult {
    std::vector<Member> members;
    std::vector<MemberType> memberTypes;
    std::vector<MembershipPlan> membershipPlans;
    std::vector<Library> libraries;
    MemberIdSettingsPreview memberIdSettings;
    MemberEmailSettingsPreview memberEmailSettings;
    long long total = 0;         // members matching the search and filters
    long long overallTotal = 0;  // members within the library filter alone

    static MemberListResult fromJson(const nlohmann::ordered_json& map);
};

// One member of a batch.
struct MemberBatchItemResult {
    std::string memberId;
    bool success = false;
    std::string status;
    std::string message;
    std::optional<Member> member;
    nlohmann::ordered_json oldValues = nlohmann::ordered_json::object();

    static MemberBatchItemResult fromJson(const nlohmann::ordered_json& map);
};

// The outcome of a batch update, a batch delete or a promotion.
struct MemberBatchResult {
    std::string operation;
    std::string message;
    std::string jobId;
    std::string status;
    long long total = 0;
    long long success = 0;
    long long failed = 0;
    long long skipped = 0;
    std::vector<MemberBatchItemResult> results;
    std::vector<Member> members;

    static MemberBatchResult fromJson(const nlohmann::ordered_json& map);
};

// One spreadsheet row ready for import.
struct MemberImportPayload {
    long long rowNumber = 0;
    std::optional<std::string> id;  // the existing member the row updates
    std::string memberTypeId;
    std::string membershipPlanId;
    std::string status;
    std::vector<std::string> libraryIds;
    std::vector<MemberFieldValue> fieldValues;
    std::vector<std::string> reportValues;  // the row's cells in the order of the sheet's headers

    nlohmann::ordered_json toJson() const;
};

// The outcome of one imported row.
struct MemberImportResult {
    long long rowNumber = 0;
    bool success = false;
    std::string memberId;
    std::string message;
    std::optional<Member> member;
    // A refused row's refusal code and named values, when the store gave them.
    std::string code;
    RefusalValues values;

    static MemberImportResult fromJson(const nlohmann::ordered_json& map);
};

// The outcome of an import.
struct MemberImportBatchResult {
    long long success = 0;
    long long failed = 0;
    std::vector<MemberImportResult> results;

    static MemberImportBatchResult fromJson(const nlohmann::ordered_json& map);
};

// A stored member an import's row may name: found by its Member ID or login e-mail, as stored.
struct MemberImportMatch {
    std::string id;
    std::string memberId;  // library_card_number
    std::string email;
};

// One progress report of a cloud import.
struct MemberImportProgressUpdate {
    std::string phase;  // "preparing", "uploading", "staged" or "saving"
    long long uploadedRows = 0;
    long long processed = 0;  // success + failed
    long long success = 0;
    long long failed = 0;
};

}  // namespace shelvora
