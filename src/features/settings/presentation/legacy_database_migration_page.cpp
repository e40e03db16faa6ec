#include "features/settings/presentation/legacy_database_migration_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

#include "core/config/app_config.h"
#include "core/database/legacy_migration/legacy_canonical_transformer.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/member_type_service.h"
#include "core/localization/legacy_migration_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/typed_confirmation_dialog.h"
#include "features/settings/presentation/legacy_database_migration_cards.h"
#include "features/settings/presentation/legacy_migration_choice_cards.h"
#include "platform/below_normal_priority.h"
#include "platform/qt_image_codec.h"

namespace shelvora {
namespace {

using LocalizationScope::text;
using legacy_migration::LegacyMigrationArea;
using legacy_migration::LegacyMigrationPreview;
using legacy_migration::LegacyMigrationProgress;
using legacy_migration::LegacyMigrationRequest;
using legacy_migration::LegacyMigrationResult;
using legacy_migration::LegacyMigrationService;
using legacy_migration::LegacyMigrationSession;

constexpr const char* kMigrationPageSource = "LegacyDatabaseMigrationPage";
constexpr int kMigrationPageWidth = 960;
constexpr qint64 kProgressIntervalMs = 100;  // at most ten redraws a second
constexpr QRgb kMigrationInformationColour = 0xFF2563EB;

const LegacyMigrationTexts& migrationTexts() { return legacyMigrationTexts(LocalizationScope::current().language()); }

bool askMigrationQuestion(QWidget* parent, const QString& title, const QString& message, const QString& cancel,
                          const QString& confirm) {
    QMessageBox box(QMessageBox::Question, title, message, QMessageBox::NoButton, parent);
    QPushButton* no = box.addButton(cancel, QMessageBox::RejectRole);
    QPushButton* yes = box.addButton(confirm, QMessageBox::AcceptRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

// The production service: the local store, the installed copy tool and the full conversion.
LegacyMigrationService localMigrationService(const AppConfig& config) {
    legacy_migration::LegacyMigrationServiceOptions options;
    SqliteDatabase& store = SqliteDatabase::instance();
    options.database = &store;
    // Stamps, "today" and backup names follow the store's clock, as every other store write does.
    options.clock = &store.clock();
    options.mode = config.mode();
    options.transform = legacy_migration::canonicalLegacyTransform(
        legacy_migration::LegacyCanonicalTransformer(std::make_shared<QtImageCodec>(), store.clock()));
    return LegacyMigrationService(std::move(options));
}

// The action bar: one row at the end side where it is at least 840 wide, wrapping onto more lines
// narrower; its name says which, for the tests and the screenshots.
class LegacyMigrationActionBar final : public QWidget {
public:
    static constexpr int kSingleRowWidth = 840;
    explicit LegacyMigrationActionBar(QWidget* parent) : QWidget(parent) { nameForWidth(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        nameForWidth();
    }

private:
    void nameForWidth() {
        setObjectName(width() >= kSingleRowWidth ? QStringLiteral("legacyMigrationActionsSingleRow")
                                                 : QStringLiteral("legacyMigrationActionsWrapped"));
    }
};

QPushButton* actionButton(const QString& label, const char* name, bool enabled, QWidget* parent,
                          ButtonVariant variant = ButtonVariant::Primary) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(QLatin1String(name));
    button->setEnabled(enabled);
    if (variant != ButtonVariant::Primary) AppTheme::setButtonVariant(button, variant);
    return button;
}

}  // namespace

// Carries progress reports from the worker to the page: only the latest counts, and the page
// hears of it at most every 100 ms, queued on the UI thread.
struct LegacyDatabaseMigrationPage::ProgressRelay : std::enable_shared_from_this<ProgressRelay> {
    QPointer<LegacyDatabaseMigrationPage> page;
    std::mutex mutex;
    std::optional<LegacyMigrationProgress> latest;
    bool pending = false;
    QElapsedTimer sinceDelivery;  // UI thread only

    // Worker thread.
    void post(const LegacyMigrationProgress& progress) {
        {
            std::lock_guard lock(mutex);
            latest = progress;
            if (pending) return;
            pending = true;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self = shared_from_this()] { self->schedule(); }, Qt::QueuedConnection);
    }
    void schedule() {
        const qint64 wait = sinceDelivery.isValid() ? kProgressIntervalMs - sinceDelivery.elapsed() : 0;
        if (wait <= 0 || !page) {
            deliver();
            return;
        }
        QTimer::singleShot(static_cast<int>(wait), page, [self = shared_from_this()] { self->deliver(); });
    }
    void deliver() {
        auto progress = take();
        sinceDelivery.start();
        if (page && progress) page->showProgress(*progress);
    }
    std::optional<LegacyMigrationProgress> take() {
        std::lock_guard lock(mutex);
        pending = false;
        return latest;
    }
};

LegacyDatabaseMigrationPage::LegacyDatabaseMigrationPage(AppConfig& config, LegacyDatabaseMigrationPageOptions options,
                                                         QWidget* parent)
    : QWidget(parent),
      _config(config),
      _options(std::move(options)),
      _areas{LegacyMigrationArea::members,  LegacyMigrationArea::collection,  LegacyMigrationArea::circulation,
             LegacyMigrationArea::payments, LegacyMigrationArea::coverImages, LegacyMigrationArea::profileImages} {
    setObjectName(QStringLiteral("legacyDatabaseMigrationPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    outer->setSpacing(12);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("legacyMigrationTitle"));
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    header->addWidget(title, 1);
    _close = new QPushButton(this);
    _close->setObjectName(QStringLiteral("legacyMigrationClose"));
    AppTheme::setButtonVariant(_close, ButtonVariant::Text);
    connect(_close, &QPushButton::clicked, this, [this] {
        if (_busy) return;
        SupportLogger::action(kMigrationPageSource, "close");
        if (_options.onClose) _options.onClose();
    });
    header->addWidget(_close);
    outer->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    outer->addWidget(divider);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("legacyMigrationScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    render();
}

LegacyDatabaseMigrationPage::~LegacyDatabaseMigrationPage() {
    if (_relay) _relay->page = nullptr;
    discardInBackground();
}

void LegacyDatabaseMigrationPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

void LegacyDatabaseMigrationPage::keyPressEvent(QKeyEvent* event) {
    // Leaving mid-analysis would orphan the worker's files: Esc waits like the close button.
    if (event->key() == Qt::Key_Escape && _busy) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

LegacyMigrationService LegacyDatabaseMigrationPage::makeService() const {
    return _options.makeService ? _options.makeService() : localMigrationService(_config);
}

LegacyMigrationRequest LegacyDatabaseMigrationPage::request(bool withBackupLocation) const {
    LegacyMigrationRequest r;
    r.actorId = _config.currentUserKey();
    if (withBackupLocation) r.backupDirectory = _config.backupLocation().value_or("");
    r.libraryId = _config.activeLibraryId().value_or("main-library");
    r.tenantId = _config.tenantId().value_or("local-organization");
    r.mediaArchives.coverImagesZipPath = _coverImagesZipPath;
    r.mediaArchives.profileImagesZipPath = _profileImagesZipPath;
    r.selection.areas = _areas;
    if (_session) r.session = *_session;
    return r;
}

void LegacyDatabaseMigrationPage::render() {
    const auto& texts = migrationTexts();
    findChild<QLabel*>(QStringLiteral("legacyMigrationTitle"))->setText(text(texts.title));
    _close->setIcon(ControlIcons::icon(ControlIcons::close(18, palette().color(QPalette::Text))));
    _close->setToolTip(text(texts.close));
    _close->setAccessibleName(text(texts.close));
    _close->setEnabled(!_busy);

    auto* scroll = findChild<QScrollArea*>(QStringLiteral("legacyMigrationScroll"));
    _body = new QWidget;
    _body->setObjectName(QStringLiteral("legacyMigrationBody"));
    auto* centre = new QHBoxLayout(_body);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(_body);
    column->setMaximumWidth(kMigrationPageWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(14);
    centre->addStretch(1);
    centre->addWidget(column, 100);
    centre->addStretch(1);

    if (!_config.isAdmin()) {
        auto* refusal = new QLabel(text(texts.noPermission), column);
        refusal->setObjectName(QStringLiteral("legacyMigrationRefusal"));
        refusal->setWordWrap(true);
        layout->addWidget(refusal);
    } else if (_config.mode() != AppMode::Local) {
        auto* refusal = new QLabel(text(texts.localOnly), column);
        refusal->setObjectName(QStringLiteral("legacyMigrationRefusal"));
        refusal->setWordWrap(true);
        layout->addWidget(refusal);
    } else {
        buildMigrationList(layout, texts);
    }
    layout->addStretch(1);
    scroll->setWidget(_body);  // deletes the previous body
}

void LegacyDatabaseMigrationPage::buildMigrationList(QVBoxLayout* layout, const LegacyMigrationTexts& texts) {
    QWidget* column = layout->parentWidget();
    const bool cardsEnabled = !_busy && !_result;
    if (!_session) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* select = new QPushButton(text(texts.selectDatabase), column);
        select->setObjectName(QStringLiteral("legacyMigrationSelectDatabase"));
        select->setEnabled(!_busy);
        connect(select, &QPushButton::clicked, this, &LegacyDatabaseMigrationPage::pickAndAnalyze);
        row->addWidget(select);
        layout->addLayout(row);
    }
    auto* selection = new LegacyMigrationSelectionCard(texts, _areas, cardsEnabled, column);
    connect(selection, &LegacyMigrationSelectionCard::areaChanged, this, &LegacyDatabaseMigrationPage::changeArea,
            Qt::QueuedConnection);  // the handler redraws, which deletes the card
    layout->addWidget(selection);
    auto* archives = new LegacyMigrationArchiveCard(texts, _coverImagesZipPath, _profileImagesZipPath, cardsEnabled, column);
    connect(archives, &LegacyMigrationArchiveCard::pickRequested, this, &LegacyDatabaseMigrationPage::pickImagesZip);
    connect(archives, &LegacyMigrationArchiveCard::clearRequested, this, &LegacyDatabaseMigrationPage::clearImagesZip);
    layout->addWidget(archives);

    if (_progress && _busy) layout->addWidget(new LegacyMigrationProgressSection(texts, *_progress, column));
    if (_error) {
        QString message = text(texts.failure);
        if (_progress) message += QLatin1Char('\n') + text(legacyMigrationStageLabel(texts, _progress->stage));
        auto* notice = new LegacyMigrationNotice(QStringLiteral("legacyMigrationFailure"), AppColors::error, message, column);
        layout->addWidget(notice);
    }
    if (_result) {
        layout->addWidget(new LegacyMigrationResultCard(texts, *_result, column));
    } else if (_session) {
        layout->addWidget(new LegacyMigrationSessionCard(texts, *_session, _preview, _busy, column));
    } else {
        auto* notice = new LegacyMigrationNotice(QStringLiteral("legacyMigrationInformation"), kMigrationInformationColour,
                                                 text(texts.neverModified), column);
        layout->addWidget(notice);
    }

    auto* bar = new LegacyMigrationActionBar(column);
    auto* actions = new FlowLayout(bar, 8, 8);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setEndAligned(true);
    addActions(actions, bar, texts);
    layout->addWidget(bar);
}

void LegacyDatabaseMigrationPage::addActions(QLayout* actions, QWidget* column, const LegacyMigrationTexts& texts) {
    const bool canRun = _session && _session->canMigrate() && legacy_migration::LegacyMigrationSelection{_areas}.isValid() && !_busy;
    if (_session && !_busy) {
        auto* another = actionButton(text(texts.chooseAnotherFile), "legacyMigrationChooseAnother", true, column,
                                     ButtonVariant::Secondary);
        connect(another, &QPushButton::clicked, this, &LegacyDatabaseMigrationPage::discard);
        actions->addWidget(another);
    }
    if (_session && !_result) {
        const bool fresh = _preview && _preview->targetIsFresh && _preview->blockingCount == 0;
        auto* migrate = actionButton(text(texts.migrate), "legacyMigrationMigrate", canRun && fresh, column);
        connect(migrate, &QPushButton::clicked, this, &LegacyDatabaseMigrationPage::migrate);
        actions->addWidget(migrate);
    }
    if (_session && !_busy) {
        auto* exportButton = actionButton(text(texts.exportReport), "legacyMigrationExport", true, column,
                                          ButtonVariant::Secondary);
        connect(exportButton, &QPushButton::clicked, this, &LegacyDatabaseMigrationPage::exportReport);
        actions->addWidget(exportButton);
    }
    if (_result) {
        auto* complete = actionButton(text(texts.complete), "legacyMigrationComplete", !_busy, column);
        connect(complete, &QPushButton::clicked, this, &LegacyDatabaseMigrationPage::completeMigration);
        actions->addWidget(complete);
        QTimer::singleShot(0, complete, [complete] { complete->setFocus(Qt::OtherFocusReason); });
    }
    if (_error && _sourcePath && !_busy) {
        auto* retry = actionButton(text(texts.retry), "legacyMigrationRetry", true, column);
        connect(retry, &QPushButton::clicked, this, &LegacyDatabaseMigrationPage::retry);
        actions->addWidget(retry);
    } else if (_session && !_result && _preview && !_preview->targetIsFresh) {
        if (_preview->report.value("reconciliation_available", false) == true) {
            auto* reconcile = actionButton(text(texts.reconcile), "legacyMigrationReconcile", canRun, column);
            connect(reconcile, &QPushButton::clicked, this, &LegacyDatabaseMigrationPage::reconcileMigration);
            actions->addWidget(reconcile);
        } else {
            auto* merge = actionButton(text(texts.merge), "legacyMigrationMerge", canRun, column, ButtonVariant::Secondary);
            connect(merge, &QPushButton::clicked, this, &LegacyDatabaseMigrationPage::mergeAndMigrate);
            actions->addWidget(merge);
            auto* replace = actionButton(text(texts.replace), "legacyMigrationReplace", canRun, column, ButtonVariant::Error);
            connect(replace, &QPushButton::clicked, this, &LegacyDatabaseMigrationPage::replaceAndMigrate);
            actions->addWidget(replace);
        }
    }
}

void LegacyDatabaseMigrationPage::pickAndAnalyze() {
    if (_busy) return;
    QPointer<LegacyDatabaseMigrationPage> self(this);
    // The file is not read here: the copy tool is the only one to open it.
    const auto path = chooseOpenPath(this, _options.pickFile, text(migrationTexts().selectDatabase),
                                     QStringLiteral(".sl3 .sqlite .db"));
    if (!self || !path) return;
    analyzePath(path->string());
}

void LegacyDatabaseMigrationPage::analyzePath(const std::string& path) {
    _busy = true;
    _error.reset();
    _sourcePath = path;
    _session.reset();
    _preview.reset();
    _result.reset();
    _progress.reset();
    if (_relay) _relay->page = nullptr;
    _relay = std::make_shared<ProgressRelay>();
    _relay->page = this;
    render();
    SupportLogger::action(kMigrationPageSource, "analyze");
    auto relay = _relay;
    auto service = std::make_shared<LegacyMigrationService>(makeService());
    runInBackground(
        this,
        [service, path, relay] {
            // Below the interface's priority, as the preview and the migration: on a busy machine
            // the page's redraws come first.
            return platform::runBelowNormalPriority([&] {
                return service->analyze(path,
                                        [relay](const LegacyMigrationProgress& progress) { relay->post(progress); });
            });
        },
        [this, relay](LegacyMigrationSession session) {
            if (auto last = relay->take()) _progress = std::move(last);
            _session = std::move(session);
            _busy = false;
            if (_session->canMigrate()) {
                previewInBackground(true);
                return;
            }
            render();
        },
        [this, relay](std::exception_ptr failure) {
            if (auto last = relay->take()) _progress = std::move(last);
            _error = describeFailure(failure);
            _busy = false;
            render();
        });
}

void LegacyDatabaseMigrationPage::showProgress(const LegacyMigrationProgress& progress) {
    if (!_busy) return;
    _progress = progress;
    // Reports come every 100 ms through a long run: the section already on screen takes each one
    // in place, since rebuilding the whole body each time kept the UI thread busy for tens of ms.
    auto* section = _body ? _body->findChild<LegacyMigrationProgressSection*>() : nullptr;
    if (section) {
        section->setProgress(migrationTexts(), progress);
        return;
    }
    render();
}

void LegacyDatabaseMigrationPage::pickImagesZip(LegacyMigrationArea area) {
    if (_busy || _result) return;
    QPointer<LegacyDatabaseMigrationPage> self(this);
    const auto& texts = migrationTexts();
    const auto path = chooseOpenPath(
        this, _options.pickFile,
        text(area == LegacyMigrationArea::coverImages ? texts.coverImagesZip : texts.profileImagesZip),
        QStringLiteral(".zip"));
    if (!self || !path) return;
    (area == LegacyMigrationArea::coverImages ? _coverImagesZipPath : _profileImagesZipPath) = path->string();
    _areas = legacyAreasAfterChange(_areas, area, true);
    _preview.reset();
    _error.reset();
    render();
    refreshPreview();
}

void LegacyDatabaseMigrationPage::clearImagesZip(LegacyMigrationArea area) {
    if (_busy || _result) return;
    (area == LegacyMigrationArea::coverImages ? _coverImagesZipPath : _profileImagesZipPath).reset();
    _preview.reset();
    _error.reset();
    render();
    refreshPreview();
}

void LegacyDatabaseMigrationPage::discard() {
    if (_busy || !_session) return;
    _busy = true;
    render();
    auto service = std::make_shared<LegacyMigrationService>(makeService());
    runInBackground(
        this, [service, session = *_session] { service->discard(session); },
        [this] {
            _busy = false;
            _session.reset();
            _preview.reset();
            _result.reset();
            _progress.reset();
            _error.reset();
            _sourcePath.reset();
            _coverImagesZipPath.reset();
            _profileImagesZipPath.reset();
            render();
        },
        [this](std::exception_ptr failure) {
            // The working files stay; the page keeps the analysis it shows.
            SupportLogger::error(kMigrationPageSource, "discardFailed", failureDetail(failure));
            _busy = false;
            render();
        });
}

void LegacyDatabaseMigrationPage::retry() {
    if (_busy || !_sourcePath) return;
    discardInBackground();
    _session.reset();
    _result.reset();
    analyzePath(*_sourcePath);
}

void LegacyDatabaseMigrationPage::discardInBackground() {
    // After a result the service has already removed the working folder.
    if (!_session || _result) return;
    // Not on the UI thread, and not tied to this page: it may be closing.
    auto service = std::make_shared<LegacyMigrationService>(makeService());
    runInBackground(
        QCoreApplication::instance(), [service, session = *_session] { service->discard(session); }, [] {},
        [](std::exception_ptr failure) { SupportLogger::error(kMigrationPageSource, "discardFailed", failureDetail(failure)); });
}

void LegacyDatabaseMigrationPage::changeArea(LegacyMigrationArea area, bool selected) {
    if (_busy || _result) return;
    _areas = legacyAreasAfterChange(_areas, area, selected);
    // An archive of an area no longer chosen would be staged for nothing.
    if (!_areas.count(LegacyMigrationArea::coverImages)) _coverImagesZipPath.reset();
    if (!_areas.count(LegacyMigrationArea::profileImages)) _profileImagesZipPath.reset();
    _preview.reset();
    _error.reset();
    render();
    refreshPreview();
}

void LegacyDatabaseMigrationPage::refreshPreview() {
    if (!_session || !legacy_migration::LegacyMigrationSelection{_areas}.isValid() || _busy || _result) return;
    previewInBackground(false);
}

void LegacyDatabaseMigrationPage::previewInBackground(bool prepareMemberTypes) {
    _busy = true;
    render();
    auto wanted = request(false);
    auto relay = _relay;
    if (relay) wanted.onProgress = [relay](const LegacyMigrationProgress& progress) { relay->post(progress); };
    std::function<void(const std::string&)> prepare;
    if (prepareMemberTypes) {
        prepare = _options.prepareMemberTypes;
        if (!prepare) {
            auto* backend = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
            auto types = backend ? backend->memberTypes() : nullptr;
            // Its answer is not needed: asking creates the built-in member types that are missing.
            if (types) prepare = [types](const std::string& tenantId) { types->getMemberTypes(tenantId); };
        }
    }
    auto service = std::make_shared<LegacyMigrationService>(makeService());
    runInBackground(
        this,
        [service, wanted, prepare] {
            if (prepare) prepare(wanted.tenantId);
            return platform::runBelowNormalPriority([&] { return service->preview(wanted); });
        },
        [this](LegacyMigrationPreview preview) {
            _preview = std::move(preview);
            _busy = false;
            render();
        },
        [this](std::exception_ptr failure) {
            _error = describeFailure(failure);
            _busy = false;
            render();
        });
}

bool LegacyDatabaseMigrationPage::ask(const QString& title, const QString& message, const QString& confirm) {
    const QString cancel = text(migrationTexts().cancel);
    return _options.confirm ? _options.confirm(this, title, message, cancel, confirm)
                            : askMigrationQuestion(this, title, message, cancel, confirm);
}

void LegacyDatabaseMigrationPage::migrate() {
    if (!_session || !_session->canMigrate() || !_preview || !_preview->targetIsFresh || _preview->blockingCount != 0 ||
        _busy)
        return;
    QPointer<LegacyDatabaseMigrationPage> self(this);
    const auto& texts = migrationTexts();
    if (!ask(text(texts.startTitle), text(texts.startText), text(texts.startMigration)) || !self) return;
    runMigration(Run::migrate);
}

void LegacyDatabaseMigrationPage::mergeAndMigrate() {
    if (!_session || !_session->canMigrate() || !_preview || _preview->targetIsFresh || _busy) return;
    runMigration(Run::merge);
}

void LegacyDatabaseMigrationPage::replaceAndMigrate() {
    if (!_session || !_session->canMigrate() || !_preview || _preview->targetIsFresh || _busy) return;
    QPointer<LegacyDatabaseMigrationPage> self(this);
    const auto& texts = migrationTexts();
    // Six digits from the system's secure source, so the code cannot be typed from habit.
    const QString code = QString::number(QRandomGenerator::system()->bounded(100000, 1000000));
    TypedConfirmationTexts question{text(texts.replaceTitle),
                                    text(texts.replaceText) + QStringLiteral("\n\n") + text(texts.typeCode).arg(code),
                                    code, text(texts.replace), text(texts.cancel), text(texts.confirmationCode)};
    const bool confirmed = _options.confirmCode ? _options.confirmCode(this, question)
                                                : TypedConfirmationDialog::ask(this, question);
    if (!confirmed || !self) return;
    runMigration(Run::replace);
}

void LegacyDatabaseMigrationPage::reconcileMigration() {
    if (!_session || !_session->canMigrate() || !_preview ||
        _preview->report.value("reconciliation_available", false) != true || _busy)
        return;
    QPointer<LegacyDatabaseMigrationPage> self(this);
    const auto& texts = migrationTexts();
    if (!ask(text(texts.reconcileTitle), text(texts.reconcileText), text(texts.reconcile)) || !self) return;
    runMigration(Run::reconcile);
}

void LegacyDatabaseMigrationPage::runMigration(Run run) {
    _busy = true;
    _error.reset();
    if (_relay) _relay->page = nullptr;
    _relay = std::make_shared<ProgressRelay>();
    _relay->page = this;
    render();
    static constexpr const char* kEvents[] = {"migrate", "mergeAndMigrate", "replaceAndMigrate", "reconcileMigration"};
    SupportLogger::action(kMigrationPageSource, kEvents[static_cast<int>(run)]);
    auto wanted = request(true);
    auto relay = _relay;
    wanted.onProgress = [relay](const LegacyMigrationProgress& progress) { relay->post(progress); };
    auto service = std::make_shared<LegacyMigrationService>(makeService());
    runInBackground(
        this,
        [service, wanted, run] {
            return platform::runBelowNormalPriority([&] {
                switch (run) {
                    case Run::merge: return service->mergeExistingDataAndMigrate(wanted);
                    case Run::replace: return service->replaceExistingDataAndMigrate(wanted);
                    case Run::reconcile: return service->reconcileCompletedMigration(wanted);
                    case Run::migrate: break;
                }
                return service->migrate(wanted);
            });
        },
        [this, relay](LegacyMigrationResult result) {
            if (auto last = relay->take()) _progress = std::move(last);
            _result = std::move(result);
            _busy = false;
            render();
        },
        [this, relay](std::exception_ptr failure) {
            if (auto last = relay->take()) _progress = std::move(last);
            _error = describeFailure(failure);
            _busy = false;
            render();
        });
}

void LegacyDatabaseMigrationPage::exportReport() {
    if (_busy || !_session) return;
    const legacy_migration::Json report = _result    ? _result->report
                                          : _preview ? _preview->report
                                                     : _session->publicSummary();
    const std::string runId = !_session->runId.empty() ? _session->runId : (_result ? _result->runId : std::string());
    QPointer<LegacyDatabaseMigrationPage> self(this);
    const auto& texts = migrationTexts();
    const auto path = chooseSavePath(this, _options.pickSavePath, text(texts.exportReport),
                                     QStringLiteral("shelvora-migration-%1.json").arg(QString::fromStdString(runId)),
                                     QStringLiteral(".json"));
    if (!self || !path) return;
    auto service = std::make_shared<LegacyMigrationService>(makeService());
    runInBackground(
        this, [service, report, file = path->string()] { service->exportReport(report, file); },
        [this] { SnackBar::showMessage(this, text(migrationTexts().exported)); },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kMigrationPageSource, "exportReportFailed", failureDetail(failure));
            SnackBar::showMessage(this, text(migrationTexts().exportFailed));
        });
}

void LegacyDatabaseMigrationPage::completeMigration() {
    if (!_result || _busy) return;
    SupportLogger::action(kMigrationPageSource, "completeMigration");
    if (_options.onComplete) _options.onComplete();
}

}  // namespace shelvora

#include "moc_legacy_database_migration_page.cpp"
