#include "features/library_locations/presentation/library_locations_page.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QResizeEvent>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/localization/inventory_texts.h"
#include "core/localization/shelf_location_texts.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/library_service.h"
#include "core/utils/support_logger.h"
#include "core/widgets/collection_view_toggle.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/destructive_batch_action_button.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/hover_image_preview.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/data/collection_repository_backend.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/library_locations/data/shelf_location_exports.h"
#include "features/library_locations/presentation/inventory/inventory_workspace_header.h"
#include "features/library_locations/presentation/location_cards.h"
#include "features/library_locations/presentation/location_image_viewer.h"
#include "features/library_locations/presentation/location_picture.h"
#include "features/library_locations/presentation/shelf_export_delivery.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using Json = LibraryLocationsPage::Json;
using namespace shelf_locations;

QString shelfQText(const std::string& text) { return QString::fromStdString(text); }

long long shelfAnswerNumber(const Json& answer, const char* key, long long fallback) {
    const auto it = answer.find(key);
    if (it == answer.end() || !it->is_number()) return fallback;
    return it->is_number_integer() ? it->get<long long>() : static_cast<long long>(it->get<double>());
}

}  // namespace

LibraryLocationsPageServices LibraryLocationsPageServices::forAppConfig(AppConfig& config,
                                                                        std::function<void()> onBack) {
    AppConfig* app = &config;
    LibraryLocationsPageServices services;
    services.repository = [app] { return std::make_shared<LibraryLocationRepository>(LibraryLocationRepository::forAppConfig(*app)); };
    services.organizationId = [app] { return shelfOrganizationId(*app); };
    services.libraryId = [app] { return app->activeLibraryId().value_or(""); };
    services.contextKey = [app] {
        return std::string(app->mode() == AppMode::Cloud ? "cloud" : "local") + "|" + app->tenantId().value_or("") +
               "|" + app->activeLibraryId().value_or("");
    };
    services.watchSettings = [app](QObject* owner, std::function<void()> changed) {
        auto* notifier = new AppConfigNotifier(*app, owner);
        QObject::connect(notifier, &AppConfigNotifier::changed, owner, [changed = std::move(changed)] { changed(); });
    };
    services.chooseImage = [](QWidget* parent) -> std::optional<QString> {
        const QString file = QFileDialog::getOpenFileName(
            parent, shelfScreenText(shelfScreenTexts().chooseImage), QString(),
            shelfScreenText(shelfScreenTexts().imageFiles) + QStringLiteral(" (*.jpg *.jpeg *.png *.webp *.gif *.bmp)"));
        if (file.isEmpty()) return std::nullopt;
        return file;
    };
    services.makeHeader = [app](QWidget* parent, std::function<void()> onBack,
                                std::function<void()> onLibraryChanged) -> QWidget* {
        MainPageHeaderOptions options;
        options.onBack = std::move(onBack);
        options.onLibraryChanged = std::move(onLibraryChanged);
        return new MainPageHeader(*app, std::move(options), parent);
    };
    services.inventory = [app] { return InventoryWorkspaceServices::forAppConfig(*app); };
    services.shelfItems = [app] { return ShelfItemsDialogServices::forAppConfig(*app); };
    services.organizationName = [app] { return app->establishmentName().value_or(""); };
    services.libraryName = [app](const std::string& organization, const std::string& library) -> std::string {
        auto* manager = dynamic_cast<ServiceBackendManager*>(&app->backendManager());
        auto service = manager ? manager->library() : nullptr;
        if (!service) return {};
        for (const auto& entry : service->getLibraries(organization, std::nullopt)) {
            if (entry.id == library) return entry.name;
        }
        return {};
    };
    services.onBack = std::move(onBack);
    return services;
}

LibraryLocationsPage::LibraryLocationsPage(LibraryLocationsPageServices services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("library-locations-page"));
    if (!_services.editLocation) {
        auto choose = _services.chooseImage;
        _services.editLocation = [choose](QWidget* owner, const std::optional<Json>& location) {
            LocationFormDialog dialog(location, choose, owner);
            dialog.exec();
            return dialog.values();
        };
    }
    if (!_services.confirmDelete) {
        _services.confirmDelete = [](QWidget* owner, const QString& title, const QString& message) {
            LocationDeleteDialog dialog(title, message, owner);
            return dialog.exec() == QDialog::Accepted;
        };
    }
    if (!_services.confirmBulkDelete) {
        _services.confirmBulkDelete = [](QWidget* owner, const QString& subtitle, const QString& code,
                                         std::function<void()> deleteAll) {
            LocationBulkDeleteDialog dialog(subtitle, code, std::move(deleteAll), owner);
            return dialog.exec() == QDialog::Accepted;
        };
    }
    if (!_services.drawCode) _services.drawCode = [] { return drawDeleteCode(); };
    if (!_services.viewImage) {
        _services.viewImage = [](QWidget* owner, const Json& location) {
            LocationImageViewer viewer(location, owner);
            viewer.exec();
        };
    }
    _pictures = new LocationPictureCache(LocationPictureCache::kPageBound, this);
    if (!_services.openShelfItems && _services.shelfItems) {
        auto items = _services.shelfItems;
        _services.openShelfItems = [items](QWidget* owner, const std::string& organization, const std::string& library,
                                           const std::string& code, const std::string& name) {
            ShelfItemsDialog dialog(items(), organization, library, code, name, owner);
            dialog.exec();
        };
    }

    const ShelfLocationTexts& t = shelfScreenTexts();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (_services.makeHeader) {
        QPointer<LibraryLocationsPage> self(this);
        column->addWidget(_services.makeHeader(
            this,
            [self] {
                if (!self) return;
                if (self->inInventoryMode()) {
                    self->returnToLocations();
                } else if (self->_services.onBack) {
                    self->_services.onBack();
                }
            },
            [self] {
                if (self) self->load();
            }));
    }
    // The page scrolls as a whole: the grid and the table are as tall as their rows.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("shelf-locations-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll = scroll;
    _body = new QWidget(scroll);
    _body->setObjectName(QStringLiteral("shelf-locations-body"));
    auto* body = new QVBoxLayout(_body);
    body->setContentsMargins(24, 16, 24, 16);
    scroll->setWidget(_body);
    column->addWidget(scroll, 1);

    // Title and controls share a row from 1100 wide; narrower, the controls wrap under the title.
    _headerBox = new QBoxLayout(QBoxLayout::LeftToRight);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(shelfScreenText(t.title), _body);
    QFont heading = title->font();
    heading.setPointSizeF(heading.pointSizeF() * 1.4);
    heading.setBold(true);
    title->setFont(heading);
    header->addWidget(title);
    _count = new QLabel(QStringLiteral("0"), _body);
    _count->setObjectName(QStringLiteral("shelf-header-count"));
    _count->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(20,184,166,0.14); color: #0F766E; border-radius: 10px; padding: 2px 10px; "
        "font-weight: bold; }"));
    header->addWidget(_count);
    header->addStretch(1);
    _headerBox->addLayout(header, 1);
    auto* controls = new QWidget(_body);
    auto* controlFlow = new FlowLayout(controls, 10, 8);
    controlFlow->setContentsMargins(0, 0, 0, 0);
    _headerBox->addWidget(controls);
    _refresh = new QPushButton(shelfScreenText(t.refresh), _body);
    _refresh->setObjectName(QStringLiteral("shelf-refresh-action"));
    auto* add = new QPushButton(shelfScreenText(t.addLocation), _body);
    add->setObjectName(QStringLiteral("shelf-add-action"));
    controlFlow->addWidget(_refresh);
    controlFlow->addWidget(add);
    if (_services.inventory) {
        _inventoryButton = new QPushButton(LocalizationScope::text(
                                               inventoryTexts(LocalizationScope::current().language()).title),
                                           _body);
        _inventoryButton->setObjectName(QStringLiteral("shelf-inventory-action"));
        connect(_inventoryButton, &QPushButton::clicked, this, &LibraryLocationsPage::showInventory);
        controlFlow->addWidget(_inventoryButton);
    }
    _viewToggle = new CollectionViewToggle(_viewMode, [this](const QString& mode) { setViewMode(mode); }, false,
                                           std::nullopt, _body);
    _viewToggle->setObjectName(QStringLiteral("shelf-view-toggle"));
    controlFlow->addWidget(_viewToggle);
    body->addLayout(_headerBox);

    _search = new QLineEdit(_body);
    field_limits::limitSearchField(_search);
    _search->setObjectName(QStringLiteral("shelf-search"));
    _search->setPlaceholderText(shelfScreenText(t.searchHint));
    _search->setClearButtonEnabled(true);
    body->addWidget(_search);

    _selectionBar = new QFrame(_body);
    _selectionBar->setObjectName(QStringLiteral("shelf-location-selection-actions"));
    _selectionBar->setStyleSheet(
        QStringLiteral("#shelf-location-selection-actions { border: 1px solid #14B8A6; border-radius: 10px; }"));
    // The count beside the buttons from 520 wide; narrower, the buttons wrap under it.
    _barBox = new QBoxLayout(QBoxLayout::LeftToRight, _selectionBar);
    auto* bar = _barBox;
    _selectedCount = new QLabel(_selectionBar);
    _selectedCount->setObjectName(QStringLiteral("shelf-selection-count"));
    bar->addWidget(_selectedCount);
    bar->addStretch(1);
    auto* barButtons = new QWidget(_selectionBar);
    auto* buttonFlow = new FlowLayout(barButtons, 10, 8);
    buttonFlow->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(barButtons);
    QPointer<LibraryLocationsPage> self(this);
    _exportCsv = new QPushButton(shelfScreenText(t.exportCsv), _selectionBar);
    _exportCsv->setObjectName(QStringLiteral("shelf-export-csv-action"));
    _exportPdf = new QPushButton(shelfScreenText(t.exportPdf), _selectionBar);
    _exportPdf->setObjectName(QStringLiteral("shelf-export-pdf-action"));
    connect(_exportCsv, &QPushButton::clicked, this, [this] { exportSelected("csv"); });
    connect(_exportPdf, &QPushButton::clicked, this, [this] { exportSelected("pdf"); });
    buttonFlow->addWidget(_exportCsv);
    buttonFlow->addWidget(_exportPdf);
    auto* deleteButton = new DestructiveBatchActionButton(QString(), [self] {
        if (self) self->deleteSelected();
    }, false, 40, _selectionBar);
    _deleteSelected = deleteButton;
    _deleteSelected->setObjectName(QStringLiteral("shelf-delete-selected-action"));
    buttonFlow->addWidget(_deleteSelected);
    _selectionBar->hide();
    body->addWidget(_selectionBar);

    _error = new QLabel(_body);
    _error->setObjectName(QStringLiteral("shelf-error"));
    _error->setWordWrap(true);
    _error->setStyleSheet(QStringLiteral("color: #DC2626; font-weight: bold;"));
    _error->hide();
    body->addWidget(_error);

    _selectAll = new QCheckBox(_body);
    _selectAll->setObjectName(QStringLiteral("shelf-select-all-header"));
    body->addWidget(_selectAll);
    _loadingLabel = new QLabel(QStringLiteral("…"), _body);
    _loadingLabel->setAlignment(Qt::AlignCenter);
    body->addWidget(_loadingLabel);
    _listArea = new QVBoxLayout;
    body->addLayout(_listArea, 1);

    DataPaginationOptions pager;
    pager.onPageChanged = [self](int page) {
        if (self) self->goToPage(page);
    };
    pager.onPerPageChanged = [self](int size) {
        if (self) self->setPageSize(size);
    };
    _pagination = new DataPagination(DataPaginationState{0, 1, _pageSize, 0, true}, pager, _body);
    body->addWidget(_pagination);

    _searchDelay.setSingleShot(true);
    _searchDelay.setInterval(300);
    connect(&_searchDelay, &QTimer::timeout, this, &LibraryLocationsPage::load);
    connect(_search, &QLineEdit::textChanged, this, &LibraryLocationsPage::setSearchText);
    connect(_refresh, &QPushButton::clicked, this, &LibraryLocationsPage::load);
    connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    connect(_selectAll, &QCheckBox::clicked, this, [this] { toggleAll(); });

    if (_services.contextKey) _contextKey = _services.contextKey();
    if (_services.watchSettings) _services.watchSettings(this, [self] {
            if (self) self->contextChanged();
        });
    rebuildList();
    QTimer::singleShot(0, this, [self] {
        if (self) self->load();
    });
}

void LibraryLocationsPage::showInventory() {
    if (_inventory || !_services.inventory) return;
    _inventory = new QWidget(this);
    _inventory->setObjectName(QStringLiteral("shelf-inventory-mode"));
    auto* column = new QVBoxLayout(_inventory);
    column->setContentsMargins(24, 16, 24, 16);
    QPointer<LibraryLocationsPage> self(this);
    column->addWidget(new InventoryWorkspaceHeader([self] {
        if (self) self->returnToLocations();
    }, _inventory));
    _inventoryWorkspace = new InventoryWorkspace(_services.inventory(), _locations, std::nullopt, _inventory);
    column->addWidget(_inventoryWorkspace, 1);
    layout()->addWidget(_inventory);
    _scroll->hide();
    _inventory->show();
}

void LibraryLocationsPage::returnToLocations() {
    if (!_inventory) return;
    _inventory->hide();
    _inventory->deleteLater();
    _inventory = nullptr;
    _inventoryWorkspace = nullptr;
    _scroll->show();
}

void LibraryLocationsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int room = event->size().width() - 48;
    _headerBox->setDirection(room >= 1100 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _barBox->setDirection(room >= 520 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The table's cards are made only while they can show (the table under 640 wide, with some
    // room for the page's scroll bar): a wide page of 100 rows does not build 100 unseen cards.
    const bool narrow = room < 660;
    if (narrow == _narrow) return;
    _narrow = narrow;
    if (!_loading && _viewMode == QStringLiteral("table")) rebuildList();
}

void LibraryLocationsPage::keyPressEvent(QKeyEvent* event) {
    if (_inventory && event->key() == Qt::Key_Escape) {
        returnToLocations();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString LibraryLocationsPage::errorText() const { return _error->isVisible() || !_error->text().isEmpty() ? _error->text() : QString(); }

void LibraryLocationsPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) rebuildList();
}

void LibraryLocationsPage::contextChanged() {
    if (!_services.contextKey) return;
    const std::string key = _services.contextKey();
    const bool changed = _contextKey && *_contextKey != key;
    _contextKey = key;
    if (!changed) return;
    _pageIndex = 0;
    _locations.clear();
    _total = 0;
    _loads.invalidate();
    rebuildList();
    QPointer<LibraryLocationsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->load();
    });
}

void LibraryLocationsPage::load() {
    const std::string organization = _services.organizationId ? _services.organizationId() : "";
    const std::string library = _services.libraryId ? _services.libraryId() : "";
    if (organization.empty() || library.empty() || !_services.repository) {
        _loading = false;
        _error->setText(shelfScreenText(shelfScreenTexts().chooseLibrary));
        _error->show();
        rebuildList();
        return;
    }
    const auto token = _loads.next();
    _loading = true;
    _error->clear();
    _error->hide();
    rebuildList();
    auto repository = _services.repository();
    const int size = _pageSize;
    const int page = _pageIndex + 1;
    const std::string search = _searchText.toStdString();
    QPointer<LibraryLocationsPage> self(this);
    runInBackground(
        this, [repository, organization, library, size, search, page] {
            return repository->page(organization, library, size, search, page);
        },
        [self, token](Json answer) {
            if (!self || !self->_loads.isNewest(token)) return;
            self->_locations.clear();
            const auto list = answer.find("locations");
            if (list != answer.end() && list->is_array()) {
                for (const auto& location : *list) {
                    if (location.is_object()) self->_locations.push_back(location);
                }
            }
            self->_total = shelfAnswerNumber(answer, "total", 0);
            self->_pageIndex = static_cast<int>(std::max<long long>(shelfAnswerNumber(answer, "page", 1), 1) - 1);
            self->_lastPage = static_cast<int>(std::max<long long>(shelfAnswerNumber(answer, "last_page", 1), 1));
            self->_selection.clear();
            self->_loading = false;
            self->rebuildList();
            // A new library under inventory mode: its stock checks over its own shelves.
            if (self->_inventory) {
                self->returnToLocations();
                self->showInventory();
            }
        },
        [self, token](std::exception_ptr error) {
            if (!self || !self->_loads.isNewest(token)) return;
            self->_error->setText(shelfFailureText(error));
            self->_error->show();
            self->_loading = false;
            self->rebuildList();
        });
}

void LibraryLocationsPage::setSearchText(const QString& text) {
    _searchText = text;
    _pageIndex = 0;
    _loads.invalidate();
    _searchDelay.start();
}

void LibraryLocationsPage::goToPage(int pageIndex) {
    _pageIndex = std::max(pageIndex, 0);
    load();
}

void LibraryLocationsPage::setPageSize(int size) {
    _pageSize = size;
    _pageIndex = 0;
    load();
}

void LibraryLocationsPage::showShelfItems(const Json& location) {
    const std::string organization = _services.organizationId ? _services.organizationId() : "";
    const std::string library = _services.libraryId ? _services.libraryId() : "";
    if (organization.empty() || library.empty() || !_services.openShelfItems) return;
    _services.openShelfItems(this, organization, library, memberText(location, "code"), memberText(location, "name"));
}

void LibraryLocationsPage::viewImage(const Json& location) {
    if (!hasImage(location) || !_services.viewImage) return;
    _services.viewImage(this, location);
}

void LibraryLocationsPage::setViewMode(const QString& mode) {
    const QString next = mode == QStringLiteral("grid") ? mode : QStringLiteral("table");
    _viewToggle->setValue(next);
    if (next == _viewMode) return;
    // Only the drawing changes: the page, its rows and the selection stay, and nothing reloads.
    _viewMode = next;
    rebuildList();
}

void LibraryLocationsPage::exportSelected(const std::string& format) {
    if (isExporting()) return;
    const ShelfLocationTexts& t = shelfScreenTexts();
    std::vector<Json> rows;
    for (const auto& location : _locations) {
        if (!_selection.contains(location)) continue;
        std::string name = memberText(location, "code");
        const std::string locationName = memberText(location, "name");
        if (!locationName.empty()) name = name.empty() ? locationName : name + " / " + locationName;
        const std::string description = memberText(location, "description");
        rows.push_back(Json{{"location", name},
                            {"items", referenceCount(location)},
                            {"description", description.empty() ? std::string(t.notAvailable) : description}});
    }
    if (rows.empty()) return;
    _exportingFormat = format;
    refreshSelection();
    const auto text = [](std::string_view value) { return std::string(value); };
    const Json labels{{"organization", text(t.reportOrganization)}, {"library", text(t.reportLibrary)},
                      {"generatedAt", text(t.reportGeneratedAt)},   {"selectedLocations", text(t.reportSelected)},
                      {"totalItems", text(t.reportTotalItems)},     {"location", text(t.columnLocation)},
                      {"items", text(t.columnItems)},               {"description", text(t.columnDescription)}};
    const std::string title(t.reportTitle);
    const std::string missing(t.notAvailable);
    const std::string organization = _services.organizationId ? _services.organizationId() : "";
    const std::string library = _services.libraryId ? _services.libraryId() : "";
    const std::string locale = LocalizationScope::currentLanguage();
    auto organizationName = _services.organizationName;
    auto libraryName = _services.libraryName;
    QPointer<LibraryLocationsPage> self(this);
    runInBackground(
        this,
        [=] {
            std::string organizationText = organizationName ? organizationName() : "";
            if (organizationText.empty()) organizationText = missing;
            // The report names the library it lists, not the organization.
            std::string libraryText = libraryName ? libraryName(organization, library) : "";
            if (libraryText.empty()) libraryText = library.empty() ? missing : library;
            return format == "csv"
                       ? ShelfLocationsExport::csv(labels, libraryText, organizationText, rows, title)
                       : ShelfLocationsExport::build(format, labels, libraryText, locale, organizationText, rows, title);
        },
        [self, format, count = rows.size()](std::string bytes) {
            if (!self) return;
            const QString fileName = QStringLiteral("shelf-locations-%1.%2")
                                         .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                                              shelfQText(format));
            try {
                const bool written = deliverShelfExport(self, self->_services.savePath, bytes, shelfQText(format), fileName);
                SupportLogger::log("Shelf locations " + format + " export " + (written ? "completed" : "cancelled") +
                                   " for " + std::to_string(count) + " selected rows.");
                if (self && written) self->notify(shelfScreenText(shelfScreenTexts().exportReady).arg(count), true);
            } catch (const std::exception& error) {
                SupportLogger::error("library_locations", "export_" + format, error.what());
                if (self) self->notify(shelfScreenText(shelfScreenTexts().exportFailed), false);
            }
            if (!self) return;
            self->_exportingFormat.clear();
            self->refreshSelection();
        },
        [self, format](std::exception_ptr error) {
            SupportLogger::error("library_locations", "export_" + format, shelfFailureText(error).toStdString());
            if (!self) return;
            self->notify(shelfScreenText(shelfScreenTexts().exportFailed), false);
            self->_exportingFormat.clear();
            self->refreshSelection();
        });
}

void LibraryLocationsPage::toggleSelected(const Json& location) {
    _selection.toggle(location);
    refreshSelection();
}

void LibraryLocationsPage::toggleAll() {
    _selection.toggleAll(_locations);
    refreshSelection();
}

void LibraryLocationsPage::setBusy(bool busy) {
    _busy = busy;
    _body->setEnabled(!busy);
    refreshSelection();
}

void LibraryLocationsPage::notify(const QString& message, bool success) {
    showAppNotification(this, message, success ? AppNotificationType::success : AppNotificationType::error);
}

void LibraryLocationsPage::edit(const std::optional<Json>& location) {
    const auto values = _services.editLocation(this, location);
    if (!values) return;
    const std::string organization = _services.organizationId ? _services.organizationId() : "";
    const std::string library = _services.libraryId ? _services.libraryId() : "";
    if (organization.empty() || library.empty() || !_services.repository) {
        notify(shelfScreenText(shelfScreenTexts().chooseLibrary), false);
        return;
    }
    LocationSaveRequest request;
    request.organizationId = organization;
    request.libraryId = library;
    request.code = values->code;
    request.name = values->name;
    request.description = values->description;
    request.newPicturePath = values->imagePath;
    request.removePicture = values->removeImage;
    if (location) {
        request.locationId = locationId(*location);
        const std::string image = memberText(*location, "imageUrl");
        if (!image.empty()) request.currentPicturePath = image;
    }
    const bool creating = !location.has_value();
    setBusy(true);
    auto repository = _services.repository();
    QPointer<LibraryLocationsPage> self(this);
    runInBackground(
        this, [repository, request] { return repository->save(request); },
        [self, creating](Json) {
            if (!self) return;
            self->setBusy(false);
            self->load();
            self->notify(shelfScreenText(creating ? shelfScreenTexts().created : shelfScreenTexts().updated), true);
        },
        [self](std::exception_ptr error) {
            if (!self) return;
            self->setBusy(false);
            self->notify(shelfFailureText(error), false);
        });
}

void LibraryLocationsPage::deleteLocation(const Json& location) {
    const ShelfLocationTexts& t = shelfScreenTexts();
    if (!isDeletable(location)) {
        notify(shelfScreenText(t.linkedItems).arg(referenceCount(location)), false);
        return;
    }
    const QString code = shelfQText(memberText(location, "code"));
    if (!_services.confirmDelete(this, shelfScreenText(t.deleteTitle), shelfScreenText(t.deleteQuestion).arg(code))) return;
    if (!_services.repository) return;
    setBusy(true);
    auto repository = _services.repository();
    const std::string id = locationId(location);
    const std::string image = memberText(location, "imageUrl");
    QPointer<LibraryLocationsPage> self(this);
    runInBackground(
        this,
        [repository, id, image] {
            repository->deleteLocation(id, image.empty() ? std::nullopt : std::optional<std::string>(image));
        },
        [self] {
            if (!self) return;
            self->setBusy(false);
            self->load();
            self->notify(shelfScreenText(shelfScreenTexts().deleted), true);
        },
        [self](std::exception_ptr error) {
            if (!self) return;
            self->setBusy(false);
            self->notify(shelfFailureText(error), false);
        });
}

void LibraryLocationsPage::deleteSelected() {
    const auto targets = _selection.deletableTargets(_locations);
    if (targets.empty() || !_services.repository) return;
    const ShelfLocationTexts& t = shelfScreenTexts();
    auto repository = _services.repository();
    // Shared with the dialog's runs: a retry goes on after what the failed run deleted.
    auto deletion = std::make_shared<BulkLocationDeletion>(targets);
    QPointer<LibraryLocationsPage> self(this);
    auto deleteAll = [deletion, repository, self] {
        QMetaObject::invokeMethod(qApp, [self] {
            if (self) self->setBusy(true);
        });
        try {
            deletion->run([&](const Json& location) {
                const std::string image = memberText(location, "imageUrl");
                repository->deleteLocation(locationId(location),
                                           image.empty() ? std::nullopt : std::optional<std::string>(image));
            });
        } catch (...) {
            QMetaObject::invokeMethod(qApp, [self] {
                if (self) self->setBusy(false);
            });
            throw;
        }
        QMetaObject::invokeMethod(qApp, [self] {
            if (self) self->setBusy(false);
        });
    };
    const bool deleted = _services.confirmBulkDelete(
        this, shelfScreenText(t.selectedCount).arg(targets.size()), shelfQText(_services.drawCode()), deleteAll);
    if (!deleted || !self) return;
    _selection.clear();
    load();
    notify(shelfScreenText(t.deleted), true);
}

QWidget* LibraryLocationsPage::thumbnail(const Json& location) {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    if (!hasImage(location)) {
        auto* label = new QLabel(shelfScreenText(shelfScreenTexts().noImage), holder);
        label->setObjectName(QStringLiteral("shelf-no-image"));
        label->setStyleSheet(QStringLiteral("QLabel { color: #64748B; }"));
        line->addWidget(label, 0, Qt::AlignLeading | Qt::AlignVCenter);
        line->addStretch(1);
        return holder;
    }
    QPointer<LibraryLocationsPage> self(this);
    auto* preview = makeLocationThumbnail(shelfQText(memberText(location, "imageUrl")), _pictures, 10, [self, location] {
        if (self) self->viewImage(location);
    }, holder);
    // 72 × 52 inside the focus mark's room.
    preview->setFixedSize(76, 56);
    line->addWidget(preview, 0, Qt::AlignLeading | Qt::AlignVCenter);
    line->addStretch(1);
    return holder;
}

LocationCardActions LibraryLocationsPage::cardActions(const Json& location) {
    QPointer<LibraryLocationsPage> self(this);
    LocationCardActions actions;
    actions.toggleSelected = [self, location] {
        if (self) self->toggleSelected(location);
    };
    actions.viewImage = [self, location] {
        if (self) self->viewImage(location);
    };
    actions.viewItems = [self, location] {
        if (self) self->showShelfItems(location);
    };
    actions.edit = [self, location] {
        if (self) self->edit(location);
    };
    actions.remove = [self, location] {
        if (self) self->deleteLocation(location);
    };
    return actions;
}

void LibraryLocationsPage::refreshSelection() {
    const ShelfLocationTexts& t = shelfScreenTexts();
    const std::size_t selected = _selection.ids().size();
    const std::size_t deletable = _selection.deletableTargets(_locations).size();
    const bool idle = !_busy && !isExporting();
    _selectionBar->setVisible(selected > 0);
    _selectedCount->setText(shelfScreenText(t.selectedCount).arg(selected));
    _deleteSelected->setText(shelfScreenText(t.deleteSelected).arg(deletable));
    _deleteSelected->setVisible(deletable > 0);
    _deleteSelected->setEnabled(idle);
    _exportCsv->setEnabled(idle);
    _exportPdf->setEnabled(idle);
    std::size_t deletableOnPage = 0;
    for (const auto& location : _locations) deletableOnPage += isDeletable(location);
    _selectAll->setText(shelfScreenText(t.selectAllOnPage).arg(deletableOnPage));
    _selectAll->setAccessibleName(_selectAll->text());
    _selectAll->setChecked(_selection.allSelected(_locations));
    _selectAll->setEnabled(deletableOnPage > 0 && idle);
    // The grid has no select-all: its cards are picked one by one.
    // Nothing on the page can be deleted: no "select all 0" beside the listed locations.
    _selectAll->setVisible(!_loading && _viewMode != QStringLiteral("grid") && deletableOnPage > 0);
    if (_table) {
        for (OperationalTableView* view : {_table->scrollingView(), _table->stickyView()}) {
            if (!view || !view->model()) continue;
            for (int row = 0; row < static_cast<int>(_locations.size()); ++row) {
                if (auto* box = qobject_cast<QCheckBox*>(view->indexWidget(view->model()->index(row, 0)))) {
                    box->setChecked(_selection.contains(_locations[static_cast<std::size_t>(row)]));
                    box->setEnabled(idle);
                }
            }
        }
    }
    // Card checkboxes show only while something is selected; the narrow ones rest during an
    // export like the table's, the grid's stay active.
    const bool active = selected > 0;
    for (std::size_t row = 0; row < _narrowCards.size() && row < _locations.size(); ++row) {
        if (_narrowCards[row]) _narrowCards[row]->setSelection(_selection.contains(_locations[row]), active, idle);
    }
    if (_grid) {
        const auto& cards = _grid->cards();
        for (std::size_t row = 0; row < cards.size() && row < _locations.size(); ++row) {
            cards[row]->setSelection(_selection.contains(_locations[row]), active, !_busy);
        }
    }
}

void LibraryLocationsPage::rebuildList() {
    const ShelfLocationTexts& t = shelfScreenTexts();
    _count->setText(QString::number(_total));
    _refresh->setEnabled(!_loading);
    _loadingLabel->setVisible(_loading);
    _pagination->setState(DataPaginationState{_pageIndex, _lastPage, _pageSize, _total, _loading || _busy});
    if (_table) {
        _listArea->removeWidget(_table);
        _table->hide();
        _table->deleteLater();
        _table = nullptr;
    }
    if (_grid) {
        _listArea->removeWidget(_grid);
        _grid->hide();
        _grid->deleteLater();
        _grid = nullptr;
    }
    _narrowCards.clear();
    if (_loading) {
        refreshSelection();
        return;
    }
    if (_viewMode == QStringLiteral("grid")) {
        std::vector<LocationGridCard*> cards;
        for (const auto& location : _locations) cards.push_back(new LocationGridCard(location, cardActions(location), _pictures));
        _grid = new LocationGrid(std::move(cards), _body);
        _listArea->addWidget(_grid);
        refreshSelection();
        return;
    }
    const int rows = static_cast<int>(_locations.size());
    auto* model = new QStandardItemModel(rows, 6);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 6; ++column) model->setItem(row, column, new QStandardItem);
    }
    SmallDataTableOptions options;
    options.columns = {{QString(), 56},
                       {shelfScreenText(t.columnLocation), 250},
                       {shelfScreenText(t.columnImage), 150},
                       {shelfScreenText(t.columnItems), 90, Qt::AlignCenter},
                       {shelfScreenText(t.columnDescription), 300},
                       {shelfScreenText(t.columnActions), 90, Qt::AlignTrailing | Qt::AlignVCenter, true}};
    options.minTableWidth = 936;
    options.rowHeight = 88;
    options.maxBodyHeight = std::clamp(window() ? window()->height() - 420 : 560, 240, 560);
    auto* empty = new QLabel(shelfScreenText(t.emptyTable));
    empty->setObjectName(QStringLiteral("shelf-empty"));
    empty->setAlignment(Qt::AlignCenter);
    // Under 640 wide the table gives way to one card per location.
    std::vector<QWidget*> cards;
    for (std::size_t row = 0; _narrow && row < _locations.size(); ++row) {
        auto* card = new LocationNarrowCard(_locations[row], cardActions(_locations[row]));
        _narrowCards.emplace_back(card);
        cards.push_back(card);
    }
    _table = new SmallDataTable(model, options, empty, std::move(cards), nullptr, _body);
    _table->setObjectName(QStringLiteral("shelf-locations-table"));
    model->setParent(_table);
    QPointer<LibraryLocationsPage> self(this);
    for (int row = 0; row < rows; ++row) {
        const Json location = _locations[static_cast<std::size_t>(row)];
        const bool deletable = isDeletable(location);
        auto* box = new QCheckBox;
        // Any location can be picked for export; only the empty ones count for deletion.
        box->setEnabled(!_busy && !isExporting());
        box->setChecked(_selection.contains(location));
        connect(box, &QCheckBox::clicked, this, [self, location] {
            if (self) self->toggleSelected(location);
        });
        auto* name = new QWidget;
        auto* lines = new QVBoxLayout(name);
        auto* code = new QLabel(shelfQText(memberText(location, "code")), name);
        QFont heavy = code->font();
        heavy.setWeight(QFont::Black);
        code->setFont(heavy);
        const std::string locationName = memberText(location, "name");
        auto* subtitle = new QLabel(locationName.empty() ? shelfScreenText(t.notAvailable) : shelfQText(locationName), name);
        subtitle->setStyleSheet(QStringLiteral("color: #64748B;"));
        code->setAlignment(readingSideAlignment());
        subtitle->setAlignment(readingSideAlignment());
        lines->addWidget(code);
        lines->addWidget(subtitle);
        auto* items = new QWidget;
        auto* itemsLine = new QHBoxLayout(items);
        itemsLine->setContentsMargins(0, 0, 0, 0);
        auto* countButton = new ShelfItemsCountButton(
            referenceCount(location),
            shelfScreenText(t.viewItems) + QStringLiteral(": ") + shelfQText(memberText(location, "code")),
            [self, location] {
                if (self) self->showShelfItems(location);
            },
            items);
        countButton->setObjectName(QStringLiteral("shelf-item-count"));
        itemsLine->addWidget(countButton, 0, Qt::AlignCenter);
        const std::string description = memberText(location, "description");
        auto* describe = new QLabel(description.empty() ? shelfScreenText(t.notAvailable) : shelfQText(description));
        describe->setWordWrap(true);
        describe->setAlignment(readingSideAlignment());
        TableActionItems actions;
        actions.push_back(TableActionItem{shelfScreenText(t.viewItems), QIcon(), [self, location] {
                                              if (self) self->showShelfItems(location);
                                          }});
        if (hasImage(location)) {
            actions.push_back(TableActionItem{shelfScreenText(t.viewImage), QIcon(), [self, location] {
                                                  if (self) self->viewImage(location);
                                              }});
        }
        actions.push_back(TableActionItem{shelfScreenText(t.edit), QIcon(), [self, location] {
                                              if (self) self->edit(location);
                                          }});
        actions.push_back(TableActionItem{shelfScreenText(t.deleteAction), QIcon(), [self, location] {
                                              if (self) self->deleteLocation(location);
                                          },
                                          true, deletable});
        TableActionMenuOptions menuOptions;
        menuOptions.tooltip = shelfScreenText(t.actionsFor).arg(shelfQText(memberText(location, "code")));
        auto* menu = new TableActionMenu(std::move(actions), menuOptions);
        const std::vector<QWidget*> cells{box, name, thumbnail(location), items, describe, menu};
        for (int column = 0; column < 6; ++column) {
            OperationalTableView* view = column == 5 && _table->stickyView() ? _table->stickyView() : _table->scrollingView();
            view->setIndexWidget(model->index(row, column), cells[static_cast<std::size_t>(column)]);
        }
    }
    _listArea->addWidget(_table);
    refreshSelection();
}

}  // namespace shelvora

#include "moc_library_locations_page.cpp"
