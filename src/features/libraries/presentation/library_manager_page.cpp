#include "features/libraries/presentation/library_manager_page.h"

#include <QBoxLayout>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QWheelEvent>

#include <stdexcept>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/services/interfaces/library_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/table_icons.h"
#include "features/audit/presentation/audit_history_dialog.h"
#include "features/dashboard/domain/organization_context.h"
#include "features/libraries/domain/library_manager_rules.h"
#include "features/libraries/presentation/library_manager_parts.h"
#include "features/member_types/presentation/catalogue_page_parts.h"
#include "features/member_types/presentation/member_catalogue_header.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/staff_roles/presentation/staff_roles_page_parts.h"

namespace shelvora {

namespace {

using LibraryTexts = LibraryManagerTexts;

constexpr const char* kLibraryManagerSource = "LibraryManagerPage";
constexpr int kLibraryManagerCardsBelow = 640;
constexpr int kLibraryManagerSideMargin = 20;
// How far the list must be pulled past its top (wheel eighths of a degree, or pixels dragged).
constexpr int kLibraryPullWheel = 360;
constexpr int kLibraryPullDrag = 90;

QWidget* libraryTotalCell(long long value) {
    QWidget* cell = makeCatalogueText(QString::number(value));
    if (auto* label = cell->findChild<QLabel*>()) {
        label->setObjectName(QStringLiteral("library-total"));
        label->setAlignment(Qt::AlignCenter);
        QFont bold = label->font();
        bold.setWeight(QFont::Bold);
        label->setFont(bold);
    }
    return cell;
}

}  // namespace

struct LibraryManagerPage::Loaded {
    std::vector<Tenant> tenants;
    std::string tenantId;
    std::vector<Library> libraries;
};

LibraryManagerPageServices LibraryManagerPageServices::withDefaults(AppConfig& config) const {
    LibraryManagerPageServices out = *this;
    AppConfig* owner = &config;
    if (!out.library) out.library = MemberCatalogueServices{}.withDefaults(config).library;
    if (!out.confirmDelete) out.confirmDelete = DeleteLibraryDialog::ask;
    if (!out.showAudit) {
        out.showAudit = [owner](QWidget* parent, const AuditHistoryRequest& request) {
            AuditHistoryDialog dialog(request, AuditHistoryContext::fromConfig(*owner), parent);
            dialog.exec();
        };
    }
    if (!out.pickImage) {
        out.pickImage = [](QWidget* parent) -> std::optional<QString> {
            const QString path = QFileDialog::getOpenFileName(parent, libraryText(&LibraryTexts::chooseBanner), QString(),
                                                              QStringLiteral("Images (*.jpg *.jpeg *.png *.webp)"));
            if (path.isEmpty()) return std::nullopt;
            return path;
        };
    }
    return out;
}

LibraryManagerPage::LibraryManagerPage(AppConfig& config, std::function<void(std::vector<Library>)> onClose,
                                       LibraryManagerPageServices services, QWidget* parent)
    : QWidget(parent), _config(config), _onClose(std::move(onClose)), _services(services.withDefaults(config)) {
    setObjectName(QStringLiteral("library-manager-page"));
    QPointer<LibraryManagerPage> self(this);
    auto frame = makeCataloguePageFrame(
        this, config,
        {libraryText(&LibraryTexts::title), can("library.create") ? libraryText(&LibraryTexts::addLibrary) : QString(),
         QStringLiteral("library"),
         [self] {
             if (self) self->closeWithLibraries();
         },
         _services.library, 760});
    _workspaceHeader = frame.workspaceHeader;
    _count = frame.count;
    _count->setObjectName(QStringLiteral("library-manager-count"));
    _refresh = frame.refresh;
    _refresh->setText(libraryText(&LibraryTexts::refresh));
    _refresh->setObjectName(QStringLiteral("library-manager-refresh"));
    connect(_refresh, &QPushButton::clicked, this, [this] { refresh(); });
    _add = frame.add;
    if (_add) {
        _add->setObjectName(QStringLiteral("library-manager-add"));
        connect(_add, &QPushButton::clicked, this, [this] { saveLibrary(std::nullopt); });
    }

    // The skeleton stands in for the whole list (header card included) while loading.
    frame.body->removeWidget(frame.card);
    frame.body->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    frame.body->addWidget(_stack, 1);
    _skeleton = new StaffRolesSkeleton(_stack);
    _skeleton->setObjectName(QStringLiteral("library-manager-skeleton"));
    _skeleton->setAccessibleName(libraryText(&LibraryTexts::loading));
    _stack->addWidget(_skeleton);
    _scroll = new QScrollArea(_stack);
    _scroll->setObjectName(QStringLiteral("library-manager-scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->installEventFilter(this);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("library-manager-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kLibraryManagerSideMargin, 12, kLibraryManagerSideMargin, 24);
    column->setSpacing(0);
    _pullIndicator = new BusySpinner(22, QColor(0x14, 0xB8, 0xA6), content);
    _pullIndicator->setObjectName(QStringLiteral("library-manager-pull"));
    _pullIndicator->setAccessibleName(libraryText(&LibraryTexts::loading));
    _pullIndicator->hide();
    column->addWidget(_pullIndicator, 0, Qt::AlignHCenter);
    frame.card->setParent(content);
    column->addWidget(frame.card);
    _status = new StaffRolesStatusCard([this] { setMessages({}, {}); }, content);
    _status->setObjectName(QStringLiteral("library-manager-status"));
    column->addSpacing(12);
    column->addWidget(_status);
    column->addSpacing(14);
    _tableHost = new QVBoxLayout;
    _tableHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(_tableHost);
    column->addStretch(1);
    _scroll->setWidget(content);
    _stack->addWidget(_scroll);

    _loadKey = loadKey();
    auto* notifier = new AppConfigNotifier(_config, this);
    connect(notifier, &AppConfigNotifier::changed, this, &LibraryManagerPage::configChanged);
    render();
    rebuildTable();
    QTimer::singleShot(0, this, [self] {
        if (self) self->load(true);
    });
}

LibraryManagerPage::~LibraryManagerPage() { _loads.invalidate(); }

QWidget* LibraryManagerPage::skeleton() const { return _skeleton; }

bool LibraryManagerPage::can(const char* permission) const { return _config.hasPermission(permission); }

std::string LibraryManagerPage::loadKey() const {
    return std::string(_config.mode() == AppMode::Cloud ? "cloud" : "local") + "|" + _config.tenantId().value_or("") +
           "|" + _config.activeLibraryId().value_or("");
}

void LibraryManagerPage::configChanged() {
    const std::string key = loadKey();
    // While a deletion runs the key is not taken, so the next change of the state tries again.
    if (key == _loadKey || _busy || _closed) return;
    _loadKey = key;
    QPointer<LibraryManagerPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->load(true);
    });
}

void LibraryManagerPage::load(bool showLoading) {
    if (_closed) return;
    if (showLoading) _loading = true;
    _error.clear();
    render();
    SupportLogger::action(kLibraryManagerSource, "load", std::string("showLoading=") + (showLoading ? "true" : "false"));
    auto library = _services.library;
    AppConfig* config = &_config;
    const std::string userKey = _config.currentUserKey();
    const libraries::LibraryListTexts texts = libraryListTexts();
    runInBackground(
        this,
        [library, config, userKey, texts] {
            auto service = library ? library() : nullptr;
            if (!service) throw std::runtime_error("No library service is available.");
            Loaded loaded;
            loaded.tenants = service->getTenants();
            std::vector<std::string> ids;
            for (const auto& tenant : loaded.tenants) ids.push_back(tenant.id);
            loaded.tenantId = config->tenantIdForCurrentMode(ids);
            const auto mainDescription =
                libraries::mainLibraryDescriptionForTenant(loaded.tenants, loaded.tenantId, texts);
            loaded.libraries =
                sortLibrariesByCreatedAt(service->getLibraries(loaded.tenantId, userKey, mainDescription));
            return loaded;
        },
        [this](Loaded loaded) {
            SupportLogger::log("LibraryManagerPage: load SUCCESS tenant=" + loaded.tenantId +
                               " libraries=" + std::to_string(loaded.libraries.size()));
            _tenants = std::move(loaded.tenants);
            _tenantId = std::move(loaded.tenantId);
            _libraries = std::move(loaded.libraries);
            finishLoad();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kLibraryManagerSource, "load", failureDetail(failure));
            _error = libraryText(&LibraryTexts::loadFailed);
            finishLoad();
        },
        BackgroundOptions{&_loads});
}

void LibraryManagerPage::finishLoad() {
    // Only the newest load gets here, so it ends the skeleton, "Refresh" and a pull alike.
    _loading = false;
    _refreshing = false;
    _pulling = false;
    render();
    rebuildTable();
}

void LibraryManagerPage::refresh() {
    if (_refreshing || _busy) return;
    _refreshing = true;
    load(false);
}

void LibraryManagerPage::pullToRefresh() {
    _pulling = true;
    load(false);
}

void LibraryManagerPage::setMessages(QString notice, QString error) {
    _notice = std::move(notice);
    _error = std::move(error);
    render();
}

void LibraryManagerPage::render() {
    _stack->setCurrentWidget(_loading ? static_cast<QWidget*>(_skeleton) : _scroll);
    _count->setText(QString::number(_libraries.size()));
    _refresh->setEnabled(!_busy && !_refreshing);
    showCatalogueButtonBusy(_refresh, _refreshing);
    if (_add) _add->setEnabled(!_busy);
    _pullIndicator->setVisible(_pulling);
    _status->present(_notice, _error);
}

bool LibraryManagerPage::wantsCards() const {
    return width() - 2 * kLibraryManagerSideMargin < kLibraryManagerCardsBelow;
}

bool LibraryManagerPage::showsCards() const { return _table && _table->showsCards(); }

void LibraryManagerPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (_table && wantsCards() != _cardsShown) rebuildTable();
}

void LibraryManagerPage::keyPressEvent(QKeyEvent* event) {
    // The system's way back ends like the header's Back: with the list handed over.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        closeWithLibraries();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LibraryManagerPage::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton) {
        closeWithLibraries();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool LibraryManagerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _scroll->viewport()) return QWidget::eventFilter(watched, event);
    const bool atTop = _scroll->verticalScrollBar()->value() == _scroll->verticalScrollBar()->minimum();
    switch (event->type()) {
        case QEvent::Wheel: {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            _pullDistance = atTop && delta > 0 ? _pullDistance + delta : 0;
            if (_pullDistance >= kLibraryPullWheel && !_pulling) {
                _pullDistance = 0;
                pullToRefresh();
            }
            break;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            _pullDistance = atTop && mouse->button() == Qt::LeftButton ? -static_cast<int>(mouse->position().y()) - 1 : 0;
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A drag that started at the top counts from where it was pressed.
            if (_pullDistance < 0 && (mouse->buttons() & Qt::LeftButton) &&
                mouse->position().y() + _pullDistance + 1 >= kLibraryPullDrag) {
                _pullDistance = 0;
                if (!_pulling) pullToRefresh();
            }
            break;
        }
        case QEvent::MouseButtonRelease: _pullDistance = 0; break;
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* LibraryManagerPage::cellWidget(int row, int column) const { return catalogueTableCell(_table, row, column); }

QString LibraryManagerPage::descriptionText(const Library& library) const {
    return QString::fromStdString(
        libraries::libraryDescriptionText(library, _tenants, _tenantId.value_or(""), libraryListTexts()));
}

TableActionItems LibraryManagerPage::actionsFor(const Library& library) const {
    QPointer<LibraryManagerPage> self(const_cast<LibraryManagerPage*>(this));
    const libraries::LibraryActionRights rights{can("audit_logs.view"), can("library.update"), can("library.delete")};
    const QColor muted(0x64, 0x74, 0x8b);
    const QColor red(0xEF, 0x44, 0x44);
    TableActionItems items;
    for (const auto& entry : libraries::libraryRowEntries(library, rights, _busy)) {
        TableActionItem item;
        item.enabled = entry.enabled;
        switch (entry.action) {
            case libraries::LibraryRowAction::ViewHistory:
                item.label = libraryText(&LibraryTexts::viewHistory);
                item.icon = QIcon(TableIcons::history(18, muted));
                item.onSelected = [self, library] {
                    if (self) self->showAuditHistory(library);
                };
                break;
            case libraries::LibraryRowAction::Edit:
                item.label = libraryText(&LibraryTexts::edit);
                item.onSelected = [self, library] {
                    if (self) self->saveLibrary(library);
                };
                break;
            case libraries::LibraryRowAction::Delete:
                item.label = libraryText(&LibraryTexts::deleteAction);
                item.icon = QIcon(TableIcons::deleteBin(18, red));
                item.destructive = true;
                item.onSelected = [self, library] {
                    if (self) self->deleteLibrary(library);
                };
                break;
            case libraries::LibraryRowAction::CannotDelete:
                item.label = libraryText(&LibraryTexts::cannotDelete);
                item.icon = QIcon(TableIcons::deleteBin(18, red));
                item.destructive = true;
                item.tooltip = libraryText(&LibraryTexts::cannotDeleteTip);
                break;
        }
        items.push_back(std::move(item));
    }
    return items;
}

QWidget* LibraryManagerPage::buildCard(const Library& library, const QString& description) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("library-card"));
    card->setStyleSheet(QStringLiteral("#library-card{border:1px solid %1;border-radius:14px;}")
                            .arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name()));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(14, 12, 14, 12);
    cardColumn->setSpacing(12);
    auto* top = new QHBoxLayout;
    top->addWidget(makeLibraryIdentity(library), 1);
    top->addWidget(makeCatalogueActionMenu(actionsFor(library), QString::fromStdString(library.name)));
    cardColumn->addLayout(top);
    cardColumn->addWidget(makeCatalogueText(description, 3));
    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    const auto pill = [&](std::string_view LibraryTexts::*label, long long value) {
        pills->addWidget(makeStaffRoleMetricPill(libraryText(label) + QStringLiteral(": ") + QString::number(value)));
    };
    pill(&LibraryTexts::totalCollection, library.totalCollection);
    pill(&LibraryTexts::totalMember, library.totalMember);
    pill(&LibraryTexts::totalStaff, library.totalStaff);
    pills->addStretch(1);
    cardColumn->addLayout(pills);
    return card;
}

void LibraryManagerPage::rebuildTable() {
    _cardsShown = wantsCards();
    std::vector<CatalogueTableRow> rows;
    rows.reserve(_libraries.size());
    for (const Library& library : _libraries) {
        const QString description = descriptionText(library);
        CatalogueTableRow row;
        row.cells = {makeLibraryIdentity(library),
                     makeCatalogueText(description, 3),
                     libraryTotalCell(library.totalCollection),
                     libraryTotalCell(library.totalMember),
                     libraryTotalCell(library.totalStaff),
                     makeCatalogueActionMenu(actionsFor(library), QString::fromStdString(library.name))};
        if (_cardsShown) row.card = buildCard(library, description);
        rows.push_back(std::move(row));
    }
    CatalogueTableShape shape;
    shape.columns = {{libraryText(&LibraryTexts::name), 270},
                     {libraryText(&LibraryTexts::description), 350},
                     {libraryText(&LibraryTexts::totalCollection), 140, Qt::AlignCenter},
                     {libraryText(&LibraryTexts::totalMember), 130, Qt::AlignCenter},
                     {libraryText(&LibraryTexts::totalStaff), 120, Qt::AlignCenter},
                     {libraryText(&LibraryTexts::actions), 156, Qt::AlignCenter, true}};
    shape.rowHeight = 88;
    shape.compactBreakpoint = kLibraryManagerCardsBelow;
    auto* table = makeCatalogueTable(shape, std::move(rows), libraryText(&LibraryTexts::empty), this);
    table->setObjectName(QStringLiteral("library-manager-table"));
    _table = replaceCatalogueTable(_tableHost, _table, table);
}

void LibraryManagerPage::saveLibrary(const std::optional<Library>& library) {
    if (_closed || !can(library ? "library.update" : "library.create")) return;
    const bool isNew = !library;
    const std::string tenant = libraries::writeTenantId(_tenantId, _config.tenantId());
    const std::string action = isNew ? "createLibrary" : "updateLibrary";
    const std::string libraryId = isNew ? std::string() : library->id;
    auto services = _services.library;
    // The callback answers the form only while it is open.
    auto form = std::make_shared<QPointer<LibraryFormDialog>>();
    LibraryFormDialog::SaveCallback save = [form, services, isNew, tenant, action, libraryId](
                                               const libraries::LibraryFormResult& result,
                                               LibraryFormDialog::Reply reply) {
        const std::string detail = "tenant=" + tenant + "; library=" + (isNew ? std::string("new") : libraryId);
        SupportLogger::action(kLibraryManagerSource, action, detail);
        if (!*form) return;
        runInBackground(
            form->data(),
            [services, result, isNew, tenant, libraryId] {
                auto service = services ? services() : nullptr;
                if (!service) throw std::runtime_error("");
                if (isNew) {
                    return service->createLibrary(tenant, result.name, result.description, result.profile,
                                                  result.newImagePath);
                }
                return service->updateLibrary(tenant, libraryId, result.name, result.description, result.profile,
                                              result.newImagePath, result.removeImage);
            },
            [reply, action](Library saved) {
                SupportLogger::log("LibraryManagerPage: " + action + " SUCCESS id=" + saved.id);
                reply({std::move(saved), std::nullopt});
            },
            [reply, action, detail](std::exception_ptr failure) {
                SupportLogger::error(kLibraryManagerSource, action, failureDetail(failure), detail);
                const auto& t = libraryManagerTexts();
                reply({std::nullopt, libraries::saveFailureMessage(describeFailure(failure), t.nameTaken, t.saveFailed)});
            });
    };
    const QString hint = library ? descriptionText(*library) : QString();
    auto* dialog = new LibraryFormDialog(library, hint, std::move(save), _services.pickImage, this);
    *form = dialog;
    const int answer = dialog->exec();
    // Closing the page during the dialog deletes the dialog with it.
    if (!*form) return;
    const std::optional<Library> saved = dialog->savedLibrary();
    delete dialog;
    if (answer != QDialog::Accepted || !saved || _closed) return;
    libraries::mergeSavedLibrary(_libraries, *saved);
    setMessages(libraryText(isNew ? &LibraryTexts::created : &LibraryTexts::updated), {});
    rebuildTable();
}

void LibraryManagerPage::deleteLibrary(const Library& library) {
    if (_closed || _busy || library.isMain || !library.canDelete || !can("library.delete")) return;
    QPointer<LibraryManagerPage> self(this);
    const bool confirmed = _services.confirmDelete && _services.confirmDelete(this, library);
    if (!self || !confirmed || _busy || _closed) return;
    _busy = true;
    setMessages({}, {});
    rebuildTable();
    const std::string id = library.id;
    SupportLogger::action(kLibraryManagerSource, "deleteLibrary", "library=" + id);
    auto services = _services.library;
    runInBackground(
        this,
        [services, id] {
            auto service = services ? services() : nullptr;
            if (!service) throw std::runtime_error("");
            service->deleteLibrary(id);
        },
        [this, id] {
            libraries::removeLibrary(_libraries, id);
            SupportLogger::log("LibraryManagerPage: deleteLibrary SUCCESS id=" + id);
            _busy = false;
            setMessages(libraryText(&LibraryTexts::deleted), {});
            rebuildTable();
        },
        [this, id](std::exception_ptr failure) {
            SupportLogger::error(kLibraryManagerSource, "deleteLibrary", failureDetail(failure), "library=" + id);
            _busy = false;
            const std::string message =
                libraries::deleteFailureMessage(describeFailure(failure), libraryManagerTexts().deleteFailed);
            setMessages({}, QString::fromStdString(message));
            rebuildTable();
        });
}

void LibraryManagerPage::showAuditHistory(const Library& library) {
    if (!can("audit_logs.view") || !_services.showAudit) return;
    AuditHistoryRequest request;
    request.tenantId = !library.tenantId.empty() ? library.tenantId : _tenantId.value_or("");
    request.entityType = "library";
    request.entityId = library.id;
    request.title = libraryText(&LibraryTexts::auditTitle).arg(QString::fromStdString(library.name));
    // The dialog offers deletion only to holders of "audit_logs.delete".
    request.allowDelete = true;
    _services.showAudit(this, request);
}

void LibraryManagerPage::closeWithLibraries() {
    if (_closed) return;
    _closed = true;
    _loads.invalidate();
    if (_onClose) _onClose(sortLibrariesByCreatedAt(_libraries));
}

}  // namespace shelvora

#include "moc_library_manager_page.cpp"
