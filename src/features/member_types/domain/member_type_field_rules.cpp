#include "features/member_types/domain/member_type_field_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <nlohmann/json.hpp>

#include "features/members/domain/member_field_vocabulary.h"

#include "core/utils/text.h"

namespace shelvora::MemberTypeFieldRules {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<std::string_view, 4> kMemberTypeFixedFields{"profile_image", "library_card_number", "full_name",
                                                                 "email"};
constexpr std::array<std::string_view, 12> kMemberTypeStandardKeys{
    "full_name", "email",          "phone", "profile_image", "gender", "date_of_birth", "address", "alternate_phone",
    "emergency_contact", "library_card_number", "rfid_tag", "notes"};
constexpr std::array<std::string_view, 5> kMemberTypeEducationTypes{"school", "college", "university",
                                                                    "educational_institute", ""};

struct MemberTypeLabelRow {
    std::string_view key;
    std::string_view english;
    std::string_view bengali;
    std::string_view arabic;
};

constexpr std::array<MemberTypeLabelRow, 11> kMemberTypeTemplateLabels{{
    {"student", "Student", "শিক্ষার্থী", "طالب"},
    {"teacher_faculty", "Teacher", "শিক্ষক", "معلم"},
    {"child_member", "Child", "শিশু", "طفل"},
    {"corporate_member", "Corporate", "কর্পোরেট", "مؤسسي"},
    {"public_member", "Public", "সাধারণ", "عام"},
    {"researcher", "Researcher", "গবেষক", "باحث"},
    {"staff_employee", "Staff", "কর্মী", "موظف"},
    {"senior_member", "Senior", "প্রবীণ", "كبير السن"},
    {"family_member", "Family", "পরিবার", "عائلة"},
    {"visitor_guest", "Visitor", "দর্শনার্থী", "زائر"},
    {"blank", "Blank", "ফাঁকা", "فارغ"},
}};

constexpr std::array<MemberTypeLabelRow, 11> kMemberTypeInputLabels{{
    {"number", "Number", "সংখ্যা", "رقم"},
    {"date", "Date", "তারিখ", "تاريخ"},
    {"email", "Email", "ইমেইল", "البريد الإلكتروني"},
    {"phone", "Phone", "ফোন", "الهاتف"},
    {"image", "Image", "ছবি", "صورة"},
    {"single_select", "Single Select Option", "একক নির্বাচন", "خيار واحد"},
    {"dropdown", "Single Select Option", "একক নির্বাচন", "خيار واحد"},
    {"multi_select", "Multi Select Options", "একাধিক নির্বাচন", "خيارات متعددة"},
    {"checkbox", "Checkbox", "চেকবক্স", "مربع اختيار"},
    {"multiline", "Multiline text", "বহু-লাইন লেখা", "نص متعدد الأسطر"},
    {"text", "Text", "লেখা", "نص"},
}};

std::string_view memberTypeLabelIn(const MemberTypeLabelRow& row, AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return row.english;
        case AppLanguage::Bengali: return row.bengali;
        case AppLanguage::Arabic: return row.arabic;
    }
    return row.english;
}

template <std::size_t N>
std::string memberTypeLookupLabel(const std::array<MemberTypeLabelRow, N>& rows, std::string_view key,
                                  std::string_view fallbackKey, AppLanguage language) {
    for (const auto& row : rows) {
        if (row.key == key) return std::string(memberTypeLabelIn(row, language));
    }
    for (const auto& row : rows) {
        if (row.key == fallbackKey) return std::string(memberTypeLabelIn(row, language));
    }
    return std::string(fallbackKey);
}

template <std::size_t N>
bool memberTypeKeyIn(const std::array<std::string_view, N>& keys, std::string_view key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool hasFieldKeyed(const std::vector<MemberTypeField>& fields, std::string_view key) {
    return std::any_of(fields.begin(), fields.end(), [&](const MemberTypeField& f) { return f.fieldKey == key; });
}

MemberTypeField builtInField(std::string key, std::string label, std::string inputType, bool required,
                             Json validation, long long order) {
    MemberTypeField field;
    field.fieldKey = std::move(key);
    field.label = std::move(label);
    field.section = "common";
    field.inputType = std::move(inputType);
    field.required = required;
    field.locked = true;
    field.enabled = true;
    field.validation = std::move(validation);
    field.displayOrder = order;
    return field;
}

void forceUniqueIdentity(MemberTypeField& field, const char* label, long long orderWhenZero) {
    if (!field.validation.is_object()) field.validation = Json::object();
    field.validation["unique"] = true;
    field.label = label;
    field.locked = true;
    field.enabled = true;
    field.required = true;
    if (field.displayOrder == 0) field.displayOrder = orderWhenZero;
}

std::size_t fixedRank(std::string_view key) {
    const auto it = std::find(kMemberTypeFixedFields.begin(), kMemberTypeFixedFields.end(), key);
    return it == kMemberTypeFixedFields.end() ? kMemberTypeFixedFields.size()
                                              : static_cast<std::size_t>(it - kMemberTypeFixedFields.begin());
}

MemberTypeField startingField(const char* key, const char* label, const char* inputType, bool required, bool locked) {
    MemberTypeField field;
    field.fieldKey = key;
    field.label = label;
    field.section = "common";
    field.inputType = inputType;
    field.required = required;
    field.locked = locked;
    field.enabled = true;
    return field;
}

}  // namespace

bool isFixedField(std::string_view key) { return memberTypeKeyIn(kMemberTypeFixedFields, key); }

bool isStandardFieldKey(std::string_view key) { return memberTypeKeyIn(kMemberTypeStandardKeys, key); }

bool isDataField(const MemberTypeField& field) {
    return field.section == "common" || field.section == "type_specific" || isStandardFieldKey(field.fieldKey);
}

bool isCustomField(const MemberTypeField& field) { return field.section == "custom"; }

std::vector<MemberTypeField> normalize(const std::vector<MemberTypeField>& fields) {
    std::vector<MemberTypeField> kept;
    for (const auto& field : fields) {
        if (field.fieldKey == "barcode" || field.fieldKey == "qr_code") continue;
        kept.push_back(field);
    }
    std::vector<MemberTypeField> out;
    if (!hasFieldKeyed(kept, "profile_image")) {
        out.push_back(builtInField("profile_image", "Profile Image", "image", false, Json::object(), 1));
    }
    out.insert(out.end(), kept.begin(), kept.end());
    if (!hasFieldKeyed(kept, "library_card_number")) {
        out.push_back(builtInField("library_card_number", "Member ID", "text", true, Json{{"unique", true}}, 2));
    }
    for (auto& field : out) {
        if (field.fieldKey == "library_card_number") {
            forceUniqueIdentity(field, "Member ID", 2);
        } else if (field.fieldKey == "email") {
            forceUniqueIdentity(field, "Email", 4);
        } else if (field.fieldKey == "gender") {
            field.options = {"Male", "Female", "Other", "Rather Not Say"};
            if (!field.validation.is_object()) field.validation = Json::object();
            const auto found = field.validation.find("default_value");
            bool keep = false;
            if (found != field.validation.end() && !found->is_null()) {
                const std::string text = found->is_string() ? found->get<std::string>() : found->dump();
                keep = text != "Prefer not to say" && !trim(text).empty();
            }
            if (!keep) field.validation["default_value"] = "Rather Not Say";
        } else if (field.fieldKey == "profile_image") {
            if (field.validation.is_object()) field.validation.erase("unique");
            field.locked = true;
            field.enabled = true;
            field.displayOrder = 1;
        }
    }
    return out;
}

std::vector<MemberTypeField> ordered(const std::vector<MemberTypeField>& fields) {
    std::vector<MemberTypeField> out = fields;
    std::stable_sort(out.begin(), out.end(), [](const MemberTypeField& a, const MemberTypeField& b) {
        const auto rankA = fixedRank(a.fieldKey);
        const auto rankB = fixedRank(b.fieldKey);
        if (rankA != rankB) return rankA < rankB;
        if (rankA < kMemberTypeFixedFields.size()) return false;
        if (a.displayOrder != b.displayOrder) return a.displayOrder < b.displayOrder;
        return toLowerAscii(a.label) < toLowerAscii(b.label);
    });
    return out;
}

bool canToggleRequired(const MemberTypeField& field) {
    return field.fieldKey != "library_card_number" && field.fieldKey != "full_name" && field.fieldKey != "email";
}

bool canToggleUnique(const MemberTypeField& field) { return field.inputType != "image"; }

std::string codeFromName(std::string_view name) {
    std::string code;
    bool pendingUnderscore = false;
    for (const char c : toUpperAscii(name)) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            pendingUnderscore = true;
            continue;
        }
        if (pendingUnderscore && !code.empty()) code += '_';
        pendingUnderscore = false;
        code += c;
    }
    return code.empty() ? "MEMBER_TYPE" : code;
}

std::string defaultTemplateKey(const std::optional<std::string>& organizationType,
                               const std::vector<MemberTypeTemplate>& templates) {
    std::string normalized;
    bool pendingUnderscore = false;
    for (const char raw : toLowerAscii(trim(organizationType.value_or("")))) {
        if (std::isspace(static_cast<unsigned char>(raw)) || raw == '-') {
            pendingUnderscore = true;
            continue;
        }
        if (pendingUnderscore) normalized += '_';
        pendingUnderscore = false;
        normalized += raw;
    }
    const std::string candidate = memberTypeKeyIn(kMemberTypeEducationTypes, normalized) ? "student" : "public_member";
    for (const auto& item : templates) {
        if (item.key == candidate) return candidate;
    }
    return templates.empty() ? "blank" : templates.front().key;
}

std::vector<MemberTypeTemplate> orderedTemplates(const std::vector<MemberTypeTemplate>& templates) {
    std::vector<MemberTypeTemplate> out;
    for (const auto& item : templates) {
        if (item.key == "blank") out.push_back(item);
    }
    for (const auto& item : templates) {
        if (item.key != "blank") out.push_back(item);
    }
    return out;
}

std::string templateLabel(std::string_view key, AppLanguage language) {
    return memberTypeLookupLabel(kMemberTypeTemplateLabels, key, "blank", language);
}

std::string inputTypeLabel(std::string_view inputType, AppLanguage language) {
    return memberTypeLookupLabel(kMemberTypeInputLabels, inputType, "text", language);
}

std::string fieldLabel(const MemberTypeField& field, AppLanguage language) { return memberFieldLabel(field, language); }

std::vector<MemberTypeField> templateFields(std::string_view key, const std::vector<MemberTypeTemplate>& templates) {
    for (const auto& item : templates) {
        if (item.key == key) return normalize(item.fields);
    }
    return normalize({startingField("full_name", "Name", "text", true, true),
                      startingField("email", "Email", "email", true, true),
                      startingField("phone", "Phone", "phone", false, false)});
}

}  // namespace shelvora::MemberTypeFieldRules
