#include "features/settings/presentation/legacy_database_migration_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <mutex>

#include "core/config/app_config.h"
#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/localization/legacy_migration_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "features/settings/presentation/legacy_database_migration_cards.h"

namespace shelvora {
namespace {

using LocalizationScope::text;
using legacy_migration::LegacyMigrationArea;
using legacy_migration::LegacyMigrationProgress;
using legacy_migration::LegacyMigrationService;
using legacy_migration::LegacyMigrationSession;

constexpr const char* kMigrationPageSource = "LegacyDatabaseMigrationPage";
constexpr int kMigrationPageWidth = 960;
constexpr qint64 kProgressIntervalMs = 100;  // at most ten redraws a second
constexpr QRgb kMigrationInformationColour = 0xFF2563EB;

const LegacyMigrationTexts& migrationTexts() { return legacyMigrationTexts(LocalizationScope::current().language()); }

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
    : QWidget(parent), _config(config), _options(std::move(options)) {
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
    return _options.makeService ? _options.makeService() : LegacyMigrationService();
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
    auto* archives = new LegacyMigrationArchiveCard(texts, _coverImagesZipPath, _profileImagesZipPath, !_busy, column);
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
    if (_session) {
        layout->addWidget(new LegacyMigrationSessionCard(texts, *_session, column));
    } else {
        auto* notice = new LegacyMigrationNotice(QStringLiteral("legacyMigrationInformation"), kMigrationInformationColour,
                                                 text(texts.neverModified), column);
        layout->addWidget(notice);
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    if (_session && !_busy) {
        auto* another = new QPushButton(text(texts.chooseAnotherFile), column);
        another->setObjectName(QStringLiteral("legacyMigrationChooseAnother"));
        AppTheme::setButtonVariant(another, ButtonVariant::Secondary);
        connect(another, &QPushButton::clicked, this, &LegacyDatabaseMigrationPage::discard);
        actions->addWidget(another);
    }
    if (_error && _sourcePath && !_busy) {
        auto* retry = new QPushButton(text(texts.retry), column);
        retry->setObjectName(QStringLiteral("legacyMigrationRetry"));
        connect(retry, &QPushButton::clicked, this, &LegacyDatabaseMigrationPage::retry);
        actions->addWidget(retry);
    }
    layout->addLayout(actions);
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
            return service->analyze(path, [relay](const LegacyMigrationProgress& progress) { relay->post(progress); });
        },
        [this, relay](LegacyMigrationSession session) {
            if (auto last = relay->take()) _progress = std::move(last);
            _session = std::move(session);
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

void LegacyDatabaseMigrationPage::showProgress(const LegacyMigrationProgress& progress) {
    if (!_busy) return;
    _progress = progress;
    render();
}

void LegacyDatabaseMigrationPage::pickImagesZip(LegacyMigrationArea area) {
    if (_busy) return;
    QPointer<LegacyDatabaseMigrationPage> self(this);
    const auto& texts = migrationTexts();
    const auto path = chooseOpenPath(
        this, _options.pickFile,
        text(area == LegacyMigrationArea::coverImages ? texts.coverImagesZip : texts.profileImagesZip),
        QStringLiteral(".zip"));
    if (!self || !path) return;
    (area == LegacyMigrationArea::coverImages ? _coverImagesZipPath : _profileImagesZipPath) = path->string();
    _error.reset();
    render();
}

void LegacyDatabaseMigrationPage::clearImagesZip(LegacyMigrationArea area) {
    if (_busy) return;
    (area == LegacyMigrationArea::coverImages ? _coverImagesZipPath : _profileImagesZipPath).reset();
    _error.reset();
    render();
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
            _progress.reset();
            _error.reset();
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
    analyzePath(*_sourcePath);
}

void LegacyDatabaseMigrationPage::discardInBackground() {
    if (!_session) return;
    // Not on the UI thread, and not tied to this page: it may be closing.
    auto service = std::make_shared<LegacyMigrationService>(makeService());
    runInBackground(
        QCoreApplication::instance(), [service, session = *_session] { service->discard(session); }, [] {},
        [](std::exception_ptr failure) { SupportLogger::error(kMigrationPageSource, "discardFailed", failureDetail(failure)); });
}

}  // namespace shelvora

#include "moc_legacy_database_migration_page.cpp"
