#include "core/models/member.h"

#include "core/errors/refusal_fields.h"
#include "core/models/model_value_readers.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using namespace model_values;

// A list of models: entries that are not objects are skipped; a missing value is an empty list.
template <typename Model>
std::vector<Model> memberModelReadModels(const Json& map, const char* key) {
    std::vector<Model> out;
    if (!map.is_object()) return out;
    const auto found = map.find(key);
    if (found == map.end() || !found->is_array()) return out;
    for (const auto& entry : *found) {
        if (entry.is_object()) out.push_back(Model::fromJson(entry));
    }
    return out;
}

std::optional<Json> memberModelReadCopiedObject(const Json& map, const char* key) {
    const auto* object = readObject(map, key);
    return object ? std::optional<Json>(*object) : std::nullopt;
}

Json memberModelPayloads(const std::vector<MemberFieldValue>& values) {
    Json out = Json::array();
    for (const auto& value : values) out.push_back(value.toPayload());
    return out;
}

// The counts of a batch answer: its "summary", else its "job", else nothing.
const Json& memberModelCountsSource(const Json& map) {
    static const Json kEmpty = Json::object();
    if (const auto* summary = readObject(map, "summary")) return *summary;
    if (const auto* job = readObject(map, "job")) return *job;
    return kEmpty;
}

}  // namespace

MemberFieldValue MemberFieldValue::fromJson(const Json& map) {
    MemberFieldValue out;
    out.id = readOptionalText(map, "id");
    out.fieldKey = readText(map, "field_key");
    out.label = readOptionalText(map, "label");
    out.inputType = readText(map, "input_type", "text");
    // "value" wins when present, even as null; else the stored JSON text, not decoded.
    if (map.is_object() && map.contains("value")) {
        out.value = map["value"];
    } else if (map.is_object() && map.contains("value_json")) {
        out.value = map["value_json"];
    }
    out.displayValue = readOptionalText(map, "display_value");
    if (!out.displayValue) out.displayValue = model_values::displayValue(out.value);
    out.required = readFlag(map, "required");
    out.displayOrder = readWholeNumber(map, "display_order", 0);
    return out;
}

Json MemberFieldValue::toPayload() const {
    Json out = Json::object();
    out["field_key"] = fieldKey;
    out["value"] = value;
    return out;
}

Member Member::fromJson(const Json& map) {
    Member out;
    out.id = readText(map, "id");
    out.tenantId = readText(map, "tenant_id");
    out.userId = readText(map, "user_id");
    out.memberTypeId = readText(map, "member_type_id");
    out.membershipPlanId = readText(map, "membership_plan_id");
    out.fullName = readText(map, "full_name");
    out.email = readOptionalText(map, "email");
    out.dialingCode = readOptionalText(map, "dialing_code");
    out.country = readOptionalText(map, "country");
    out.countryIso = readOptionalText(map, "country_iso");
    out.phone = readOptionalText(map, "phone");
    out.profileImage = readOptionalText(map, "profile_image");
    out.profileImageUrl = readOptionalText(map, "profile_image_url");
    out.status = readText(map, "status", "active");
    out.membershipStartDate = readOptionalText(map, "membership_start_date");
    out.membershipExpiryDate = readOptionalText(map, "membership_expiry_date");
    out.membershipAutoRenewal = readFlag(map, "membership_auto_renewal");
    out.mustChangePassword = readFlag(map, "must_change_password");
    out.libraries = memberModelReadModels<Library>(map, "libraries");
    out.libraryIds = stringList(map.is_object() && map.contains("library_ids") ? map["library_ids"] : Json());
    if (const auto* type = readObject(map, "member_type")) out.memberType = MemberType::fromJson(*type);
    if (const auto* plan = readObject(map, "membership_plan")) out.membershipPlan = MembershipPlan::fromJson(*plan);
    out.fieldValues = memberModelReadModels<MemberFieldValue>(map, "field_values");
    out.createdAt = readOptionalText(map, "created_at");
    out.accounts = memberModelReadCopiedObject(map, "accounts");
    return out;
}

Json Member::toPayload() const {
    Json out = Json::object();
    out["tenant_id"] = tenantId;
    out["member_type_id"] = memberTypeId;
    out["membership_plan_id"] = membershipPlanId;
    out["status"] = status;
    out["library_ids"] = libraryIds;
    out["field_values"] = memberModelPayloads(fieldValues);
    return out;
}

std::string Member::fieldDisplay(const std::string& fieldKey) const {
    for (const auto& value : fieldValues) {
        if (value.fieldKey == fieldKey) return value.displayValue.value_or("");
    }
    return "";
}

MemberIdSettings MemberIdSettings::fromJson(const Json& map) {
    MemberIdSettings out;
    out.mode = readText(map, "mode") == "auto" ? "auto" : "manual";
    out.prefix = readText(map, "prefix");
    out.useMemberTypeCode = readFlag(map, "use_member_type_code");
    out.memberTypeChars = readWholeNumber(map, "member_type_chars", 3);
    out.separator = readText(map, "separator");
    out.startingNumber = readWholeNumber(map, "starting_number", 1);
    out.currentNumber = readWholeNumber(map, "current_number", 0);
    out.totalDigits = readWholeNumber(map, "total_digits", 5);
    out.postfix = readText(map, "postfix");
    out.resetRule = readText(map, "reset_rule", "never");
    return out;
}

Json MemberIdSettings::toJson() const {
    Json out = Json::object();
    out["mode"] = mode;
    out["prefix"] = prefix;
    out["use_member_type_code"] = useMemberTypeCode;
    out["member_type_chars"] = memberTypeChars;
    out["separator"] = separator;
    out["starting_number"] = startingNumber;
    out["current_number"] = currentNumber;
    out["total_digits"] = totalDigits;
    out["postfix"] = postfix;
    out["reset_rule"] = resetRule;
    return out;
}

MemberIdSettings MemberIdSettings::copyWith(const Changes& changes) const {
    MemberIdSettings out = *this;
    if (changes.mode) out.mode = *changes.mode;
    if (changes.prefix) out.prefix = *changes.prefix;
    if (changes.useMemberTypeCode) out.useMemberTypeCode = *changes.useMemberTypeCode;
    if (changes.memberTypeChars) out.memberTypeChars = *changes.memberTypeChars;
    if (changes.separator) out.separator = *changes.separator;
    if (changes.startingNumber) out.startingNumber = *changes.startingNumber;
    if (changes.totalDigits) out.totalDigits = *changes.totalDigits;
    if (changes.postfix) out.postfix = *changes.postfix;
    return out;
}

MemberIdSettingsPreview MemberIdSettingsPreview::fromJson(const Json& map) {
    MemberIdSettingsPreview out;
    if (const auto* settings = readObject(map, "settings")) out.settings = MemberIdSettings::fromJson(*settings);
    out.preview = readText(map, "preview");
    return out;
}

MemberEmailSettings MemberEmailSettings::fromJson(const Json& map) {
    MemberEmailSettings out;
    out.mode = readText(map, "mode") == "auto" ? "auto" : "manual";
    out.domainBase = readText(map, "domain_base", "library");
    const auto suffix = readOptionalText(map, "domain_suffix");
    out.domainSuffix = cleanMemberEmailDomainSuffix(suffix ? *suffix : readText(map, "domainSuffix", "local"));
    out.source = readText(map, "source") == "member_id" ? "member_id" : "name";
    out.separator = readText(map, "separator", ".");
    out.serialDigits = readWholeNumber(map, "serial_digits", 0);
    return out;
}

Json MemberEmailSettings::toJson() const {
    Json out = Json::object();
    out["mode"] = mode;
    out["domain_base"] = domainBase;
    out["domain_suffix"] = domainSuffix;
    out["source"] = source;
    out["separator"] = separator;
    out["serial_digits"] = serialDigits;
    return out;
}

MemberEmailSettings MemberEmailSettings::copyWith(const Changes& changes) const {
    MemberEmailSettings out = *this;
    if (changes.domainBase) out.domainBase = *changes.domainBase;
    if (changes.domainSuffix) out.domainSuffix = *changes.domainSuffix;
    if (changes.mode) out.mode = *changes.mode;
    if (changes.separator) out.separator = *changes.separator;
    if (changes.serialDigits) out.serialDigits = *changes.serialDigits;
    if (changes.source) out.source = *changes.source;
    return out;
}

MemberEmailSettingsPreview MemberEmailSettingsPreview::fromJson(const Json& map) {
    MemberEmailSettingsPreview out;
    if (const auto* settings = readObject(map, "settings")) out.settings = MemberEmailSettings::fromJson(*settings);
    out.preview = readText(map, "preview");
    out.message = readText(map, "message");
    const auto adjusted = map.is_object() ? map.find("domain_adjusted") : map.end();
    out.domainAdjusted = map.is_object() && adjusted != map.end() && adjusted->is_boolean() && adjusted->get<bool>();
    out.requestedDomainBase = readText(map, "requested_domain_base");
    return out;
}

MemberListResult MemberListResult::fromJson(const Json& map) {
    MemberListResult out;
    out.members = memberModelReadModels<Member>(map, "members");
    out.memberTypes = memberModelReadModels<MemberType>(map, "member_types");
    out.membershipPlans = memberModelReadModels<MembershipPlan>(map, "membership_plans");
    out.libraries = memberModelReadModels<Library>(map, "libraries");
    if (const auto* settings = readObject(map, "member_id_settings")) {
        out.memberIdSettings = MemberIdSettingsPreview::fromJson(*settings);
    }
    if (const auto* settings = readObject(map, "member_email_settings")) {
        out.memberEmailSettings = MemberEmailSettingsPreview::fromJson(*settings);
    }
    static const Json kEmpty = Json::object();
    const auto* metaObject = readObject(map, "meta");
    const Json& meta = metaObject ? *metaObject : kEmpty;
    const auto pageCount = static_cast<long long>(out.members.size());
    out.total = readWholeNumber(meta, "total", pageCount);
    const bool hasOverall = meta.contains("overall_total") && !meta["overall_total"].is_null();
    out.overallTotal = readWholeNumber(meta, hasOverall ? "overall_total" : "total", pageCount);
    return out;
}

MemberBatchItemResult MemberBatchItemResult::fromJson(const Json& map) {
    MemberBatchItemResult out;
    out.memberId = readText(map, "member_id");
    out.success = readFlag(map, "success");
    out.status = readText(map, "status");
    out.message = readText(map, "message");
    if (const auto* member = readObject(map, "member")) out.member = Member::fromJson(*member);
    if (const auto* old = readObject(map, "old_values")) out.oldValues = *old;
    return out;
}

MemberBatchResult MemberBatchResult::fromJson(const Json& map) {
    MemberBatchResult out;
    const Json& counts = memberModelCountsSource(map);
    out.total = readWholeNumber(counts, "total", 0);
    out.success = readWholeNumber(counts, "success", 0);
    out.failed = readWholeNumber(counts, "failed", 0);
    out.skipped = readWholeNumber(counts, "skipped", 0);
    static const Json kEmpty = Json::object();
    const auto* jobObject = readObject(map, "job");
    const Json& job = jobObject ? *jobObject : kEmpty;
    const auto operation = readOptionalText(map, "operation");
    out.operation = operation ? *operation : readText(job, "operation");
    out.message = readText(map, "message");
    out.jobId = readText(job, "id");
    out.status = readText(job, "status");
    out.results = memberModelReadModels<MemberBatchItemResult>(map, "results");
    out.members = memberModelReadModels<Member>(map, "members");
    return out;
}

Json MemberImportPayload::toJson() const {
    Json out = Json::object();
    out["row_number"] = rowNumber;
    if (id && !isBlank(*id)) out["id"] = *id;
    out["member_type_id"] = memberTypeId;
    out["membership_plan_id"] = membershipPlanId;
    out["status"] = status;
    out["library_ids"] = libraryIds;
    out["field_values"] = memberModelPayloads(fieldValues);
    out["report_values"] = reportValues;
    return out;
}

MemberImportResult MemberImportResult::fromJson(const Json& map) {
    MemberImportResult out;
    out.rowNumber = readWholeNumber(map, "row_number", 0);
    out.success = readFlag(map, "success");
    if (const auto* member = readObject(map, "member")) out.member = Member::fromJson(*member);
    const auto memberId = readOptionalText(map, "member_id");
    out.memberId = memberId ? *memberId : (out.member ? out.member->id : "");
    out.message = readText(map, "message");
    out.code = readText(map, "code");
    out.values = refusalValuesAt(map);
    return out;
}

MemberImportBatchResult MemberImportBatchResult::fromJson(const Json& map) {
    MemberImportBatchResult out;
    const Json& counts = memberModelCountsSource(map);
    out.success = readWholeNumber(counts, "success", 0);
    out.failed = readWholeNumber(counts, "failed", 0);
    out.results = memberModelReadModels<MemberImportResult>(map, "results");
    return out;
}

}  // namespace shelvora
