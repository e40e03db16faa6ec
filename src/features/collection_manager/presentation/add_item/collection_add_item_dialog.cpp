#include "features/collection_manager/presentation/add_item/collection_add_item_dialog.h"

#include "features/collection_manager/domain/collection_save_failure.h"

#include <QStyle>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <re2/re2.h>

#include "core/services/storage_failure.h"
#include "core/theme/app_colors.h"
#include "core/utils/support_logger.h"
#include "core/widgets/busy_spinner.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_repository_values.h"
#include "features/collection_manager/domain/add_item_dialog_texts.h"
#include "features/collection_manager/domain/add_item_donation.h"
#include "features/collection_manager/domain/add_item_save.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"
#include "features/collection_manager/domain/copy_rows_texts.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "features/collection_manager/domain/entry_required_fields.h"
#include "features/collection_manager/presentation/add_item/digital_access_card.h"
#include "features/collection_manager/presentation/add_item/material_type_picker.h"
#include "features/collection_manager/presentation/add_item/title_candidate_overlay.h"
#include "features/collection_manager/presentation/copy_rows/accession_settings_dialog.h"
#include "features/collection_manager/presentation/copy_rows/barcode_settings_dialog.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_table.h"
#include "features/collection_manager/presentation/entry_forms/entry_form_view.h"
#include "features/collection_manager/presentation/entry_forms/required_field_navigator.h"
#include "core/widgets/field_limits.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

QString addItemText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

const AddItemDialogTexts& addItemTexts() { return addItemDialogTexts(LocalizationScope::current()); }

CollectionMaterialTypePreset addItemFallbackType() {
    return CollectionMaterialTypePreset::fromJson(
        Json{{"key", "book"}, {"name", "Book"}, {"nature", "Physical"}, {"format", "Print"}, {"fieldGroups", Json::array()}});
}

std::string addItemLowerTrim(const std::string& text) { return toLowerAscii(trim(text)); }

// The type to open with: the donation's type (by key or name), else the requested key, else the
// first offered, else a plain book.
CollectionMaterialTypePreset initialAddItemType(const CollectionAddItemDialog::Options& options) {
    const std::string donated = donationItemType(options.initialDonation);
    if (!donated.empty()) {
        for (const auto& type : options.materialTypes) {
            if (addItemLowerTrim(type.key) == donated || addItemLowerTrim(type.name) == donated) return type;
        }
    }
    for (const auto& type : options.materialTypes) {
        if (type.key == options.initialMaterialTypeKey) return type;
    }
    return options.materialTypes.empty() ? addItemFallbackType() : options.materialTypes.front();
}

constexpr int kAddItemWideDialog = 900;

}  // namespace

CollectionAddItemDialog::CollectionAddItemDialog(Options options, QWidget* parent)
    : EntryDialogFrame(parent), _options(std::move(options)) {
    setObjectName(QStringLiteral("collectionAddItemDialog"));
    const AddItemDialogTexts& texts = addItemTexts();
    setWindowTitle(_options.title.isEmpty() ? addItemText(texts.addItem) : _options.title);
    _type = initialAddItemType(_options);
    _preferences = _options.entryPreferences.is_object() ? _options.entryPreferences : Json::object();
    _accessionRevision = _options.globalAccessionRevision;
    auto writerHandle = std::make_shared<std::weak_ptr<EntryPreferenceWriter>>();
    _preferenceWriter = std::make_shared<EntryPreferenceWriter>(
        [store = _options.saveEntryPreferences, writerHandle](const Json& map, std::function<void()> done) {
            // The task keeps the writer alive until its store has ended, even past the dialog.
            auto keep = writerHandle->lock();
            QThreadPool::globalInstance()->start([store, map, done = std::move(done), keep] {
                try {
                    if (store) store(map);
                } catch (const std::exception& error) {
                    SupportLogger::log(std::string("Saving the entry preferences failed: ") + error.what());
                }
                done();
            });
        });
    *writerHandle = _preferenceWriter;

    QVBoxLayout* frameBody = buildFrame({.title = windowTitle(),
                                         .subtitle = typeName(_type),
                                         .icon = QStyle::SP_FileDialogNewFolder,
                                         .objectPrefix = QStringLiteral("addItem"),
                                         .onClose = [this] { closeDialog(); }});
    frameCloseButton()->setToolTip(addItemText(texts.close));
    _typeLabel = frameSubtitle();

    auto* body = new QHBoxLayout();
    body->setSpacing(0);
    _pickerColumn = new QWidget();
    _pickerColumn->setFixedWidth(300);
    auto* pickerLayout = new QHBoxLayout(_pickerColumn);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    _picker = new MaterialTypePicker(_options.materialTypes, [this](const QString& key) { changeType(key); });
    pickerLayout->addWidget(_picker, 1);
    auto* vertical = new QFrame();
    vertical->setFrameShape(QFrame::VLine);
    vertical->setFrameShadow(QFrame::Sunken);
    pickerLayout->addWidget(vertical);
    body->addWidget(_pickerColumn);
    auto* formColumn = new QVBoxLayout();
    // Narrow dialogs pick the type in a select field above the form.
    std::vector<AppSelectItem<QString>> typeItems;
    for (const auto& type : _options.materialTypes) typeItems.push_back({QString::fromStdString(type.key), typeName(type)});
    AppSelectFieldOptions typeOptions;
    typeOptions.label = addItemText(texts.selectMaterialType);
    typeOptions.searchable = typeItems.size() > 8;
    _typeSelect = new AppSelectField<QString>(typeOptions, std::move(typeItems), QString::fromStdString(_type.key),
                                              [this](std::optional<QString> key) {
                                                  if (key) changeType(*key);
                                              });
    _typeSelect->setObjectName(QStringLiteral("addItemTypeSelect"));
    _typeSelect->setAccessibleName(addItemText(texts.selectMaterialType));
    _typeSelectRow = new QWidget();
    auto* typeSelectLayout = new QVBoxLayout(_typeSelectRow);
    typeSelectLayout->setContentsMargins(16, 12, 16, 0);
    typeSelectLayout->addWidget(_typeSelect);
    formColumn->addWidget(_typeSelectRow);
    _form = new EntryFormView();
    _form->setOnFieldChanged(
        [this](const QString& section, const QString& key, const Json& value) { fieldChanged(section, key, value); });
    formColumn->addWidget(_form, 1);
    body->addLayout(formColumn, 1);
    frameBody->addLayout(body, 1);

    // The lookups' running status line, then the notices.
    _discoveryLine = new QLabel();
    _discoveryLine->setObjectName(QStringLiteral("addItemDiscoveryStatus"));
    _discoveryLine->setWordWrap(true);
    _discoveryLine->setTextFormat(Qt::PlainText);
    _discoveryLine->hide();
    footerMessages()->addWidget(_discoveryLine);
    _feedback = new QLabel();
    _feedback->setObjectName(QStringLiteral("addItemFeedback"));
    _feedback->setWordWrap(true);
    _feedback->setTextFormat(Qt::PlainText);
    footerMessages()->addWidget(_feedback);
    // A failed accession preview blocks the save until a retry confirms the numbers.
    _retryPreview = new QPushButton(addItemText(texts.retryPreview));
    _retryPreview->setObjectName(QStringLiteral("addItemRetryPreview"));
    _retryPreview->setAutoDefault(false);
    _retryPreview->hide();
    connect(_retryPreview, &QPushButton::clicked, this, [this] {
        if (_copyCard) _copyCard->runPreview();
        refreshFooter();
    });
    addFooterButton(_retryPreview);
    _feedbackTimer.setSingleShot(true);
    _feedbackTimer.setInterval(kFeedbackCloseMs);
    connect(&_feedbackTimer, &QTimer::timeout, this, [this] {
        _errorMessage.clear();
        _successMessage.clear();
        refreshFooter();
    });
    _viewExisting = new QPushButton(addItemText(texts.viewExisting));
    _addCopies = new QPushButton(addItemText(texts.addCopies));
    connect(_viewExisting, &QPushButton::clicked, this, [this] {
        if (_existingItem && _options.onViewExistingItem) _options.onViewExistingItem(*_existingItem);
    });
    connect(_addCopies, &QPushButton::clicked, this, [this] {
        if (_existingItem && _options.onAddCopiesToExistingItem) _options.onAddCopiesToExistingItem(*_existingItem);
    });
    addFooterButton(_viewExisting);
    addFooterButton(_addCopies);
    _cancelButton = new QPushButton(addItemText(texts.cancel));
    _cancelButton->setObjectName(QStringLiteral("addItemCancel"));
    connect(_cancelButton, &QPushButton::clicked, this, [this] {
        if (!_saving) closeDialog();
    });
    _saveButton = new QPushButton(addItemText(texts.saveItem));
    _saveButton->setObjectName(QStringLiteral("collection-add-item-save"));
    _saveButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    _saveButton->setDefault(false);
    _saveButton->setAutoDefault(false);
    _cancelButton->setAutoDefault(false);
    connect(_saveButton, &QPushButton::clicked, this, &CollectionAddItemDialog::save);
    addFooterButton(_cancelButton);
    addFooterButton(_saveButton);

    _candidateOverlay = new TitleCandidateOverlay(
        CatalogDiscoverySettings::fromEnvironment(), [this] { closeCandidates(); },
        [this](const CatalogDiscoveryRecord& record) { chooseCandidate(record); }, this);
    _candidateOverlay->hide();

    resetValues(_options.initialDonation);
    rebuildForm();
    resize(1180, 760);
    // The first accession preview is asked once the dialog stands.
    QTimer::singleShot(0, this, [this] {
        if (_copyCard) _copyCard->runPreview();
    });
}

CollectionAddItemDialog::~CollectionAddItemDialog() = default;

QString CollectionAddItemDialog::typeName(const CollectionMaterialTypePreset& type) const {
    return QString::fromStdString(materialTypeNameLabel(LocalizationScope::current(), type));
}

std::string CollectionAddItemDialog::defaultCopyLibraryId() const {
    if (_options.activeLibraryId) return *_options.activeLibraryId;
    return _options.libraries.empty() ? std::string() : _options.libraries.front().id;
}

void CollectionAddItemDialog::resetValues(const Json& donation) {
    // The copy card edits the rows by reference: it goes before they do.
    delete _copyCard;
    _copyCard = nullptr;
    _sections = buildAddItemSections(_type);
    const MaterialEntryPreference preference = materialEntryPreference(_preferences, _type.key);
    const EntryAccessionSettings accession =
        withGlobalAccessionMode(preference.accessionSettings.value_or(EntryAccessionSettings{}),
                                _options.globalAccessionMode);
    AddItemCopyRows::Setup setup;
    setup.libraries = _options.libraries;
    setup.activeLibraryId = defaultCopyLibraryId();
    setup.previewAvailable = static_cast<bool>(_options.previewNumbers);
    _rows = std::make_unique<AddItemCopyRows>(setup, applyEntryPreferenceToValues(createBlankItemValues(_type), preference),
                                              accession, preference.barcodeSettings.value_or(EntryBarcodeSettings{}));
    _rows->applyIdentifierGeneration();
    _rows->ensureRowsHaveLibrary();
    _rows->applyStartingCopyCount();
    if (donation.is_object()) {
        // The donation's rows are numbered again with the first accession preview.
        _rows = std::make_unique<AddItemCopyRows>(setup, applyDonationToValues(_rows->values(), donation),
                                                  _rows->accessionSettings(), _rows->barcodeSettings());
        _rows->applyIdentifierGeneration();
    }
    _errorMessage.clear();
    _existingItem.reset();
    _dataFieldIssues.clear();
    _typedSinceReset = false;
    ++_formRevision;
}

void CollectionAddItemDialog::rebuildForm() {
    _typeLabel->setText(typeName(_type));
    _picker->setSelectedKey(QString::fromStdString(_type.key));
    _typeSelect->setValue(QString::fromStdString(_type.key));
    EntryFieldContext context;
    context.materialKey = QString::fromStdString(_type.key);
    context.materialName = typeName(_type);
    context.discoveryEnabled = discoveryOffered();
    context.onIsbnSearch = [this](const QString& value) { discoverByIsbn(value); };
    context.onTitleSearch = [this](const Json& value) { discoverByTitle(value); };
    context.onAuthorSearch = [this](const QString& value) { discoverByAuthor(value); };
    context.onFetchCover = [this] { fetchCoverByIsbn(); };
    _form->setSchema(_sections, _rows->values(), context);
    _form->setFieldMessages(_dataFieldIssues);
    _form->setSearching(_discoveryBusy);
    _countOnlyCount = nullptr;
    const bool digital = _type.nature == "Digital";
    if (_sections.countOnly()) {
        if (!digital) _form->appendSection(buildCountOnlySection());
    } else if (digital) {
        // A digital item's one copy is the shared copy values; no card without copy fields.
        if (!DigitalAccessCard::visibleFields(_sections.standardCopyFields).empty()) {
            _form->appendSection(new DigitalAccessCard(
                addItemText(copyRowsTexts(LocalizationScope::current()).digitalAccess), _sections.standardCopyFields,
                _options.libraries, _rows->sharedValues(), &_options.copyContext,
                [this](const QString& key, const Json& value) {
                    _rows->updateCopyDefaults(key.toStdString(), value);
                    _errorMessage.clear();
                    _discoveryMessage.clear();
                    _typedSinceReset = true;
                    refreshFooter();
                }));
        }
    } else {
        CopyRowsCard::Options card;
        card.title = addItemText(copyRowsTexts(LocalizationScope::current()).copyInformation);
        card.copyFields = _sections.standardCopyFields;
        card.context = _options.copyContext;
        card.previewNumbers = _options.previewNumbers;
        card.onAccessionSettings = [this] { openAccessionSettings(); };
        card.onBarcodeSettings = [this] { openBarcodeSettings(); };
        _copyCard = new CopyRowsCard(*_rows, std::move(card));
        _copyCard->setObjectName(QStringLiteral("addItemCopyRowsCard"));
        connect(_copyCard, &CopyRowsCard::edited, this, [this] {
            _typedSinceReset = true;
            _discoveryMessage.clear();
        });
        connect(_copyCard, &CopyRowsCard::valuesChanged, this, [this] {
            if (_rows->takeErrorCleared()) _errorMessage.clear();
            registerCopyFocusTargets();
            refreshFooter();
        });
        _form->appendSection(_copyCard);
        registerCopyFocusTargets();
    }
    refreshFooter();
}

// A count-only type: the library of its copies and how many there are.
QWidget* CollectionAddItemDialog::buildCountOnlySection() {
    const AddItemDialogTexts& texts = addItemTexts();
    auto* section = new QFrame();
    section->setObjectName(QStringLiteral("addItemCountOnly"));
    auto* row = new QHBoxLayout(section);
    std::vector<AppSelectItem<QString>> libraries;
    for (const auto& option : _options.libraries) {
        if (option.id.find_first_not_of(' ') == std::string::npos) continue;
        libraries.push_back({QString::fromStdString(option.id), QString::fromStdString(option.name)});
    }
    const QString chosen = QString::fromStdString(_rows->sharedValues().value("libraryId", std::string()));
    AppSelectFieldOptions libraryOptions;
    libraryOptions.label = addItemText(texts.library);
    auto* library = new AppSelectField<QString>(
        libraryOptions, std::move(libraries), chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen), {});
    library->setOnChanged([this, library](std::optional<QString> id) {
        if (!id) return;
        library->setValue(id);
        _rows->updateCopyDefaults("libraryId", id->toStdString());
        _typedSinceReset = true;
        refreshFooter();
    });
    library->setObjectName(QStringLiteral("addItemCountOnlyLibrary"));
    row->addWidget(library, 1);
    _countOnlyCount = new QLineEdit(QString::number(_rows->copyCount()));
    field_limits::limitField(_countOnlyCount, "Copy count", field_bounds::TextKind::Number);
    _countOnlyCount->setObjectName(QStringLiteral("addItemCopyCount"));
    _countOnlyCount->setValidator(new QIntValidator(0, 999, _countOnlyCount));
    connect(_countOnlyCount, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const long long typed = text.toLongLong(&ok);
        _rows->updateCopyCount(ok ? std::max(typed, 1LL) : 1);
        _typedSinceReset = true;
        refreshFooter();
    });
    row->addWidget(new QLabel(addItemText(texts.copyCount)));
    row->addWidget(_countOnlyCount);
    return section;
}

CollectionAddItemDialog::Json CollectionAddItemDialog::values() const { return _rows->values(); }

void CollectionAddItemDialog::fieldChanged(const QString& section, const QString& key, const Json& value) {
    Json dataFields = _rows->values().value("dataFields", Json::object());
    if (!dataFields.is_object()) dataFields = Json::object();
    Json& group = dataFields[section.toStdString()];
    if (!group.is_object()) group = Json::object();
    group[key.toStdString()] = value;
    _rows->setDataFields(dataFields);
    _errorMessage.clear();
    _discoveryMessage.clear();
    // The ISBN alone is what a lookup starts from; anything else counts as typed.
    if (!(section == QLatin1String("basic") && key == QLatin1String("isbn"))) _typedSinceReset = true;
    if (_dataFieldIssues.remove(QStringLiteral("dataFields.") + section + QLatin1Char('.') + key) > 0) {
        _form->setFieldMessages(_dataFieldIssues);
    }
    if (section == QLatin1String("category")) {
        rememberPreference({.category = dataFields["category"]});
    }
    if (_rows->takePreviewDue() && _copyCard) _copyCard->runPreview();
    refreshFooter();
}

void CollectionAddItemDialog::rememberPreference(const EntryPreferenceChange& change) {
    _preferences = rememberEntryPreference(_preferences, _type.key, change);
    if (_options.saveEntryPreferences) _preferenceWriter->submit(_preferences);
}

void CollectionAddItemDialog::changeType(const QString& key) {
    if (key.isEmpty() || key.toStdString() == _type.key) return;
    for (const auto& type : _options.materialTypes) {
        if (type.key == key.toStdString()) {
            _type = type;
            break;
        }
    }
    resetValues();
    _successMessage.clear();
    _discoveryMessage.clear();
    resetDiscoveryState();
    rebuildForm();
    if (_copyCard) _copyCard->runPreview();
}

void CollectionAddItemDialog::applyAccessionModeState(const CollectionAccessionModeState& state) {
    _accessionRevision = state.revision;
    _options.globalAccessionMode = state.mode;
    _rows->setAccessionSettings(withGlobalAccessionMode(_rows->accessionSettings(), state.mode));
    if (_copyCard) {
        _copyCard->runPreview();
    } else {
        refreshFooter();
    }
}

void CollectionAddItemDialog::reloadAccessionMode() {
    if (!_options.loadAccessionMode) return;
    runInBackground(
        this, [load = _options.loadAccessionMode] { return load(); },
        [this](CollectionAccessionModeState state) { applyAccessionModeState(state); },
        [](std::exception_ptr failure) { SupportLogger::log("Reloading the accession mode failed: " + failureLogText(failure)); });
}

void CollectionAddItemDialog::openAccessionSettings() {
    const EntryAccessionSettings current = _rows->accessionSettings();
    const std::string typeKey = _type.key;
    AccessionSettingsDialog dialog(
        current, QString::fromStdString(_rows->accessionCategorySource()), _options.canManageAccessionSettings,
        [this, current, typeKey](const EntryAccessionSettings& requested, AccessionSettingsDialog::SaveDone done) {
            auto confirmed = std::make_shared<std::optional<CollectionAccessionModeState>>();
            AccessionModeSave saveMode = [save = _options.saveAccessionMode, confirmed](const std::string& mode,
                                                                                     std::int64_t revision) {
                *confirmed = save ? save(mode, revision) : std::nullopt;
                return *confirmed;
            };
            auto persist = [store = _options.saveEntryPreferences, preferences = _preferences,
                            typeKey](const EntryAccessionSettings& settings) {
                if (store) store(rememberEntryPreference(preferences, typeKey, {.accessionSettings = settings}));
            };
            runInBackground(
                this,
                [current, requested, revision = _accessionRevision, saveMode, persist] {
                    return saveAddItemAccessionSettings(current, requested, revision, saveMode, persist,
                                                        [](std::exception_ptr failure) {
                                                            SupportLogger::log("Restoring the accession mode failed: " +
                                                                               failureLogText(failure));
                                                        });
                },
                [this, done, confirmed, typeKey](EntryAccessionSettings saved) {
                    if (*confirmed) {
                        _accessionRevision = (*confirmed)->revision;
                        _options.globalAccessionMode = (*confirmed)->mode;
                    }
                    _preferences = rememberEntryPreference(_preferences, typeKey, {.accessionSettings = saved});
                    _rows->setAccessionSettings(saved);
                    if (_copyCard) _copyCard->runPreview();
                    done(std::nullopt);
                },
                [this, done](std::exception_ptr failure) {
                    // A refusal may come from a stale revision: take the mode in effect now.
                    reloadAccessionMode();
                    done(QString::fromStdString(describeFailure(failure)));
                });
        },
        this);
    dialog.exec();
}

void CollectionAddItemDialog::openBarcodeSettings() {
    BarcodeSettingsDialog dialog(_rows->barcodeSettings(), QString::fromStdString(_rows->copyDefaultValue()), this);
    if (dialog.exec() != QDialog::Accepted || !dialog.savedSettings()) return;
    _rows->setBarcodeSettings(*dialog.savedSettings());
    rememberPreference({.barcodeSettings = *dialog.savedSettings()});
    if (_copyCard) _copyCard->refresh();
    refreshFooter();
}

bool CollectionAddItemDialog::saveEnabled() const {
    if (_saving || _discoveryBusy || _rows->saveBlockedByPreview()) return false;
    AddItemSaveRequest request{.type = _type, .sections = &_sections, .values = _rows->values(),
                               .defaultLibraryId = defaultCopyLibraryId()};
    if (addItemLibraryIds(request).empty()) return false;
    AddItemCopyRows working = *_rows;
    working.applyCurrentAccessionGeneration();
    return missingRequiredFields(_sections, digitalAccessValidationValues(_type, working.values())).empty();
}

void CollectionAddItemDialog::save() {
    if (_saving || _discoveryBusy || _rows->saveBlockedByPreview()) return;
    const AddItemDialogTexts& texts = addItemTexts();
    AddItemCopyRows working = *_rows;
    working.updateCopyCount(std::max<long long>(working.copyCount(), 1));
    working.applyCurrentAccessionGeneration();
    const auto missing = missingRequiredFields(_sections, digitalAccessValidationValues(_type, working.values()));
    if (!missing.empty()) {
        _existingItem.reset();
        showFeedback(addItemText(texts.enterBeforeSaving).arg(QString::fromStdString(missing.front())), {});
        return;
    }
    AddItemSaveRequest request{.type = _type, .typeName = typeName(_type).toStdString(), .sections = &_sections,
                               .values = working.values(), .libraries = _options.libraries,
                               .defaultLibraryId = defaultCopyLibraryId(), .accession = working.accessionSettings(),
                               .barcode = working.barcodeSettings()};
    if (addItemLibraryIds(request).empty()) {
        _existingItem.reset();
        showFeedback(addItemText(texts.selectLibrary), {});
        return;
    }
    // The same accession number, barcode or RFID UID twice among the rows: the later cell says so.
    if (const auto repeated =
            repeatedCopyIdentifier(addItemCheckedCopyRows(request), copiesDialogTexts(LocalizationScope::current()))) {
        _existingItem.reset();
        _rows->copyFieldErrors()[std::to_string(repeated->row) + "." + repeated->key] = repeated->message;
        showFeedback(QString::fromStdString(repeated->message), {});
        if (_copyCard) {
            _copyCard->refresh();
            _copyCard->editCopy(repeated->row, QString::fromStdString(repeated->key));
        }
        return;
    }
    const Json dataFields = working.values().value("dataFields", Json::object());
    rememberPreference({.category = dataFields.is_object() ? dataFields.value("category", Json::object()) : Json::object(),
                        .accessionSettings = working.accessionSettings(),
                        .barcodeSettings = working.barcodeSettings()});
    // Generated numbers are assigned by the store.
    if (working.accessionSettings().autoGenerate) working.clearAccessionValues();
    request.values = working.values();
    const Json payload = buildAddItemPayload(request);
    _saving = true;
    _errorMessage.clear();
    _successMessage.clear();
    _existingItem.reset();
    refreshFooter();
    runInBackground(
        this,
        [save = _options.save, payload] {
            if (!save) throw std::runtime_error("Unable to save collection item.");
            return save(payload);
        },
        [this](Json row) { saveFinished(row); },
        [this](std::exception_ptr failure) {
            // A taken accession number is told by the engine's wording; nothing else of it is shown.
            const std::string detail = failureDetail(failure);
            const std::string message =
                isDiskFull(failure) ? std::string(addItemTexts().saveFailedDiskFull)
                : classifyCollectionSaveFailure(detail) == CollectionSaveFailureKind::duplicateAccession
                    ? detail
                    : describeFailure(failure);
            SupportLogger::log("CollectionItemEntry saveItem failed: " + detail);
            // A refusal of copy identifiers names its fields.
            std::optional<AddItemRefusal> refusal;
            try {
                std::rethrow_exception(failure);
            } catch (const collection_repository::CollectionCopyValidationException& refused) {
                refusal = AddItemRefusal{refused.what(), refused.rowIndex, refused.field, refused.fieldErrors};
            } catch (...) {
            }
            saveFailed(message, refusal);
        });
}

void CollectionAddItemDialog::saveFinished(const Json& row) {
    _saving = false;
    if (row.is_object() && row.value("duplicate", false) == true) {
        _existingItem = row;
        refreshFooter();
        return;
    }
    resetValues();
    rebuildForm();
    showFeedback({}, addItemText(addItemTexts().itemAdded));
    if (_copyCard) _copyCard->runPreview();
}

void CollectionAddItemDialog::saveFailed(const std::string& message, const std::optional<AddItemRefusal>& refusal) {
    _saving = false;
    const auto feedback =
        refusal ? addItemValidationFeedback(*refusal, _sections, LocalizationScope::current()) : std::nullopt;
    if (!feedback) {
        showFeedback(QString::fromStdString(collectionSaveFailureMessage(message, addItemTexts())), {});
        return;
    }
    showFieldIssues(*feedback);
    showFeedback(QString::fromStdString(feedback->message), {});
    if (feedback->focusTarget) {
        // After the next frame, so that the cells stand where the focus goes.
        QPointer<CollectionAddItemDialog> self(this);
        QTimer::singleShot(0, this, [self, target = *feedback->focusTarget] {
            if (self && self->isVisible()) self->focusTarget(target);
        });
    }
}

void CollectionAddItemDialog::showFieldIssues(const AddItemSaveFeedback& feedback) {
    _dataFieldIssues.clear();
    _rows->copyFieldErrors().clear();
    for (const auto& [path, text] : feedback.fieldIssues) {
        if (startsWith(path, "dataFields.")) {
            _dataFieldIssues.insert(QString::fromStdString(path), QString::fromStdString(text));
        } else {
            _rows->copyFieldErrors()[path] = text;
        }
    }
    _form->setFieldMessages(_dataFieldIssues);
    if (_copyCard) _copyCard->refresh();
}

void CollectionAddItemDialog::focusTarget(const std::string& target) {
    // "copy-row:<row>:<field>".
    static const re2::RE2 copyTarget(R"(copy-row:(\d{1,9}):(.+))");
    std::string row;
    std::string field;
    if (re2::RE2::FullMatch(target, copyTarget, &row, &field)) {
        if (_copyCard) _copyCard->editCopy(std::stoul(row), QString::fromStdString(field));
        return;
    }
    if (QWidget* field = _form->navigator()->targetFor(QString::fromStdString(target))) {
        field->setFocus(Qt::OtherFocusReason);
        _form->ensureWidgetVisible(field);
    }
}

void CollectionAddItemDialog::registerCopyFocusTargets() {
    if (!_copyCard) return;
    RequiredFieldNavigator* navigator = _form->navigator();
    for (const auto& field : _sections.standardCopyFields) {
        if (!field.is_object() || field.value("required", Json()) != Json(true)) continue;
        const auto keyEntry = field.find("key");
        if (keyEntry == field.end() || !keyEntry->is_string()) continue;
        const QString key = QString::fromStdString(trim(keyEntry->get<std::string>()));
        if (key.isEmpty()) continue;
        if (CompactCopyField* cell = _copyCard->sharedCell(key); cell && cell->focusTarget()) {
            navigator->registerField(QStringLiteral("copy-default:") + key, cell->focusTarget());
        }
        for (const std::size_t row : _copyCard->table()->builtRows()) {
            CompactCopyField* cell = _copyCard->table()->cell(row, key);
            if (cell && cell->focusTarget()) {
                navigator->registerField(QStringLiteral("copy-row:%1:%2").arg(row).arg(key), cell->focusTarget());
            }
        }
    }
}

void CollectionAddItemDialog::showFeedback(const QString& error, const QString& success) {
    _errorMessage = error;
    _successMessage = success;
    // A notice closes itself after a while; a new one starts the time again.
    if (!error.isEmpty() || !success.isEmpty()) {
        _feedbackTimer.start();
    } else {
        _feedbackTimer.stop();
    }
    refreshFooter();
}

void CollectionAddItemDialog::refreshFooter() {
    const AddItemDialogTexts& texts = addItemTexts();
    _retryPreview->setVisible(!_existingItem && _rows->previewFailed() && _rows->accessionSettings().autoGenerate);
    _retryPreview->setEnabled(!_rows->previewLoading());
    _viewExisting->setVisible(_existingItem.has_value());
    _addCopies->setVisible(_existingItem.has_value());
    _cancelButton->setEnabled(!_saving);
    _saveButton->setText(_saving ? addItemText(texts.saving) : addItemText(texts.saveItem));
    if ((_saving || _discoveryBusy) && !_saveSpinner) {
        _saveSpinner = std::make_unique<ButtonIconSpinner>(_saveButton, QColor::fromRgba(AppColors::brandTeal));
    } else if (!_saving && !_discoveryBusy) {
        _saveSpinner.reset();
    }
    _saveButton->setEnabled(saveEnabled());
    QString text;
    QString tone;
    if (_existingItem) {
        text = addItemText(texts.itemExists);
        tone = QStringLiteral("warning");
    } else if (_rows->previewFailed() && _rows->accessionSettings().autoGenerate) {
        text = addItemText(texts.previewFailed);
        tone = QStringLiteral("error");
    } else if (!_errorMessage.isEmpty()) {
        text = _errorMessage;
        tone = QStringLiteral("error");
    } else if (!_successMessage.isEmpty()) {
        text = _successMessage;
        tone = QStringLiteral("success");
    } else if (_rows->previewLoading()) {
        text = addItemText(texts.loading);
    } else {
        AddItemCopyRows working = *_rows;
        working.applyCurrentAccessionGeneration();
        const auto issues = entryRequiredIssues(_sections, digitalAccessValidationValues(_type, working.values()),
                                                LocalizationScope::current());
        if (!issues.empty()) {
            text = addItemText(texts.completeFields) + QLatin1Char(' ') + QString::fromStdString(issues.front().label);
            if (issues.size() > 1) text += QStringLiteral(" (+%1)").arg(issues.size() - 1);
        }
    }
    const Tone shownTone = tone == QLatin1String("error")     ? Tone::Error
                           : tone == QLatin1String("success") ? Tone::Success
                           : tone == QLatin1String("warning") ? Tone::Warning
                                                              : Tone::Plain;
    showMessage(_feedback, text, shownTone);
    // The status line repeats nothing the notice already says.
    showMessage(_discoveryLine, _discoveryMessage == text ? QString() : _discoveryMessage, Tone::Notice);
    if (_form) _form->setSearching(_discoveryBusy);
    if (_candidateOverlay) refreshCandidates();
}

void CollectionAddItemDialog::resizeEvent(QResizeEvent* event) {
    EntryDialogFrame::resizeEvent(event);
    const bool wide = event->size().width() >= kAddItemWideDialog;
    _pickerColumn->setVisible(wide);
    _typeSelectRow->setVisible(!wide);
}

void CollectionAddItemDialog::reject() {
    // Escape closes the candidate list first; otherwise it closes as the close button does, and
    // a running save or lookup ends silently.
    if (_showTitleCandidates) {
        closeCandidates();
        return;
    }
    closeDialog();
}

void CollectionAddItemDialog::closeDialog() {
    _closed = true;
    EntryDialogFrame::reject();
}

void CollectionAddItemDialog::done(int result) {
    _closed = true;
    EntryDialogFrame::done(result);
}

}  // namespace shelvora

#include "moc_collection_add_item_dialog.cpp"
