#include "features/members/domain/member_field_vocabulary.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/localization/member_page_texts.h"
#include "core/models/member_type.h"
#include "core/models/organization_settings.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

struct MemberIconKeys {
    MemberFieldIcon icon;
    std::vector<std::string_view> keys;
};

const std::vector<MemberIconKeys>& memberIconTable() {
    static const std::vector<MemberIconKeys> kTable{
        {MemberFieldIcon::Person, {"full_name", "guardian_name", "manager_name", "gender"}},
        {MemberFieldIcon::Mail, {"email", "guardian_email"}},
        {MemberFieldIcon::Phone, {"phone", "guardian_phone", "alternate_phone", "emergency_contact"}},
        {MemberFieldIcon::Student, {"student_id", "admission_number"}},
        {MemberFieldIcon::Card, {"library_card_number"}},
        {MemberFieldIcon::Identity, {"employee_id", "id_proof_number"}},
        {MemberFieldIcon::Tag, {"rfid_tag"}},
        {MemberFieldIcon::Level,
         {"class_grade", "section", "semester", "batch", "age_group", "employee_grade", "staff_category"}},
        {MemberFieldIcon::Number, {"roll_number", "admission_year", "joining_year"}},
        {MemberFieldIcon::Course, {"program_course", "specialization"}},
        {MemberFieldIcon::Organisation, {"department", "company", "branch_office", "office_room", "office_location"}},
        {MemberFieldIcon::School, {"school_name"}},
        {MemberFieldIcon::Period, {"academic_session", "faculty_type"}},
        {MemberFieldIcon::Date, {"date_of_birth"}},
        {MemberFieldIcon::Job, {"designation", "occupation"}},
        {MemberFieldIcon::Place, {"address", "area_locality"}},
        {MemberFieldIcon::Note, {"notes", "referral_source", "guardian_relation"}},
    };
    return kTable;
}

std::string memberJsonText(const nlohmann::ordered_json& value) {
    if (value.is_null()) return "";
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

bool startsWithIsoDate(std::string_view text) {
    if (text.size() < 10) return false;
    for (std::size_t i = 0; i < 10; ++i) {
        const bool hyphen = i == 4 || i == 7;
        if (hyphen ? text[i] != '-' : !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

std::string memberFieldLabel(std::string_view key, std::string_view storedLabel, AppLanguage language) {
    if (const auto fixed = memberFieldKeyLabel(key, language)) return std::string(*fixed);
    return std::string(storedLabel);
}

std::string memberFieldLabel(const MemberTypeField& field, AppLanguage language) {
    return memberFieldLabel(field.fieldKey, field.label, language);
}

MemberFieldIcon memberFieldIcon(std::string_view inputType, std::string_view key) {
    for (const auto& row : memberIconTable()) {
        if (std::find(row.keys.begin(), row.keys.end(), key) != row.keys.end()) return row.icon;
    }
    static const std::vector<std::pair<std::string_view, MemberFieldIcon>> kByType{
        {"email", MemberFieldIcon::Mail},        {"phone", MemberFieldIcon::Phone},
        {"date", MemberFieldIcon::Date},         {"number", MemberFieldIcon::Number},
        {"single_select", MemberFieldIcon::List}, {"multi_select", MemberFieldIcon::Checklist},
        {"checkbox", MemberFieldIcon::CheckBox}, {"image", MemberFieldIcon::Image},
    };
    for (const auto& [type, icon] : kByType) {
        if (type == inputType) return icon;
    }
    return MemberFieldIcon::Note;
}

std::string memberDisplayValue(const nlohmann::ordered_json& value) {
    if (value.is_array()) {
        std::vector<std::string> parts;
        for (const auto& element : value) parts.push_back(memberJsonText(element));
        return join(parts, ", ");
    }
    if (value.is_boolean()) return value.get<bool>() ? "Yes" : "No";
    if (value.is_object()) {
        const std::string phone = trim(memberJsonText(value.value("phone", nlohmann::ordered_json())));
        if (phone.empty()) return "";
        const std::string code = trim(memberJsonText(value.value("dialing_code", nlohmann::ordered_json())));
        return code.empty() ? phone : code + " " + phone;
    }
    return trim(memberJsonText(value));
}

std::string normalizeMemberDate(std::string_view value) {
    const std::string text = trim(value);
    if (text.empty()) return "";
    if (startsWithIsoDate(text)) return text.substr(0, 10);
    return text;
}

std::vector<MemberTypeField> sortedMemberEntryFields(const std::vector<MemberTypeField>& fields,
                                                     const std::map<std::string, int>& priority) {
    std::vector<MemberTypeField> sorted = fields;
    const auto rank = [&](const MemberTypeField& field) {
        const auto found = priority.find(field.fieldKey);
        return found == priority.end() ? 1000 : found->second;
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&](const MemberTypeField& a, const MemberTypeField& b) {
        const bool aMulti = a.inputType == "multiline";
        const bool bMulti = b.inputType == "multiline";
        if (aMulti != bMulti) return bMulti;
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return a.displayOrder < b.displayOrder;
    });
    return sorted;
}

bool isEducationalOrganization(const std::optional<OrganizationSettings>& settings) {
    if (!settings) return false;
    std::string type;
    if (settings->organizationTypeId && !isBlank(*settings->organizationTypeId)) {
        type = *settings->organizationTypeId;
    } else if (settings->organizationType) {
        type = *settings->organizationType;
    }
    const std::string lowered = toLowerAscii(trim(type));
    std::string normalized;
    bool inRun = false;
    for (const char c : lowered) {
        const bool separator = c == '-' || isAsciiSpace(c);
        if (separator) {
            if (!inRun) normalized += '_';
            inRun = true;
        } else {
            normalized += c;
            inRun = false;
        }
    }
    return normalized == "school" || normalized == "college" || normalized == "university" ||
           normalized == "educational_institute";
}

}  // namespace shelvora
