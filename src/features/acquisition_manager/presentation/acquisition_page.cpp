#include "features/acquisition_manager/presentation/acquisition_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/localization/print_progress_texts.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/field_limits.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/workspace_section_tabs.h"
#include "core/domain/acquisitions/acquisition_exception.h"
#include "features/acquisition_manager/presentation/acquisition_copy.h"
#include "features/acquisition_manager/presentation/acquisition_editor_rules.h"
#include "features/acquisition_manager/presentation/acquisition_page_parts.h"
#include "features/acquisition_manager/presentation/acquisition_page_rules.h"

namespace shelvora {
namespace {

constexpr const char* kAcquisitionPageLog = "AcquisitionManagerPage";

AppLanguage acqPageLanguage() { return LocalizationScope::current().language(); }
QString acqPageText(std::string_view key) { return LocalizationScope::text(acquisitionText(acqPageLanguage(), key)); }
QString acqQText(const std::string& text) { return QString::fromStdString(text); }

void keepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

}  // namespace

AcquisitionManagerPage::AcquisitionManagerPage(AcquisitionPageServices services, std::string resource, QWidget* parent)
    : QWidget(parent), _services(std::move(services)),
      _resource(acquisition_page::isResource(resource) ? std::move(resource) : std::string("requests")) {
    setObjectName(QStringLiteral("acquisition-manager-page"));
    QPointer<AcquisitionManagerPage> self(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_services.makeHeader) {
        column->addWidget(_services.makeHeader(this, [self] {
            if (self) self->scopeChanged();
        }));
    }
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(14);
    column->addWidget(body, 1);

    // The title card.
    auto* header = acquisitionCard(body, QStringLiteral("acquisition-header"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 20, 16);
    headerRow->addWidget(acquisitionIconTile(header));
    _title = new QLabel(header);
    _title->setObjectName(QStringLiteral("acquisition-header-title"));
    QFont heading = _title->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.35);
    heading.setBold(true);
    _title->setFont(heading);
    headerRow->addWidget(_title);
    _count = acquisitionCountPill(header);
    headerRow->addWidget(_count);
    _spinner = new QLabel(QStringLiteral("⟳"), header);
    _spinner->setObjectName(QStringLiteral("acquisition-header-spinner"));
    keepPlaceWhenHidden(_spinner);
    headerRow->addWidget(_spinner);
    headerRow->addStretch(1);
    _refresh = new QPushButton(header);
    _refresh->setObjectName(QStringLiteral("acquisition-refresh"));
    _add = new QPushButton(header);
    _add->setObjectName(QStringLiteral("acquisition-add"));
    headerRow->addWidget(_refresh);
    headerRow->addWidget(_add);
    layout->addWidget(header);

    _message = new QLabel(body);
    _message->setObjectName(QStringLiteral("acquisition-message"));
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    layout->addWidget(_message);

    // The filter card: the tab strip and the search.
    _filters = acquisitionCard(body, QStringLiteral("acquisition-filters"));
    auto* filterColumn = new QVBoxLayout(_filters);
    filterColumn->setContentsMargins(16, 12, 16, 12);
    _tabs = new WorkspaceSectionTabs(QString(), {}, acqQText(_resource), [self](QString tab) {
        if (self) self->selectTab(tab);
    }, _filters);
    filterColumn->addWidget(_tabs);
    _search = new QLineEdit(_filters);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("acquisition-search"));
    _search->setClearButtonEnabled(true);
    _search->setMaximumWidth(360);
    filterColumn->addWidget(_search);
    layout->addWidget(_filters);

    _progress = new QProgressBar(body);
    _progress->setObjectName(QStringLiteral("acquisition-progress"));
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(3);
    // Showing and hiding the bar at every load would move the table and make the whole page draw
    // again twice per load.
    keepPlaceWhenHidden(_progress);
    layout->addWidget(_progress);

    _errorBanner = new QFrame(body);
    _errorBanner->setObjectName(QStringLiteral("acquisition-error"));
    _errorBanner->setStyleSheet(QStringLiteral(
        "#acquisition-error { background: rgba(220,38,38,0.08); border: 1px solid rgba(220,38,38,0.35); "
        "border-radius: 12px; } #acquisition-error QLabel { color: #B91C1C; font-weight: 600; }"));
    auto* bannerRow = new QHBoxLayout(_errorBanner);
    _errorLabel = new QLabel(_errorBanner);
    _errorLabel->setWordWrap(true);
    bannerRow->addWidget(_errorLabel, 1);
    _retry = new QPushButton(_errorBanner);
    _retry->setObjectName(QStringLiteral("acquisition-retry"));
    bannerRow->addWidget(_retry);
    layout->addWidget(_errorBanner);

    _contentArea = new QVBoxLayout;
    layout->addLayout(_contentArea, 1);

    DataPaginationOptions pager;
    pager.onPageChanged = [self](int index) {
        if (self) self->goToPage(index);
    };
    pager.onPerPageChanged = [self](int size) {
        if (self) self->setPageSize(size);
    };
    _pagination = new DataPagination(DataPaginationState{0, 0, _pageSize, 0, false}, pager, body);
    _pagination->setObjectName(QStringLiteral("acquisition-pagination"));
    layout->addWidget(_pagination);

    connect(_refresh, &QPushButton::clicked, this, &AcquisitionManagerPage::load);
    connect(_retry, &QPushButton::clicked, this, &AcquisitionManagerPage::load);
    connect(_add, &QPushButton::clicked, this, [this] { openEditor("create", std::nullopt); });
    connect(_search, &QLineEdit::textEdited, this, &AcquisitionManagerPage::setSearchText);
    connect(_search, &QLineEdit::returnPressed, this, &AcquisitionManagerPage::submitSearch);
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        if (_search->isVisible()) _search->setFocus(Qt::ShortcutFocusReason);
    });

    if (_services.watchSettings) {
        _services.watchSettings(this, [self] {
            if (self) self->scopeChanged();
        });
    }
    retranslate();
    scopeChanged();
}

AcquisitionManagerPage::~AcquisitionManagerPage() {
    _alive = false;
    ++_scopeGeneration;
    ++_loadSequence;
    _searchDelay.cancel();
}

bool AcquisitionManagerPage::isCurrent(int generation) const { return _alive && generation == _scopeGeneration; }

void AcquisitionManagerPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retranslate();
}

void AcquisitionManagerPage::scopeChanged() {
    const std::string key = _services.scopeKey ? _services.scopeKey() : std::string();
    if (_scopeKey && *_scopeKey == key) return;
    _scopeKey = key;
    ++_scopeGeneration;
    ++_loadSequence;
    _rows.clear();
    ++_rowsRevision;
    _total = 0;
    _page = 1;
    _loading = false;
    _busy = false;
    _errorText.clear();
    if (_services.repository) _calls = _services.repository();
    render();
    QPointer<AcquisitionManagerPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->load();
    });
}

void AcquisitionManagerPage::load() {
    const bool allowed = _services.can && _services.can("acquisitions.view");
    const std::string library = _services.libraryId ? _services.libraryId() : std::string();
    if (!allowed || trim(library).empty()) {
        render();
        return;
    }
    const int generation = _scopeGeneration;
    const int sequence = ++_loadSequence;
    _loading = true;
    _errorText.clear();
    render();
    const std::string resource = _resource;
    const long long page = _page;
    const long long size = _pageSize;
    const std::string search = trim(_search->text().toStdString());
    const AcquisitionPageCalls calls = _calls;
    QPointer<AcquisitionManagerPage> self(this);
    const auto applies = [self, generation, sequence] {
        return self && self->isCurrent(generation) && self->_loadSequence == sequence;
    };
    runInBackground(
        this,
        [calls, resource, page, size, search] {
            if (resource == "settings") {
                if (!calls.settings) throw AcquisitionException("actionFailed", "no repository");
                AcquisitionPage single;
                single.items.push_back(calls.settings());
                single.total = 1;
                return single;
            }
            if (!calls.list) throw AcquisitionException("actionFailed", "no repository");
            return calls.list(resource, page, size, search);
        },
        [self, applies](AcquisitionPage answer) {
            if (!applies()) return;
            self->_rows = std::move(answer.items);
            ++self->_rowsRevision;
            self->_total = answer.total;
            self->_loading = false;
            self->render();
        },
        [self, applies](std::exception_ptr failure) {
            if (!applies()) return;
            SupportLogger::error(kAcquisitionPageLog, "load", failureLogText(failure));
            self->_errorText = acqPageText("errors_loadFailed");
            self->_loading = false;
            self->render();
        });
}

void AcquisitionManagerPage::selectTab(const QString& tab) {
    if (tab == QStringLiteral("reports")) {
        _tabs->setValue(acqQText(_resource));
        if (_services.openReports) _services.openReports();
        return;
    }
    const std::string next = tab.toStdString();
    if (!acquisition_page::isResource(next)) return;
    _resource = next;
    _tabs->setValue(tab);
    _page = 1;
    _rows.clear();
    ++_rowsRevision;
    _total = 0;
    _searchDelay.cancel();
    _search->clear();
    ++_loadSequence;
    retranslate();
    load();
}

void AcquisitionManagerPage::setSearchText(const QString& text) {
    if (_search->text() != text) _search->setText(text);
    QPointer<AcquisitionManagerPage> self(this);
    _searchDelay.start(300, [self] {
        if (!self) return;
        self->_page = 1;
        self->load();
    });
}

void AcquisitionManagerPage::submitSearch() {
    _searchDelay.cancel();
    _page = 1;
    load();
}

void AcquisitionManagerPage::goToPage(int pageIndex) {
    _page = std::max(pageIndex, 0) + 1;
    load();
}

void AcquisitionManagerPage::setPageSize(int size) {
    if (size <= 0) return;
    _pageSize = size;
    _page = 1;
    load();
}

void AcquisitionManagerPage::setBusy(bool busy) {
    _busy = busy;
    render();
}

void AcquisitionManagerPage::notify(const QString& message, AppNotificationType type) {
    showAppNotification(this, message, type);
}

void AcquisitionManagerPage::retranslate() {
    const AppLanguage language = acqPageLanguage();
    std::vector<AppSelectItem<QString>> items;
    for (const std::string& tab : acquisition_page::resources()) {
        items.push_back({acqQText(tab), acqPageText("pages_" + tab)});
    }
    items.push_back({QStringLiteral("reports"), LocalizationScope::text(acquisitionPageWords(language).reports)});
    _tabs->setItems(std::move(items));
    _tabs->setValue(acqQText(_resource));
    _tabs->setAccessibleName(acqPageText("title"));
    _title->setText(acqPageText("pages_" + _resource));
    _refresh->setText(acqPageText("actions_refresh"));
    _add->setText(acqPageText("actions_create"));
    _retry->setText(acqPageText("actions_retry"));
    _search->setPlaceholderText(acqPageText("prompts_searchOptions"));
    _search->setAccessibleName(acqPageText("actions_search"));
    if (!_errorText.isEmpty()) _errorText = acqPageText("errors_loadFailed");
    _contentKey.reset();
    render();
}

void AcquisitionManagerPage::render() {
    const bool allowed = _services.can && _services.can("acquisitions.view");
    const std::string library = _services.libraryId ? _services.libraryId() : std::string();
    const bool hasLibrary = !trim(library).empty();
    const bool settings = _resource == "settings";
    const bool open = allowed && hasLibrary;

    _count->setText(QString::number(_total));
    _count->setVisible(!settings);
    _spinner->setVisible(_loading);
    _refresh->setEnabled(!_loading && open);
    _add->setVisible(acquisition_page::offersCreate(_resource) && hasLibrary && offersEditor() && _services.can &&
                     _services.can(acquisition_page::manageKey(_resource)));
    _add->setEnabled(!_loading && !_busy);
    _message->setVisible(!open);
    _message->setText(acqPageText(allowed ? "prompts_chooseLibrary" : "prompts_noAccess"));
    _filters->setVisible(open);
    _search->setVisible(!settings);
    _progress->setVisible(open && (_loading || _busy));
    _errorBanner->setVisible(open && !_errorText.isEmpty());
    _errorLabel->setText(_errorText);
    _pagination->setVisible(open && !settings);
    _pagination->setState(DataPaginationState{_page - 1, acquisition_page::pageCount(_total, _pageSize), _pageSize,
                                              _total, _loading});
    // Rows are rebuilt only when they change: a load keeps the rows shown until its answer.
    std::string key;
    if (open) {
        key = _resource + ":" + std::to_string(_rowsRevision);
        if (settings) key += std::string(":") + (_loading ? "loading" : "") + (_busy ? ":busy" : "");
        else if (_rows.empty()) key += _loading ? ":loading" : ":empty";
    }
    if (_content && _contentKey == key) return;
    if (_content) {
        _contentArea->removeWidget(_content);
        _content->hide();
        _content->deleteLater();
        _content = nullptr;
    }
    _contentKey = key;
    if (!open) return;
    _content = settings ? buildSettingsCard() : buildTable();
    // The settings card keeps its own height at the top; the table takes the room left.
    _contentArea->addWidget(_content, 0, settings ? Qt::AlignTop : Qt::Alignment());
}

QWidget* AcquisitionManagerPage::buildSettingsCard() {
    std::function<void()> edit;
    if (!_loading && !_busy && !_rows.empty() && offersEditor() && _services.can &&
        _services.can("acquisitions.settings.manage")) {
        QPointer<AcquisitionManagerPage> self(this);
        edit = [self] {
            if (self && !self->_rows.empty()) self->openEditor("update", self->_rows.front());
        };
    }
    return acquisitionSettingsCard(acqPageLanguage(), _rows.empty() ? std::nullopt : std::optional(_rows.front()),
                                   _loading, std::move(edit), this);
}

std::vector<QString> AcquisitionManagerPage::cells(const AcquisitionItem& row) const {
    using namespace acquisition_page;
    const AppLanguage language = acqPageLanguage();
    const auto& values = row.values();
    const auto text = [&values](const char* key) {
        const auto it = values.find(key);
        return it != values.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto date = [&](const char* key) {
        const std::string value = text(key);
        return value.empty() ? std::string()
                             : DateFormatter::formatDateOnly(value, _services.datePattern ? _services.datePattern() : "d/m/Y");
    };
    if (_resource == "vendors") {
        const bool active = values.contains("active") && values["active"].is_boolean() && values["active"].get<bool>();
        return {acqQText(numberAndTitle(row)), acqQText(vendorContact(row)),
                acqPageText(active ? "statuses_active" : "statuses_inactive")};
    }
    if (_resource == "receipts") {
        return {acqQText(receiptNumber(language, row)), acqPageText("statuses_received"), acqQText(date("received_date"))};
    }
    if (_resource == "events") {
        const std::string actor = text("actor_name");
        const std::string created = text("created_at");
        const std::string when =
            created.empty() ? std::string()
                            : DateFormatter::formatIsoStringWithSettings(
                                  created, _services.timePattern ? _services.timePattern() : "",
                                  _services.timezone ? _services.timezone() : "",
                                  _services.datePattern ? _services.datePattern() : "d/m/Y");
        return {acqPageText("events_" + text("action")),
                actor.empty() ? acqPageText("prompts_unavailable") : acqQText(actor), acqQText(when)};
    }
    return {acqQText(numberAndTitle(row)), acqQText(statusText(language, row)), acqQText(amountText(row))};
}

std::vector<QString> AcquisitionManagerPage::actionLabels(const AcquisitionItem& row) const {
    std::vector<QString> labels;
    const auto can = [this](const std::string& key) { return _services.can && _services.can(key); };
    for (const auto& action : acquisition_page::rowActions(acqPageLanguage(), _resource, row, can)) {
        if (!offersAction(action.action)) continue;
        labels.push_back(acqQText(action.label));
    }
    return labels;
}

QWidget* AcquisitionManagerPage::buildTable() {
    const std::vector<std::pair<std::string, std::string>> columnKeys =
        _resource == "vendors"    ? std::vector<std::pair<std::string, std::string>>{{"fields_name", ""}, {"fields_email", ""}, {"fields_status", ""}}
        : _resource == "receipts" ? std::vector<std::pair<std::string, std::string>>{{"fields_number", ""}, {"fields_status", ""}, {"fields_date", ""}}
        : _resource == "events"   ? std::vector<std::pair<std::string, std::string>>{{"fields_action", ""}, {"fields_actor", ""}, {"fields_created", ""}}
                                  : std::vector<std::pair<std::string, std::string>>{{"fields_name", ""}, {"fields_status", ""}, {"fields_amount", ""}};
    std::vector<QString> labels;
    for (const auto& [key, unused] : columnKeys) labels.push_back(acqPageText(key));
    labels.push_back(acqPageText("fields_action"));
    std::vector<std::vector<QString>> rows;
    std::vector<QWidget*> menus;
    for (const AcquisitionItem& row : _rows) {
        rows.push_back(cells(row));
        menus.push_back(rowMenu(row));
    }
    const QString empty = acqPageText(_loading ? "prompts_loading" : "prompts_empty");
    std::vector<std::string> contactIds;
    if (_resource == "vendors") {
        for (const AcquisitionItem& row : _rows) contactIds.push_back(row.id());
    }
    auto* table = acquisitionTable(labels, rows, menus, empty, contactIds, this);
    table->setObjectName(acqQText(_scopeKey.value_or("") + ":" + _resource + ":" + std::to_string(_page) + ":" +
                                  std::to_string(_pageSize)));
    return table;
}

QWidget* AcquisitionManagerPage::rowMenu(const AcquisitionItem& row) {
    const auto can = [this](const std::string& key) { return _services.can && _services.can(key); };
    QPointer<AcquisitionManagerPage> self(this);
    TableActionItems items;
    for (const auto& action : acquisition_page::rowActions(acqPageLanguage(), _resource, row, can)) {
        if (!offersAction(action.action)) continue;
        const std::string word = action.action;
        items.push_back(TableActionItem{acqQText(action.label), acquisitionActionIcon(word),
                                        [self, word, row] {
                                            if (self) self->runAction(word, row);
                                        },
                                        action.destructive});
    }
    TableActionMenuOptions options;
    options.label = acqPageText("fields_action") + QStringLiteral(": ") + acqQText(row.title());
    return new TableActionMenu(std::move(items), options);
}

bool AcquisitionManagerPage::offersEditor() const { return static_cast<bool>(_services.openEditor); }

// Without an editor only deletion and printing can be done from a row; the other actions are not
// offered rather than shown and left doing nothing.
bool AcquisitionManagerPage::offersAction(const std::string& action) const {
    return offersEditor() || action == "delete" || action == "print";
}

void AcquisitionManagerPage::runAction(const std::string& action, const std::optional<AcquisitionItem>& row) {
    if (action == "delete" && row) return deleteVendor(*row);
    if (action == "print" && row) return printFinancialDocument(*row);
    openEditor(action, row);
}

void AcquisitionManagerPage::openEditor(const std::string& action, const std::optional<AcquisitionItem>& row) {
    if (_busy) return;
    const int generation = _scopeGeneration;
    setBusy(true);
    const std::string resource = _resource;
    const AcquisitionPageCalls calls = _calls;
    QPointer<AcquisitionManagerPage> self(this);
    runInBackground(
        this,
        [calls, resource, row]() -> std::optional<AcquisitionItem> {
            if (!row) return std::nullopt;
            if (resource == "settings") return calls.settings();
            if (resource == "events") return row;
            return calls.get(resource, row->id());
        },
        [self, generation, calls, resource, action](std::optional<AcquisitionItem> record) {
            if (!self) return;
            self->setBusy(false);
            if (!self->isCurrent(generation) || !self->_services.openEditor) return;
            QPointer<AcquisitionManagerPage> page = self;
            const auto current = [page, generation] { return page && page->isCurrent(generation); };
            const auto outcome = self->_services.openEditor(self, calls, resource, action, record, current);
            if (!current() || !outcome) return;
            QString message = acqPageText("prompts_actionDone");
            if (outcome->budgetWarning) message += QStringLiteral(" ") + acqPageText("prompts_budgetWarning");
            self->notify(message, outcome->budgetWarning ? AppNotificationType::warning : AppNotificationType::success);
            self->load();
        },
        [self, generation](std::exception_ptr failure) {
            if (!self) return;
            SupportLogger::error(kAcquisitionPageLog, "open record", failureLogText(failure));
            self->setBusy(false);
            if (self->isCurrent(generation)) self->notify(acqPageText("errors_loadFailed"), AppNotificationType::error);
        });
}

void AcquisitionManagerPage::deleteVendor(const AcquisitionItem& row) {
    if (_busy) return;
    const AcquisitionPageWords& words = acquisitionPageWords(acqPageLanguage());
    const QString title = LocalizationScope::text(words.deleteAction);
    const QString question = title + QStringLiteral(" ") + acqQText(row.title()) + QStringLiteral("?");
    QPointer<AcquisitionManagerPage> self(this);
    const bool yes = _services.confirmDelete && _services.confirmDelete(this, title, question);
    if (!yes || !self) return;
    const int generation = _scopeGeneration;
    setBusy(true);
    const AcquisitionPageCalls calls = _calls;
    const std::string key = _services.newIdempotencyKey ? _services.newIdempotencyKey() : std::string();
    const std::string id = row.id();
    const long long version = row.version();
    runInBackground(
        this,
        [calls, id, key, version] {
            calls.mutate("vendors", "delete", nlohmann::ordered_json::object(), id, key, version);
        },
        [self, generation] {
            if (!self) return;
            self->setBusy(false);
            if (!self->isCurrent(generation)) return;
            self->notify(acqPageText("prompts_actionDone"), AppNotificationType::success);
            self->load();
        },
        [self, generation](std::exception_ptr failure) {
            if (!self) return;
            SupportLogger::error(kAcquisitionPageLog, "delete vendor", failureLogText(failure));
            self->setBusy(false);
            // The store's code says why (a vendor with records); anything else reads as the generic failure.
            std::string key = "errors_actionFailed";
            try {
                std::rethrow_exception(failure);
            } catch (const AcquisitionException& refusal) {
                key = acquisition_editor::errorKey(refusal.code());
            } catch (...) {
            }
            if (self->isCurrent(generation)) self->notify(acqPageText(key), AppNotificationType::error);
        });
}

void AcquisitionManagerPage::printFinancialDocument(const AcquisitionItem& row) {
    const int generation = _scopeGeneration;
    const std::string resource = _resource;
    const std::string id = row.id();
    const AcquisitionPageCalls calls = _calls;
    QPointer<AcquisitionManagerPage> self(this);
    const auto failed = [self, generation](const std::string& cause) {
        SupportLogger::error(kAcquisitionPageLog, "print financial document", cause);
        if (self && self->isCurrent(generation)) self->notify(acqPageText("errors_loadFailed"), AppNotificationType::error);
    };
    const auto notPrinted = [self, generation](const std::string& cause) {
        SupportLogger::error(kAcquisitionPageLog, "print financial document", cause);
        if (self && self->isCurrent(generation)) {
            self->notify(LocalizationScope::text(printProgressTexts(acqPageLanguage()).failed), AppNotificationType::error);
        }
    };
    runInBackground(
        this,
        [calls, resource, id] {
            const AcquisitionItem fresh = calls.get(resource, id);
            const auto document = fresh.values().find("financial_document");
            if (document == fresh.values().end() || !document->is_object()) {
                throw AcquisitionException("not_found", "The record has no financial document.");
            }
            return *document;
        },
        [self, generation, notPrinted](nlohmann::ordered_json document) {
            if (!self || !self->isCurrent(generation)) return;
            const AppLanguage language = acqPageLanguage();
            const auto label = [language](std::string_view key) { return std::string(acquisitionText(language, key)); };
            const std::map<std::string, std::string> labels{
                {"acquisition_bill", label("pages_bills")}, {"goods_receipt", label("pages_receipts")},
                {"number", label("fields_number")},         {"date", label("fields_date")},
                {"party", label("fields_vendor")},          {"description", label("fields_notes")},
                {"reference", label("fields_reference")},   {"amount", label("fields_total")},
                {"status", label("fields_status")}};
            try {
                if (!self->_services.printDocument) throw std::runtime_error("No printer is available.");
                self->_services.printDocument(self, document,
                                              self->_services.datePattern ? self->_services.datePattern() : "d/m/Y",
                                              labels, notPrinted);
            } catch (const std::exception& error) {
                notPrinted(error.what());
            }
        },
        [failed](std::exception_ptr failure) { failed(describeFailure(failure)); });
}

}  // namespace shelvora

#include "moc_acquisition_page.cpp"
