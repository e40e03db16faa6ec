#include "features/data_quality/presentation/quality_finding_dialog.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/widgets/app_config_notifier.h"
#include "core/localization/data_quality_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_action_menu.h"
#include "features/data_quality/data/data_quality_repository.h"
#include "features/data_quality/domain/quality_page_rules.h"
#include "features/data_quality/domain/quality_texts.h"
#include "features/data_quality/presentation/quality_pagination.h"

namespace shelvora {
namespace {

AppLanguage qualityDialogLanguage() { return LocalizationScope::current().language(); }
const DataQualityTexts& qualityDialogTexts() { return dataQualityTexts(qualityDialogLanguage()); }
QString qualityDialogText(std::string_view text) { return LocalizationScope::text(text); }
QString qualityDialogText(const std::string& text) { return QString::fromStdString(text); }

QFrame* qualityDialogDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

void clearQualityRecords(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

}  // namespace

QualityFindingDialog::QualityFindingDialog(AppConfig& config, std::shared_ptr<DataQualityRepository> repository,
                                           std::string scanId, Json finding, std::string openedSignature,
                                           std::function<std::string()> signatureOf, QWidget* parent)
    : QDialog(parent),
      _config(config),
      _repository(std::move(repository)),
      _scanId(std::move(scanId)),
      _finding(std::move(finding)),
      _openedSignature(std::move(openedSignature)),
      _signatureOf(std::move(signatureOf)) {
    setObjectName(QStringLiteral("quality-finding-dialog"));
    setModal(true);
    build();
    auto* notifier = new AppConfigNotifier(_config, this);
    connect(notifier, &AppConfigNotifier::changed, this, [this] { render(); });
    render();
    load();
}

bool QualityFindingDialog::showsRecords() const { return _signatureOf && _signatureOf() == _openedSignature; }

void QualityFindingDialog::build() {
    const int windowHeight = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableSize().height() : 900;
    setMaximumSize(760, std::max(320, windowHeight * 85 / 100));
    resize(760, std::min(640, maximumHeight()));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(20, 14, 12, 10);
    _title = new QLabel(this);
    _title->setWordWrap(true);
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    auto* closeIcon = new QToolButton(this);
    closeIcon->setObjectName(QStringLiteral("quality-dialog-close-icon"));
    closeIcon->setText(QStringLiteral("✕"));
    closeIcon->setAutoRaise(true);
    closeIcon->setToolTip(qualityDialogText(qualityDialogTexts().close));
    closeIcon->setAccessibleName(closeIcon->toolTip());
    connect(closeIcon, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(_title, 1);
    titleRow->addWidget(closeIcon, 0, Qt::AlignTop);
    outer->addLayout(titleRow);
    outer->addWidget(qualityDialogDivider(this));

    _stack = new QStackedWidget(this);
    auto* scroll = new QScrollArea(_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 14, 20, 14);
    column->setSpacing(10);
    _guidance = new QLabel(content);
    _guidance->setWordWrap(true);
    _evidence = new QLabel(content);
    _evidence->setWordWrap(true);
    _evidence->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    _advice = new QLabel(content);
    _advice->setWordWrap(true);
    AppTheme::setTextRole(_advice, TextRole::BodyMedium);
    _loadingBar = new QProgressBar(content);
    _loadingBar->setRange(0, 0);
    _loadingBar->setTextVisible(false);
    _loadingBar->setFixedHeight(4);
    _retry = new QPushButton(content);
    _retry->setObjectName(QStringLiteral("quality-dialog-retry"));
    AppTheme::setButtonVariant(_retry, ButtonVariant::Secondary);
    connect(_retry, &QPushButton::clicked, this, [this] { load(); });
    column->addWidget(_guidance);
    column->addWidget(_evidence);
    column->addWidget(_advice);
    column->addWidget(_loadingBar);
    column->addWidget(_retry, 0, Qt::AlignLeading);
    column->addWidget(qualityDialogDivider(content));
    _records = new QVBoxLayout;
    _records->setSpacing(0);
    column->addLayout(_records);
    column->addStretch(1);
    scroll->setWidget(content);
    _stack->addWidget(scroll);
    _denied = new QLabel(_stack);
    _denied->setObjectName(QStringLiteral("quality-dialog-denied"));
    _denied->setAlignment(Qt::AlignCenter);
    _denied->setWordWrap(true);
    _stack->addWidget(_denied);
    outer->addWidget(_stack, 1);

    _pager = new QualityPagination(true, [this](long long page) { goToPage(page); }, this);
    _pager->setContentsMargins(20, 6, 20, 6);
    outer->addWidget(_pager);
    outer->addWidget(qualityDialogDivider(this));
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(20, 10, 20, 14);
    bottom->addStretch(1);
    _close = new QPushButton(this);
    _close->setObjectName(QStringLiteral("quality-dialog-close"));
    AppTheme::setButtonVariant(_close, ButtonVariant::Text);
    connect(_close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(_close);
    outer->addLayout(bottom);
}

void QualityFindingDialog::render() {
    const auto& t = qualityDialogTexts();
    const AppLanguage language = qualityDialogLanguage();
    const std::string rule = qualityText(_finding, "rule");
    const std::string category = qualityText(_finding, "category");
    setWindowTitle(qualityDialogText(qualityRuleText(language, rule)));
    _title->setText(windowTitle());
    _close->setText(qualityDialogText(t.close));
    _denied->setText(qualityDialogText(t.notAllowed));
    const bool allowed = showsRecords();
    _stack->setCurrentIndex(allowed ? 0 : 1);
    _pager->setVisible(allowed);

    _guidance->setText(qualityDialogText(qualityGuidanceText(language, category)));
    const Json evidence = _finding.is_object() ? _finding.value("evidence", Json::object()) : Json::object();
    const bool hasValue = evidence.is_object() && evidence.contains("value");
    _evidence->setVisible(hasValue);
    if (hasValue) _evidence->setText(qualityDialogText(t.evidence) + QStringLiteral(": ") + qualityDialogText(qualityText(evidence, "value")));
    _advice->setText(qualityDialogText(t.reviewAdvice));
    _loadingBar->setVisible(_loading);
    _retry->setText(qualityDialogText(t.retry));
    _retry->setVisible(_loadFailed);
    _retry->setEnabled(!_loading);
    _pager->setState(_page, _total, _loading);

    clearQualityRecords(_records);
    _menus.clear();
    _labels.clear();
    if (!allowed) return;
    QWidget* host = _records->parentWidget();
    for (size_t i = 0; i < _items.size(); ++i) {
        const Json& entity = _items[i];
        auto* row = new QWidget(host);
        row->setObjectName(QStringLiteral("quality-record"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        auto* label = new QLabel(qualityDialogText(qualityRecordLabel(language, entity)), row);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("font-weight: 600;"));
        text->addWidget(label);
        _labels.push_back(label);
        const std::string identifier = qualityText(entity, "identifier");
        if (!identifier.empty()) {
            auto* id = new QLabel(qualityDialogText(identifier), row);
            id->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            AppTheme::setTextRole(id, TextRole::BodyMedium);
            text->addWidget(id);
        }
        line->addLayout(text, 1);
        const auto actions = qualityRecordActions(language, entity);
        if (qualityText(entity, "type") != "copy") {
            TableActionItems items;
            for (const auto& action : actions) {
                const bool edit = action.edit;
                items.push_back(TableActionItem{qualityDialogText(action.label), {}, [this, entity, edit] { choose(entity, edit); }});
            }
            auto* menu = new TableActionMenu(std::move(items), {.label = qualityDialogText(t.actions)}, row);
            line->addWidget(menu, 0, Qt::AlignVCenter);
            _menus.push_back(menu);
        }
        _records->addWidget(row);
        if (i + 1 < _items.size()) _records->addWidget(qualityDialogDivider(host));
    }
}

void QualityFindingDialog::choose(const Json& entity, bool edit) {
    _choice = QualityRecordChoice{entity, edit};
    accept();
}

void QualityFindingDialog::goToPage(long long page) {
    _page = std::max<long long>(page, 1);
    load();
}

void QualityFindingDialog::load() {
    const std::uint64_t request = ++_loadRequest;
    _loading = true;
    _loadFailed = false;
    render();
    if (!_repository) {
        _loading = false;
        _loadFailed = true;
        render();
        return;
    }
    auto repository = _repository;
    const std::string scanId = _scanId;
    const std::string findingId = qualityText(_finding, "id");
    const long long page = _page;
    runInBackground(
        this, [repository, scanId, findingId, page] { return repository->entities(scanId, findingId, page); },
        [this, request](Json answer) {
            if (request != _loadRequest) return;
            _items = qualityPageItems(answer);
            _total = qualityInteger(answer, "total");
            _loading = false;
            render();
        },
        [this, request](std::exception_ptr) {
            if (request != _loadRequest) return;
            _loadFailed = true;
            _loading = false;
            render();
        });
}

void QualityFindingDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) render();
}

}  // namespace shelvora

#include "moc_quality_finding_dialog.cpp"
