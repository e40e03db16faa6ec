#include "features/collection_manager/domain/marc_import_texts.h"

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"
#include "core/marc/marc_record_entry.h"

namespace shelvora {

const MarcImportTexts& marcImportTexts(const AppLocalizations& localizations) {
    switch (localizations.language()) {
        case AppLanguage::English: return marcImportTextsEnglish();
        case AppLanguage::Bengali: return marcImportTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return marcImportTextsArabic();
}

std::string_view marcStatusText(const AppLocalizations& localizations, std::string_view status) {
    const MarcImportTexts& t = marcImportTexts(localizations);
    if (status == "processing") return t.statusProcessing;
    if (status == "completed") return t.statusCompleted;
    if (status == "cancelled") return t.statusCancelled;
    if (status == "imported") return t.statusImported;
    if (status == "failed") return t.statusFailed;
    if (status == "duplicate") return t.statusDuplicate;
    if (status == "partial_duplicate") return t.statusPartialDuplicate;
    if (status == "validated") return t.statusValidated;
    if (status == "skipped") return t.statusSkipped;
    return t.statusReady;
}

std::string_view marcRecordStatusText(const AppLocalizations& localizations, std::string_view status, bool running) {
    const std::string_view text = marcStatusText(localizations, status);
    const MarcImportTexts& t = marcImportTexts(localizations);
    return running && text == t.statusReady ? t.statusQueued : text;
}

std::string_view marcIssueText(const AppLocalizations& localizations, const nlohmann::ordered_json& issue) {
    const MarcImportTexts& t = marcImportTexts(localizations);
    const nlohmann::ordered_json& value =
        issue.is_object() && issue.contains("code") ? issue["code"] : issue;
    const std::string code = value.is_string() ? value.get<std::string>() : (value.is_null() ? "" : value.dump());
    if (code == "marc_link_preserved") return t.issueLinkPreserved;
    if (code == "marc_invalid_isbn") return t.issueInvalidIsbn;
    if (code == "marc_additional_identifiers_preserved") return t.issueAdditionalIdentifiers;
    if (code == "marc_publication_date_preserved") return t.issuePublicationDate;
    if (code == "marc_catalog_field_too_long") return t.issueFieldTooLong;
    if (code == "marc_title_missing") return t.issueTitleMissing;
    if (code == "marc_deleted_record_unsupported") return t.issueDeletedRecord;
    if (code == "marc_unsupported_record_type") return t.issueUnsupportedType;
    if (code == "marc_record_too_large") return t.issueRecordTooLarge;
    if (code == kMarcRecordCutOff) return t.issueRecordCutOff;
    if (code == kMarcLocalFieldsKept) return t.issueLocalFieldsKept;
    if (code == kMarcLocalFieldDropped) return t.issueLocalFieldDropped;
    if (code == "marc_xml_entities_forbidden") return t.issueXmlEntities;
    for (const char* part : {"utf8", "encoding", "character_set", "marc8"}) {
        if (code.find(part) != std::string::npos) return t.issueEncoding;
    }
    for (const char* prefix : {"marc_invalid", "marc_missing", "marc_unsupported_entry"}) {
        if (code.rfind(prefix, 0) == 0) return t.issueStructure;
    }
    return t.issueOther;
}

std::string marcIssueMessage(const AppLocalizations& localizations, const nlohmann::ordered_json& issue) {
    std::string text(marcIssueText(localizations, issue));
    const auto at = text.find("{byte}");
    if (at != std::string::npos) {
        const auto end = issue.is_object() ? issue.find("fileEnd") : issue.end();
        text.replace(at, 6, end != issue.end() && end->is_number() ? end->dump() : std::string("?"));
    }
    return text;
}

std::string_view marcPhaseText(const AppLocalizations& localizations, std::string_view status) {
    const MarcImportTexts& t = marcImportTexts(localizations);
    if (status == "preparing") return t.phasePreparing;
    if (status == "importing") return t.phaseImporting;
    if (status == "completed") return t.phaseCompleted;
    if (status == "cancelled") return t.phaseCancelled;
    if (status == "failed") return t.phaseFailed;
    if (status == "details") return t.phaseDetails;
    if (status == "downloading") return t.phaseDownloading;
    return {};
}

}  // namespace shelvora
