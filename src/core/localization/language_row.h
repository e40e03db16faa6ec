#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// One key of a small name table with its English, Bengali and Arabic names.
struct LanguageRow {
    std::string_view key;
    std::string_view english;
    std::string_view bengali;
    std::string_view arabic;

    constexpr std::string_view in(AppLanguage language) const {
        switch (language) {
            case AppLanguage::English: return english;
            case AppLanguage::Bengali: return bengali;
            case AppLanguage::Arabic: break;
        }
        return arabic;
    }
};

}  // namespace shelvora
