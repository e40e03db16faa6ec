#include "features/library_cards/domain/card_binding_fields.h"

#include <algorithm>
#include <unordered_set>

#include "core/localization/library_card_texts.h"

namespace shelvora::library_cards {

std::string memberFieldLabel(AppLanguage language, std::string_view key, std::string_view label) {
    const LibraryCardTexts& texts = libraryCardTexts(language);
    if (key == "library_card_number") return std::string(texts.fieldMemberId);
    if (key == "full_name") return std::string(texts.fieldName);
    if (key == "email") return std::string(texts.fieldEmail);
    if (key == "phone") return std::string(texts.fieldPhone);
    if (key == "profile_image") return std::string(texts.fieldProfileImage);
    return std::string(label.empty() ? key : label);
}

std::vector<LibraryCardDataField> libraryCardDataFields(AppLanguage language, const std::vector<MemberType>& memberTypes) {
    const LibraryCardTexts& texts = libraryCardTexts(language);
    std::vector<LibraryCardDataField> fields{
        {"library_card_number", std::string(texts.fieldMemberId)},
        {"full_name", std::string(texts.fieldName)},
        {"member_type", std::string(texts.fieldMemberType)},
        {"membership_plan", std::string(texts.fieldMembershipPlan)},
        {"expiry_date", std::string(texts.fieldExpiryDate)},
        {"email", std::string(texts.fieldEmail)},
        {"phone", std::string(texts.fieldPhone)},
        {"profile_image", std::string(texts.fieldProfileImage)},
    };
    std::unordered_set<std::string> keys;
    for (const auto& field : fields) keys.insert(field.key);
    std::vector<const MemberTypeField*> ordered;
    for (const auto& memberType : memberTypes) {
        ordered.clear();
        for (const auto& field : memberType.fields) ordered.push_back(&field);
        std::stable_sort(ordered.begin(), ordered.end(), [](const MemberTypeField* a, const MemberTypeField* b) {
            return a->displayOrder < b->displayOrder;
        });
        for (const MemberTypeField* field : ordered) {
            if (!field->enabled || field->fieldKey.empty() || !keys.insert(field->fieldKey).second) continue;
            fields.push_back({field->fieldKey, memberFieldLabel(language, field->fieldKey, field->label)});
        }
    }
    // Byte order of UTF-8 is code-point order.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const LibraryCardDataField& a, const LibraryCardDataField& b) { return a.label < b.label; });
    return fields;
}

}  // namespace shelvora::library_cards
