#include "features/collection_manager/presentation/material_types/collection_material_types_page.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <set>

#include "core/config/app_config.h"
#include "core/utils/support_logger.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/width_watch.h"
#include "features/collection_manager/domain/entry_helpers.h"
#include "features/collection_manager/domain/material_type_configuration_builder.h"
#include "features/collection_manager/domain/material_type_merge.h"
#include "features/collection_manager/domain/material_types_page_rules.h"
#include "features/collection_manager/domain/material_types_page_texts.h"
#include "features/collection_manager/domain/material_types_texts.h"
#include "features/collection_manager/presentation/material_types/material_type_delete_question.h"
#include "features/collection_manager/presentation/material_types/material_type_editor_opener.h"
#include "features/collection_manager/presentation/material_types/material_type_overview_dialog.h"
#include "features/collection_manager/presentation/material_types/material_types_page_controls.h"
#include "features/member_types/presentation/catalogue_lazy_table.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

constexpr const char* kSource = "CollectionMaterialTypesPage";
constexpr int kCompactBreakpoint = 640;
constexpr const char* kSettingsPermission = "collection_material_types.settings";
constexpr const char* kCreatePermission = "collection_material_types.create";
constexpr const char* kUpdatePermission = "collection_material_types.update";
constexpr const char* kDeletePermission = "collection_material_types.delete";

using Types = std::vector<CollectionMaterialTypePreset>;

const MaterialTypesPageTexts& pageTexts() { return materialTypesPageTexts(LocalizationScope::current()); }
QString text(std::string_view value) { return LocalizationScope::text(value); }

struct DeleteOutcome {
    Types storedTypes;
    CollectionMaterialTypeSettings settings;
};

}  // namespace

CollectionMaterialTypesPageServices CollectionMaterialTypesPageServices::forAppConfig(AppConfig& config,
                                                                                      std::function<void()> onClose) {
    CollectionMaterialTypesPageServices services;
    services.repository = std::make_shared<CollectionMaterialTypeSettingsRepository>(
        CollectionMaterialTypeSettingsRepository::forAppConfig(config));
    services.editor = std::make_shared<DialogMaterialTypeEditorOpener>();
    services.confirmDelete = askMaterialTypeDeleteQuestion;
    services.showOverview = showMaterialTypeOverview;
    services.hasPermission = [&config](std::string_view permission) { return config.hasPermission(permission); };
    services.onClose = std::move(onClose);
    return services;
}

CollectionMaterialTypesPage::CollectionMaterialTypesPage(AppConfig& config, CollectionMaterialTypesPageServices services,
                                                         QWidget* parent)
    : QWidget(parent), _config(config), _services(std::move(services)),
      _settings{"book", defaultCatalogingMaterialTypeKeys()} {
    setObjectName(QStringLiteral("collection-material-types-page"));
    const auto& t = pageTexts();
    auto frame = makeCataloguePageFrame(this, config, {text(t.title), can(kCreatePermission) ? text(t.addMaterialType) : QString(),
                                                       "category", _services.onClose, {}});
    frame.title->setObjectName(QStringLiteral("material-types-header-title"));
    frame.count->setObjectName(QStringLiteral("material-types-header-count"));
    _count = frame.count;
    _refresh = frame.refresh;
    _refresh->setText(text(t.refresh));
    _refresh->setObjectName(QStringLiteral("material-types-refresh"));
    connect(_refresh, &QPushButton::clicked, this, [this] { refresh(); });
    _add = frame.add;
    if (_add) {
        _add->setObjectName(QStringLiteral("material-types-add"));
        connect(_add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    }

    // The body scrolls as a whole under the workspace header.
    frame.body->removeWidget(frame.card);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("material-types-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setStyleSheet(materialTypesPageStyleSheet());
    auto* column = new QVBoxLayout(content);
    column->setSpacing(0);
    frame.body->setContentsMargins(0, 0, 0, 0);
    frame.body->addWidget(scroll, 1);
    column->addWidget(frame.card);
    column->addSpacing(16);

    _search = new QLineEdit(content);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("material-types-search"));
    _search->setPlaceholderText(text(t.searchHint));
    _search->setClearButtonEnabled(true);
    _search->addAction(ControlIcons::icon(ControlIcons::search(18, QColor(0x64, 0x74, 0x8b))), QLineEdit::LeadingPosition);
    connect(_search, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    AppSelectFieldOptions natureOptions;
    natureOptions.label = text(t.nature);
    std::vector<AppSelectItem<std::string>> natures;
    for (const auto& nature : collectionMaterialNatureOptions()) {
        natures.push_back({nature, nature == "All" ? text(t.allNatures)
                                                   : QString::fromStdString(materialNatureLabel(LocalizationScope::current(), nature))});
    }
    _natureFilter = new AppSelectField<std::string>(natureOptions, std::move(natures), std::string("All"), {}, content);
    _natureFilter->setObjectName(QStringLiteral("material-types-nature"));
    _natureFilter->setOnChanged([this](std::optional<std::string> value) {
        _natureFilter->setValue(value.value_or("All"));
        applyFilter();
    });
    column->addWidget(makeCatalogueFilterCard(content, _search, _natureFilter, 760, 0));
    column->addSpacing(16);
    _tableHost = new QVBoxLayout;
    _tableHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_tableHost);
    column->addSpacing(12);
    _inlineNotice = new MaterialTypeInlineNotice(text(t.close), [this] { setMessages({}, {}); }, content);
    column->addWidget(_inlineNotice);
    column->addStretch(1);
    scroll->setWidget(content);
    QPointer<QWidget> host(content);
    WidthWatch::follow(scroll, [column, host](int width) {
        if (!host) return;
        const bool narrow = width < 600;
        column->setContentsMargins(narrow ? 12 : 24, narrow ? 12 : 22, narrow ? 12 : 24, 32);
    });

    SupportLogger::action(kSource, "open");
    render();
    loadSettings({});
}

CollectionMaterialTypesPage::~CollectionMaterialTypesPage() { _loads.invalidate(); }

bool CollectionMaterialTypesPage::can(std::string_view permission) const {
    return !_services.hasPermission || _services.hasPermission(permission);
}

Types CollectionMaterialTypesPage::allTypes() const { return mergeCollectionMaterialTypes(_storedTypes); }

std::vector<std::string> CollectionMaterialTypesPage::availableKeys() const { return material_page::keysOf(allTypes()); }

Types CollectionMaterialTypesPage::filteredTypes() const {
    return material_page::filterMaterialTypes(allTypes(), _search->text().toStdString(),
                                              _natureFilter->value().value_or("All"), LocalizationScope::current());
}

void CollectionMaterialTypesPage::loadSettings(std::function<void(bool loaded)> done) {
    _error.clear();
    auto repository = _services.repository;
    BackgroundOptions options;
    options.sequence = &_loads;
    runInBackground(
        this, [repository] { return repository->loadAll(defaultCatalogingMaterialTypeKeys()); },
        [this, done](CollectionMaterialTypeLoadResult result) {
            _storedTypes = std::move(result.customTypes);
            _settings = std::move(result.settings);
            _loadFailed = result.loadFailed || _settings.loadFailed;
            if (_loadFailed) _error = text(pageTexts().loadFailed);
            if (done) done(!_loadFailed);
            render();
        },
        [this, done](std::exception_ptr failure) {
            SupportLogger::error(kSource, "load", failureLogText(failure));
            _loadFailed = true;
            _error = text(pageTexts().loadFailed);
            if (done) done(false);
            render();
        },
        options);
}

void CollectionMaterialTypesPage::refresh() {
    if (_loading) return;
    _loading = true;
    setMessages({}, {});
    SupportLogger::action(kSource, "refresh");
    loadSettings([this](bool loaded) {
        _loading = false;
        if (loaded) _notice = text(pageTexts().refreshed);
    });
}

void CollectionMaterialTypesPage::setMessages(QString notice, QString error) {
    _notice = std::move(notice);
    _error = std::move(error);
    render();
}

void CollectionMaterialTypesPage::toggleVisible(const CollectionMaterialTypePreset& type) {
    if (!_busyKey.empty() || _loadFailed || !can(kSettingsPermission)) return;
    const bool visible = material_page::hasKey(_settings.visibleKeys, type.key);
    if (visible && type.key == _settings.defaultKey) {
        setMessages({}, text(pageTexts().defaultMustStayVisible));
        return;
    }
    auto keys = material_page::visibleKeysAfterToggle(_settings, type.key);
    _busyKey = type.key + ":visible";
    setMessages({}, {});
    auto repository = _services.repository;
    runInBackground(
        this,
        [repository, available = availableKeys(), current = _settings, keys] {
            return repository->saveVisible(available, current, defaultCatalogingMaterialTypeKeys(), keys);
        },
        [this](CollectionMaterialTypeSettings saved) {
            _settings = std::move(saved);
            _busyKey.clear();
            setMessages(text(pageTexts().saved), {});
        },
        [this](std::exception_ptr failure) {
            SupportLogger::log("Save collection material visibility failed: " + failureDetail(failure));
            _busyKey.clear();
            setMessages({}, text(pageTexts().unableToSave));
        });
}

void CollectionMaterialTypesPage::setDefault(const CollectionMaterialTypePreset& type) {
    if (type.key == _settings.defaultKey || !_busyKey.empty() || _loadFailed || !can(kSettingsPermission)) return;
    _busyKey = type.key + ":default";
    setMessages({}, {});
    auto repository = _services.repository;
    runInBackground(
        this,
        [repository, available = availableKeys(), current = _settings, key = type.key] {
            return repository->saveDefault(available, current, defaultCatalogingMaterialTypeKeys(), key);
        },
        [this](CollectionMaterialTypeSettings saved) {
            _settings = std::move(saved);
            _busyKey.clear();
            setMessages(text(pageTexts().saved), {});
        },
        [this](std::exception_ptr failure) {
            SupportLogger::log("Set collection material default failed: " + failureDetail(failure));
            _busyKey.clear();
            setMessages({}, text(pageTexts().unableToSave));
        });
}

void CollectionMaterialTypesPage::openEditor(const std::optional<CollectionMaterialTypePreset>& type) {
    if (_loadFailed || !_services.editor) return;
    if (type ? !can(kUpdatePermission) : !can(kCreatePermission)) return;
    MaterialTypeEditorRequest request;
    request.type = type;
    request.initialShowInCataloging = !type || material_page::hasKey(_settings.visibleKeys, type->key);
    QPointer<CollectionMaterialTypesPage> self(this);
    auto result = _services.editor->open(this, request);
    if (self && result) saveEditorResult(*result, type);
}

void CollectionMaterialTypesPage::openConfigure(const CollectionMaterialTypePreset& type) {
    if (_loadFailed || !_services.editor || !can(kUpdatePermission)) return;
    MaterialTypeEditorRequest request;
    request.type = type;
    request.initialShowInCataloging = material_page::hasKey(_settings.visibleKeys, type.key);
    request.configureOnly = true;
    QPointer<CollectionMaterialTypesPage> self(this);
    auto result = _services.editor->open(this, request);
    if (self && result) saveEditorResult(*result, type);
}

void CollectionMaterialTypesPage::openCopy(const CollectionMaterialTypePreset& type) {
    if (_loadFailed || !_services.editor || !can(kCreatePermission)) return;
    MaterialTypeEditorRequest request;
    request.copyFrom = type;
    QPointer<CollectionMaterialTypesPage> self(this);
    auto result = _services.editor->open(this, request);
    if (self && result) saveEditorResult(*result, std::nullopt);
}

void CollectionMaterialTypesPage::openOverview(const CollectionMaterialTypePreset& type) {
    if (_services.showOverview) _services.showOverview(this, type, _settings);
}

QString CollectionMaterialTypesPage::createFailureMessage(const AppLocalizations& localizations,
                                                          const std::exception_ptr& failure) {
    const auto& t = materialTypesPageTexts(localizations);
    try {
        std::rethrow_exception(failure);
    } catch (const CollectionMaterialTypeCreateException& error) {
        switch (error.failure()) {
            case CollectionMaterialTypeCreateFailure::duplicateName: return text(t.duplicateName);
            case CollectionMaterialTypeCreateFailure::duplicateKey: return text(t.duplicateKey);
            case CollectionMaterialTypeCreateFailure::nameRequired: return text(t.enterName);
            case CollectionMaterialTypeCreateFailure::remote:
                if (error.message() && !QString::fromStdString(*error.message()).trimmed().isEmpty()) {
                    return QString::fromStdString(*error.message()).trimmed();
                }
                break;
            case CollectionMaterialTypeCreateFailure::unknown: break;
        }
    } catch (...) {
    }
    return text(t.unableToSave);
}

void CollectionMaterialTypesPage::saveEditorResult(const MaterialTypeEditorResult& result,
                                                   const std::optional<CollectionMaterialTypePreset>& originalType) {
    if (_loadFailed) return;
    const auto& edited = originalType;
    const std::optional<std::string> baseKey =
        edited && !edited->userDefined ? std::optional<std::string>(edited->key) : std::nullopt;
    auto built = material_config::buildCustomMaterialType(result, availableKeys(), baseKey,
                                                          edited ? edited->id : std::nullopt,
                                                          edited ? std::optional<std::string>(edited->key) : std::nullopt);
    if (!built) {
        setMessages({}, text(pageTexts().enterName));
        return;
    }
    _busyKey = built->key + ":custom";
    setMessages({}, {});
    const bool update = material_page::editorSaveIsUpdate(edited);
    const bool show = result.showInCataloging;
    auto repository = _services.repository;
    runInBackground(
        this,
        [repository, type = *built, update, show] {
            return update ? repository->updateCustomType(type, show) : repository->createCustomType(type, show);
        },
        [this, edited, update, show](CollectionMaterialTypePreset stored) {
            auto outcome = material_page::afterEditorSave(_storedTypes, _settings, edited, stored, show, update);
            _storedTypes = std::move(outcome.storedTypes);
            _settings = std::move(outcome.settings);
            _busyKey.clear();
            setMessages(text(update ? pageTexts().saved : pageTexts().created), {});
        },
        [this, update](std::exception_ptr failure) {
            SupportLogger::log("Save custom material type failed: " + failureDetail(failure));
            _busyKey.clear();
            setMessages({}, update ? text(pageTexts().unableToSave)
                                   : createFailureMessage(LocalizationScope::current(), failure));
        });
}

void CollectionMaterialTypesPage::deleteCustomType(const CollectionMaterialTypePreset& type) {
    if (!type.userDefined || !_busyKey.empty() || _loadFailed || !can(kDeletePermission)) return;
    const auto& t = pageTexts();
    const QString question = text(t.deleteQuestion).arg(QString::fromStdString(type.name));
    QPointer<CollectionMaterialTypesPage> self(this);
    const bool confirmed = _services.confirmDelete && _services.confirmDelete(this, text(t.deleteMaterialType), question);
    if (!self || !confirmed || !_busyKey.empty()) return;
    _busyKey = type.key + ":delete";
    setMessages({}, {});
    auto repository = _services.repository;
    runInBackground(
        this,
        [repository, type, stored = _storedTypes, current = _settings] {
            repository->deleteCustomType(type);
            DeleteOutcome outcome;
            outcome.storedTypes = material_page::withoutKey(stored, type.key);
            const auto available = material_page::availableKeysOf(outcome.storedTypes);
            const auto fallback = defaultCatalogingMaterialTypeKeys();
            outcome.settings = repository->saveVisible(available, current, fallback,
                                                       material_page::withoutKey(current.visibleKeys, type.key));
            if (current.defaultKey == type.key) {
                outcome.settings = repository->saveDefault(available, outcome.settings, fallback, "book");
            }
            return outcome;
        },
        [this](DeleteOutcome outcome) {
            _storedTypes = std::move(outcome.storedTypes);
            _settings = std::move(outcome.settings);
            _busyKey.clear();
            setMessages(text(pageTexts().saved), {});
        },
        [this](std::exception_ptr failure) {
            SupportLogger::log("Delete custom material type failed: " + failureDetail(failure));
            _busyKey.clear();
            setMessages({}, text(pageTexts().unableToSave));
        });
}

void CollectionMaterialTypesPage::render() {
    _count->setText(QString::number(allTypes().size()));
    _refresh->setEnabled(!_loading);
    if (_add) _add->setEnabled(!_loadFailed);
    const QString shown = _error.isEmpty() ? _notice : _error;
    if (shown.isEmpty()) {
        _inlineNotice->withdraw();
    } else {
        _inlineNotice->present(shown, !_error.isEmpty());
    }
    rebuildTable();
}

bool CollectionMaterialTypesPage::wantsCards() const {
    // The table's own width is the page's less the body's margins (24 a side while it is wide).
    return width() < kCompactBreakpoint + 48;
}

void CollectionMaterialTypesPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_table && wantsCards() != _cardsShown) rebuildTable();
}

QWidget* CollectionMaterialTypesPage::cellWidget(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(_shownRows.size())) return nullptr;
    return catalogueTableCell(_table, _shownRows[static_cast<std::size_t>(row)], column);
}

void CollectionMaterialTypesPage::applyFilter() {
    if (!_table) return;
    std::set<std::string> kept;
    for (const auto& type : filteredTypes()) kept.insert(type.key);
    std::vector<bool> shown(_tableKeys.size(), false);
    _shownRows.clear();
    for (std::size_t row = 0; row < _tableKeys.size(); ++row) {
        shown[row] = kept.contains(_tableKeys[row]);
        if (shown[row]) _shownRows.push_back(static_cast<int>(row));
    }
    _table->showOnlyRows(shown);
    if (auto* lazy = _table->findChild<CatalogueLazyRows*>()) lazy->ensureVisibleRows();
}

namespace {

// What a row shows of the page's state when the table was last built; rows are made from it as
// they scroll into view.
struct MaterialRowState {
    bool saving = false;
    bool settingsAllowed = false;
    bool canUpdate = false;
    bool canCreate = false;
    bool canDelete = false;
    std::string busyKey;
    CollectionMaterialTypeSettings settings;
};

struct MaterialRowParts {
    bool visible = false;
    bool isDefault = false;
    bool visibilityLocked = false;
    bool defaultLocked = false;
    bool periodical = false;
    QString natureLabel;
    QString source;
    QString title;
    TableActionItems items;
};

}  // namespace

void CollectionMaterialTypesPage::rebuildTable() {
    const auto& t = pageTexts();
    MaterialRowState state;
    state.saving = !_loadFailed;
    state.settingsAllowed = state.saving && can(kSettingsPermission);
    state.canUpdate = can(kUpdatePermission);
    state.canCreate = can(kCreatePermission);
    state.canDelete = can(kDeletePermission);
    state.busyKey = _busyKey;
    state.settings = _settings;
    // Cards are made only while the window is narrow enough to show them.
    _cardsShown = wantsCards();
    auto types = std::make_shared<const Types>(allTypes());
    QPointer<CollectionMaterialTypesPage> self(this);

    const auto partsOf = [self, state](const CollectionMaterialTypePreset& type) {
        const auto& t = pageTexts();
        const AppLocalizations& localizations = LocalizationScope::current();
        const auto run = [self, type](void (CollectionMaterialTypesPage::*action)(const CollectionMaterialTypePreset&)) {
            return [self, type, action] {
                if (self) (self.data()->*action)(type);
            };
        };
        MaterialRowParts parts;
        parts.visible = material_page::hasKey(state.settings.visibleKeys, type.key);
        parts.isDefault = type.key == state.settings.defaultKey;
        parts.visibilityLocked =
            !state.settingsAllowed || state.busyKey == type.key + ":visible" || (parts.visible && parts.isDefault);
        parts.defaultLocked = !state.settingsAllowed || state.busyKey == type.key + ":default";
        parts.periodical = type.isPeriodical();
        parts.natureLabel = QString::fromStdString(materialNatureLabel(localizations, type.nature));
        parts.source = text(type.userDefined ? t.userDefined : t.builtIn);
        parts.title = QString::fromStdString(materialTypeNameLabel(localizations, type));

        const auto item = [&](std::string_view label, bool allowed, std::function<void()> action, bool destructive) {
            if (!allowed) {
                parts.items.push_back(std::nullopt);
                return;
            }
            TableActionItem entry;
            entry.label = text(label);
            entry.onSelected = std::move(action);
            entry.destructive = destructive;
            parts.items.push_back(std::move(entry));
        };
        item(t.view360, true, run(&CollectionMaterialTypesPage::openOverview), false);
        if (type.userDefined) {
            item(t.editMaterialType, state.saving && state.canUpdate,
                 [self, type] {
                     if (self) self->openEditor(type);
                 },
                 false);
            item(t.deleteMaterialType, state.saving && state.canDelete, run(&CollectionMaterialTypesPage::deleteCustomType),
                 true);
        } else {
            const bool firstConfigure = !type.id || type.id->empty();
            item(t.configureType, state.saving && state.canUpdate && (!firstConfigure || state.canCreate),
                 run(&CollectionMaterialTypesPage::openConfigure), false);
            item(t.copy, state.saving && state.canCreate, run(&CollectionMaterialTypesPage::openCopy), false);
        }
        return parts;
    };
    const auto toggleOf = [self](const CollectionMaterialTypePreset& type, const MaterialRowParts& parts) {
        return new MaterialVisibilityToggle(parts.visible, parts.visibilityLocked, [self, type] {
            if (self) self->toggleVisible(type);
        });
    };
    const auto radioOf = [self](const CollectionMaterialTypePreset& type, const MaterialRowParts& parts) {
        return new MaterialDefaultRadio(parts.isDefault, parts.defaultLocked, [self, type] {
            if (self) self->setDefault(type);
        });
    };

    const auto cells = [types, partsOf, toggleOf, radioOf](int row) -> std::vector<QWidget*> {
        const auto& t = pageTexts();
        const auto& type = (*types)[static_cast<std::size_t>(row)];
        const MaterialRowParts parts = partsOf(type);
        return {
            toggleOf(type, parts),
            makeMaterialIdentity(type),
            materialCellContent(radioOf(type, parts)),
            makeMaterialTypePill(parts.natureLabel),
            makeMaterialStatusPill(text(parts.periodical ? t.periodical : t.nonPeriodical), parts.periodical),
            makeMaterialTypePill(parts.source),
            makeCatalogueActionMenu(parts.items, parts.title),
        };
    };

    std::vector<QWidget*> cards;
    if (_cardsShown) {
        for (const auto& type : *types) {
            const MaterialRowParts parts = partsOf(type);
            auto* card = new QWidget;
            card->setObjectName(QStringLiteral("material-mobile-card"));
            auto* cardColumn = new QVBoxLayout(card);
            cardColumn->setContentsMargins(14, 12, 14, 12);
            cardColumn->setSpacing(10);
            auto* top = new QHBoxLayout;
            top->addWidget(makeMaterialIdentity(type), 1);
            top->addWidget(radioOf(type, parts));
            cardColumn->addLayout(top);
            auto* pills = new QHBoxLayout;
            pills->setSpacing(6);
            pills->addWidget(makeMaterialTypePill(parts.natureLabel));
            pills->addWidget(makeMaterialStatusPill(text(parts.periodical ? t.periodical : t.nonPeriodical), parts.periodical));
            pills->addWidget(makeMaterialTypePill(parts.source));
            pills->addWidget(makeMaterialStatusPill(parts.isDefault ? text(t.defaultWord) : QStringLiteral("-"), parts.isDefault));
            pills->addStretch(1);
            cardColumn->addLayout(pills);
            auto* bottom = new QHBoxLayout;
            bottom->addWidget(toggleOf(type, parts), 1);
            bottom->addWidget(makeCatalogueActionMenu(parts.items, parts.title));
            cardColumn->addLayout(bottom);
            cards.push_back(card);
        }
    }
    CatalogueTableShape shape;
    shape.columns = {{text(t.columnCataloging), 130}, {text(t.columnMaterialType), 240}, {text(t.columnDefault), 104},
                     {text(t.columnNature), 128},     {text(t.columnRecordType), 142},   {text(t.columnSource), 128},
                     {text(t.columnActions), 96}};
    shape.minTableWidth = 1016;
    shape.rowHeight = 88;
    shape.compactBreakpoint = kCompactBreakpoint;
    auto* table = makeLazyCatalogueTable(shape, static_cast<int>(types->size()), cells, std::move(cards), text(t.noMatch), this);
    table->setObjectName(QStringLiteral("material-types-table"));
    if (auto* empty = table->findChild<QLabel*>(QStringLiteral("catalogue-table-empty"))) {
        empty->setStyleSheet(QStringLiteral("QLabel{color:#64748b;font-weight:700;}"));
    }
    if (_table) {
        _tableHost->removeWidget(_table);
        _table->hide();
        _table->deleteLater();
    }
    _table = table;
    _tableHost->addWidget(_table);
    _tableKeys.clear();
    for (const auto& type : *types) _tableKeys.push_back(type.key);
    applyFilter();
}

}  // namespace shelvora

#include "moc_collection_material_types_page.cpp"
