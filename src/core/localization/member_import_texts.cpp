#include "core/localization/member_import_texts.h"

namespace shelvora {

const MemberImportTexts& memberImportTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return memberImportTextsEnglish();
        case AppLanguage::Bengali: return memberImportTextsBengali();
        default: return memberImportTextsArabic();
    }
}

std::string fillMemberImportText(std::string_view text,
                                 std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string out;
    out.reserve(text.size() + 32);
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '{') {
            const std::size_t close = text.find('}', i);
            if (close != std::string_view::npos) {
                const std::string_view name = text.substr(i + 1, close - i - 1);
                bool replaced = false;
                for (const auto& [key, value] : values) {
                    if (key != name) continue;
                    out += value;
                    replaced = true;
                    break;
                }
                if (replaced) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace shelvora
