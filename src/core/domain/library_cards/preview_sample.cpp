#include "core/domain/library_cards/preview_sample.h"

#include <algorithm>
#include <unordered_set>

#include "core/localization/library_card_texts.h"
#include "core/utils/grapheme_clusters.h"
#include "core/utils/text.h"
#include "core/domain/library_cards/card_binding.h"

namespace shelvora::library_cards {

namespace {

const Json& sampleValueAt(const Json& map, std::string_view key) {
    static const Json kNull;
    if (!map.is_object()) return kNull;
    const auto found = map.find(key);
    return found == map.end() ? kNull : *found;
}

std::string normalizedAt(const Json& map, std::string_view key) {
    return PreviewSample::normalize(sampleValueAt(map, key));
}

}  // namespace

std::string_view previewModeKey(PreviewDataMode mode) {
    switch (mode) {
        case PreviewDataMode::Maximum: return "max";
        case PreviewDataMode::Minimum: return "min";
        case PreviewDataMode::Ideal: break;
    }
    return "ideal";
}

std::string PreviewSample::fieldValue(std::string_view key) const {
    const auto found = fields.find(std::string(key));
    if (found == fields.end()) return missingValue;
    std::string value = trim(found->second);
    return value.empty() ? missingValue : value;
}

namespace {
// Longer texts are shown as they are rather than parsed.
constexpr std::size_t kMaxJsonTextValue = 64 * 1024;
}  // namespace

std::string PreviewSample::normalize(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) {
        std::string text = trim(value.get_ref<const std::string&>());
        // A field value kept as JSON text ("{"value":""}") prints as the value it holds, never as JSON.
        if (!text.empty() && (text.front() == '{' || text.front() == '[') && text.size() <= kMaxJsonTextValue) {
            const Json parsed = Json::parse(text, nullptr, false);
            if (parsed.is_object() || parsed.is_array()) return normalize(parsed);
        }
        return text;
    }
    if (value.is_array()) {
        std::vector<std::string> parts;
        for (const auto& item : value) {
            std::string part = normalize(item);
            if (!part.empty()) parts.push_back(std::move(part));
        }
        return join(parts, ", ");
    }
    if (value.is_object()) {
        for (const auto key : {"name", "display_value", "value"}) {
            std::string text = normalizedAt(value, key);
            if (!text.empty()) return text;
        }
        // A dialing code alone is no phone number: a member without one prints nothing.
        std::string number = normalizedAt(value, "phone");
        if (number.empty()) return {};
        std::string code = normalizedAt(value, "dialing_code");
        return code.empty() ? number : code + " " + number;
    }
    return trim(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::string PreviewSample::fieldValueOf(const Json& member, std::string_view key) {
    const Json& values = sampleValueAt(member, "field_values");
    if (!values.is_array()) return {};
    for (const auto& entry : values) {
        if (!entry.is_object()) continue;
        const Json& fieldKey = sampleValueAt(entry, "field_key");
        const std::string keyText = fieldKey.is_string() ? fieldKey.get<std::string>()
                                                         : (fieldKey.is_null() ? "null" : fieldKey.dump());
        if (keyText != key) continue;
        std::string display = normalizedAt(entry, "display_value");
        if (!display.empty()) return display;
        std::string value = normalizedAt(entry, "value");
        if (!value.empty()) return value;
    }
    return {};
}

std::string PreviewSample::valueForAny(const Json& member, std::initializer_list<std::string_view> keys) {
    for (const auto key : keys) {
        std::string value = normalizedAt(member, key);
        if (!value.empty()) return value;
        value = fieldValueOf(member, key);
        if (!value.empty()) return value;
    }
    return {};
}

std::string PreviewSample::pick(const std::vector<Json>& members, std::string_view modeKey,
                                const std::string& fallback, std::initializer_list<std::string_view> keys) {
    struct Candidate {
        std::size_t length;
        std::string value;
    };
    std::vector<Candidate> candidates;
    std::unordered_set<std::string> seen;
    for (const auto& member : members) {
        std::string value = trim(valueForAny(member, keys));
        if (value.empty() || !seen.insert(value).second) continue;
        const std::size_t length = graphemeCount(value);
        candidates.push_back({length, std::move(value)});
    }
    if (candidates.empty()) return fallback;
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.length != b.length ? a.length < b.length : a.value < b.value;
    });
    if (modeKey == "min") return candidates.front().value;
    if (modeKey == "max") return candidates.back().value;
    return candidates[(candidates.size() - 1) / 2].value;
}

namespace {
void takeOrganization(PreviewSample& sample, const CardOrganization& organization) {
    sample.organizationLogoUrl = organization.logoUrl;
    sample.organizationName = organization.name;
    sample.organizationAddress = organization.address;
}
}  // namespace

PreviewSample PreviewSample::fromMember(const Json& member, const CardOrganization& organization) {
    PreviewSample sample;
    const std::string id = valueForAny(member, {"member_id", "library_card_number", "membership_no"});
    std::map<std::string, std::string> dynamicValues;
    if (const Json& values = sampleValueAt(member, "field_values"); values.is_array()) {
        for (const auto& entry : values) {
            if (!entry.is_object()) continue;
            const std::string key = normalizedAt(entry, "field_key");
            if (key.empty()) continue;
            const Json& display = sampleValueAt(entry, "display_value");
            std::string value = normalize(normalize(display).empty() ? sampleValueAt(entry, "value") : display);
            if (!value.empty()) dynamicValues[key] = std::move(value);
        }
    }
    sample.memberName = valueForAny(member, {"name", "full_name", "member_name"});
    sample.memberId = id.empty() ? normalizedAt(member, "id") : id;
    sample.memberType = valueForAny(member, {"member_type", "member_type_name"});
    sample.expiryDate = valueForAny(member, {"membership_expiry_date", "expiry_date"});
    sample.barcode = valueForAny(member, {"barcode", "member_id", "library_card_number"});
    if (sample.barcode.empty()) sample.barcode = id;
    sample.address = valueForAny(member, {"address"});
    sample.photo = valueForAny(member, {"profile_image_url", "profile_image"});
    sample.fields = std::move(dynamicValues);
    sample.fields["membership_plan"] = valueForAny(member, {"membership_plan", "membership_plan_name"});
    sample.missingValue.clear();
    takeOrganization(sample, organization);
    return sample;
}

PreviewSample PreviewSample::canonicalFallback(PreviewDataMode mode, AppLanguage language,
                                               const CardOrganization& organization) {
    const LibraryCardTexts& texts = libraryCardTexts(language);
    PreviewSample sample;
    takeOrganization(sample, organization);
    // The designer shows where the organization's own name and address will print.
    if (sample.organizationName.empty()) sample.organizationName = texts.sampleOrganizationName;
    if (sample.organizationAddress.empty()) sample.organizationAddress = texts.sampleOrganizationAddress;
    switch (mode) {
        case PreviewDataMode::Minimum:
            sample.memberName = texts.sampleNameMinimum;
            sample.memberId = "S1";
            sample.memberType = texts.sampleMemberTypeMinimum;
            sample.expiryDate = "2027-01-05";
            sample.address = texts.sampleAddressMinimum;
            sample.fields = {{"membership_plan", std::string(texts.samplePlanMinimum)},
                             {"email", "mia@example.org"},
                             {"phone", "+91 9000000001"},
                             {"join_date", "2026-01-05"}};
            break;
        case PreviewDataMode::Maximum:
            sample.memberName = texts.sampleNameMaximum;
            sample.memberId = "S280-000003";
            sample.memberType = texts.sampleMemberTypeMaximum;
            sample.expiryDate = "2028-12-31";
            sample.address = texts.sampleAddressMaximum;
            sample.fields = {{"membership_plan", std::string(texts.samplePlanMaximum)},
                             {"email", "alexandra.fernandes@example.org"},
                             {"phone", "+91 98745125478"},
                             {"join_date", "2026-12-31"}};
            break;
        case PreviewDataMode::Ideal:
            sample.memberName = texts.sampleNameIdeal;
            sample.memberId = "S280-000001";
            sample.memberType = texts.sampleMemberTypeIdeal;
            sample.expiryDate = "2027-05-24";
            sample.address = texts.sampleAddressIdeal;
            sample.fields = {{"membership_plan", std::string(texts.samplePlanIdeal)},
                             {"email", "anya.roy@examplelib.org"},
                             {"phone", "+91 98745125478"},
                             {"join_date", "2026-05-24"}};
            break;
    }
    sample.barcode = sample.memberId;
    return sample;
}

std::optional<PreviewSample> PreviewSample::fromSampleData(PreviewDataMode mode, const Json& sampleData,
                                                           const CardOrganization& organization) {
    const Json& sampleFields = sampleValueAt(sampleData, "fields");
    if (!sampleFields.is_object()) return std::nullopt;
    const std::string_view modeKey = previewModeKey(mode);
    const Json& modeMemberValue = sampleValueAt(sampleValueAt(sampleData, "members"), modeKey);
    const Json modeMember = modeMemberValue.is_object() ? modeMemberValue : Json::object();
    const auto field = [&](std::string_view key) -> std::string {
        const Json& entry = sampleValueAt(sampleFields, key);
        if (entry.is_object()) {
            std::string value = normalizedAt(entry, modeKey);
            if (value.empty()) value = normalizedAt(entry, "ideal");
            return value.empty() ? std::string("*") : value;
        }
        std::string value = normalizedAt(modeMember, key);
        return value.empty() ? std::string("*") : value;
    };
    PreviewSample sample;
    sample.memberName = field("member_name");
    sample.memberId = field("membership_no");
    sample.memberType = field("member_type");
    sample.expiryDate = field("expiry_date");
    sample.barcode = field("barcode");
    sample.address = field("address");
    const Json& photoUrl = sampleValueAt(modeMember, "profile_image_url");
    sample.photo = normalize(photoUrl.is_null() ? sampleValueAt(modeMember, "profile_image") : photoUrl);
    takeOrganization(sample, organization);
    if (organization.logoUrl.empty()) sample.organizationLogoUrl = field("organization_logo");
    if (organization.name.empty()) sample.organizationName = field("organization_name");
    if (organization.address.empty()) sample.organizationAddress = field("organization_address");
    for (const auto& [key, value] : sampleFields.items()) {
        if (value.is_object()) sample.fields[key] = field(key);
    }
    return sample;
}

PreviewSample PreviewSample::forMode(PreviewDataMode mode, const std::vector<Json>& members, const Json& sampleData,
                                     const CardOrganization& organization, AppLanguage language) {
    if (auto stored = fromSampleData(mode, sampleData, organization)) return std::move(*stored);
    PreviewSample fallback = canonicalFallback(mode, language, organization);
    if (members.empty()) return fallback;
    const std::string_view modeKey = previewModeKey(mode);
    PreviewSample sample;
    sample.memberName = pick(members, modeKey, fallback.memberName, {"name", "full_name"});
    sample.memberId = pick(members, modeKey, fallback.memberId, {"member_id", "library_card_number"});
    sample.memberType = pick(members, modeKey, fallback.memberType, {"member_type", "member_type_name"});
    sample.expiryDate = pick(members, modeKey, fallback.expiryDate, {"membership_expiry_date", "expiry_date"});
    sample.barcode = pick(members, modeKey, fallback.barcode, {"barcode", "member_id", "library_card_number", "id"});
    sample.address = pick(members, modeKey, fallback.address, {"address"});
    sample.photo = pick(members, modeKey, fallback.photo, {"profile_image_url", "profile_image"});
    takeOrganization(sample, organization);
    return sample;
}

std::string resolvePreviewBinding(std::string_view text, const PreviewSample& sample) {
    return replaceBindings(text, [&](std::string_view key) -> std::string {
        if (key == "full_name" || key == "member_name" || key == "name") return sample.memberName;
        if (key == "library_card_number" || key == "membership_no" || key == "member_id") return sample.memberId;
        if (key == "barcode") return sample.barcode;
        if (key == "member_type") return sample.memberType;
        if (key == "expiry_date" || key == "membership_expiry_date") return sample.expiryDate;
        if (key == "address") return sample.address;
        if (key == "organization_logo") return sample.organizationLogoUrl;
        if (key == "organization_name") return sample.organizationName;
        if (key == "organization_address") return sample.organizationAddress;
        return sample.fieldValue(key);
    });
}

}  // namespace shelvora::library_cards
