#include "features/settings/presentation/public_page/public_page_settings_page.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/widgets/notice_card.h"
#include "core/config/app_config.h"
#include "core/localization/public_page_texts.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/public_page_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/copy_icon_button.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/settings/presentation/settings_page_parts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using namespace public_page;

constexpr const char* kPublicPageSource = "PublicPageSettingsPage";

const PublicPageTexts& pageTexts() { return publicPageTexts(LocalizationScope::current().language()); }

Map draftOf(const Map& answer) {
    const Map record = answer.is_object() ? answer.value("public_page", Map::object()) : Map::object();
    return deepCopy(record.is_object() ? record.value("draft", Map::object()) : Map::object());
}

Map recordOf(const Map& answer) {
    const Map record = answer.is_object() ? answer.value("public_page", Map::object()) : Map::object();
    return deepCopy(record);
}

}  // namespace

PublicPageSettingsPage::PublicPageSettingsPage(AppConfig& config, PublicPageSettingsPageOptions options,
                                               QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)) {
    setObjectName(QStringLiteral("public-page-settings-page"));
    build();
    QTimer::singleShot(0, this, &PublicPageSettingsPage::load);
}

std::shared_ptr<PublicPageService> PublicPageSettingsPage::service() const {
    if (_options.service) return _options.service();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->publicPage() : nullptr;
}

bool PublicPageSettingsPage::showsCloudGate() const { return _config.mode() != AppMode::Cloud; }

QLabel* PublicPageSettingsPage::addLabel(QWidget* parent, std::string_view PublicPageTexts::*text, bool heading) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    if (heading) {
        AppTheme::setTextRole(label, TextRole::TitleMedium);
        label->setStyleSheet(QStringLiteral("font-weight: 700;"));
    } else {
        AppTheme::setTextRole(label, TextRole::LabelSmall);
    }
    _labels.emplace_back(label, text);
    return label;
}

QLineEdit* PublicPageSettingsPage::addLine(QWidget* parent, const char* section, const char* key) {
    auto* input = new QLineEdit(parent);
    field_limits::limitField(input, field_bounds::TextKind::Name);
    input->setObjectName(QStringLiteral("public-page-%1-%2").arg(QLatin1String(section), QLatin1String(key)));
    input->setMinimumHeight(40);
    const std::string s = section;
    const std::string k = key;
    connect(input, &QLineEdit::textEdited, this, [this, s, k, input](const QString& text) {
        set(s, k, text.toStdString());
        // Colours are stored upper-cased; show them so without moving the caret.
        const QString stored = QString::fromStdString(textAt(*_draft, s, k));
        if (stored != text) {
            const int caret = input->cursorPosition();
            input->setText(stored);
            input->setCursorPosition(caret);
        }
    });
    _texts.push_back({s, k, input, nullptr});
    return input;
}

QPlainTextEdit* PublicPageSettingsPage::addBlock(QWidget* parent, const char* section, const char* key, int lines) {
    auto* input = new QPlainTextEdit(parent);
    field_limits::limitField(input, field_bounds::TextKind::Notes);
    input->setFixedHeight(24 * lines + 16);
    const std::string s = section;
    const std::string k = key;
    connect(input, &QPlainTextEdit::textChanged, this, [this, s, k, input] {
        if (!_draft || textAt(*_draft, s, k) == input->toPlainText().toStdString()) return;
        set(s, k, input->toPlainText().toStdString());
    });
    _texts.push_back({s, k, nullptr, input});
    return input;
}

void PublicPageSettingsPage::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    MainPageHeaderOptions header;
    header.onBack = _options.onBack;
    outer->addWidget(new MainPageHeader(_config, std::move(header), this));
    _body = new QStackedWidget(this);
    outer->addWidget(_body, 1);

    // 0: the cloud notice.
    auto* gatePage = new QWidget(_body);
    auto* gateColumn = new QVBoxLayout(gatePage);
    auto* gateArea = new NoticeCardArea(gatePage);
    QFrame* gate = gateArea->card();
    gate->setObjectName(QStringLiteral("public-page-cloud-gate"));
    auto* gateLines = new QVBoxLayout(gate);
    gateLines->setContentsMargins(28, 28, 28, 28);
    auto* gateIcon = new QLabel(QStringLiteral("☁"), gate);
    gateIcon->setAlignment(Qt::AlignCenter);
    gateIcon->setStyleSheet(QStringLiteral("color: #14B8A6; font-size: 36px;"));
    _gateTitle = new QLabel(gate);
    _gateTitle->setAlignment(Qt::AlignCenter);
    _gateTitle->setWordWrap(true);
    AppTheme::setTextRole(_gateTitle, TextRole::TitleMedium);
    _gateTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    _gateText = new QLabel(gate);
    _gateText->setAlignment(Qt::AlignCenter);
    _gateText->setWordWrap(true);
    gateLines->addWidget(gateIcon);
    gateLines->addWidget(_gateTitle);
    gateLines->addWidget(_gateText);
    gateColumn->addWidget(gateArea, 1);
    _body->addWidget(gatePage);

    // 1: loading; 2: a failed first load.
    auto* spinner = new QLabel(QStringLiteral("⏳"), _body);
    spinner->setAlignment(Qt::AlignCenter);
    _body->addWidget(spinner);
    _failure = new QLabel(_body);
    _failure->setObjectName(QStringLiteral("public-page-failure"));
    _failure->setAlignment(Qt::AlignCenter);
    _failure->setWordWrap(true);
    _body->addWidget(_failure);

    // 3: the editor.
    auto [scroll, content, column] = makeSettingsScrollingColumn(_body, 14);
    auto* card = makeSettingsCard(content, "public-page-header");
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(18, 14, 18, 14);
    auto* icon = new QLabel(QStringLiteral("◎"), card);
    icon->setStyleSheet(QStringLiteral("color: #14B8A6; font-size: 24px;"));
    auto* texts = new QVBoxLayout;
    _title = new QLabel(card);
    AppTheme::setTextRole(_title, TextRole::TitleLarge);
    _title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    _revision = new QLabel(card);
    _revision->setObjectName(QStringLiteral("public-page-revision"));
    _addressRow = new QWidget(card);
    auto* addressLine = new QHBoxLayout(_addressRow);
    addressLine->setContentsMargins(0, 0, 0, 0);
    _addressLabel = new QLabel(_addressRow);
    _address = new QPushButton(_addressRow);
    _address->setObjectName(QStringLiteral("public-page-address"));
    _address->setFlat(true);
    _address->setCursor(Qt::PointingHandCursor);
    _address->setStyleSheet(QStringLiteral("color: #14B8A6; text-decoration: underline; text-align: left; border: none;"
                                           "background: transparent;"));
    connect(_address, &QPushButton::clicked, this, &PublicPageSettingsPage::openPublicPage);
    _copy = new CopyIconButton(QString(), CopyIconButtonOptions{.size = 14}, _addressRow);
    addressLine->addWidget(_addressLabel);
    addressLine->addWidget(_address, 1);
    addressLine->addWidget(_copy);
    texts->addWidget(_title);
    texts->addWidget(_revision);
    texts->addWidget(_addressRow);
    texts->setSizeConstraint(QLayout::SetDefaultConstraint);
    _saveDraft = new QPushButton(card);
    _saveDraft->setObjectName(QStringLiteral("public-page-save-draft"));
    AppTheme::setButtonVariant(_saveDraft, ButtonVariant::Secondary);
    connect(_saveDraft, &QPushButton::clicked, this, &PublicPageSettingsPage::saveDraft);
    _publish = new QPushButton(card);
    _publish->setObjectName(QStringLiteral("public-page-publish"));
    AppTheme::setButtonVariant(_publish, ButtonVariant::Primary);
    connect(_publish, &QPushButton::clicked, this, &PublicPageSettingsPage::publish);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addWidget(_saveDraft);
    row->addSpacing(8);
    row->addWidget(_publish);
    column->addWidget(card);
    _message = new QLabel(content);
    _message->setObjectName(QStringLiteral("public-page-message"));
    _message->setWordWrap(true);
    _message->setStyleSheet(QStringLiteral("background: rgba(239,68,68,0.12); color: #B91C1C; border-radius: 10px;"
                                           "padding: 8px 12px; font-weight: 600;"));
    column->addWidget(_message);

    _tabs = new QTabWidget(content);
    _tabs->setFixedHeight(500);
    const auto panel = [this] {
        auto* inner = new QWidget;
        auto* lines = new QVBoxLayout(inner);
        lines->setSpacing(6);
        auto* area = new QScrollArea(_tabs);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(inner);
        return std::pair{area, lines};
    };
    auto [contentPanel, contentLines] = panel();
    QWidget* owner = contentPanel->widget();
    contentLines->addWidget(addLabel(owner, &PublicPageTexts::hero, true));
    contentLines->addWidget(addLabel(owner, &PublicPageTexts::heading));
    _heading = addLine(owner, "hero", "heading");
    contentLines->addWidget(_heading);
    contentLines->addWidget(addLabel(owner, &PublicPageTexts::tagline));
    contentLines->addWidget(addBlock(owner, "hero", "tagline", 3));
    contentLines->addWidget(addLabel(owner, &PublicPageTexts::about, true));
    contentLines->addWidget(addLabel(owner, &PublicPageTexts::description));
    contentLines->addWidget(addBlock(owner, "about", "description", 4));
    contentLines->addStretch(1);
    _tabs->addTab(contentPanel, QString());

    auto [designPanel, designLines] = panel();
    owner = designPanel->widget();
    designLines->addWidget(addLabel(owner, &PublicPageTexts::design, true));
    designLines->addWidget(addLabel(owner, &PublicPageTexts::primaryColour));
    _primary = addLine(owner, "branding", "primary_color");
    designLines->addWidget(_primary);
    designLines->addWidget(addLabel(owner, &PublicPageTexts::accentColour));
    designLines->addWidget(addLine(owner, "branding", "accent_color"));
    designLines->addWidget(addLabel(owner, &PublicPageTexts::designNote));
    designLines->addStretch(1);
    _tabs->addTab(designPanel, QString());

    auto [seoPanel, seoLines] = panel();
    owner = seoPanel->widget();
    seoLines->addWidget(addLabel(owner, &PublicPageTexts::pageTitle));
    seoLines->addWidget(addLine(owner, "seo", "title"));
    seoLines->addWidget(addLabel(owner, &PublicPageTexts::searchDescription));
    seoLines->addWidget(addBlock(owner, "seo", "description", 4));
    _indexable = new QCheckBox(owner);
    _indexable->setObjectName(QStringLiteral("public-page-indexable"));
    connect(_indexable, &QCheckBox::toggled, this, [this](bool on) { set("seo", "indexable", on); });
    seoLines->addWidget(_indexable);
    seoLines->addStretch(1);
    _tabs->addTab(seoPanel, QString());
    column->addWidget(_tabs);
    column->addStretch(1);
    _body->addWidget(scroll);
    retranslate();
}

void PublicPageSettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void PublicPageSettingsPage::retranslate() {
    const PublicPageTexts& t = pageTexts();
    const auto text = [](std::string_view value) { return LocalizationScope::text(value); };
    _gateTitle->setText(text(t.cloudTitle));
    _gateText->setText(text(t.cloudText));
    _title->setText(text(t.title));
    _addressLabel->setText(text(t.publicUrl) + QStringLiteral(": "));
    _tabs->setTabText(0, text(t.contentTab));
    _tabs->setTabText(1, text(t.designTab));
    _tabs->setTabText(2, text(t.seoTab));
    _indexable->setText(text(t.indexable));
    for (auto& [label, member] : _labels) label->setText(text(t.*member));
    refresh();
}

QString PublicPageSettingsPage::revisionText() const { return _revision->text(); }

bool PublicPageSettingsPage::showsAddress() const { return !_addressRow->isHidden(); }

void PublicPageSettingsPage::refresh() {
    const PublicPageTexts& t = pageTexts();
    const auto text = [](std::string_view value) { return LocalizationScope::text(value); };
    if (showsCloudGate()) {
        _body->setCurrentIndex(0);
        return;
    }
    if (_loading) {
        _body->setCurrentIndex(1);
        return;
    }
    if (!_draft) {
        _failure->setText(_error);
        _body->setCurrentIndex(2);
        return;
    }
    _body->setCurrentIndex(3);
    const Map record = _record.value_or(Map::object());
    _revision->setText(text(t.revision) + QStringLiteral(" ") + QString::number(revisionOf(record)));
    const QString address = QString::fromStdString(publicUrlOf(record));
    _addressRow->setHidden(address.isEmpty());
    _address->setText(_address->fontMetrics().elidedText(address, Qt::ElideRight, 420));
    _address->setToolTip(address);
    _copy->setValue(address);
    _copy->setToolTip(text(t.copyPublicUrl));
    _message->setText(_error);
    _message->setVisible(!_error.isEmpty());
    const bool idle = _busyAction.empty();
    _saveDraft->setText(_busyAction == "save" ? text(t.savingDraft) : text(t.saveDraft));
    _saveDraft->setEnabled(_config.hasPermission("public_page.edit") && idle && _baseline &&
                           changed(*_draft, *_baseline));
    _publish->setText(_busyAction == "publish" ? text(t.publishing) : text(t.publish));
    _publish->setEnabled(_config.hasPermission("public_page.publish") && idle);
}

void PublicPageSettingsPage::fillFromDraft() {
    if (!_draft) return;
    for (const TextBinding& binding : _texts) {
        const QString value = QString::fromStdString(textAt(*_draft, binding.section, binding.key));
        if (binding.line) {
            const QSignalBlocker quiet(binding.line);
            binding.line->setText(value);
        } else {
            const QSignalBlocker quiet(binding.block);
            binding.block->setPlainText(value);
        }
    }
    const QSignalBlocker quiet(_indexable);
    _indexable->setChecked(indexable(*_draft));
}

void PublicPageSettingsPage::set(const std::string& section, const std::string& key, Map value) {
    if (!_draft) return;
    _draft = withValue(*_draft, section, key, std::move(value));
    refresh();
}

void PublicPageSettingsPage::load() {
    if (showsCloudGate()) {
        _loading = false;
        refresh();
        return;
    }
    const auto tenant = _config.tenantId();
    if (!tenant) return;
    SupportLogger::action(kPublicPageSource, "load");
    auto pages = service();
    runInBackground(
        this,
        [pages, organization = *tenant] {
            if (!pages) throw std::runtime_error("no public page service");
            return pages->load(organization);
        },
        [this](Map answer) {
            _record = recordOf(answer);
            _draft = draftOf(answer);
            _baseline = deepCopy(*_draft);
            _loading = false;
            _error.clear();
            fillFromDraft();
            refresh();
        },
        [this](std::exception_ptr failure) {
            const std::string text = describeFailure(failure);
            SupportLogger::error(kPublicPageSource, "load", text);
            _error = QString::fromStdString(text);
            _loading = false;
            refresh();
        });
}

void PublicPageSettingsPage::saveDraft() { run(false); }

void PublicPageSettingsPage::publish() { run(true); }

void PublicPageSettingsPage::run(bool publishing) {
    if (!_config.hasPermission(publishing ? "public_page.publish" : "public_page.edit")) return;
    if (!_draft || !_busyAction.empty()) return;
    if (!publishing && (!_baseline || !changed(*_draft, *_baseline))) return;
    const auto tenant = _config.tenantId();
    if (!tenant) return;
    _busyAction = publishing ? "publish" : "save";
    refresh();
    auto pages = service();
    const Map draft = *_draft;
    runInBackground(
        this,
        [pages, organization = *tenant, draft, publishing] {
            if (!pages) throw std::runtime_error("no public page service");
            return publishing ? pages->publish(organization, draft) : pages->saveDraft(organization, draft);
        },
        [this](Map answer) {
            _record = recordOf(answer);
            _draft = draftOf(answer);
            _baseline = deepCopy(*_draft);
            _busyAction.clear();
            // A success ends an earlier failure's message.
            _error.clear();
            fillFromDraft();
            refresh();
        },
        [this, publishing](std::exception_ptr failure) {
            const std::string text = describeFailure(failure);
            SupportLogger::error(kPublicPageSource, publishing ? "publish" : "save", text);
            _error = QString::fromStdString(text);
            _busyAction.clear();
            refresh();
        });
}

void PublicPageSettingsPage::openPublicPage() {
    const std::string address = publicUrlOf(_record.value_or(Map::object()));
    const QString cannotOpen = LocalizationScope::text(pageTexts().cannotOpen);
    if (!isOpenablePublicUrl(address)) {
        _error = cannotOpen;
        refresh();
        return;
    }
    SupportLogger::action(kPublicPageSource, "open_public_page");
    const QString url = QString::fromStdString(address);
    const bool opened = _options.openUrl ? _options.openUrl(url) : QDesktopServices::openUrl(QUrl(url));
    if (!opened) {
        SupportLogger::error(kPublicPageSource, "open_public_page", "the browser did not open the address");
        _error = cannotOpen;
        refresh();
    }
}

}  // namespace shelvora

#include "moc_public_page_settings_page.cpp"
