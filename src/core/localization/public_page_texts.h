#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the public page settings page: one constant table per language.
struct PublicPageTexts {
    std::string_view title;
    std::string_view revision;
    std::string_view publicUrl;
    std::string_view copyPublicUrl;
    std::string_view publicUrlCopied;
    std::string_view saveDraft;
    std::string_view savingDraft;
    std::string_view publish;
    std::string_view publishing;
    std::string_view contentTab;
    std::string_view designTab;
    std::string_view seoTab;
    std::string_view hero;
    std::string_view heading;
    std::string_view tagline;
    std::string_view about;
    std::string_view description;
    std::string_view design;
    std::string_view primaryColour;
    std::string_view accentColour;
    std::string_view designNote;
    std::string_view pageTitle;
    std::string_view searchDescription;
    std::string_view indexable;
    std::string_view cloudTitle;
    std::string_view cloudText;
    std::string_view cannotOpen;
};

const PublicPageTexts& publicPageTexts(AppLanguage language);

}  // namespace shelvora
