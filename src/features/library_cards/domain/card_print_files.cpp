#include "features/library_cards/domain/card_print_files.h"

#include <exception>
#include <fstream>

#include "core/database/sqlite/modules/library_cards/card_values.h"
#include "core/errors/errors.h"
#include "core/services/diagnostic_id.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora::library_cards {
namespace {

bool isLayoutFile(CardPrintFileKind kind) { return kind == CardPrintFileKind::PageLayout; }

FormatError invalidCardPrintFile(CardPrintFileKind kind) {
    return FormatError(isLayoutFile(kind) ? "Invalid page layout package" : "Invalid printer profile package");
}

// The file's name without its extension in any letter case ("Hall B.SHVLAYOUT" gives "Hall B").
std::string cardPrintFileStem(std::string_view fileName, CardPrintFileKind kind) {
    const std::string_view extension = cardPrintFileExtension(kind);
    std::string name(fileName);
    if (name.size() >= extension.size() &&
        toLowerAscii(std::string_view(name).substr(name.size() - extension.size())) == extension) {
        name.resize(name.size() - extension.size());
    }
    return trim(name);
}

}  // namespace

std::string_view cardPrintFileExtension(CardPrintFileKind kind) {
    return isLayoutFile(kind) ? ".shvlayout" : ".shvprinter";
}

Json cardPrintFileJson(const CardPrintSetupRow& row, CardPrintFileKind kind, SystemTime now) {
    Json body{{"id", row.id}};
    if (isLayoutFile(kind)) {
        body["name"] = row.name;
        body.update(row.settings.toMediaSettingsMap());
    } else {
        body.update(calibrationProfilePayload(row.settings, row.name, std::nullopt, now));
    }
    Json file = Json::object();
    file["schema"] = isLayoutFile(kind) ? "shelvora.library_card_page_layout" : "shelvora.library_card_printer_profile";
    file["schema_version"] = 1;
    file["exported_at"] = formatUtcIsoTime(now);
    file[isLayoutFile(kind) ? "layout" : "profile"] = std::move(body);
    return file;
}

std::string encodeCardPrintFile(const Json& file) {
    // A name cut inside a character must not stop the export: broken bytes become U+FFFD.
    return file.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string proposedCardPrintFileName(std::string_view name, CardPrintFileKind kind) {
    std::string stem;
    for (const char c : toLowerAscii(trim(name))) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            stem.push_back(c);
        } else if (stem.empty() || stem.back() != '-') {
            stem.push_back('-');
        }
    }
    const auto first = stem.find_first_not_of('-');
    stem = first == std::string::npos ? std::string() : stem.substr(first, stem.find_last_not_of('-') - first + 1);
    if (stem.empty()) stem = isLayoutFile(kind) ? "page-layout" : "printer-profile";
    return stem + std::string(cardPrintFileExtension(kind));
}

std::string readCardPrintFileText(const std::filesystem::path& file, CardPrintFileKind kind) {
    auto text = readFileUpTo(file, kCardPrintFileMaxBytes);
    if (!text) throw invalidCardPrintFile(kind);
    return std::move(*text);
}

CardPrintFileContent cardPrintFileContent(std::string_view text, std::string_view fileName, CardPrintFileKind kind,
                                          std::string_view fallbackName) {
    const Json root = Json::parse(text, nullptr, false);
    if (!root.is_object()) throw invalidCardPrintFile(kind);
    // The schema is not looked at: a bare object or another kind's file reads by its keys.
    const Json wrapped = memberValue(root, isLayoutFile(kind) ? "layout" : "profile");
    const Json& object = wrapped.is_object() ? wrapped : root;
    std::string name = trimmedMember(object, "name");
    if (name.empty()) name = cardPrintFileStem(fileName, kind);
    if (name.empty()) name = trim(fallbackName);
    return {std::move(name), CardPrintSettings::fromProfile(object)};
}

bool CardPrintFiles::exportRow(const CardPrintSetupRow& row, CardPrintFileKind kind,
                               const std::filesystem::path& target) const {
    if (row.isPredefined) return false;
    try {
        writeFileAtomically(target, encodeCardPrintFile(cardPrintFileJson(row, kind, _clock.now())));
        return true;
    } catch (const std::exception& error) {
        SupportLogger::error(kCardPrintLogSource, isLayoutFile(kind) ? "export page layout" : "export printer profile",
                             error.what(), (isLayoutFile(kind) ? "layout=" : "profile=") + diagnosticId(row.id));
        throw;
    }
}

CardPrintSetup::EditorSave CardPrintFiles::importFile(const std::filesystem::path& file, CardPrintFileKind kind,
                                                      std::string_view fallbackName,
                                                      const CardPrintSettings& current) const {
    try {
        const CardPrintFileContent content = cardPrintFileContent(readCardPrintFileText(file, kind),
                                                                  file.filename().string(), kind, fallbackName);
        // No id is passed on: an import always makes a new layout or profile.
        if (isLayoutFile(kind)) {
            auto saved = _setup.saveMediaTemplate(content.name, {content.settings.media, current.calibration});
            return {std::move(saved.record), std::move(saved.cardSettings), std::nullopt};
        }
        return {_setup.savePrinterCalibrationProfile(content.name, {current.media, content.settings.calibration}),
                std::nullopt, std::nullopt};
    } catch (const std::exception& error) {
        SupportLogger::error(kCardPrintLogSource, isLayoutFile(kind) ? "import page layout" : "import printer profile",
                             error.what());
        throw;
    }
}

}  // namespace shelvora::library_cards
