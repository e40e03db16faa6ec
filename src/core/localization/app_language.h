#pragma once

#include <string_view>

namespace shelvora {

// The language of the active text catalogue. Code that picks a text by language treats every
// catalogue other than English and Bengali as Arabic.
enum class AppLanguage { English, Bengali, Arabic };

inline AppLanguage appLanguageFromCode(std::string_view code) {
    if (code == "en") return AppLanguage::English;
    if (code == "bn") return AppLanguage::Bengali;
    return AppLanguage::Arabic;
}

}  // namespace shelvora
