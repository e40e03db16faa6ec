#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the OPAC settings page: one constant table per language. "OPAC" is the same in
// every language; the branding fields keep their English labels.
struct OpacSettingsTexts {
    std::string_view subtitle;
    std::string_view saveSettings;
    std::string_view saving;
    std::string_view featuresTab;
    std::string_view homeSectionsTab;
    std::string_view brandingTab;
    std::string_view digitalProviders;
    std::string_view cloudOnly;
    std::string_view saved;
    std::string_view features[17];  // in the order of opac_settings::features()
    std::string_view providers[2];
    std::string_view sections[6];
};

const OpacSettingsTexts& opacSettingsTexts(AppLanguage language);
// The English labels of the branding fields, in the order of opac_settings::brandingKeys().
extern const std::string_view kOpacBrandingLabels[13];

}  // namespace shelvora
