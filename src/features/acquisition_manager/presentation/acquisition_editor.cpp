#include "features/acquisition_manager/presentation/acquisition_editor.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/services/security_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/keyboard_scopes.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"
#include "core/domain/acquisitions/acquisition_exception.h"
#include "core/domain/acquisitions/acquisition_models.h"
#include "features/acquisition_manager/presentation/acquisition_copy.h"
#include "features/acquisition_manager/presentation/acquisition_copy_rows.h"
#include "features/acquisition_manager/presentation/acquisition_editor_rules.h"
#include "features/acquisition_manager/presentation/acquisition_record_picker.h"

namespace shelvora {
namespace {

constexpr const char* kAcquisitionEditorLog = "AcquisitionEditor";

QString acqEdText(std::string_view key) {
    return LocalizationScope::text(acquisitionText(LocalizationScope::current().language(), key));
}

// The text of a failure: the store's code as its row, else the given fallback row.
QString acqEdFailureText(const std::exception_ptr& failure, std::string_view fallbackKey) {
    try {
        std::rethrow_exception(failure);
    } catch (const AcquisitionException& error) {
        return acqEdText(acquisition_editor::errorKey(error.code()));
    } catch (...) {
        return acqEdText(fallbackKey);
    }
}

QFrame* acqEdDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:palette(mid);"));
    return line;
}

std::string acqEdId(const nlohmann::ordered_json& value) {
    if (value.is_null()) return {};
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

AcquisitionEditor::AcquisitionEditor(AcquisitionEditorServices services, std::string resource, std::string mode,
                                     std::optional<AcquisitionItem> item, std::function<bool()> isCurrent,
                                     QWidget* parent)
    : QDialog(parent),
      _services(std::move(services)),
      _resource(std::move(resource)),
      _mode(std::move(mode)),
      _item(std::move(item)),
      _isCurrent(std::move(isCurrent)),
      _materialTypes(builtInCollectionMaterialTypes()) {
    setObjectName(QStringLiteral("acquisition-editor"));
    setModal(true);
    setMaximumSize(760, 760);
    resize(760, 680);
    const std::string startKey = _services.newKey ? _services.newKey() : SecurityService::generateUuidV7();
    _values = acquisition_editor::openingValues(_resource, _mode, _item, startKey);
    acquisition_editor::completeOpening(_values, _services.currencyCode);
    _baseline = acquisitionFingerprint(_values);

    // The dialog names the one record it adds or edits ("Add supplier"), not the list it joins.
    const std::string titleKey = "editorTitles_" + _mode + "_" + _resource;
    const bool titled = std::any_of(acquisitionCopyRows().begin(), acquisitionCopyRows().end(),
                                    [&](const AcquisitionCopyRow& row) { return row.key == titleKey; });
    setWindowTitle(acqEdText(titled ? titleKey : "pages_" + _resource));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("acquisition-editor-title"));
    title->setStyleSheet(QStringLiteral("font-size:22px;font-weight:600;"));
    keepOnReadingSide(title);
    column->addWidget(title);
    column->addWidget(acqEdDivider(this));
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(_scroll, 1);
    column->addWidget(acqEdDivider(this));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _closeButton = new QPushButton(acqEdText("actions_close"), this);
    _closeButton->setObjectName(QStringLiteral("acquisition-editor-close"));
    accounts_dialog_parts::outlineButton(_closeButton);
    buttons->addWidget(_closeButton);
    if (_mode != "view") {
        _saveButton = new QPushButton(acqEdText("actions_save"), this);
        _saveButton->setObjectName(QStringLiteral("acquisition-editor-save"));
        _saveButton->setDefault(true);
        buttons->addWidget(_saveButton);
        connect(_saveButton, &QPushButton::clicked, this, &AcquisitionEditor::save);
    }
    column->addLayout(buttons);
    connect(_closeButton, &QPushButton::clicked, this, &AcquisitionEditor::reject);

    KeyboardShortcutScope::Actions keys;
    if (_mode != "view") keys.onSave = [this] { save(); };
    new KeyboardShortcutScope(this, keys);

    render();
    if (acquisition_editor::isEditingMode(_mode) && _resource == "requests") loadMaterialTypes();
}

AcquisitionEditor::~AcquisitionEditor() = default;

std::optional<AcquisitionEditorResult> AcquisitionEditor::open(QWidget* parent, AcquisitionEditorServices services,
                                                               const std::string& resource, const std::string& mode,
                                                               const std::optional<AcquisitionItem>& item,
                                                               std::function<bool()> isCurrent) {
    AcquisitionEditor editor(std::move(services), resource, mode, item, std::move(isCurrent), parent);
    editor.exec();
    return editor.result();
}

bool AcquisitionEditor::isDirty() const {
    if (!acquisition_editor::isEditingMode(_mode)) return true;
    return acquisitionFingerprint(_values) != _baseline;
}

bool AcquisitionEditor::current() const { return !_isCurrent || _isCurrent(); }

bool AcquisitionEditor::shown() const { return isVisible(); }

void AcquisitionEditor::setValue(const std::string& key, const Json& value) {
    _values[key] = value;
    setError({});
    refreshFrame();
}

void AcquisitionEditor::setLineValue(std::size_t index, const std::string& key, const Json& value) {
    Json& lines = _values["lines"];
    if (!lines.is_array() || index >= lines.size()) return;
    lines[index][key] = value;
    refreshFrame();
}

void AcquisitionEditor::addLine() {
    Json& lines = _values["lines"];
    if (_saving || lines.size() >= acquisition_editor::kRequestLineLimit) return;
    lines.push_back(acquisition_editor::newRequestLine(_services.newKey ? _services.newKey()
                                                                        : SecurityService::generateUuidV7()));
    // Only the new card is built: a long request stays quick to extend.
    if (_lineColumn) {
        _lineColumn->addWidget(requestLineCard(_lineColumn->parentWidget(), lines.size() - 1));
        refreshLineButtons();
        refreshFrame();
    } else {
        render();
    }
}

void AcquisitionEditor::removeLine(std::size_t index) {
    Json& lines = _values["lines"];
    if (_saving || lines.size() < 2 || index >= lines.size()) return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    render();
}

void AcquisitionEditor::chooseReceiptLine(const std::string& id) {
    _values["receipt_line_id"] = id;
    _values["catalog_payload"] = nullptr;
    _handoffRow.reset();
    setError({});
    render();
}

void AcquisitionEditor::choose(const std::string& key, const std::string& resource) {
    if (_saving) return;
    QPointer<AcquisitionEditor> self(this);
    const auto chosen = _services.pick ? _services.pick(this, resource)
                                       : AcquisitionRecordPicker::choose(this, _services.calls.list, resource);
    if (!self || !chosen || !shown() || !current()) return;
    _values[key] = chosen->id();
    _values[key + "_label"] = chosen->title();
    setError({});
    render();
}

void AcquisitionEditor::setError(const QString& text) {
    _errorText = text;
    if (_error) {
        _error->setText(text);
        _error->setVisible(!text.isEmpty());
    }
}

void AcquisitionEditor::setSaving(bool saving) {
    _saving = saving;
    refreshFrame();
}

void AcquisitionEditor::refreshFrame() {
    if (_form) _form->setEnabled(!_saving);
    _closeButton->setEnabled(!_saving);
    if (_saveButton) {
        accounts_dialog_parts::setButtonBusy(_saveButton, _saving, acqEdText("actions_save"), acqEdText("actions_saving"));
        _saveButton->setEnabled(!_saving && isDirty());
    }
}

void AcquisitionEditor::reject() {
    if (_saving) return;
    QDialog::reject();
}

void AcquisitionEditor::closeEvent(QCloseEvent* event) {
    if (_saving) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

bool AcquisitionEditor::validate() {
    bool valid = true;
    for (const Check& check : _checks) {
        if (check.run()) valid = false;
    }
    return valid;
}

void AcquisitionEditor::loadMaterialTypes() {
    const auto context = _services.calls.catalogContext;
    if (!context) return;
    QPointer<AcquisitionEditor> self(this);
    runInBackground(
        this, [context] { return context(); },
        [self](AcquisitionCatalogContext answer) {
            if (!self || !self->shown() || !self->current()) return;
            self->_materialTypes = std::move(answer.types);
            self->refreshLineTypes();
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kAcquisitionEditorLog, "catalog context", failureLogText(failure));
            if (!self || !self->shown()) return;
            self->setError(acqEdText("errors_loadFailed"));
        });
}

void AcquisitionEditor::save() {
    if (_mode == "view" || _saving || !isDirty()) return;
    if (!validate() || !current()) return;
    const acquisition_editor::SavePlan plan = acquisition_editor::savePlan(_resource, _mode, _values);
    if (plan.errorKey) {
        setError(acqEdText(*plan.errorKey));
        return;
    }
    const std::string fingerprint = acquisitionFingerprint(plan.payload);
    if (!_lastFingerprint || *_lastFingerprint != fingerprint) {
        _lastFingerprint = fingerprint;
        _idempotencyKey = _services.newKey ? _services.newKey() : SecurityService::generateUuidV7();
    }
    setError({});
    setSaving(true);
    const auto mutate = _services.calls.mutate;
    const std::string resource = _resource;
    const std::string action = _mode;
    const Json payload = plan.payload;
    const std::optional<std::string> id =
        _item && !_item->id().empty() ? std::optional<std::string>(_item->id()) : std::nullopt;
    const std::optional<long long> version = _item ? std::optional<long long>(_item->version()) : std::nullopt;
    const std::string key = _idempotencyKey;
    QPointer<AcquisitionEditor> self(this);
    runInBackground(
        this, [mutate, resource, action, payload, id, key, version] {
            return mutate(resource, action, payload, id, key, version);
        },
        [self](AcquisitionItem saved) {
            if (!self || !self->shown()) return;
            self->setSaving(false);
            self->_result = AcquisitionEditorResult{acquisition_editor::hasBudgetWarning(saved)};
            self->accept();
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kAcquisitionEditorLog, "save", failureLogText(failure));
            if (!self || !self->shown()) return;
            self->setSaving(false);
            self->setError(acqEdFailureText(failure, "errors_saveFailed"));
        });
}

void AcquisitionEditor::failPreparation(std::exception_ptr failure) {
    SupportLogger::error(kAcquisitionEditorLog, "prepare catalog", failureLogText(failure));
    if (!shown()) return;
    setSaving(false);
    setError(acqEdFailureText(failure, "errors_loadFailed"));
}

void AcquisitionEditor::prepareCatalog(bool existing) {
    if (_saving || !current()) return;
    const long long quantity =
        acquisition_editor::wholeNumber(acquisition_editor::fieldText(_values, "quantity")).value_or(0);
    const std::string lineId = acquisition_editor::fieldText(_values, "receipt_line_id");
    Json line;
    for (const Json& candidate : _values["lines"]) {
        if (candidate.is_object() && candidate.contains("id") && acqEdId(candidate["id"]) == lineId) line = candidate;
    }
    if (const auto refused = acquisition_editor::checkHandoffQuantity(line, quantity)) {
        setError(acqEdText(*refused));
        return;
    }
    setError({});
    setSaving(true);
    const AcquisitionPageCalls calls = _services.calls;
    const std::string orderId = _item ? acquisition_editor::fieldText(_item->values(), "order_id") : std::string();
    const std::string orderLineId = acquisition_editor::fieldText(line, "order_line_id");
    const std::string libraryId = _services.libraryId;
    QPointer<AcquisitionEditor> self(this);
    const auto live = [self] { return self && self->shown() && self->current(); };
    const auto stop = [self] {
        if (self && self->shown()) self->setSaving(false);
    };

    if (existing) {
        runInBackground(
            this, [calls] { return calls.catalogContext(); },
            [self, live, stop, calls, quantity](AcquisitionCatalogContext context) {
                if (!live()) return stop();
                const auto chosen = self->_services.pick ? self->_services.pick(self, "catalogs")
                                                         : AcquisitionRecordPicker::choose(self, calls.list, "catalogs");
                if (!live()) return stop();
                if (!chosen) return stop();
                const std::string id = chosen->id();
                runInBackground(
                    self.data(), [calls, id] { return calls.exactCatalog(id); },
                    [self, live, stop, context, quantity, id](Json record) {
                        if (!live()) return stop();
                        try {
                            self->openCopies(context, sessionRowFromPersisted(record), quantity, id);
                        } catch (...) {
                            self->failPreparation(std::current_exception());
                        }
                    },
                    [self](std::exception_ptr failure) {
                        if (self) self->failPreparation(failure);
                    });
            },
            [self](std::exception_ptr failure) {
                if (self) self->failPreparation(failure);
            });
        return;
    }

    struct NewRecordContext {
        AcquisitionCatalogContext context;
        AcquisitionItem order;
    };
    runInBackground(
        this, [calls, orderId] { return NewRecordContext{calls.catalogContext(), calls.get("orders", orderId)}; },
        [self, live, stop, quantity, orderLineId, libraryId](NewRecordContext loaded) {
            if (!live()) return stop();
            try {
                Json orderLine;
                for (const Json& candidate : loaded.order.lines()) {
                    if (acqEdId(candidate.value("id", Json())) == orderLineId) orderLine = candidate;
                }
                const std::string typeKey = acquisition_editor::fieldText(orderLine, "material_type_key");
                const CollectionMaterialTypePreset* type = nullptr;
                for (const CollectionMaterialTypePreset& candidate : loaded.context.types) {
                    if (candidate.key == typeKey) type = &candidate;
                }
                if (!type) throw AcquisitionException("handoff_unavailable");
                SessionCollectionRow row;
                row.libraryIds = {libraryId};
                row.type = type->name;
                row.typeKey = type->key;
                row.identifiers = acquisition_editor::fieldText(orderLine, "isbn");
                row.copies = quantity;
                row.currentIssuesCount = quantity;
                row.status = "available";
                row.dataFields = Json{{"basic", Json{{"title", ""}}}};
                CatalogEditDialog::Options options;
                options.row = row;
                options.materialTypes = loaded.context.types;
                options.readOnly = false;
                options.save = [quantity](const SessionCollectionRow& base, const CollectionMaterialTypePreset& chosen,
                                          const Json& dataFields) {
                    Json map = Json::object();
                    map["id"] = "";
                    map["catalogId"] = "";
                    map["libraryIds"] = base.libraryIds;
                    const auto basic = dataFields.find("basic");
                    map["title"] = basic != dataFields.end() && basic->is_object() && basic->contains("title") &&
                                           (*basic)["title"].is_string()
                                       ? (*basic)["title"].get<std::string>()
                                       : std::string();
                    map["type"] = chosen.name;
                    map["typeKey"] = chosen.key;
                    map["dataFields"] = dataFields;
                    map["copyFields"] = base.copyFields;
                    map["copyRows"] = base.copyRows;
                    map["copies"] = quantity;
                    map["accessionSettings"] = base.accessionSettings;
                    map["barcodeSettings"] = base.barcodeSettings;
                    return sessionRowFromPersisted(map);
                };
                std::optional<SessionCollectionRow> described;
                if (self->_services.editCatalog) {
                    described = self->_services.editCatalog(self, std::move(options));
                } else {
                    CatalogEditDialog dialog(std::move(options), self);
                    dialog.exec();
                    described = dialog.savedRow();
                }
                if (!live() || !described) return stop();
                self->openCopies(loaded.context, *described, quantity, std::nullopt);
            } catch (...) {
                self->failPreparation(std::current_exception());
            }
        },
        [self](std::exception_ptr failure) {
            if (self) self->failPreparation(failure);
        });
}

void AcquisitionEditor::openCopies(const AcquisitionCatalogContext& context, SessionCollectionRow row,
                                   long long quantity, std::optional<std::string> chosenId) {
    Json copyRows = Json::array();
    for (long long i = 0; i < quantity; ++i) {
        copyRows.push_back(Json{{"libraryId", _services.libraryId}, {"status", "available"}});
    }
    SessionCollectionRow::Changes changes;
    changes.copyRows = copyRows;
    changes.copies = quantity;
    row = row.copyWith(changes);

    CollectionCopiesDialog::Options options;
    options.row = row;
    options.materialTypes = context.types;
    for (const Library& library : context.libraries) options.libraries.push_back({library.id, library.name});
    options.globalAccessionMode = "manual";
    options.globalAccessionRevision = 0;
    options.canManageAccessionSettings = false;
    options.canDeleteCopies = false;
    options.handoffMode = true;
    options.dateFormat = _services.datePattern;
    options.callbacks.loadCopyRows = [copyRows](const SessionCollectionRow&) { return copyRows; };
    options.callbacks.saveCopyRows = [quantity](const SessionCollectionRow& record, const Json& rows,
                                                const Json& copyFields) {
        if (!rows.is_array() || static_cast<long long>(rows.size()) != quantity) {
            throw AcquisitionException("handoff_copy_count_mismatch");
        }
        SessionCollectionRow::Changes kept;
        kept.copyRows = rows;
        kept.copyFields = copyFields;
        return record.copyWith(kept);
    };
    QPointer<AcquisitionEditor> self(this);
    std::optional<SessionCollectionRow> saved;
    if (_services.editCopies) {
        saved = _services.editCopies(this, std::move(options));
    } else {
        CollectionCopiesDialog dialog(std::move(options), this);
        dialog.exec();
        saved = dialog.savedRow();
    }
    if (!self) return;
    if (!shown() || !current() || !saved) {
        if (shown()) setSaving(false);
        return;
    }
    _handoffRow = *saved;
    _chosenCatalogId = std::move(chosenId);
    _values["library_catalog_id"] = _chosenCatalogId ? Json(*_chosenCatalogId) : Json();
    _values["quantity"] = quantity;
    _values["catalog_payload"] = Json{{"materialTypeKey", saved->typeKey},
                                      {"dataFields", saved->dataFields},
                                      {"copyFields", saved->copyFields},
                                      {"copyRows", saved->copyRows},
                                      {"copyCount", quantity},
                                      {"accessionSettings", saved->accessionSettings},
                                      {"barcodeSettings", saved->barcodeSettings}};
    setSaving(false);
    render();
}

void AcquisitionEditor::render() {
    _checks.clear();
    _lineColumn = nullptr;
    _addLine = nullptr;
    auto* form = new QWidget();
    form->setObjectName(QStringLiteral("acquisition-editor-form"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 4, 8, 4);
    column->setSpacing(14);
    _form = form;
    buildContent(column);
    _error = new QLabel(form);
    _error->setObjectName(QStringLiteral("acquisition-editor-error"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color:#d32f2f;"));
    keepOnReadingSide(_error);
    column->addWidget(_error);
    column->addStretch(1);
    // The old form may be running the handler that asked for this: it goes once control returns.
    const int scrolled = _scroll->verticalScrollBar()->value();
    if (QWidget* old = _scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    _scroll->setWidget(form);
    _scroll->verticalScrollBar()->setValue(scrolled);
    setError(_errorText);
    refreshFrame();
}

void AcquisitionEditor::refreshLineTypes() {
    if (!_lineColumn) return render();
    _lineTypes = lineTypeItems();
    // Only the type choices change: the typed lines keep their fields and focus.
    for (auto* select : _form->findChildren<AppSelectField<std::string>*>()) {
        if (select->objectName().endsWith(QStringLiteral(".material_type_key"))) select->setItems(_lineTypes);
    }
}

QWidget* AcquisitionEditor::field(const QString& key) const {
    if (!_form) return nullptr;
    if (QWidget* found = _form->findChild<QWidget*>(key)) return found;
    for (auto* remove : _form->findChildren<QToolButton*>(QStringLiteral("acquisition-remove-line"))) {
        if (remove->property("lineKey").toString() == key) return remove;
    }
    return nullptr;
}

}  // namespace shelvora

#include "moc_acquisition_editor.cpp"
