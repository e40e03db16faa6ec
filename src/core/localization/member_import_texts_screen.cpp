#include "core/localization/member_import_texts_screen.h"

#include "core/localization/member_import_texts.h"

namespace shelvora {

const MemberImportScreenTexts& memberImportScreenTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return memberImportScreenTextsEnglish();
        case AppLanguage::Bengali: return memberImportScreenTextsBengali();
        default: return memberImportScreenTextsArabic();
    }
}

std::string memberImportPlural(AppLanguage language, const MemberImportPluralText& text, long long count) {
    std::string_view form = text.other;
    if (language == AppLanguage::English || language == AppLanguage::Bengali) {
        if (count == 1) form = text.one;
    } else {
        const long long rest = count % 100;
        if (count == 0) {
            form = text.zero;
        } else if (count == 1) {
            form = text.one;
        } else if (count == 2) {
            form = text.two;
        } else if (rest >= 3 && rest <= 10) {
            form = text.few;
        } else if (rest >= 11 && rest <= 99) {
            form = text.many;
        }
    }
    if (form.empty()) form = text.other;
    return fillMemberImportText(form, {{"count", std::to_string(count)}});
}

}  // namespace shelvora
