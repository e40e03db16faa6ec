#include "core/localization/member_import_texts_screen.h"

#include "core/localization/plural_forms.h"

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
    const std::string_view form =
        pluralForm(language, {text.one, text.other, text.zero, text.two, text.few, text.many}, count);
    return fillMemberImportText(form, {{"count", std::to_string(count)}});
}

}  // namespace shelvora
