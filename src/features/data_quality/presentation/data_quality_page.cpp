#include "features/data_quality/presentation/data_quality_page.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/config/app_config.h"
#include "core/localization/data_quality_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/title_actions_placement.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/data_quality/data/data_quality_repository.h"
#include "features/data_quality/domain/quality_page_rules.h"
#include "core/domain/data_quality/quality_rules.h"
#include "features/data_quality/domain/quality_texts.h"
#include "features/data_quality/presentation/quality_finding_dialog.h"
#include "features/data_quality/presentation/quality_pagination.h"
#include "features/settings/presentation/settings_page_parts.h"

namespace shelvora {
namespace {

using Json = DataQualityPage::Json;

// Below this width the header's actions go under the title.
constexpr int kQualityHeaderOneLineWidth = 700;

AppLanguage qualityPageLanguage() { return LocalizationScope::current().language(); }
const DataQualityTexts& qualityPageTexts() { return dataQualityTexts(qualityPageLanguage()); }
QString qualityPageText(std::string_view text) { return LocalizationScope::text(text); }
QString qualityPageText(const std::string& text) { return QString::fromStdString(text); }

void clearQualityCards(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

QString qualityPillStyle(const std::string& status) {
    QRgb colour = AppColors::brandTeal;
    if (status == "failed") colour = 0xFFDC2626;
    if (status == "cancelled") colour = 0xFFB45309;
    if (status == "running") colour = 0xFF2563EB;
    const QColor c = QColor::fromRgba(colour);
    return QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 0.12); border-radius: 11px; padding: 3px 10px; "
                          "font-weight: 600; }")
        .arg(c.name())
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue());
}

}  // namespace

DataQualityPage::DataQualityPage(AppConfig& config, DataQualityPageOptions options, QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)) {
    setObjectName(QStringLiteral("data-quality-page"));
    build();
    auto* notifier = new AppConfigNotifier(_config, this);
    connect(notifier, &AppConfigNotifier::changed, this, &DataQualityPage::scopeCheck);
    scopeCheck();
}

DataQualityPage::~DataQualityPage() {
    // Ends every run and load still in flight.
    ++_generation;
    ++_loadRequest;
    *_alive = false;
}

std::string DataQualityPage::signature() const {
    QualityScopeInputs inputs;
    inputs.userKey = _config.currentUserKey();
    inputs.mode = _config.mode() == AppMode::Cloud ? "cloud" : "local";
    // The organization the repository works in: local mode always uses the local organization,
    // so the header filling in the configured one at start does not reset a run.
    inputs.tenantId = _config.mode() == AppMode::Cloud ? _config.tenantId().value_or("") : "local-organization";
    inputs.libraryId = _config.activeLibraryId().value_or("");
    inputs.membersView = _config.hasPermission("members.view");
    inputs.collectionsView = _config.hasPermission("collections.view");
    inputs.membersUpdate = _config.hasPermission("members.update");
    inputs.collectionsUpdate = _config.hasPermission("collections.update");
    return qualityScopeSignature(inputs);
}

std::shared_ptr<DataQualityRepository> DataQualityPage::makeRepository() const {
    if (_options.repository) return _options.repository();
    return std::make_shared<DataQualityRepository>(_config);
}

void DataQualityPage::scopeCheck() {
    const std::string now = signature();
    if (_scopeSignature == now) return;
    _scopeSignature = now;
    ++_generation;
    ++_loadRequest;
    _scan.reset();
    _items.clear();
    _page = 1;
    _total = 0;
    _running = false;
    _stopRequested = false;
    _loading = false;
    _loadFailed = false;
    _repository = makeRepository();
    render();
}

void DataQualityPage::runChecks(bool resume) {
    if (_running) return;
    if (resume && !(_scan && qualityText(*_scan, "status") == "running")) return;
    const std::uint64_t generation = _generation;
    _running = true;
    _stopRequested = false;
    _loadFailed = false;
    render();
    if (resume) {
        step(generation);
        return;
    }
    auto repository = _repository;
    runInBackground(
        this, [repository] { return repository->start(); },
        [this, generation](Json answer) {
            if (!current(generation)) return;
            _scan = answer.contains("scan") && answer["scan"].is_object() ? answer["scan"] : Json::object();
            _items.clear();
            _page = 1;
            _total = 0;
            render();
            step(generation);
        },
        [this, generation](std::exception_ptr) { finishRun(generation, true); });
}

// One call of the run loop: cancel once Stop was pressed, else process; the next call follows
// after the event loop has had a turn, so the screen repaints and Stop can be pressed.
void DataQualityPage::step(std::uint64_t generation) {
    if (!current(generation)) return;
    if (!_scan || qualityText(*_scan, "status") != "running") {
        finishRun(generation, false);
        return;
    }
    auto repository = _repository;
    const std::string id = qualityText(*_scan, "id");
    const bool cancel = _stopRequested;
    runInBackground(
        this, [repository, id, cancel] { return cancel ? repository->cancel(id) : repository->process(id); },
        [this, generation](Json answer) {
            if (!current(generation)) return;
            if (answer.contains("scan") && answer["scan"].is_object()) _scan = answer["scan"];
            render();
            QPointer<DataQualityPage> self(this);
            QTimer::singleShot(0, this, [self, generation] {
                if (self) self->step(generation);
            });
        },
        [this, generation](std::exception_ptr) { finishRun(generation, true); });
}

void DataQualityPage::finishRun(std::uint64_t generation, bool failed) {
    if (!current(generation)) return;
    if (failed) _loadFailed = true;
    _running = false;
    _stopRequested = false;
    render();
    if (!failed) load();
}

void DataQualityPage::stop() {
    if (!_running || _stopRequested) return;
    _stopRequested = true;
    render();
}

void DataQualityPage::load() {
    if (!_scan) return;
    const std::uint64_t generation = _generation;
    const std::uint64_t request = ++_loadRequest;
    _loading = true;
    _loadFailed = false;
    render();
    auto repository = _repository;
    const std::string id = qualityText(*_scan, "id");
    const auto category = _category;
    const long long page = _page;
    auto applies = [this, generation, request] { return current(generation) && request == _loadRequest; };
    runInBackground(
        this, [repository, id, category, page] { return repository->findings(id, category, page); },
        [this, applies](Json answer) {
            if (!applies()) return;
            _items = qualityPageItems(answer);
            _total = qualityInteger(answer, "total");
            _loading = false;
            render();
        },
        [this, applies](std::exception_ptr) {
            if (!applies()) return;
            _loadFailed = true;
            _loading = false;
            render();
        });
}

void DataQualityPage::chooseCategory(const std::optional<std::string>& category) {
    _category = category && !category->empty() ? category : std::nullopt;
    _page = 1;
    render();
    load();
}

void DataQualityPage::goToPage(long long page) {
    _page = std::max<long long>(page, 1);
    render();
    load();
}

void DataQualityPage::review(const Json& finding) {
    if (!_scan) return;
    const std::uint64_t generation = _generation;
    QPointer<QualityFindingDialog> dialog = new QualityFindingDialog(
        _config, _repository, qualityText(*_scan, "id"), finding, _scopeSignature.value_or(""),
        [this] { return signature(); }, this);
    const auto alive = _alive;
    if (_options.runDialog) {
        _options.runDialog(*dialog);
    } else {
        dialog->exec();
    }
    if (!*alive || !dialog) return;
    const std::optional<QualityRecordChoice> choice = dialog->choice();
    dialog->deleteLater();
    if (!current(generation) || !choice) return;
    if (_options.openRecord) _options.openRecord(choice->entity, choice->edit == true);
}

void DataQualityPage::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MainPageHeaderOptions header;
    header.onBack = _options.onBack;
    header.library = _options.library;
    outer->addWidget(new MainPageHeader(_config, std::move(header), this));

    auto [scroll, content, column] = makeSettingsScrollingColumn(this, 16);
    outer->addWidget(scroll, 1);

    // Header card: title and status, then the actions (beside the title when there is room).
    _headerCard = makeSettingsCard(content, "quality-header");
    _headerLayout = new QVBoxLayout(_headerCard);
    _headerLayout->setContentsMargins(18, 14, 18, 14);
    _headerLayout->setSpacing(10);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    _titleRow = new QWidget(_headerCard);
    auto* titleLayout = new QHBoxLayout(_titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(10);
    _titleIcon = makeSettingsIconTile(_titleRow, QStringLiteral("✓"), 40);
    _title = new QLabel(_titleRow);
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    _title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    _pill = new QLabel(_titleRow);
    _pill->setObjectName(QStringLiteral("quality-status"));
    titleLayout->addWidget(_titleIcon);
    titleLayout->addWidget(_title);
    titleLayout->addWidget(_pill);
    titleLayout->addStretch(1);
    _actionsRow = new QWidget(_headerCard);
    auto* actions = new QHBoxLayout(_actionsRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    actions->addStretch(1);
    _stop = new QPushButton(_actionsRow);
    _stop->setObjectName(QStringLiteral("quality-stop"));
    AppTheme::setButtonVariant(_stop, ButtonVariant::Secondary);
    _resume = new QPushButton(_actionsRow);
    _resume->setObjectName(QStringLiteral("quality-resume"));
    AppTheme::setButtonVariant(_resume, ButtonVariant::Secondary);
    _run = new QPushButton(_actionsRow);
    _run->setObjectName(QStringLiteral("quality-run"));
    for (QPushButton* button : {_stop, _resume, _run}) {
        button->setMinimumHeight(38);
        button->setCursor(Qt::PointingHandCursor);
        actions->addWidget(button);
    }
    connect(_stop, &QPushButton::clicked, this, &DataQualityPage::stop);
    connect(_resume, &QPushButton::clicked, this, [this] { runChecks(true); });
    connect(_run, &QPushButton::clicked, this, [this] { runChecks(false); });
    line->addWidget(_titleRow, 1);
    line->addWidget(_actionsRow);
    _headerLayout->addLayout(line);
    _headerCard->installEventFilter(this);
    column->addWidget(_headerCard);

    _body = new QStackedWidget(content);
    _message = new QLabel(_body);
    _message->setObjectName(QStringLiteral("quality-message"));
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _message->setMinimumHeight(160);
    _body->addWidget(_message);

    auto* main = new QWidget(_body);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(12);
    _note = new QLabel(main);
    _note->setWordWrap(true);
    AppTheme::setTextRole(_note, TextRole::BodyMedium);
    mainLayout->addWidget(_note);
    _progressText = new QLabel(main);
    _progressText->setObjectName(QStringLiteral("quality-progress"));
    mainLayout->addWidget(_progressText);
    _progress = new QProgressBar(main);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(6);
    mainLayout->addWidget(_progress);
    _observed = new QLabel(main);
    AppTheme::setTextRole(_observed, TextRole::BodyMedium);
    mainLayout->addWidget(_observed);

    auto* filterRow = new QHBoxLayout;
    filterRow->setSpacing(12);
    AppSelectFieldOptions filterOptions;
    filterOptions.label = qualityPageText(qualityPageTexts().filterLabel);
    filterOptions.labelAbove = true;
    _filter = new AppSelectField<std::string>(std::move(filterOptions), {}, std::string(),
                                              [this](std::optional<std::string> value) { chooseCategory(value); }, main);
    _filter->setObjectName(QStringLiteral("quality-filter"));
    _filter->setMinimumWidth(320);
    _refresh = new QPushButton(main);
    _refresh->setObjectName(QStringLiteral("quality-refresh"));
    AppTheme::setButtonVariant(_refresh, ButtonVariant::Secondary);
    _refresh->setMinimumHeight(32);
    connect(_refresh, &QPushButton::clicked, this, &DataQualityPage::load);
    filterRow->addWidget(_filter);
    filterRow->addStretch(1);
    filterRow->addWidget(_refresh, 0, Qt::AlignBottom);
    mainLayout->addLayout(filterRow);

    _failureRow = new QFrame(main);
    _failureRow->setObjectName(QStringLiteral("quality-failure"));
    _failureRow->setStyleSheet(QStringLiteral("#quality-failure { background: rgba(220, 38, 38, 0.08); border-radius: 8px; }"));
    auto* failure = new QHBoxLayout(_failureRow);
    failure->setContentsMargins(12, 8, 12, 8);
    _failureText = new QLabel(_failureRow);
    _failureText->setWordWrap(true);
    _retry = new QPushButton(_failureRow);
    _retry->setObjectName(QStringLiteral("quality-retry"));
    AppTheme::setButtonVariant(_retry, ButtonVariant::Secondary);
    connect(_retry, &QPushButton::clicked, this, &DataQualityPage::load);
    failure->addWidget(_failureText, 1);
    failure->addWidget(_retry);
    mainLayout->addWidget(_failureRow);

    _loadingBar = new QProgressBar(main);
    _loadingBar->setRange(0, 0);
    _loadingBar->setTextVisible(false);
    _loadingBar->setFixedHeight(4);
    mainLayout->addWidget(_loadingBar);

    _listStack = new QStackedWidget(main);
    _empty = new QLabel(_listStack);
    _empty->setObjectName(QStringLiteral("quality-empty"));
    _empty->setAlignment(Qt::AlignCenter);
    _empty->setWordWrap(true);
    _empty->setMinimumHeight(140);
    _listStack->addWidget(_empty);
    auto* cardsHost = new QWidget(_listStack);
    _cards = new QVBoxLayout(cardsHost);
    _cards->setContentsMargins(0, 0, 0, 0);
    _cards->setSpacing(10);
    _listStack->addWidget(cardsHost);
    mainLayout->addWidget(_listStack);

    _pager = new QualityPagination(false, [this](long long page) { goToPage(page); }, main);
    mainLayout->addWidget(_pager);
    _body->addWidget(main);
    column->addWidget(_body);
    column->addStretch(1);
}

QWidget* DataQualityPage::makeFindingCard(const Json& finding) {
    const auto& t = qualityPageTexts();
    const AppLanguage language = qualityPageLanguage();
    auto* card = makeSettingsCard(nullptr, "quality-finding");
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* rule = new QLabel(qualityPageText(qualityRuleText(language, qualityText(finding, "rule"))), card);
    rule->setObjectName(QStringLiteral("quality-finding-rule"));
    rule->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* category = new QLabel(qualityPageText(qualityCategoryText(language, qualityText(finding, "category"))), card);
    AppTheme::setTextRole(category, TextRole::BodyMedium);
    const bool confirmed = qualityText(finding, "confidence") == "confirmed";
    auto* detail = new QLabel(qualityPageText(confirmed ? t.confirmedIssue : t.possibleMatch) + QStringLiteral(" · ") +
                                  qualityPageText(t.records) + QStringLiteral(": ") +
                                  QString::number(qualityInteger(finding, "count")),
                              card);
    detail->setStyleSheet(confirmed ? QStringLiteral("color: #DC2626;") : QStringLiteral("color: #B45309;"));
    text->addWidget(rule);
    text->addWidget(category);
    text->addWidget(detail);
    row->addLayout(text, 1);
    auto* open = new QPushButton(qualityPageText(t.findings), card);
    open->setObjectName(QStringLiteral("quality-finding-open"));
    AppTheme::setButtonVariant(open, ButtonVariant::Secondary);
    open->setCursor(Qt::PointingHandCursor);
    connect(open, &QPushButton::clicked, this, [this, finding] { review(finding); });
    row->addWidget(open, 0, Qt::AlignVCenter);
    _findingButtons.push_back(open);
    return card;
}

void DataQualityPage::placeActions() {
    // One line when the card is wide enough, the actions under the title otherwise.
    placeTitleActions(_headerLayout, static_cast<QHBoxLayout*>(_headerLayout->itemAt(0)->layout()), _actionsRow,
                      _headerCard->width() >= kQualityHeaderOneLineWidth);
}

void DataQualityPage::render() {
    const auto& t = qualityPageTexts();
    const AppLanguage language = qualityPageLanguage();
    const bool allowed = _config.hasPermission("members.view") || _config.hasPermission("collections.view");
    const bool libraryChosen = !_config.activeLibraryId().value_or("").empty();
    const std::string status = _scan ? qualityText(*_scan, "status") : std::string();

    _title->setText(qualityPageText(t.title));
    _pill->setVisible(_scan.has_value());
    if (_scan) {
        _pill->setText(qualityPageText(qualityStatusText(language, status)));
        _pill->setStyleSheet(qualityPillStyle(status));
    }
    _stop->setVisible(_running);
    _stop->setText(qualityPageText(_stopRequested ? t.stopping : t.stop));
    _stop->setEnabled(!_stopRequested);
    _resume->setVisible(!_running && status == "running");
    _resume->setText(qualityPageText(t.resume));
    _run->setText(qualityPageText(_running ? t.checking : t.run));
    _run->setEnabled(allowed && libraryChosen && !_running);

    if (!allowed || !libraryChosen) {
        _message->setText(qualityPageText(!allowed ? t.notAllowed : t.chooseLibrary));
        _body->setCurrentWidget(_message);
        return;
    }
    _body->setCurrentIndex(1);
    _note->setText(qualityPageText(t.note));
    _progressText->setVisible(_scan.has_value());
    _observed->setVisible(false);
    _progress->setVisible(_scan && _running);
    if (_scan) {
        _progressText->setText(qualityPageText(t.checkedOf)
                                   .arg(qualityInteger(*_scan, "processed"))
                                   .arg(qualityInteger(*_scan, "total")));
        if (const auto fraction = qualityProgress(*_scan)) {
            _progress->setRange(0, 1000);
            _progress->setValue(static_cast<int>(*fraction * 1000));
        } else {
            _progress->setRange(0, 0);
        }
        const std::string updated = qualityText(*_scan, "updated_at");
        if (!updated.empty()) {
            _observed->setVisible(true);
            _observed->setText(qualityPageText(t.observed) +
                               qualityPageText(DateFormatter::formatIsoStringWithSettings(updated, _config.timeFormat(),
                                                                                    _config.timezone(),
                                                                                    _config.dateTimeFormat())));
        }
    }

    std::vector<AppSelectItem<std::string>> choices{{std::string(), qualityPageText(t.allChecks)}};
    const Json* summary = _scan && _scan->contains("summary") ? &(*_scan)["summary"] : nullptr;
    for (const auto category : kQualityCategories) {
        choices.push_back({std::string(category), qualityPageText(qualityCategoryLabel(language, category, summary))});
    }
    _filter->setLabel(qualityPageText(t.filterLabel));
    _filter->setItems(std::move(choices));
    _filter->setValue(_category.value_or(std::string()));
    _filter->setEnabled(!_running);
    _refresh->setText(qualityPageText(t.refresh));
    _refresh->setEnabled(_scan.has_value() && !_loading);

    _failureRow->setVisible(_loadFailed);
    _failureText->setText(qualityPageText(t.loadFailed));
    _retry->setText(qualityPageText(t.retry));
    _retry->setEnabled(!_loading);
    _loadingBar->setVisible(_loading);
    renderFindings();
    _pager->setState(_page, _total, _loading);
}

void DataQualityPage::renderFindings() {
    clearQualityCards(_cards);
    _findingButtons.clear();
    if (_items.empty()) {
        _empty->setText(qualityPageText(qualityEmptyText(qualityPageLanguage(), _scan.has_value(),
                                                  _scan ? qualityText(*_scan, "status") : std::string())));
        _listStack->setCurrentWidget(_empty);
        return;
    }
    for (const auto& finding : _items) _cards->addWidget(makeFindingCard(finding));
    _listStack->setCurrentIndex(1);
}

void DataQualityPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

bool DataQualityPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _headerCard && event->type() == QEvent::Resize) placeActions();
    return QWidget::eventFilter(watched, event);
}

}  // namespace shelvora

#include "moc_data_quality_page.cpp"
