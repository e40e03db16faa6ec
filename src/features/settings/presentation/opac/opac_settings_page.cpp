#include "features/settings/presentation/opac/opac_settings_page.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/localization/opac_settings_texts.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/pending_registration_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/settings/presentation/settings_page_parts.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using namespace opac_settings;

constexpr const char* kOpacSource = "OpacSettingsPage";
constexpr int kTabHeight = 600;
// The welcome message is the tenth branding field and the only one three lines high.
constexpr std::size_t kWelcomeIndex = 9;

const OpacSettingsTexts& opacTexts() { return opacSettingsTexts(LocalizationScope::current().language()); }

QWidget* scrollingTab(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setFixedHeight(kTabHeight);
    return scroll;
}

}  // namespace

OpacSettingsPage::OpacSettingsPage(AppConfig& config, OpacSettingsPageOptions options, QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)) {
    setObjectName(QStringLiteral("opac-settings-page"));
    build();
    QTimer::singleShot(0, this, &OpacSettingsPage::load);
}

void OpacSettingsPage::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    MainPageHeaderOptions header;
    header.onBack = _options.onBack;
    outer->addWidget(new MainPageHeader(_config, std::move(header), this));
    auto [scroll, content, column] = makeSettingsScrollingColumn(this, 14);
    auto* card = makeSettingsCard(content, "opac-title-card");
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(18, 14, 18, 14);
    auto* icon = makeSettingsIconTile(card, QStringLiteral("⌕"));
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("OPAC"), card);
    AppTheme::setTextRole(title, TextRole::TitleLarge);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    _subtitle = new QLabel(card);
    _subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(_subtitle);
    _save = new QPushButton(card);
    _save->setObjectName(QStringLiteral("opac-save"));
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    connect(_save, &QPushButton::clicked, this, &OpacSettingsPage::save);
    row->addWidget(icon);
    row->addLayout(titles, 1);
    row->addWidget(_save);
    column->addWidget(card);

    _status = new QLabel(content);
    _status->setObjectName(QStringLiteral("opac-status"));
    _status->setWordWrap(true);
    column->addWidget(_status);
    _spinner = new QLabel(QStringLiteral("⏳"), content);
    _spinner->setAlignment(Qt::AlignCenter);
    column->addWidget(_spinner);

    _tabs = new QTabWidget(content);
    _tabs->setObjectName(QStringLiteral("opac-tabs"));
    auto* featurePage = new QWidget;
    auto* featureColumn = new QVBoxLayout(featurePage);
    for (std::size_t i = 0; i < features().size(); ++i) {
        auto* box = new QCheckBox(featurePage);
        box->setObjectName(QString::fromUtf8(features()[i].key.data(), static_cast<int>(features()[i].key.size())));
        featureColumn->addWidget(box);
        _features.push_back(box);
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            if (_working) edit(withFeature(*_working, features()[i].key, on));
        });
    }
    auto* divider = new QFrame(featurePage);
    divider->setFrameShape(QFrame::HLine);
    featureColumn->addWidget(divider);
    _providersHeading = new QLabel(featurePage);
    _providersHeading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    featureColumn->addWidget(_providersHeading);
    for (std::size_t i = 0; i < digitalProviders().size(); ++i) {
        auto* box = new QCheckBox(featurePage);
        featureColumn->addWidget(box);
        _providers.push_back(box);
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            if (_working) edit(withProvider(*_working, digitalProviders()[i], on));
        });
    }
    featureColumn->addStretch(1);
    _tabs->addTab(scrollingTab(featurePage, _tabs), QString());

    auto* sectionPage = new QWidget;
    auto* sectionColumn = new QVBoxLayout(sectionPage);
    for (std::size_t i = 0; i < homeSections().size(); ++i) {
        auto* box = new QCheckBox(sectionPage);
        sectionColumn->addWidget(box);
        _sections.push_back(box);
        connect(box, &QCheckBox::toggled, this, [this, i](bool on) {
            if (_working) edit(withSection(*_working, homeSections()[i].key, on));
        });
    }
    sectionColumn->addStretch(1);
    _tabs->addTab(scrollingTab(sectionPage, _tabs), QString());

    auto* brandingPage = new QWidget;
    auto* form = new QFormLayout(brandingPage);
    for (std::size_t i = 0; i < brandingKeys().size(); ++i) {
        const QString label = LocalizationScope::text(kOpacBrandingLabels[i]);
        if (i == kWelcomeIndex) {
            _welcome = new QPlainTextEdit(brandingPage);
            field_limits::limitField(_welcome, "Welcome message", field_bounds::TextKind::Notes);
            _welcome->setFixedHeight(84);
            connect(_welcome, &QPlainTextEdit::textChanged, this, [this] {
                if (_working && brandingText(*_working, "welcome_message") != _welcome->toPlainText().toStdString()) {
                    edit(withBranding(*_working, "welcome_message", _welcome->toPlainText().toStdString()));
                }
            });
            form->addRow(label, _welcome);
            _branding.push_back(nullptr);
            continue;
        }
        auto* input = new QLineEdit(brandingPage);
        field_limits::limitField(input, brandingKeys()[i].ends_with("_url") ? field_bounds::TextKind::WebAddress
                                                                           : field_bounds::TextKind::Name);
        input->setObjectName(QString::fromUtf8(brandingKeys()[i].data(), static_cast<int>(brandingKeys()[i].size())));
        connect(input, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (_working) edit(withBranding(*_working, brandingKeys()[i], text.toStdString()));
        });
        form->addRow(label, input);
        _branding.push_back(input);
    }
    _tabs->addTab(scrollingTab(brandingPage, _tabs), QString());
    column->addWidget(_tabs);
    column->addStretch(1);
    outer->addWidget(scroll, 1);
    retranslate();
}

void OpacSettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void OpacSettingsPage::retranslate() {
    const OpacSettingsTexts& t = opacTexts();
    _subtitle->setText(LocalizationScope::text(t.subtitle));
    _tabs->setTabText(0, LocalizationScope::text(t.featuresTab));
    _tabs->setTabText(1, LocalizationScope::text(t.homeSectionsTab));
    _tabs->setTabText(2, LocalizationScope::text(t.brandingTab));
    _providersHeading->setText(LocalizationScope::text(t.digitalProviders));
    for (std::size_t i = 0; i < _features.size(); ++i) _features[i]->setText(LocalizationScope::text(t.features[i]));
    for (std::size_t i = 0; i < _providers.size(); ++i) _providers[i]->setText(LocalizationScope::text(t.providers[i]));
    for (std::size_t i = 0; i < _sections.size(); ++i) _sections[i]->setText(LocalizationScope::text(t.sections[i]));
    refresh();
}

bool OpacSettingsPage::isDirty() const { return _saved && _working && differs(*_saved, *_working); }

QString OpacSettingsPage::statusText() const { return _error.isEmpty() ? _success : _error; }

void OpacSettingsPage::refresh() {
    const OpacSettingsTexts& t = opacTexts();
    _save->setText(_saving ? LocalizationScope::text(t.saving) : LocalizationScope::text(t.saveSettings));
    _save->setEnabled(isDirty() && !_saving);
    _status->setText(statusText());
    _status->setVisible(!statusText().isEmpty());
    _status->setStyleSheet(_error.isEmpty() ? QStringLiteral("color: #0F9F8F; font-weight: 700;")
                                            : QStringLiteral("color: #DC2626; font-weight: 700;"));
    _spinner->setVisible(_loading);
    _tabs->setVisible(_working.has_value());
    // Edits typed while a save runs would be replaced by the stored record: the tabs wait.
    _tabs->setEnabled(!_saving);
}

void OpacSettingsPage::fillFromWorking() {
    if (!_working) return;
    const Map& record = *_working;
    for (std::size_t i = 0; i < _features.size(); ++i) {
        const QSignalBlocker quiet(_features[i]);
        _features[i]->setChecked(featureOn(record, features()[i].key));
    }
    const auto providers = providersOf(record);
    for (std::size_t i = 0; i < _providers.size(); ++i) {
        const QSignalBlocker quiet(_providers[i]);
        _providers[i]->setChecked(std::find(providers.begin(), providers.end(), digitalProviders()[i]) != providers.end());
    }
    for (std::size_t i = 0; i < _sections.size(); ++i) {
        const QSignalBlocker quiet(_sections[i]);
        _sections[i]->setChecked(sectionOn(record, homeSections()[i].key));
    }
    for (std::size_t i = 0; i < _branding.size(); ++i) {
        const QString text = QString::fromStdString(brandingText(record, brandingKeys()[i]));
        if (_branding[i]) {
            const QSignalBlocker quiet(_branding[i]);
            _branding[i]->setText(text);
        } else {
            const QSignalBlocker quiet(_welcome);
            _welcome->setPlainText(text);
        }
    }
}

void OpacSettingsPage::edit(Map next) {
    _working = std::move(next);
    refresh();
}

void OpacSettingsPage::load() {
    if (_config.mode() != AppMode::Cloud) {
        _loading = false;
        _error = LocalizationScope::text(opacTexts().cloudOnly);
        refresh();
        return;
    }
    SupportLogger::action(kOpacSource, "load");
    std::shared_ptr<PendingRegistrationService> service;
    if (_options.service) {
        service = _options.service();
    } else if (auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager())) {
        service = manager->pendingRegistrations();
    }
    const std::string organization = _config.tenantId().value_or("local-organization");
    runInBackground(
        this,
        [service, organization] {
            if (!service) throw std::runtime_error("no registration service");
            return service->getSettings(organization);
        },
        [this](Map record) {
            _saved = cloneRecord(record);
            _working = cloneRecord(record);
            _loading = false;
            fillFromWorking();
            refresh();
        },
        [this](std::exception_ptr failure) {
            const std::string text = describeFailure(failure);
            SupportLogger::error(kOpacSource, "load", text);
            _loading = false;
            _error = QString::fromStdString(text);
            refresh();
        });
}

void OpacSettingsPage::save() {
    if (!isDirty() || _saving) return;
    _saving = true;
    _error.clear();
    _success.clear();
    refresh();
    std::shared_ptr<PendingRegistrationService> service;
    if (_options.service) {
        service = _options.service();
    } else if (auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager())) {
        service = manager->pendingRegistrations();
    }
    const std::string organization = _config.tenantId().value_or("local-organization");
    const Map payload = savePayload(*_working);
    runInBackground(
        this,
        [service, organization, payload] {
            if (!service) throw std::runtime_error("no registration service");
            return service->saveSettings(payload, organization);
        },
        [this](Map record) {
            _saving = false;
            _saved = cloneRecord(record);
            _working = cloneRecord(record);
            _success = LocalizationScope::text(opacTexts().saved);
            SupportLogger::action(kOpacSource, "saveSuccess");
            fillFromWorking();
            refresh();
        },
        [this](std::exception_ptr failure) {
            const std::string text = describeFailure(failure);
            SupportLogger::error(kOpacSource, "save", text);
            _saving = false;
            _error = QString::fromStdString(text);
            refresh();
        });
}

}  // namespace shelvora

#include "moc_opac_settings_page.cpp"
