// The catalogue lookups of the add-item dialog: they fill the entry form from the central
// catalogue and the outside bibliographic services, or list title candidates to choose from.
#include <QApplication>
#include <cctype>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_service.h"
#include "features/collection_manager/domain/catalog_discovery_texts.h"
#include "features/collection_manager/domain/catalog_edit_values.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "features/collection_manager/domain/isbn_value.h"
#include "features/collection_manager/presentation/add_item/collection_add_item_dialog.h"
#include "features/collection_manager/presentation/add_item/title_candidate_overlay.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_card.h"
#include "features/collection_manager/presentation/entry_forms/entry_form_view.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kDiscoveryLogArea = "CollectionsPage";

const CatalogDiscoveryTexts& discoveryTexts() { return catalogDiscoveryTexts(LocalizationScope::current()); }

QString discoveryText(std::string_view text) { return LocalizationScope::text(text); }

QString discoveryStepsText(const DiscoverySourceSteps& steps) {
    return QString::fromStdString(formatDiscoverySteps(discoveryTexts(), steps));
}

// A question with "Cancel" and one action; true only when the action was chosen.
bool askDiscoveryQuestion(QWidget* parent, std::string_view title, std::string_view text, std::string_view action) {
    const CatalogDiscoveryTexts& texts = discoveryTexts();
    QMessageBox box(QMessageBox::Question, discoveryText(title), discoveryText(text), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.addButton(discoveryText(texts.cancel), QMessageBox::RejectRole);
    QPushButton* confirm = box.addButton(discoveryText(action), QMessageBox::AcceptRole);
    box.exec();
    return box.clickedButton() == confirm;
}

bool discoverySerialType(const std::string& key) {
    const std::string type = toLowerAscii(trim(key));
    return type == "newspaper" || type == "magazine" || type == "journal";
}

// The record to apply from an ISBN search: the merged one, else the primary one.
const std::optional<CatalogDiscoveryRecord>& discoveryChosenRecord(const CatalogDiscoveryResult& result) {
    return result.mergedRecord ? result.mergedRecord : result.primaryRecord;
}

bool discoveryOutcomeFailed(const std::vector<CatalogProviderOutcome>& outcomes) {
    for (const auto& outcome : outcomes) {
        if (outcome.status == CatalogProviderStatus::failed) return true;
    }
    return false;
}

// Every source was asked and none answered (offline, refused connections).
bool discoveryAllSourcesFailed(const std::vector<CatalogProviderOutcome>& outcomes) {
    if (outcomes.empty()) return false;
    for (const auto& outcome : outcomes) {
        if (outcome.status != CatalogProviderStatus::failed) return false;
    }
    return true;
}

std::string discoveryDigitsAndX(const std::string& text) {
    std::string kept;
    for (char c : text) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if ((upper >= '0' && upper <= '9') || upper == 'X') kept += upper;
    }
    return kept;
}

}  // namespace

bool CollectionAddItemDialog::discoveryOffered() const {
    return static_cast<bool>(_options.makeDiscovery) && materialTypeSupportsCatalogDiscovery(_type);
}

CatalogProgressCallback CollectionAddItemDialog::discoveryProgress(
    void (CollectionAddItemDialog::*handler)(const CatalogProviderProgress&)) {
    QPointer<CollectionAddItemDialog> self(this);
    return [self, handler](const CatalogProviderProgress& progress) {
        QMetaObject::invokeMethod(
            qApp,
            [self, handler, progress] {
                if (self && !self->_closed) (self.data()->*handler)(progress);
            },
            Qt::QueuedConnection);
    };
}

void CollectionAddItemDialog::startDiscovery() {
    _discoveryBusy = true;
    refreshFooter();
}

void CollectionAddItemDialog::endDiscovery() {
    _discoveryBusy = false;
    refreshFooter();
}

void CollectionAddItemDialog::resetDiscoveryState() {
    _providerStatuses.clear();
    _providerCandidateCounts.clear();
    _showTitleCandidates = false;
    _titleCandidates.clear();
    _candidateSearchKind = QStringLiteral("title");
}

void CollectionAddItemDialog::refreshCandidates() {
    const bool shown = _showTitleCandidates && discoveryOffered();
    if (shown) {
        TitleCandidateOverlay::State state;
        state.query = _candidateQuery;
        state.mode = _candidateSearchKind;
        state.candidates = _titleCandidates;
        state.searching = _discoveryBusy;
        state.steps = _providerStatuses;
        state.counts = _providerCandidateCounts;
        state.status = _discoveryMessage;
        _candidateOverlay->setState(state);
        if (_candidateOverlay->isHidden()) {
            _candidateOverlay->setGeometry(rect());
            _candidateOverlay->show();
            _candidateOverlay->raise();
            _candidateOverlay->closeButton()->setFocus(Qt::OtherFocusReason);
        }
    } else if (!_candidateOverlay->isHidden()) {
        _candidateOverlay->hide();
    }
}

// --- ISBN ---------------------------------------------------------------------------------------

void CollectionAddItemDialog::discoverByIsbn(const QString& value) {
    if (_discoveryBusy || !discoveryOffered()) return;
    const CatalogDiscoveryTexts& texts = discoveryTexts();
    // A lookup starts a new entry: typed values are cleared only after the cataloguer agrees.
    if (_typedSinceReset) {
        QPointer<CollectionAddItemDialog> self(this);
        const bool replace = _options.confirmReplaceEntry
                                 ? _options.confirmReplaceEntry(this)
                                 : askDiscoveryQuestion(this, texts.replaceEntryTitle, texts.replaceEntryText,
                                                        texts.replaceEntry);
        if (!self || !replace || _closed || _discoveryBusy) return;
    }
    const IsbnValue isbn = normalizeIsbnValue(Json(value.toStdString()));
    _successMessage.clear();
    resetValues();
    Json dataFields = _rows->values().value("dataFields", Json::object());
    if (dataFields.is_object() && dataFields.value("basic", Json()).is_object() && dataFields["basic"].contains("isbn")) {
        dataFields["basic"]["isbn"] = isbn.toJson();
        _rows->setDataFields(dataFields);
    }
    _providerStatuses.clear();
    _providerStatuses.set(catalog_provider::kCentral, CatalogProviderStatus::searching);
    _discoveryMessage = discoveryStepsText(_providerStatuses);
    _discoveryBusy = true;
    rebuildForm();
    if (_copyCard) _copyCard->runPreview();
    const std::string query = isbn.clean.empty() ? trim(value.toStdString()) : isbn.clean;
    runInBackground(
        this,
        [make = _options.makeDiscovery, query, progress = discoveryProgress(&CollectionAddItemDialog::handleIsbnProgress)] {
            const auto service = make ? make() : nullptr;
            if (!service) throw std::runtime_error("The catalogue lookup is not available.");
            return service->searchByIsbn(query, progress);
        },
        [this](const CatalogDiscoveryResult& result) {
            if (_closed) return;
            const CatalogDiscoveryTexts& done = discoveryTexts();
            const auto& record = discoveryChosenRecord(result);
            if (result.status == CatalogDiscoveryStatus::invalid) {
                _errorMessage = discoveryText(done.checkIsbn);
                _discoveryMessage.clear();
            } else if (!record) {
                _errorMessage = discoveryText(discoveryAllSourcesFailed(result.outcomes) ? done.sourcesUnreachable
                                                                                         : done.noIsbnDetails);
                _discoveryMessage.clear();
            } else {
                applyDiscoveryRecord(*record);
                _discoveryMessage = discoveryText(done.applied);
                const bool someFailed = discoveryOutcomeFailed(result.outcomes) || _providerStatuses.anyFailed();
                _successMessage = discoveryText(someFailed ? done.appliedSomeUnavailable : done.applied);
            }
            if (!_errorMessage.isEmpty() || !_successMessage.isEmpty()) _feedbackTimer.start();
            endDiscovery();
        },
        [this](std::exception_ptr failure) {
            if (_closed) return;
            SupportLogger::error(kDiscoveryLogArea, "discoverByIsbn", failureLogText(failure));
            _errorMessage = discoveryText(discoveryTexts().unableToSearch);
            _discoveryMessage.clear();
            _feedbackTimer.start();
            endDiscovery();
        });
    refreshFooter();
}

void CollectionAddItemDialog::handleIsbnProgress(const CatalogProviderProgress& progress) {
    _providerStatuses.set(progress.provider, progress.status);
    _discoveryMessage = discoveryStepsText(_providerStatuses);
    if (progress.record) {
        // Each source's record fills the form as soon as it arrives.
        _discoveryMessage = discoveryText(discoveryTexts().mapping);
        applyDiscoveryRecord(*progress.record);
    }
    refreshFooter();
}

// --- Title, author, ISSN and OCLC -------------------------------------------------------------

void CollectionAddItemDialog::discoverByTitle(const Json& value) {
    if (value.is_object()) {
        const std::string mode = value.value("mode", Json()).is_string() ? value["mode"].get<std::string>() : "";
        const Json& text = value.contains("value") ? value["value"] : Json();
        const QString query = text.is_string() ? QString::fromStdString(text.get<std::string>())
                                               : (text.is_null() ? QString() : QString::fromStdString(text.dump()));
        if (mode == "issn") return discoverByIssn(query);
        if (mode == "oclc") return discoverByOclc(query);
    }
    discoverCandidates(value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString(),
                       QStringLiteral("title"));
}

void CollectionAddItemDialog::discoverByAuthor(const QString& value) { discoverCandidates(value, QStringLiteral("author")); }

void CollectionAddItemDialog::discoverCandidates(const QString& value, const QString& mode) {
    if (_discoveryBusy || !discoveryOffered()) return;
    const CatalogDiscoveryTexts& texts = discoveryTexts();
    const bool author = mode == QLatin1String("author");
    const QString query = value.trimmed();
    if (query.isEmpty()) {
        _discoveryMessage.clear();
        showFeedback(discoveryText(author ? texts.enterAuthor : texts.enterTitle), {});
        return;
    }
    _errorMessage.clear();
    _titleCandidates.clear();
    _providerCandidateCounts = {{catalog_provider::kCentral, 0}};
    _candidateQuery = query;
    _candidateSearchKind = mode;
    _showTitleCandidates = true;
    _providerStatuses.clear();
    _providerStatuses.set(catalog_provider::kCentral, CatalogProviderStatus::missed);
    _discoveryMessage = discoveryStepsText(_providerStatuses);
    const char* action = author ? "discoverByAuthor" : "discoverByTitle";
    startDiscovery();
    runInBackground(
        this,
        [make = _options.makeDiscovery, text = query.toStdString(), author,
         progress = discoveryProgress(&CollectionAddItemDialog::handleCandidateProgress)] {
            const auto service = make ? make() : nullptr;
            if (!service) throw std::runtime_error("The catalogue lookup is not available.");
            return author ? service->searchByAuthor(text, progress) : service->searchByTitle(text, progress);
        },
        [this, author](const CatalogTitleDiscoveryResult& result) {
            if (_closed) return;
            const CatalogDiscoveryTexts& done = discoveryTexts();
            if (!result.candidates.empty()) {
                std::vector<CatalogDiscoveryRecord> merged = _titleCandidates;
                merged.insert(merged.end(), result.candidates.begin(), result.candidates.end());
                _titleCandidates = dedupeTitleCandidates(std::move(merged));
                _discoveryMessage = discoveryText(done.chooseTitle);
            } else {
                _discoveryMessage = discoveryText(author ? done.noMatchingAuthors : done.noMatchingTitles);
            }
            endDiscovery();
        },
        [this, action](std::exception_ptr failure) {
            if (_closed) return;
            SupportLogger::error(kDiscoveryLogArea, action, failureLogText(failure));
            _errorMessage = discoveryText(discoveryTexts().unableToSearch);
            _discoveryMessage.clear();
            _showTitleCandidates = false;
            _feedbackTimer.start();
            endDiscovery();
        });
}

void CollectionAddItemDialog::discoverByIssn(const QString& value) {
    if (_discoveryBusy || !discoveryOffered()) return;
    _errorMessage.clear();
    _titleCandidates.clear();
    _providerCandidateCounts = {{catalog_provider::kCentral, 0}};
    _candidateQuery = value.trimmed();
    _candidateSearchKind = QStringLiteral("issn");
    _showTitleCandidates = true;
    // The strip shows this lookup's own sources, as they report.
    _providerStatuses.clear();
    _discoveryMessage.clear();
    startDiscovery();
    runInBackground(
        this,
        [make = _options.makeDiscovery, text = _candidateQuery.toStdString(),
         progress = discoveryProgress(&CollectionAddItemDialog::handleCandidateProgress)] {
            const auto service = make ? make() : nullptr;
            if (!service) throw std::runtime_error("The catalogue lookup is not available.");
            return service->searchByIssn(text, progress);
        },
        [this](const CatalogTitleDiscoveryResult& result) {
            if (_closed) return;
            const CatalogDiscoveryTexts& done = discoveryTexts();
            _titleCandidates = result.candidates;
            if (_titleCandidates.size() > kMaxTitleCandidates) _titleCandidates.resize(kMaxTitleCandidates);
            _discoveryMessage = discoveryText(_titleCandidates.empty() ? done.noMatchingTitles : done.chooseTitle);
            endDiscovery();
        },
        [this](std::exception_ptr failure) {
            if (_closed) return;
            SupportLogger::error(kDiscoveryLogArea, "discoverByIssn", failureLogText(failure));
            _errorMessage = discoveryText(discoveryTexts().unableToSearch);
            _feedbackTimer.start();
            endDiscovery();
        });
}

void CollectionAddItemDialog::discoverByOclc(const QString& value) {
    if (_discoveryBusy || !discoveryOffered()) return;
    _errorMessage.clear();
    _titleCandidates.clear();
    _candidateQuery = value.trimmed();
    _candidateSearchKind = QStringLiteral("oclc");
    _showTitleCandidates = true;
    // Only Open Library answers OCLC numbers: the other sources are not asked.
    _providerStatuses.clear();
    _providerCandidateCounts.clear();
    for (const std::string& provider : discoverySourceOrder()) {
        _providerStatuses.set(provider, provider == catalog_provider::kOpenLibrary ? CatalogProviderStatus::searching
                                                                                  : CatalogProviderStatus::missed);
    }
    _discoveryMessage.clear();
    startDiscovery();
    runInBackground(
        this,
        [make = _options.makeDiscovery, text = _candidateQuery.toStdString()] {
            const auto service = make ? make() : nullptr;
            if (!service) throw std::runtime_error("The catalogue lookup is not available.");
            return service->searchByOclc(text);
        },
        [this](const CatalogTitleDiscoveryResult& result) {
            if (_closed) return;
            const CatalogDiscoveryTexts& done = discoveryTexts();
            _titleCandidates = result.candidates;
            _providerStatuses.set(catalog_provider::kOpenLibrary, _titleCandidates.empty()
                                                                      ? CatalogProviderStatus::missed
                                                                      : CatalogProviderStatus::fulfilled);
            _providerCandidateCounts[catalog_provider::kOpenLibrary] = static_cast<int>(_titleCandidates.size());
            _discoveryMessage = discoveryText(_titleCandidates.empty() ? done.noMatchingTitles : done.chooseTitle);
            endDiscovery();
        },
        [this](std::exception_ptr failure) {
            if (_closed) return;
            SupportLogger::error(kDiscoveryLogArea, "discoverByOclc", failureLogText(failure));
            _providerStatuses.set(catalog_provider::kOpenLibrary, CatalogProviderStatus::failed);
            _errorMessage = discoveryText(discoveryTexts().unableToSearch);
            _feedbackTimer.start();
            endDiscovery();
        });
}

void CollectionAddItemDialog::handleCandidateProgress(const CatalogProviderProgress& progress) {
    _providerStatuses.set(progress.provider, progress.status);
    _providerCandidateCounts[progress.provider] = static_cast<int>(progress.candidates.size());
    _discoveryMessage = discoveryStepsText(_providerStatuses);
    if (!progress.candidates.empty()) {
        // The list grows while the sources answer, best sources first.
        std::vector<CatalogDiscoveryRecord> merged = _titleCandidates;
        merged.insert(merged.end(), progress.candidates.begin(), progress.candidates.end());
        _titleCandidates = dedupeTitleCandidates(std::move(merged));
    }
    refreshFooter();
}

void CollectionAddItemDialog::chooseCandidate(const CatalogDiscoveryRecord& record) {
    applyDiscoveryRecord(record);
    _showTitleCandidates = false;
    _titleCandidates.clear();
    _candidateSearchKind = QStringLiteral("title");
    _providerCandidateCounts.clear();
    _discoveryMessage = discoveryText(discoveryTexts().applied);
    refreshFooter();
    if (_form) _form->setFocus(Qt::OtherFocusReason);
}

void CollectionAddItemDialog::closeCandidates() {
    _showTitleCandidates = false;
    _titleCandidates.clear();
    _candidateSearchKind = QStringLiteral("title");
    _providerCandidateCounts.clear();
    refreshFooter();
}

// --- Applying a record --------------------------------------------------------------------------

void CollectionAddItemDialog::applyDiscoveryRecord(const CatalogDiscoveryRecord& record) {
    _rows->setDataFields(applyDiscoveryRecordToDataFields(_rows->values().value("dataFields", Json::object()), record));
    const auto copyDefaults = discoveryCopyDefaults(_rows->sharedValues(), record);
    // A single copy takes the record's values; more rows keep what was entered in them.
    const bool single = _rows->rows().size() == 1;
    for (const auto& [key, value] : copyDefaults) _rows->updateCopyDefaults(key, Json(value), single);
    _rows->applyCurrentAccessionGeneration();
    _errorMessage.clear();
    // A lookup's values are not typed ones: a later ISBN lookup may replace them without asking.
    _typedSinceReset = false;
    _form->setValues(_rows->values());
    if (!copyDefaults.empty()) {
        if (_copyCard) {
            _copyCard->refresh();
        } else {
            rebuildForm();
        }
    }
    if (_rows->takePreviewDue() && _copyCard) _copyCard->runPreview();
    refreshFooter();
}

// --- Cover --------------------------------------------------------------------------------------

void CollectionAddItemDialog::fetchCoverByIsbn() {
    if (_discoveryBusy || !discoveryOffered()) return;
    const CatalogDiscoveryTexts& texts = discoveryTexts();
    const Json dataFields = _rows->values().value("dataFields", Json::object());
    const Json basic = dataFields.is_object() ? dataFields.value("basic", Json::object()) : Json::object();
    const IsbnValue isbn = normalizeIsbnValue(basic.value("isbn", Json()));
    const auto fieldText = [&basic](const char* key) {
        const Json& value = basic.contains(key) ? basic[key] : Json();
        return value.is_string() ? trim(value.get<std::string>()) : std::string();
    };
    const std::string issn = fieldText("issn");
    const std::string oclc = fieldText("oclc");
    const std::string title = fieldText("title");
    const bool serial = discoverySerialType(_type.key);
    if (serial ? (issn.empty() && oclc.empty()) : (!isbn.isValid() && title.empty())) {
        _discoveryMessage.clear();
        showFeedback(discoveryText(serial ? texts.enterIssnOrOclc : texts.checkIsbn), {});
        return;
    }
    const auto imageKey = catalogEditImageFieldKey(basic);
    if (!imageKey) return;
    if (catalogEditHasImage(basic.value(*imageKey, Json()))) {
        QPointer<CollectionAddItemDialog> self(this);
        const bool replace = _options.confirmReplaceCover ? _options.confirmReplaceCover(this)
                                                          : askDiscoveryQuestion(this, texts.replaceCoverTitle,
                                                                                 texts.replaceCoverText, texts.replaceCover);
        if (!self || !replace || _closed || _discoveryBusy) return;
    }
    _errorMessage.clear();
    _discoveryMessage = discoveryText(texts.fetchingCover);
    SupportLogger::action(kDiscoveryLogArea, "fetchCoverByIsbn", serial ? "issn=" + issn : "isbn=" + isbn.searchKey());
    startDiscovery();
    runInBackground(
        this,
        [make = _options.makeDiscovery, serial, issn, oclc, title, isbnKey = isbn.isValid() ? isbn.searchKey() : ""] {
            const auto service = make ? make() : nullptr;
            if (!service) throw std::runtime_error("The catalogue lookup is not available.");
            const CatalogDiscoverySettings settings = CatalogDiscoverySettings::fromEnvironment();
            const auto firstWithCover = [&settings](const std::vector<CatalogDiscoveryRecord>& candidates,
                                                    const std::string& wantedIssn) -> std::string {
                for (const auto& candidate : candidates) {
                    if (!wantedIssn.empty() && discoveryDigitsAndX(candidate.issn) != wantedIssn) continue;
                    std::string url = catalogCandidateCoverUrl(candidate, settings);
                    if (!url.empty()) return url;
                }
                return "";
            };
            if (serial) {
                std::string url;
                if (!issn.empty()) url = firstWithCover(service->searchByIssn(issn).candidates, discoveryDigitsAndX(issn));
                if (url.empty() && !oclc.empty()) url = firstWithCover(service->searchByOclc(oclc).candidates, "");
                return url;
            }
            if (!isbnKey.empty()) {
                const CatalogDiscoveryResult result = service->searchByIsbn(isbnKey);
                const auto& record = discoveryChosenRecord(result);
                return record ? catalogCandidateCoverUrl(*record, settings) : std::string();
            }
            return firstWithCover(service->searchByTitle(title).candidates, "");
        },
        [this, serial](const std::string& url) {
            if (_closed) return;
            const CatalogDiscoveryTexts& done = discoveryTexts();
            // Outside cover addresses are taken only over https.
            const Json cover = catalogEditCoverValue(url);
            Json dataFields = _rows->values().value("dataFields", Json::object());
            const auto key = catalogEditImageFieldKey(dataFields.value("basic", Json::object()));
            if (cover.is_null() || !key) {
                _discoveryMessage.clear();
                _errorMessage = discoveryText(serial ? done.coverNotFoundSerial : done.coverNotFoundIsbn);
                _feedbackTimer.start();
                endDiscovery();
                return;
            }
            // Only the image changes: edits made while the cover was fetched stay.
            dataFields["basic"][*key] = cover;
            _rows->setDataFields(dataFields);
            _form->setValues(_rows->values());
            _discoveryMessage = discoveryText(done.coverApplied);
            SupportLogger::log("CollectionsPage: fetchCoverByIsbn SUCCESS");
            endDiscovery();
        },
        [this](std::exception_ptr failure) {
            if (_closed) return;
            SupportLogger::error(kDiscoveryLogArea, "fetchCoverByIsbn", failureLogText(failure));
            _errorMessage = discoveryText(discoveryTexts().coverFailed);
            _discoveryMessage.clear();
            _feedbackTimer.start();
            endDiscovery();
        });
}

}  // namespace shelvora
