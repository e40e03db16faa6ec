#include "features/library_cards/domain/card_print_setup.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>

#include "core/database/sqlite/modules/library_cards/card_values.h"
#include "core/services/diagnostic_id.h"
#include "core/services/interfaces/library_card_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora::library_cards {
namespace {

constexpr std::string_view kCardLocalOrganization = "local-organization";

std::string idText(const Json& record) { return textOf(memberValue(record, "id")).value_or(""); }

bool hasMediaTemplateId(const std::vector<Json>& templates, const std::string& id) {
    for (const Json& record : templates) {
        if (idText(record) == id) return true;
    }
    return false;
}

// Runs one step of the setup; a failure is logged under `action` and passed on.
template <typename Step>
auto loggedCardStep(std::string_view action, std::optional<std::string> detail, Step step) {
    try {
        return step();
    } catch (const std::exception& error) {
        SupportLogger::error(kCardPrintLogSource, action, error.what(), detail);
        throw;
    }
}

}  // namespace

CardPrintSetup::CardPrintSetup(LibraryCardService& service, CardPrintSetupScope scope, const Clock& clock)
    : _service(service), _scope(std::move(scope)), _clock(clock) {
    if (trim(_scope.tenantId).empty()) _scope.tenantId = kCardLocalOrganization;
}

std::string CardPrintSetup::logDetail() const { return "mode=" + _scope.modeName + " tenant=" + _scope.tenantId; }

Json CardPrintSetup::saveMediaTemplates(const std::vector<Json>& templates) const {
    return _service.saveSettings(Json{{kCardMediaTemplatesKey, templates}}, _scope.tenantId);
}

std::string CardPrintSetup::newMediaTemplateId(const std::vector<Json>& templates) const {
    using std::chrono::microseconds;
    auto micros = std::chrono::duration_cast<microseconds>(_clock.now().time_since_epoch()).count();
    // Two saves within one microsecond (or a clock behind another machine's) must not share an id.
    while (hasMediaTemplateId(templates, "media-" + std::to_string(micros))) ++micros;
    return "media-" + std::to_string(micros);
}

CardPrintSetup::SavedMediaTemplate CardPrintSetup::saveMediaTemplate(const std::string& name,
                                                                     const CardPrintSettings& settings,
                                                                     const std::optional<std::string>& templateId) const {
    const std::string givenId = trim(templateId.value_or(""));
    SupportLogger::action(kCardPrintLogSource, "save media template",
                          logDetail() + " template=" + diagnosticId(givenId));
    return loggedCardStep("save media template", logDetail(), [&] {
        // The stored list, not the screen's copy: another machine may have saved a layout since.
        const std::vector<Json> current = mediaTemplatesFromSettings(_service.getSettings(_scope.tenantId));
        const std::string id = givenId.empty() ? newMediaTemplateId(current) : givenId;
        Json record = mediaTemplatePayload(settings, id, name);
        std::vector<Json> templates{record};
        for (const Json& stored : current) {
            if (idText(stored) != id) templates.push_back(stored);
        }
        return SavedMediaTemplate{std::move(record), saveMediaTemplates(templates)};
    });
}

Json CardPrintSetup::deleteMediaTemplate(const std::string& id) const {
    SupportLogger::action(kCardPrintLogSource, "delete media template", logDetail() + " template=" + diagnosticId(id));
    return loggedCardStep("delete media template", logDetail(), [&] {
        std::vector<Json> templates;
        for (const Json& stored : mediaTemplatesFromSettings(_service.getSettings(_scope.tenantId))) {
            if (idText(stored) != id) templates.push_back(stored);
        }
        return saveMediaTemplates(templates);
    });
}

std::vector<Json> CardPrintSetup::loadPrinterCalibrationProfiles() const {
    return _service.getPrinterCalibrationProfiles(_scope.tenantId, _scope.userKey);
}

Json CardPrintSetup::savePrinterCalibrationProfile(const std::string& name, const CardPrintSettings& settings,
                                                   const std::optional<std::string>& profileId) const {
    return loggedCardStep("save printer calibration profile", logDetail(), [&] {
        const Json payload = calibrationProfilePayload(settings, name, profileId, _clock.now());
        SupportLogger::action(kCardPrintLogSource, "save printer calibration profile",
                              logDetail() + " user=" + diagnosticId(_scope.userKey) +
                                  " profile=" + diagnosticId(profileId.value_or("")));
        return _service.savePrinterCalibrationProfile(payload, _scope.tenantId, _scope.userKey);
    });
}

void CardPrintSetup::deletePrinterCalibrationProfile(const std::string& id) const {
    SupportLogger::action(kCardPrintLogSource, "delete printer calibration profile",
                          logDetail() + " profile=" + diagnosticId(id));
    loggedCardStep("delete printer calibration profile", std::nullopt,
                   [&] { _service.deletePrinterCalibrationProfile(id); });
}

std::optional<Json> CardPrintSetup::persistSamplePrintSettings(const CardPrintSettings& settings,
                                                               const std::optional<std::string>& mediaTemplateId,
                                                               const std::optional<std::string>& printerProfileId) const {
    try {
        Json changes{{"sample_print_media_settings", settings.toMediaSettingsMap()},
                     {"sample_print_calibration_settings", settings.toCalibrationSettingsMap(_clock.now())}};
        if (mediaTemplateId) changes["default_media_template_id"] = *mediaTemplateId;
        if (printerProfileId) changes["default_printer_profile_id"] = *printerProfileId;
        return _service.saveSettings(changes, _scope.tenantId);
    } catch (const std::exception& error) {
        SupportLogger::error(kCardPrintLogSource, "persist sample print settings", error.what(), logDetail());
        return std::nullopt;
    }
}

CardPrintSetup::DefaultChoice CardPrintSetup::setDefaultPrintSetup(const CardPrintSetupRow& row,
                                                                   CardPrintSettingsTab tab,
                                                                   const CardPrintSettings& current) const {
    const CardPrintSettings settings = defaultPrintSettingsFor(row, tab, current);
    const bool media = tab == CardPrintSettingsTab::Media;
    return {settings, persistSamplePrintSettings(settings, media ? std::optional(row.id) : std::nullopt,
                                                 media ? std::nullopt : std::optional(row.id))};
}

CardPrintSetup::EditorSave CardPrintSetup::savePageLayoutEditorResult(const CardPrintEditorResult& result,
                                                                      const std::optional<std::string>& id,
                                                                      const CardPrintSettings& current) const {
    SavedMediaTemplate saved = saveMediaTemplate(result.name, result.settings, id);
    EditorSave outcome{saved.record, std::move(saved.cardSettings), std::nullopt};
    if (!result.setDefault) return outcome;
    const CardPrintSetupRow row{idText(outcome.saved),
                                textOf(memberValue(outcome.saved, "name")).value_or(result.name), false,
                                {CardPrintSettings::fromProfile(outcome.saved).media, current.calibration}, false};
    DefaultChoice choice = setDefaultPrintSetup(row, CardPrintSettingsTab::Media, current);
    outcome.defaultSaveFailed = !choice.cardSettings;
    if (choice.cardSettings) outcome.cardSettings = std::move(choice.cardSettings);
    outcome.printSettings = choice.printSettings;
    return outcome;
}

CardPrintSetup::EditorSave CardPrintSetup::savePrinterProfileEditorResult(const CardPrintEditorResult& result,
                                                                          const std::optional<std::string>& id,
                                                                          const CardPrintSettings& current) const {
    EditorSave outcome{savePrinterCalibrationProfile(result.name, result.settings, id), std::nullopt, std::nullopt};
    if (!result.setDefault) return outcome;
    const CardPrintSetupRow row{idText(outcome.saved),
                                textOf(memberValue(outcome.saved, "name")).value_or(result.name), false,
                                {current.media, CardPrintSettings::fromProfile(outcome.saved).calibration}, false};
    DefaultChoice choice = setDefaultPrintSetup(row, CardPrintSettingsTab::Calibration, current);
    outcome.defaultSaveFailed = !choice.cardSettings;
    outcome.cardSettings = std::move(choice.cardSettings);
    outcome.printSettings = choice.printSettings;
    return outcome;
}

std::vector<Json> mediaTemplatesFromSettings(const Json& settings) {
    std::vector<Json> templates;
    const Json list = memberValue(settings, kCardMediaTemplatesKey);
    if (!list.is_array()) return templates;
    for (const Json& record : list) {
        if (!record.is_object()) continue;
        if (trim(idText(record)).empty() || trimmedMember(record, "name").empty()) continue;
        templates.push_back(record);
    }
    return templates;
}

Json mediaTemplatePayload(const CardPrintSettings& settings, const std::string& id, const std::string& name) {
    Json record{{"id", id}, {"name", trim(name)}};
    record.update(settings.toMediaSettingsMap());
    if (settings.media.isRoll()) {
        const auto& height = settings.media.paperHeightMm;
        record["paper_height_mm"] = height ? Json(*height) : Json();
    }
    return record;
}

Json calibrationProfilePayload(const CardPrintSettings& settings, const std::string& name,
                               const std::optional<std::string>& id, SystemTime now) {
    Json payload = Json::object();
    if (const std::string given = trim(id.value_or("")); !given.empty()) payload["id"] = given;
    payload["name"] = trim(name);
    payload["printer_fingerprint"] = nullptr;
    payload.update(settings.toCalibrationSettingsMap(now));
    return payload;
}

std::vector<Json> profilesWithSavedFirst(const std::vector<Json>& profiles, const Json& saved) {
    std::vector<Json> list{saved};
    const std::string id = idText(saved);
    for (const Json& profile : profiles) {
        if (idText(profile) != id) list.push_back(profile);
    }
    return list;
}

std::vector<Json> profilesWithout(const std::vector<Json>& profiles, const std::string& id) {
    std::vector<Json> list;
    for (const Json& profile : profiles) {
        if (idText(profile) != id) list.push_back(profile);
    }
    return list;
}

CardPrintSettings defaultPrintSettingsFor(const CardPrintSetupRow& row, CardPrintSettingsTab tab,
                                          const CardPrintSettings& current) {
    if (tab == CardPrintSettingsTab::Media) return {row.settings.media, current.calibration};
    return {current.media, row.settings.calibration};
}

bool samePrintNumber(std::optional<double> x, std::optional<double> y) {
    return std::fabs(x.value_or(0) - y.value_or(0)) < 0.01;
}

bool sameMediaLayer(const CardPrintSettings& a, const CardPrintSettings& b) {
    const CardMediaSettings& x = a.media;
    const CardMediaSettings& y = b.media;
    return x.mediaType == y.mediaType && x.pageSize == y.pageSize && x.orientation == y.orientation &&
           x.dimensionUnit == y.dimensionUnit && x.startPosition == y.startPosition &&
           x.columnsPerRow == y.columnsPerRow && x.rowsPerPage == y.rowsPerPage &&
           samePrintNumber(x.paperWidthMm, y.paperWidthMm) && samePrintNumber(x.paperHeightMm, y.paperHeightMm) &&
           samePrintNumber(x.horizontalGapMm, y.horizontalGapMm) && samePrintNumber(x.verticalGapMm, y.verticalGapMm) &&
           samePrintNumber(x.marginLeftMm, y.marginLeftMm) && samePrintNumber(x.marginTopMm, y.marginTopMm) &&
           samePrintNumber(x.marginRightMm, y.marginRightMm) && samePrintNumber(x.marginBottomMm, y.marginBottomMm);
}

bool sameCalibrationLayer(const CardPrintSettings& a, const CardPrintSettings& b) {
    const CardCalibrationSettings& x = a.calibration;
    const CardCalibrationSettings& y = b.calibration;
    return x.duplexMode == y.duplexMode && x.flipDirection == y.flipDirection &&
           x.backRotationDegrees == y.backRotationDegrees && x.printerRotationDegrees == y.printerRotationDegrees &&
           x.mirrorPrint == y.mirrorPrint && x.mediaDetection == y.mediaDetection && x.dpi == y.dpi &&
           x.printDensity == y.printDensity && x.showCuttingGuides == y.showCuttingGuides &&
           samePrintNumber(x.horizontalOffsetMm, y.horizontalOffsetMm) &&
           samePrintNumber(x.verticalOffsetMm, y.verticalOffsetMm) &&
           samePrintNumber(x.scaleXPercent, y.scaleXPercent) && samePrintNumber(x.scaleYPercent, y.scaleYPercent);
}

std::string printSetupNumber(double value) {
    char buffer[512];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::to_string(value);
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string printSetupSummary(const CardPrintSettings& settings, bool isMedia) {
    if (isMedia) {
        const CardMediaSettings& media = settings.media;
        const std::string rows = media.isRoll() ? "continuous" : std::to_string(media.rowsPerPage);
        return std::string(media.isRoll() ? "Roll" : "Sheet") + " - " + std::string(storedWord(media.pageSize)) +
               " - " + std::to_string(media.columnsPerRow) + " x " + rows + " - gap " +
               printSetupNumber(media.horizontalGapMm) + "/" + printSetupNumber(media.verticalGapMm) + " mm";
    }
    const CardCalibrationSettings& calibration = settings.calibration;
    return std::string(calibration.duplexMode == CardDuplexMode::DoubleSided ? "Double-sided" : "Single-sided") +
           " - offset " + printSetupNumber(calibration.horizontalOffsetMm) + "/" +
           printSetupNumber(calibration.verticalOffsetMm) + " mm - DPI " + std::to_string(calibration.dpi) + " - " +
           (calibration.showCuttingGuides ? "Cutting guides" : "No guides");
}

}  // namespace shelvora::library_cards
