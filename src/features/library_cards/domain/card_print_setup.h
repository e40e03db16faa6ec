#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/utils/clock.h"
#include "core/domain/library_cards/card_print_settings.h"

namespace shelvora {
class LibraryCardService;
}

// The user's own page layouts and printer profiles and the default pair of layers the Library
// Cards screen prints with. Page layouts are one list inside the organization's library-card
// settings ("user_defined_media_templates", newest save first); printer profiles are records of
// the card service. Calls are synchronous and meant to run off the UI thread; the screen applies
// the returned maps to its own copies.
namespace shelvora::library_cards {

inline constexpr std::string_view kCardMediaTemplatesKey = "user_defined_media_templates";
inline constexpr std::string_view kCardPrintLogSource = "LibraryCardsPage";

enum class CardPrintSettingsTab { Media, Calibration };

// One row of the print setup manager: a built-in preset or a saved layout or profile, with full
// settings (its own layer beside the current other layer).
struct CardPrintSetupRow {
    std::string id;
    std::string name;
    bool isPredefined = false;
    CardPrintSettings settings;
    bool isDefault = false;
};

// What the page layout or printer profile editor hands back.
struct CardPrintEditorResult {
    std::string name;
    CardPrintSettings settings;
    bool setDefault = false;
};

// Whose settings the calls change, and what the support log names.
struct CardPrintSetupScope {
    // "local-organization" stands in for an empty one.
    std::string tenantId;
    std::string userKey;
    // "local" or "cloud".
    std::string modeName;
};

class CardPrintSetup {
public:
    struct SavedMediaTemplate {
        Json record;
        // The whole library-card settings map after the save.
        Json cardSettings;
    };
    struct DefaultChoice {
        // The screen's new current settings; they hold even when storing them failed.
        CardPrintSettings printSettings;
        // The settings map after the save, nothing when the save failed (it was logged).
        std::optional<Json> cardSettings;
    };
    struct EditorSave {
        // The saved layout record or the profile the service returned.
        Json saved;
        // The settings map after the last settings save, when there was one that succeeded.
        std::optional<Json> cardSettings;
        // Made when the editor asked for the default.
        std::optional<CardPrintSettings> printSettings;
        // The default was asked for but could not be stored (logged); the screen keeps it for the
        // session and says so.
        bool defaultSaveFailed = false;
    };

    CardPrintSetup(LibraryCardService& service, CardPrintSetupScope scope, const Clock& clock = systemClockInstance());

    const std::string& tenantId() const { return _scope.tenantId; }

    // Saves a new layout (no id, or a blank one) or replaces the one with `templateId`, and puts it
    // first. The list is read from the service just before the change, so that a layout saved
    // meanwhile elsewhere is kept. Failures are logged and thrown.
    SavedMediaTemplate saveMediaTemplate(const std::string& name, const CardPrintSettings& settings,
                                         const std::optional<std::string>& templateId = std::nullopt) const;
    // The settings map after removing every layout with the id; a default naming it stays.
    Json deleteMediaTemplate(const std::string& id) const;

    std::vector<Json> loadPrinterCalibrationProfiles() const;
    // The profile as the service stored it. Failures are logged and thrown.
    Json savePrinterCalibrationProfile(const std::string& name, const CardPrintSettings& settings,
                                       const std::optional<std::string>& profileId = std::nullopt) const;
    void deletePrinterCalibrationProfile(const std::string& id) const;

    // Stores both layers as the current settings and, when given, the default ids. Never throws:
    // a failure is logged and gives nothing.
    std::optional<Json> persistSamplePrintSettings(const CardPrintSettings& settings,
                                                   const std::optional<std::string>& mediaTemplateId,
                                                   const std::optional<std::string>& printerProfileId) const;
    // Makes the row's layer the default: it replaces that layer of `current` and is stored with the
    // row's id (a preset's id for a built-in row).
    DefaultChoice setDefaultPrintSetup(const CardPrintSetupRow& row, CardPrintSettingsTab tab,
                                       const CardPrintSettings& current) const;

    // An editor's result: saved (under `id` when editing, as a new one otherwise), then made the
    // default when the editor asked for it.
    EditorSave savePageLayoutEditorResult(const CardPrintEditorResult& result, const std::optional<std::string>& id,
                                          const CardPrintSettings& current) const;
    EditorSave savePrinterProfileEditorResult(const CardPrintEditorResult& result,
                                              const std::optional<std::string>& id,
                                              const CardPrintSettings& current) const;

private:
    std::string logDetail() const;
    Json saveMediaTemplates(const std::vector<Json>& templates) const;
    std::string newMediaTemplateId(const std::vector<Json>& templates) const;

    LibraryCardService& _service;
    CardPrintSetupScope _scope;
    const Clock& _clock;
};

// The saved layouts of a settings map: the object records whose "id" and "name" are not blank.
std::vector<Json> mediaTemplatesFromSettings(const Json& settings);
// "id", the trimmed "name", then the page layout keys; a roll keeps its paper height as it is.
Json mediaTemplatePayload(const CardPrintSettings& settings, const std::string& id, const std::string& name);
// The payload of LibraryCardService::savePrinterCalibrationProfile: "id" only when one is given
// (trimmed, not blank), the trimmed "name", "printer_fingerprint" null, then the printer profile
// keys.
Json calibrationProfilePayload(const CardPrintSettings& settings, const std::string& name,
                               const std::optional<std::string>& id, SystemTime now);

// The screen's profile list after a save (the saved one first, replacing its old entry) and after
// a delete.
std::vector<Json> profilesWithSavedFirst(const std::vector<Json>& profiles, const Json& saved);
std::vector<Json> profilesWithout(const std::vector<Json>& profiles, const std::string& id);

// The current settings once the row's layer is made the default.
CardPrintSettings defaultPrintSettingsFor(const CardPrintSetupRow& row, CardPrintSettingsTab tab,
                                          const CardPrintSettings& current);

// Equal within 0.01 mm, none counting as 0.
bool samePrintNumber(std::optional<double> x, std::optional<double> y);
// Every page layout field; lengths by samePrintNumber.
bool sameMediaLayer(const CardPrintSettings& a, const CardPrintSettings& b);
// Every printer profile field but the ruler and its measurements; offsets and scales by
// samePrintNumber.
bool sameCalibrationLayer(const CardPrintSettings& a, const CardPrintSettings& b);

// "Sheet - A4 - 2 x 5 - gap 8.0/8.0 mm" or "Single-sided - offset 0.0/0.0 mm - DPI 300 - Cutting
// guides"; the same English line in every language.
std::string printSetupSummary(const CardPrintSettings& settings, bool isMedia);
// The shortest decimal form that reads back to the same value, always with a point ("8.0", "0.25").
std::string printSetupNumber(double value);

}  // namespace shelvora::library_cards
