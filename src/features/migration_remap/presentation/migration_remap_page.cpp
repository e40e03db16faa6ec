#include "features/migration_remap/presentation/migration_remap_page.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/localization/migration_remap_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/workspace_section_tabs.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/migration_remap/application/migration_remap_coordinator.h"
#include "features/migration_remap/application/migration_remap_source_service.h"
#include "features/migration_remap/data/local_migration_remap_repository.h"
#include "features/migration_remap/presentation/migration_remap_mapping_review.h"
#include "features/migration_remap/presentation/migration_remap_preview_dialog.h"
#include "features/migration_remap/presentation/migration_remap_review_controls.h"
#include "features/migration_remap/presentation/migration_remap_values_table.h"
#include "features/settings/presentation/settings_page_parts.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

AppLanguage remapPageLanguage() { return LocalizationScope::current().language(); }
const MigrationRemapTexts& remapPageTexts() { return migrationRemapTexts(remapPageLanguage()); }

QLabel* remapPageParagraph(const QString& value, const char* name, QWidget* parent) {
    auto* label = new QLabel(value, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    // File names and column names are Latin text: they start at the page's reading edge too.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (parent->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* remapPageHeading(const QString& value, const char* name, QWidget* parent) {
    auto* label = remapPageParagraph(value, name, parent);
    AppTheme::setTextRole(label, TextRole::TitleMedium);
    label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    return label;
}

QVBoxLayout* remapPageCardLayout(QFrame* card) {
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(10);
    return layout;
}

QPushButton* remapPageButton(const QString& label, const char* name, ButtonVariant variant, bool enabled, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(QString::fromLatin1(name));
    AppTheme::setButtonVariant(button, variant);
    button->setMinimumHeight(38);
    button->setEnabled(enabled);
    return button;
}

std::string remapPageText(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_number()) return value.dump();
    return {};
}

std::string remapPageMember(const Json& map, const char* key) {
    if (!map.is_object()) return {};
    const auto it = map.find(key);
    return it == map.end() ? std::string() : remapPageText(*it);
}

bool remapPageFlag(const Json& map, const char* key) {
    if (!map.is_object()) return false;
    const auto it = map.find(key);
    return it != map.end() && it->is_boolean() && it->get<bool>();
}

std::vector<Json> remapPageRuns(const MigrationRemapState& state) {
    return MigrationRemapCoordinator::maps(state.eligibility.is_object() ? state.eligibility.value("runs", Json()) : Json());
}

// The page draws a run by its id and status; its counts change with every step of an analysis.
bool remapPageSameRunShown(const Json& previous, const Json& now) {
    if (previous.is_object() != now.is_object() || previous.is_null() != now.is_null()) return false;
    if (!previous.is_object()) return previous == now;
    return previous.value("id", Json()) == now.value("id", Json()) &&
           previous.value("status", Json()) == now.value("status", Json());
}

// Whether two states draw the same page but for the analysis counts (processed of recordCount).
bool remapPageSameFrameApartFromProgress(const MigrationRemapState& previous, const MigrationRemapState& now) {
    return previous.phase == now.phase && previous.error == now.error && remapPageSameRunShown(previous.run, now.run) &&
           previous.eligibility == now.eligibility && previous.sourceHeader == now.sourceHeader &&
           previous.items == now.items && previous.page == now.page && previous.perPage == now.perPage &&
           previous.total == now.total && previous.status == now.status && previous.entity == now.entity &&
           previous.mappingChoices == now.mappingChoices && previous.selectableTotal == now.selectableTotal;
}

void setRemapProgress(QProgressBar* bar, const MigrationRemapState& state) {
    if (state.recordCount < 1) {
        bar->setRange(0, 0);
        return;
    }
    bar->setRange(0, 1000);
    const double share = std::clamp(static_cast<double>(state.processed) / static_cast<double>(state.recordCount), 0.0, 1.0);
    bar->setValue(static_cast<int>(share * 1000));
}

// Carries the coordinator's changes, made on any thread, to the page: one queued redraw at a time.
struct RemapPageChangeRelay {
    QPointer<MigrationRemapPage> page;
    std::atomic<bool> pending{false};
};

std::shared_ptr<MigrationRemapCoordinator> remapPageLocalCoordinator(
    const MigrationRemapScope& scope, const std::function<std::shared_ptr<legacy_migration::LegacyMigrationService>()>& legacy) {
    auto repository = std::make_shared<LocalMigrationRemapRepository>(SqliteDatabase::instance(), scope.tenantId,
                                                                      scope.libraryId, scope.actorId);
    auto source = std::make_shared<MigrationRemapSourceService>(
        legacy ? legacy() : std::make_shared<legacy_migration::LegacyMigrationService>(),
        MigrationRemapSourceService::localOrganizationZone(SqliteDatabase::instance(), scope.tenantId, scope.libraryId));
    return std::make_shared<MigrationRemapCoordinator>(std::move(repository), std::move(source));
}

}  // namespace

MigrationRemapPage::MigrationRemapPage(AppConfig& config, MigrationRemapPageOptions options, QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)) {
    setObjectName(QStringLiteral("migrationRemapPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MainPageHeaderOptions header;
    header.onBack = [this] { back(); };
    header.library = _options.library;
    outer->addWidget(new MainPageHeader(_config, std::move(header), this));
    auto parts = makeSettingsScrollingColumn(this, 16);
    parts.scroll->setObjectName(QStringLiteral("migration-remap-scroll"));
    outer->addWidget(parts.scroll, 1);
    _column = parts.column;
    _column->addStretch(1);

    // Kept across redraws: a tick redraws only the boxes and the bar.
    _reviewHost = new QWidget(this);
    _reviewHost->hide();
    MigrationRemapValuesTable::Selection selection;
    _valuesTable = new MigrationRemapValuesTable(std::move(selection), _reviewHost);
    auto* pager = new MigrationRemapPagination(
        [this](long long page) {
            const auto status = _state.status;
            run([status, page](MigrationRemapCoordinator& c) { c.findings(status, page); });
        },
        [this](long long perPage) {
            const auto status = _state.status;
            run([status, perPage](MigrationRemapCoordinator& c) { c.findings(status, std::nullopt, perPage); });
        },
        _reviewHost);
    _pager = pager;
    _actionBar = new MigrationRemapReviewActionBar([this] { preview(); }, this);
    outer->addWidget(_actionBar);
    _actionBar->hide();

    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setObjectName(QStringLiteral("migration-remap-enter"));
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (migrationRemapCanApply(_state) && !isBusy()) preview();
        });
    }

    _notifier = new AppConfigNotifier(_config, this);
    connect(_notifier, &AppConfigNotifier::changed, this, [this] { contextChanged(); });
    _scope = MigrationRemapScope::of(_config);
    buildCoordinator();
}

MigrationRemapPage::~MigrationRemapPage() {
    *_alive = false;
    if (_coordinator) _coordinator->dispose();
}

void MigrationRemapPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

void MigrationRemapPage::keyPressEvent(QKeyEvent* event) {
    // Leaving mid-operation would drop work the administrator is waiting for.
    if (event->key() == Qt::Key_Escape && isBusy()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MigrationRemapPage::back() {
    if (isBusy()) return;
    if (_options.onBack) _options.onBack();
}

bool MigrationRemapPage::current(const std::string& key) const { return *_alive && _scope.key == key; }

void MigrationRemapPage::contextChanged() {
    const MigrationRemapScope scope = MigrationRemapScope::of(_config);
    if (scope.key == _scope.key) return;
    _scope = scope;
    buildCoordinator();
    if (_previewDialog) _previewDialog->refreshState();
}

void MigrationRemapPage::buildCoordinator() {
    if (_coordinator) {
        _coordinator->setListener({});
        _coordinator->dispose();
    }
    _coordinator.reset();
    _pending = 0;
    _state = MigrationRemapState{};
    _mappingTab = QStringLiteral("collection");
    if (_scope.canLoad()) {
        try {
            _coordinator = _options.makeCoordinator ? _options.makeCoordinator(_scope)
                                                    : remapPageLocalCoordinator(_scope, _options.legacyService);
        } catch (const std::exception& failure) {
            // No store to ask (it failed to open): the history reads as not checked.
            SupportLogger::error("MigrationRemap", "coordinatorFailed", failure.what());
        }
    }
    if (_coordinator) {
        auto relay = std::make_shared<RemapPageChangeRelay>();
        relay->page = this;
        _coordinator->setListener([relay] {
            if (relay->pending.exchange(true)) return;
            QMetaObject::invokeMethod(
                qApp,
                [relay] {
                    relay->pending = false;
                    if (relay->page) relay->page->stateChanged();
                },
                Qt::QueuedConnection);
        });
    }
    render();
    if (!_coordinator) return;
    // The first load after the first frame, for this coordinator only.
    std::weak_ptr<MigrationRemapCoordinator> built = _coordinator;
    QTimer::singleShot(0, this, [this, built] {
        if (auto coordinator = built.lock(); coordinator && coordinator == _coordinator) load();
    });
}

void MigrationRemapPage::run(std::function<void(MigrationRemapCoordinator&)> operation, std::function<void()> then) {
    if (!_coordinator || isBusy()) return;
    auto coordinator = _coordinator;
    const std::string key = _scope.key;
    ++_pending;
    render();
    auto finished = [this, coordinator, key, then] {
        if (coordinator != _coordinator) return;
        _pending = std::max(0, _pending - 1);
        _state = coordinator->state();
        operationEnded();
        render();
        if (then && current(key)) then();
    };
    runInBackground(
        this, [coordinator, operation] { operation(*coordinator); }, finished,
        [finished](std::exception_ptr failure) {
            // The coordinator keeps its failures in its state; anything else is logged.
            SupportLogger::error("MigrationRemap", "pageOperationFailed", failureDetail(failure));
            finished();
        });
}

void MigrationRemapPage::operationEnded() {
    if (!_state.error || _state.busy()) return;
    const std::string& code = *_state.error;
    showAppNotification(this, LocalizationScope::text(remapErrorText(remapPageLanguage(), code)),
                        remapErrorIsInformation(code) ? AppNotificationType::info : AppNotificationType::error);
}

void MigrationRemapPage::stateChanged() {
    if (!_coordinator) return;
    const MigrationRemapState previous = _state;
    _state = _coordinator->state();
    // The counts of a running analysis change many times a second: only the bar and its line.
    if (!updateReviewOnly(previous) && !updateProgressOnly(previous)) render();
}

bool MigrationRemapPage::updateReviewOnly(const MigrationRemapState& previous) {
    const MigrationRemapState& now = _state;
    const bool sameFrame = remapPageSameFrameApartFromProgress(previous, now) && previous.run == now.run &&
                           previous.processed == now.processed && previous.recordCount == now.recordCount;
    if (!sameFrame || !_body || now.run.is_null()) return false;
    _valuesTable->setRows(now.items, reviewSelection(), isBusy());
    _actionBar->setState(now);
    for (auto* shortcut : findChildren<QShortcut*>()) shortcut->setEnabled(migrationRemapCanApply(now) && !isBusy());
    return true;
}

bool MigrationRemapPage::updateProgressOnly(const MigrationRemapState& previous) {
    const MigrationRemapState& now = _state;
    if (!previous.busy() || !now.busy() || !_body || !remapPageSameFrameApartFromProgress(previous, now)) return false;
    auto* bar = _body->findChild<QProgressBar*>(QStringLiteral("migration-remap-progress-bar"));
    auto* line = _body->findChild<QLabel*>(QStringLiteral("migration-remap-progress-line"));
    if (!bar || !line) return false;
    setRemapProgress(bar, now);
    line->setText(LocalizationScope::text(remapPageTexts().progress).arg(now.processed).arg(now.recordCount));
    return true;
}

MigrationRemapValuesTable::Selection MigrationRemapPage::reviewSelection() {
    MigrationRemapValuesTable::Selection selection;
    selection.selected = _state.selected;
    selection.excluded = _state.excluded;
    selection.allMatching = _state.allMatching;
    selection.select = [this](const Json& row, bool selected) {
        if (_coordinator && !isBusy()) _coordinator->select(row, selected);
    };
    selection.selectVisible = [this](const std::vector<Json>& rows, bool selected) {
        if (_coordinator && !isBusy()) _coordinator->selectVisible(rows, selected);
    };
    return selection;
}

void MigrationRemapPage::showDialog(QDialog& dialog) {
    if (_options.runDialog) {
        _options.runDialog(dialog);
    } else {
        dialog.exec();
    }
}

// --- Actions ------------------------------------------------------------------------------------

void MigrationRemapPage::load() {
    run([](MigrationRemapCoordinator& c) { c.load(); });
}

void MigrationRemapPage::refresh() {
    run([](MigrationRemapCoordinator& c) { c.refresh(); });
}

void MigrationRemapPage::choose(bool original) {
    if (!_coordinator || isBusy()) return;
    const std::string key = _scope.key;
    const auto& texts = remapPageTexts();
    const auto path = chooseOpenPath(this, _options.pickFile, LocalizationScope::text(original ? texts.selectOriginal : texts.selectPrepared),
                                     QString());
    if (!current(key) || isBusy() || !path || path->empty()) return;
    const std::string chosen = path->string();
    if (original) {
        run([chosen](MigrationRemapCoordinator& c) { c.prepareLegacy(chosen); });
    } else {
        run([chosen](MigrationRemapCoordinator& c) { c.choosePackage(chosen); });
    }
}

void MigrationRemapPage::analyze(bool recoverCollectionFields) {
    run([recoverCollectionFields](MigrationRemapCoordinator& c) {
        if (recoverCollectionFields) {
            c.analyze(true);
        } else {
            c.analyze();
        }
    });
}

void MigrationRemapPage::preview() {
    if (!_coordinator || isBusy() || !migrationRemapCanApply(_state)) return;
    const std::string key = _scope.key;
    run([](MigrationRemapCoordinator& c) { c.previewSelected(); },
        [this, key] {
            if (!current(key) || _state.preview.is_null() || _state.error) return;
            QPointer<MigrationRemapPage> self(this);
            auto alive = _alive;
            // On the heap: a page closed while the dialog waits takes the dialog with it.
            QPointer<MigrationRemapPreviewDialog> dialog = new MigrationRemapPreviewDialog(
                _state.preview, [self, alive, key] { return *alive && self && self->_scope.key == key; }, this);
            _previewDialog = dialog;
            showDialog(*dialog);
            if (!*alive || !dialog) return;
            _previewDialog = nullptr;
            const std::optional<std::string> code = dialog->answer();
            dialog->deleteLater();
            if (!code || !current(key)) return;
            run([code = *code](MigrationRemapCoordinator& c) { c.apply(code); },
                [this] {
                    if (_state.error) return;
                    showAppNotification(this,
                                        LocalizationScope::text(remapPageTexts().applied).arg(_state.appliedCount).arg(_state.alreadyAppliedCount),
                                        AppNotificationType::success);
                });
        });
}

void MigrationRemapPage::exportReport() {
    if (!_coordinator || isBusy() || _state.run.is_null()) return;
    const std::string key = _scope.key;
    const auto& texts = remapPageTexts();

    // On the heap: a page closed while the dialog waits takes the dialog with it.
    QPointer<QDialog> formats = new QDialog(this);
    formats->setObjectName(QStringLiteral("migration-remap-format-dialog"));
    formats->setWindowTitle(LocalizationScope::text(texts.reportFormat));
    auto* layout = new QVBoxLayout(formats.data());
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    auto* title = new QLabel(LocalizationScope::text(texts.reportFormat), formats.data());
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    layout->addWidget(title);
    std::string chosen = "csv";
    AppSelectFieldOptions options;
    options.label = LocalizationScope::text(texts.reportFormat);
    options.labelAbove = true;
    AppSelectField<std::string>* select = nullptr;
    select = new AppSelectField<std::string>(
        std::move(options),
        {{"csv", LocalizationScope::text(texts.formatCsv)}, {"xlsx", LocalizationScope::text(texts.formatXlsx)}, {"pdf", LocalizationScope::text(texts.formatPdf)}}, chosen,
        [&chosen, &select](std::optional<std::string> value) {
            if (!value) return;
            chosen = *value;
            select->setValue(chosen);
        },
        formats.data());
    select->setObjectName(QStringLiteral("migration-remap-format"));
    layout->addWidget(select);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = remapPageButton(LocalizationScope::text(texts.cancel), "migration-remap-format-cancel", ButtonVariant::Text, true, formats.data());
    auto* save = remapPageButton(LocalizationScope::text(texts.saveReport), "migration-remap-format-save", ButtonVariant::Primary, true, formats.data());
    connect(cancel, &QPushButton::clicked, formats.data(), &QDialog::reject);
    connect(save, &QPushButton::clicked, formats.data(), &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    auto alive = _alive;
    showDialog(*formats);
    if (!*alive || !formats) return;
    const bool accepted = formats->result() == QDialog::Accepted;
    formats->deleteLater();
    if (!accepted || !current(key) || isBusy()) return;

    const QString extension = QStringLiteral(".") + QString::fromStdString(chosen);
    const auto path = chooseSavePath(this, _options.pickSavePath, LocalizationScope::text(texts.exportReport),
                                     QStringLiteral("shelvora-remap-report") + extension, extension);
    if (!*alive || !path || path->empty() || !current(key) || isBusy()) return;

    const AppLanguage language = remapPageLanguage();
    const std::vector<std::string> headers{std::string(texts.columnRecord),  std::string(texts.columnField),
                                           std::string(texts.columnSource),  std::string(texts.columnCurrent),
                                           std::string(texts.columnProposed), std::string(texts.columnStatus)};
    // Runs on the worker: plain texts only. One finding is one row in every format: its values,
    // and its status, "Applied" once an apply reached it.
    MigrationRemapCoordinator::RowBuilder rows = [language](const Json& item) {
        const auto& t = migrationRemapTexts(language);
        std::string record = remapPageMember(item, "label");
        if (record.empty()) record = remapPageMember(item, "source_key");
        const std::string status = remapPageMember(item, "outcome").empty() ? remapPageMember(item, "status") : "applied";
        return std::vector<std::string>{
            record,
            std::string(remapFieldText(language, remapPageMember(item, "field"))),
            MigrationRemapValuesTable::display(item.value("source_value", Json()), t).toStdString(),
            MigrationRemapValuesTable::display(item.value("current", Json()), t).toStdString(),
            MigrationRemapValuesTable::display(item.value("proposed", Json()), t).toStdString(),
            std::string(remapStatusText(language, status)),
        };
    };
    const std::string target = path->string();
    const std::string format = chosen;
    const std::string reportTitle(texts.exportReport);
    run([target, format, headers, rows, reportTitle](MigrationRemapCoordinator& c) {
            c.exportReport(target, format, headers, rows, reportTitle);
        },
        [this] {
            if (_state.error) return;
            showAppNotification(this, LocalizationScope::text(remapPageTexts().fileSaved), AppNotificationType::success);
        });
}

// --- Drawing ------------------------------------------------------------------------------------

void MigrationRemapPage::render() {
    const auto& texts = remapPageTexts();
    setLayoutDirection(remapPageLanguage() == AppLanguage::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
    // The kept review widgets leave the old body before it goes.
    _valuesTable->setParent(_reviewHost);
    _pager->setParent(_reviewHost);
    if (_body) {
        // Out of the page at once (lookups see only the new body), deleted once the event that
        // may come from one of its controls has finished.
        _column->removeWidget(_body);
        _body->hide();
        _body->setParent(nullptr);
        _body->deleteLater();
    }
    _body = new QWidget(_column->parentWidget());
    _body->setObjectName(QStringLiteral("migration-remap-body"));
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    _column->insertWidget(0, _body);

    auto* titleCard = makeSettingsCard(_body, "migration-remap-title-card");
    auto* titleRow = new QHBoxLayout(titleCard);
    titleRow->setContentsMargins(18, 14, 18, 14);
    titleRow->setSpacing(12);
    titleRow->addWidget(makeSettingsIconTile(titleCard, QStringLiteral("⇄"), 40));
    auto* title = new QLabel(LocalizationScope::text(LocalizationScope::current().migrationRemap_title()), titleCard);
    title->setObjectName(QStringLiteral("migration-remap-title"));
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    titleRow->addWidget(title, 1);
    column->addWidget(titleCard);

    const bool reviewing = _scope.canLoad() && !_state.run.is_null();
    _actionBar->setVisible(reviewing);
    if (reviewing) _actionBar->setState(_state);
    _actionBar->saveButton()->setEnabled(reviewing && migrationRemapCanApply(_state) && !isBusy());
    for (auto* shortcut : findChildren<QShortcut*>()) shortcut->setEnabled(reviewing && migrationRemapCanApply(_state) && !isBusy());

    if (!_scope.accessAllowed()) {
        auto* card = makeSettingsCard(_body, "migration-remap-admin-card");
        remapPageCardLayout(card)->addWidget(remapPageParagraph(LocalizationScope::text(texts.adminOnly), "migration-remap-admin-only", card));
        column->addWidget(card);
        return;
    }
    if (_scope.libraryId.empty()) {
        auto* card = makeSettingsCard(_body, "migration-remap-library-card");
        remapPageCardLayout(card)->addWidget(
            remapPageParagraph(LocalizationScope::text(texts.selectLibraryFirst), "migration-remap-select-library", card));
        column->addWidget(card);
        return;
    }
    buildMain(column, texts);
    buildHistory(column, texts);
    if (reviewing) buildReview(column, texts);
}

void MigrationRemapPage::buildMain(QVBoxLayout* column, const MigrationRemapTexts& texts) {
    auto* card = makeSettingsCard(_body, "migration-remap-main-card");
    auto* layout = remapPageCardLayout(card);
    const bool busy = isBusy();
    layout->addWidget(remapPageHeading(LocalizationScope::text(texts.historyHeading), "migration-remap-history-heading", card));
    layout->addWidget(remapPageParagraph(LocalizationScope::text(texts.historyText), "migration-remap-history-text", card));
    auto* check = remapPageButton(LocalizationScope::text(texts.historyHeading), "migration-remap-check-history", ButtonVariant::Secondary,
                              !busy, card);
    connect(check, &QPushButton::clicked, this, &MigrationRemapPage::load);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(check);
    checkRow->addStretch(1);
    layout->addLayout(checkRow);

    const Json& eligibility = _state.eligibility;
    if (!eligibility.is_object()) {
        const QString state = busy ? LocalizationScope::text(remapPhaseText(remapPageLanguage(), "loading")) : LocalizationScope::text(texts.historyFailed);
        layout->addWidget(remapPageParagraph(state, "migration-remap-history-state", card));
    } else if (remapPageFlag(eligibility, "eligible") ||
               !MigrationRemapCoordinator::maps(eligibility.value("transfer_jobs", Json())).empty()) {
        buildSource(layout, card, texts);
    } else {
        layout->addWidget(remapPageParagraph(LocalizationScope::text(texts.notEligible), "migration-remap-not-eligible", card));
    }
    if (_state.busy()) buildProgress(layout, card, texts);
    column->addWidget(card);
}

void MigrationRemapPage::buildSource(QVBoxLayout* layout, QWidget* card, const MigrationRemapTexts& texts) {
    const bool busy = isBusy();
    layout->addWidget(remapPageHeading(LocalizationScope::text(texts.sourceHeading), "migration-remap-source-heading", card));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* original = remapPageButton(LocalizationScope::text(texts.selectOriginal), "migration-remap-select-original", ButtonVariant::Primary,
                                 !busy, card);
    auto* prepared = remapPageButton(LocalizationScope::text(texts.selectPrepared), "migration-remap-select-prepared",
                                 ButtonVariant::Secondary, !busy, card);
    connect(original, &QPushButton::clicked, this, [this] { choose(true); });
    connect(prepared, &QPushButton::clicked, this, [this] { choose(false); });
    buttons->addWidget(original);
    buttons->addWidget(prepared);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    if (!_state.sourceHeader.is_object()) return;

    layout->addWidget(remapPageParagraph(QString::fromStdString(remapPageMember(_state.sourceHeader, "source_file_name")),
                                     "migration-remap-source-file", card));
    layout->addWidget(remapPageParagraph(LocalizationScope::text(texts.sourceReady), "migration-remap-source-ready", card));
    const bool recovery = remapPageFlag(_state.eligibility, "collection_field_recovery");
    if (recovery) layout->addWidget(remapPageParagraph(LocalizationScope::text(texts.recoveryHelp), "migration-remap-recovery-help", card));
    layout->addWidget(new MigrationRemapMappingReview(
        *_coordinator, _state, _mappingTab,
        [this](QString tab) {
            _mappingTab = std::move(tab);
            render();
        },
        [this](const Json& mapping, const std::string& column) {
            if (_coordinator && !isBusy()) _coordinator->chooseMapping(mapping, column);
        },
        card));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto* analyzeButton = remapPageButton(LocalizationScope::text(texts.analyze), "migration-remap-analyze", ButtonVariant::Primary, !busy, card);
    connect(analyzeButton, &QPushButton::clicked, this, [this] { analyze(false); });
    actions->addWidget(analyzeButton);
    if (recovery) {
        auto* recover = remapPageButton(LocalizationScope::text(texts.recover), "migration-remap-recover", ButtonVariant::Secondary, !busy, card);
        connect(recover, &QPushButton::clicked, this, [this] { analyze(true); });
        actions->addWidget(recover);
    }
    actions->addStretch(1);
    layout->addLayout(actions);
}

void MigrationRemapPage::buildProgress(QVBoxLayout* layout, QWidget* card, const MigrationRemapTexts& texts) {
    auto* box = new QFrame(card);
    box->setObjectName(QStringLiteral("migration-remap-progress"));
    auto* progress = new QVBoxLayout(box);
    progress->setContentsMargins(0, 8, 0, 0);
    progress->setSpacing(6);
    progress->addWidget(
        remapPageParagraph(LocalizationScope::text(remapPhaseText(remapPageLanguage(), _state.phase)), "migration-remap-phase", box));
    auto* bar = new QProgressBar(box);
    bar->setObjectName(QStringLiteral("migration-remap-progress-bar"));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    setRemapProgress(bar, _state);
    progress->addWidget(bar);
    progress->addWidget(remapPageParagraph(LocalizationScope::text(texts.progress).arg(_state.processed).arg(_state.recordCount),
                                       "migration-remap-progress-line", box));
    if (_state.phase == "staging" || _state.phase == "analyzing") {
        auto* stop = remapPageButton(LocalizationScope::text(texts.stopAnalysis), "migration-remap-stop", ButtonVariant::Secondary, true, box);
        connect(stop, &QPushButton::clicked, this, [this] {
            if (_coordinator) _coordinator->cancel();
        });
        auto* row = new QHBoxLayout;
        row->addWidget(stop);
        row->addStretch(1);
        progress->addLayout(row);
    }
    layout->addWidget(box);
}

void MigrationRemapPage::buildHistory(QVBoxLayout* column, const MigrationRemapTexts& texts) {
    const std::vector<Json> runs = remapPageRuns(_state);
    if (runs.empty()) return;
    auto* card = makeSettingsCard(_body, "migration-remap-history-card");
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(8);
    std::vector<AppSelectItem<std::string>> items;
    const std::size_t count = runs.size();
    for (std::size_t i = 0; i < count; ++i) {
        const QString label = QString::number(static_cast<long long>(count - i)) + QStringLiteral(". ") +
                              QString::fromStdString(remapPageMember(runs[i], "source_file_name"));
        items.push_back({remapPageMember(runs[i], "id"), label});
    }
    const std::string selectedId = remapPageMember(_state.run, "id");
    AppSelectFieldOptions options;
    options.label = LocalizationScope::text(texts.previousReviews);
    options.labelAbove = true;
    auto* select = new AppSelectField<std::string>(
        std::move(options), std::move(items), selectedId,
        [this](std::optional<std::string> id) {
            if (!id || isBusy()) return;
            for (const Json& run : remapPageRuns(_state)) {
                if (remapPageMember(run, "id") != *id) continue;
                this->run([run](MigrationRemapCoordinator& c) { c.selectRun(run); });
                return;
            }
        },
        card);
    select->setObjectName(QStringLiteral("migration-remap-previous-reviews"));
    select->setEnabled(!isBusy());
    row->addWidget(select, 1);
    auto* refreshButton = new QToolButton(card);
    refreshButton->setObjectName(QStringLiteral("migration-remap-refresh"));
    refreshButton->setIcon(ControlIcons::icon(ControlIcons::refresh(18, palette().color(QPalette::Text))));
    refreshButton->setToolTip(LocalizationScope::text(texts.refresh));
    refreshButton->setAccessibleName(LocalizationScope::text(texts.refresh));
    refreshButton->setEnabled(!isBusy());
    connect(refreshButton, &QToolButton::clicked, this, &MigrationRemapPage::refresh);
    row->addWidget(refreshButton, 0, Qt::AlignBottom);
    column->addWidget(card);
}

void MigrationRemapPage::buildReview(QVBoxLayout* column, const MigrationRemapTexts& texts) {
    const bool busy = isBusy();
    auto* card = makeSettingsCard(_body, "migration-remap-review-card");
    auto* layout = remapPageCardLayout(card);
    layout->addWidget(remapPageHeading(LocalizationScope::text(texts.reviewHeading), "migration-remap-review-heading", card));
    layout->addWidget(remapPageParagraph(LocalizationScope::text(texts.selectionHelp).arg(_state.selectableTotal), "migration-remap-guidance", card));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    auto* exportButton = remapPageButton(LocalizationScope::text(texts.exportReport), "migration-remap-export", ButtonVariant::Secondary, !busy, card);
    connect(exportButton, &QPushButton::clicked, this, &MigrationRemapPage::exportReport);
    auto* all = remapPageButton(LocalizationScope::text(texts.selectAllMatching).arg(_state.selectableTotal), "migration-remap-select-all-matching",
                            ButtonVariant::Secondary, !busy, card);
    connect(all, &QPushButton::clicked, this, [this] { run([](MigrationRemapCoordinator& c) { c.selectAllMatching(); }); });
    actions->addWidget(exportButton);
    actions->addWidget(all);
    actions->addStretch(1);
    layout->addLayout(actions);

    auto* filters = new QHBoxLayout;
    filters->setSpacing(12);
    auto* entity = new WorkspaceSectionTabs(
        LocalizationScope::text(texts.reviewHeading),
        {{QStringLiteral("collection"), LocalizationScope::text(texts.collection)}, {QStringLiteral("member"), LocalizationScope::text(texts.member)}},
        QString::fromStdString(_state.entity),
        [this](QString value) {
            const std::string chosen = value.toStdString();
            run([chosen](MigrationRemapCoordinator& c) { c.selectEntity(chosen); });
        },
        card);
    entity->setObjectName(QStringLiteral("migration-remap-entity-tabs"));
    entity->setEnabled(!busy);
    filters->addWidget(entity, 0, Qt::AlignBottom);
    std::vector<AppSelectItem<std::string>> categories;
    for (const char* status :
         {"", "equal", "baseline_unknown", "safe_change", "post_migration_edit", "missing_target", "blocked", "applied"}) {
        categories.push_back({status, LocalizationScope::text(remapStatusText(remapPageLanguage(), status))});
    }
    AppSelectFieldOptions options;
    options.label = LocalizationScope::text(texts.categories);
    options.labelAbove = true;
    auto* category = new AppSelectField<std::string>(
        std::move(options), std::move(categories), _state.status.value_or(""),
        [this](std::optional<std::string> value) {
            if (!value || isBusy()) return;
            const std::optional<std::string> status = value->empty() ? std::nullopt : value;
            run([status](MigrationRemapCoordinator& c) { c.findings(status, 1); });
        },
        card);
    category->setObjectName(QStringLiteral("migration-remap-categories"));
    category->setMinimumWidth(280);
    category->setEnabled(!busy);
    filters->addStretch(1);
    filters->addWidget(category);
    layout->addLayout(filters);

    _valuesTable->setRows(_state.items, reviewSelection(), busy);
    _valuesTable->setParent(card);
    layout->addWidget(_valuesTable);
    _valuesTable->show();
    if (_state.items.empty()) layout->addWidget(remapPageParagraph(LocalizationScope::text(texts.noFindings), "migration-remap-no-findings", card));
    static_cast<MigrationRemapPagination*>(_pager)->setState(_state);
    _pager->setParent(card);
    layout->addWidget(_pager);
    _pager->show();
    column->addWidget(card);
}

}  // namespace shelvora

#include "moc_migration_remap_page.cpp"
