#include "features/settings/presentation/organization/organization_settings_page.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QUrl>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include "core/config/app_config.h"
#include "core/config/env.h"
#include "core/localization/organization_settings_texts.h"
#include "core/services/backend/backend_manager.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/utils/timezone_utils.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "features/dashboard/presentation/main_page_header.h"
#include "features/settings/presentation/settings_page_parts.h"
#include "features/settings/presentation/organization/organization_selection.h"
#include "features/setup_wizard/presentation/widgets/country_code_picker.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

using TypeSelect = AppSelectField<std::string>;

constexpr int kGridTwoColumns = 700;
constexpr int kOverviewSideBySide = 760;
constexpr int kChipWidth = 126;

}  // namespace

QString organizationText(std::string_view text) { return LocalizationScope::text(text); }

namespace {

QLabel* fieldLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    AppTheme::setTextRole(label, TextRole::LabelSmall);
    return label;
}

}  // namespace

OrganizationSettingsPage::OrganizationSettingsPage(AppConfig& config, OrganizationSettingsPageOptions options,
                                                   QWidget* parent)
    : QWidget(parent), _config(config), _options(std::move(options)) {
    setObjectName(QStringLiteral("organization-settings-page"));
    const Clock& clock = _options.clock ? *_options.clock : systemClockInstance();
    _timezoneOptions = timezoneSelectionOptions(clock);
    _statusTimer = new QTimer(this);
    _statusTimer->setSingleShot(true);
    connect(_statusTimer, &QTimer::timeout, this, &OrganizationSettingsPage::clearStatus);
    _subdomainTimer = new QTimer(this);
    _subdomainTimer->setSingleShot(true);
    connect(_subdomainTimer, &QTimer::timeout, this, &OrganizationSettingsPage::runSubdomainCheck);
    build();
    _dependencyKey = contextKey();
    QTimer::singleShot(0, this, &OrganizationSettingsPage::reload);
}

OrganizationSettingsPage::~OrganizationSettingsPage() { forgetTemporaryLogos(); }

bool OrganizationSettingsPage::isCloud() const { return _config.mode() == AppMode::Cloud; }

const OrganizationSettingsTexts& OrganizationSettingsPage::texts() const {
    return organizationSettingsTexts(LocalizationScope::current().language());
}

std::shared_ptr<LibraryService> OrganizationSettingsPage::libraryService() const {
    if (_options.library) return _options.library();
    auto* manager = dynamic_cast<ServiceBackendManager*>(&_config.backendManager());
    return manager ? manager->library() : nullptr;
}

std::string OrganizationSettingsPage::portalDomain() const {
    if (_options.portalDomain) return *_options.portalDomain;
    return env::setting(env::kPublicPortalDomain).value_or(env::kDefaultPublicPortalDomain);
}

std::string OrganizationSettingsPage::contextKey() const {
    return std::string(isCloud() ? "cloud" : "local") + "|" + _config.tenantId().value_or("") + "|" +
           _config.activeLibraryId().value_or("");
}

// --- Building ----------------------------------------------------------------------------------

void OrganizationSettingsPage::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MainPageHeaderOptions header;
    header.onBack = _options.onBack;
    header.library = _options.library;
    header.onLibraryChanged = [this] {
        // Another organization or library: load again, unless a save runs.
        const std::string key = contextKey();
        if (key == _dependencyKey || _saving) return;
        _dependencyKey = key;
        reload();
    };
    outer->addWidget(new MainPageHeader(_config, std::move(header), this));

    _body = new QStackedWidget(this);
    outer->addWidget(_body, 1);

    // The skeleton: a title bar and three cards of placeholder bars.
    auto* skeleton = new QWidget(_body);
    skeleton->setObjectName(QStringLiteral("organization-settings-skeleton"));
    auto* bars = new QVBoxLayout(skeleton);
    bars->setContentsMargins(24, 24, 24, 24);
    bars->setSpacing(16);
    const auto bar = [](QWidget* parent, int height, int width) {
        auto* line = new QFrame(parent);
        line->setFixedHeight(height);
        if (width > 0) line->setFixedWidth(width);
        line->setStyleSheet(QStringLiteral("background: palette(midlight); border-radius: 8px;"));
        return line;
    };
    bars->addWidget(bar(skeleton, 22, 220));
    for (int i = 0; i < 3; ++i) {
        auto* card = makeSettingsCard(skeleton, "organization-skeleton-card");
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(20, 20, 20, 20);
        lines->setSpacing(12);
        lines->addWidget(bar(card, 16, 160));
        lines->addWidget(bar(card, 44, 0));
        lines->addWidget(bar(card, 44, 0));
        bars->addWidget(card);
    }
    bars->addStretch(1);
    _body->addWidget(skeleton);

    auto [scroll, content, column] = makeSettingsScrollingColumn(_body, 16);
    scroll->setObjectName(QStringLiteral("organization-settings-scroll"));
    column->addWidget(buildOverview());
    column->addWidget(buildTabStrip());
    column->addWidget(buildPanel());
    column->addStretch(1);
    _body->addWidget(scroll);
    _body->setCurrentIndex(0);
    retranslate();
}

QWidget* OrganizationSettingsPage::buildOverview() {
    auto* card = makeSettingsCard(this, "organization-overview");
    _overviewLayout = new QBoxLayout(QBoxLayout::LeftToRight, card);
    _overviewLayout->setContentsMargins(20, 20, 20, 20);
    _overviewLayout->setSpacing(20);

    auto* logoColumn = new QWidget(card);
    auto* logoLayout = new QVBoxLayout(logoColumn);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->setSpacing(10);
    _logo = new QLabel(logoColumn);
    _logo->setObjectName(QStringLiteral("organization-logo"));
    _logo->setFixedSize(104, 104);
    _logo->setAlignment(Qt::AlignCenter);
    _logo->setStyleSheet(QStringLiteral("border-radius: 24px; background: rgba(20,184,166,0.12); color: #14B8A6;"
                                        "font-size: 40px;"));
    _changeLogo = new QPushButton(logoColumn);
    _changeLogo->setObjectName(QStringLiteral("organization-change-logo"));
    AppTheme::setButtonVariant(_changeLogo, ButtonVariant::Secondary);
    connect(_changeLogo, &QPushButton::clicked, this, &OrganizationSettingsPage::pickLogo);
    logoLayout->addWidget(_logo, 0, Qt::AlignHCenter);
    logoLayout->addWidget(_changeLogo, 0, Qt::AlignHCenter);
    _overviewLayout->addWidget(logoColumn, 0, Qt::AlignTop);

    auto* readiness = new QFrame(card);
    readiness->setObjectName(QStringLiteral("organization-readiness"));
    readiness->setStyleSheet(QStringLiteral("#organization-readiness { background: rgba(20,184,166,0.07);"
                                            "border-radius: 16px; }"));
    auto* lines = new QVBoxLayout(readiness);
    lines->setContentsMargins(18, 16, 18, 16);
    lines->setSpacing(8);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(QStringLiteral("✔"), readiness);
    icon->setFixedSize(40, 40);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: #14B8A6; color: white; border-radius: 10px; font-size: 18px;"));
    top->addWidget(icon);
    auto* captions = new QVBoxLayout;
    captions->setSpacing(0);
    _readinessCaption = new QLabel(readiness);
    AppTheme::setTextRole(_readinessCaption, TextRole::LabelSmall);
    _readinessPercent = new QLabel(readiness);
    _readinessPercent->setObjectName(QStringLiteral("organization-readiness-percent"));
    AppTheme::setTextRole(_readinessPercent, TextRole::HeadlineSmall);
    _readinessPercent->setStyleSheet(QStringLiteral("font-weight: 700;"));
    captions->addWidget(_readinessCaption);
    captions->addWidget(_readinessPercent);
    top->addLayout(captions, 1);
    lines->addLayout(top);
    _readinessBar = new QProgressBar(readiness);
    _readinessBar->setRange(0, 100);
    _readinessBar->setTextVisible(false);
    _readinessBar->setFixedHeight(8);
    _readinessBar->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(20,184,166,0.18); border: none;"
                                                "border-radius: 4px; } QProgressBar::chunk { background: #14B8A6;"
                                                "border-radius: 4px; }"));
    lines->addWidget(_readinessBar);
    _readinessLine = new QLabel(readiness);
    _readinessLine->setWordWrap(true);
    lines->addWidget(_readinessLine);
    _pills = new QWidget(readiness);
    _pillsLayout = new FlowLayout(_pills, 8, 8);
    lines->addWidget(_pills);
    _overviewLayout->addWidget(readiness, 1);
    return card;
}

QWidget* OrganizationSettingsPage::buildTabStrip() {
    auto* card = makeSettingsCard(this, "organization-tabs");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(8, 8, 8, 8);
    _tabScroll = new QScrollArea(card);
    _tabScroll->setFrameShape(QFrame::NoFrame);
    _tabScroll->setWidgetResizable(true);
    _tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* strip = new QWidget(_tabScroll);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    const char* icons[] = {"🏛", "🕒", "¤", "⊕"};
    for (int i = 0; i < 4; ++i) {
        auto* chip = new QPushButton(strip);
        chip->setObjectName(QStringLiteral("organization-tab-%1").arg(i));
        chip->setCheckable(true);
        chip->setMinimumWidth(kChipWidth - 8);
        chip->setMinimumHeight(40);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        chip->setProperty("chipIcon", QString::fromUtf8(icons[i]));
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { border: 1px solid palette(mid); border-radius: 12px; padding: 8px 14px;"
            " background: palette(base); color: palette(text); }"
            "QPushButton:checked { background: #14B8A6; color: white; border: 1px solid #14B8A6; font-weight: 700; }"));
        group->addButton(chip, i);
        row->addWidget(chip);
        _tabChips.push_back(chip);
        connect(chip, &QPushButton::clicked, this, [this, i] { selectTab(static_cast<OrganizationTab>(i)); });
    }
    _tabScroll->setWidget(strip);
    _tabScroll->setFixedHeight(60);
    layout->addWidget(_tabScroll);
    return card;
}

QWidget* OrganizationSettingsPage::buildPanel() {
    auto* card = makeSettingsCard(this, "organization-panel");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(6);
    _panelTitle = new QLabel(card);
    AppTheme::setTextRole(_panelTitle, TextRole::TitleLarge);
    _panelTitle->setStyleSheet(QStringLiteral("font-weight: 700;"));
    _panelSubtitle = new QLabel(card);
    _panelSubtitle->setWordWrap(true);
    AppTheme::setTextRole(_panelSubtitle, TextRole::BodyMedium);
    column->addWidget(_panelTitle);
    column->addWidget(_panelSubtitle);
    column->addSpacing(12);
    // Only the shown tab takes room, so the panel is as tall as that tab.
    for (QWidget* tab : {buildGeneralTab(), buildDateTimeTab(), buildCurrencyTab(), buildPortalTab()}) {
        _tabPages.push_back(tab);
        column->addWidget(tab);
    }
    column->addSpacing(22);

    // The save row: the status line taking the free width, then Save.
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    _status = new QFrame(card);
    _status->setObjectName(QStringLiteral("organization-status"));
    auto* statusRow = new QHBoxLayout(_status);
    statusRow->setContentsMargins(12, 8, 8, 8);
    _statusIcon = new QLabel(_status);
    _statusText = new QLabel(_status);
    _statusText->setObjectName(QStringLiteral("organization-status-text"));
    _statusText->setWordWrap(true);
    _statusText->setTextFormat(Qt::PlainText);
    _retry = new QPushButton(_status);
    _retry->setObjectName(QStringLiteral("organization-retry"));
    AppTheme::setButtonVariant(_retry, ButtonVariant::Text);
    connect(_retry, &QPushButton::clicked, this, &OrganizationSettingsPage::reload);
    _statusClose = new QPushButton(QStringLiteral("✕"), _status);
    _statusClose->setObjectName(QStringLiteral("organization-status-close"));
    AppTheme::setButtonVariant(_statusClose, ButtonVariant::Text);
    connect(_statusClose, &QPushButton::clicked, this, &OrganizationSettingsPage::clearStatus);
    statusRow->addWidget(_statusIcon);
    statusRow->addWidget(_statusText, 1);
    statusRow->addWidget(_retry);
    statusRow->addWidget(_statusClose);
    _status->hide();
    row->addWidget(_status, 1);
    row->addStretch(0);
    _saveButton = AppDesignTokens::tealGradientButton(QString(), [this] { save(); }, {}, card);
    _saveButton->setObjectName(QStringLiteral("organization-save-button"));
    _saveButton->setMinimumWidth(140);
    row->addWidget(_saveButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(row);
    return card;
}

QLineEdit* OrganizationSettingsPage::addInput(const char* objectName, std::string OrganizationSettingsForm::*field) {
    auto* input = new QLineEdit(this);
    input->setObjectName(QString::fromLatin1(objectName));
    input->setMinimumHeight(40);
    connect(input, &QLineEdit::textEdited, this, [this, field](const QString& text) {
        _form.*field = text.toStdString();
        inputChanged();
    });
    return input;
}

QWidget* OrganizationSettingsPage::buildGeneralTab() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    _generalGrid = new QWidget(page);
    new QGridLayout(_generalGrid);
    _name = addInput("organization-name", &OrganizationSettingsForm::name);
    _email = addInput("organization-email", &OrganizationSettingsForm::email);
    _website = addInput("organization-website", &OrganizationSettingsForm::website);
    _taxId = addInput("organization-tax-id", &OrganizationSettingsForm::taxId);
    _organizationId = addInput("organization-id", &OrganizationSettingsForm::organizationId);
    _ownType = addInput("organization-own-type", &OrganizationSettingsForm::organizationType);
    _phone = addInput("organization-phone", &OrganizationSettingsForm::phone);
    field_limits::limitField(_name, "Organization name", field_bounds::TextKind::Name);
    field_limits::limitField(_email, "Organization e-mail", field_bounds::TextKind::Email);
    field_limits::limitField(_website, "Website", field_bounds::TextKind::WebAddress);
    field_limits::limitField(_taxId, "Tax ID", field_bounds::TextKind::Name);
    field_limits::limitField(_organizationId, "Organization ID", field_bounds::TextKind::Name);
    field_limits::limitField(_ownType, "Organization type", field_bounds::TextKind::Name);
    field_limits::limitField(_phone, "Phone", field_bounds::TextKind::Phone);
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    std::vector<AppSelectItem<std::string>> items;
    for (const auto& option : organizationTypeOptions()) items.push_back({std::string(option.value), QString()});
    // The field's own label is hidden (the grid's label above names it) but kept for screen readers.
    AppSelectFieldOptions typeOptions;
    typeOptions.dense = true;
    typeOptions.hideLabel = true;
    auto* typeSelect = new TypeSelect(std::move(typeOptions), std::move(items), std::nullopt,
                                      [this](std::optional<std::string> value) {
                                          if (value) chooseOrganizationType(*value);
                                      },
                                      page);
    typeSelect->setObjectName(QStringLiteral("organization-type"));
    _typeSelect = typeSelect;
    auto* typeColumn = new QWidget(page);
    auto* typeLayout = new QVBoxLayout(typeColumn);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->setSpacing(12);
    typeLayout->addWidget(typeSelect);
    typeLayout->addWidget(_ownType);

    // The contact number: the country picker, a divider and the number.
    auto* phoneBox = new QFrame(page);
    phoneBox->setObjectName(QStringLiteral("organization-phone-box"));
    phoneBox->setStyleSheet(QStringLiteral("#organization-phone-box { border: 1px solid palette(mid);"
                                           "border-radius: 12px; }"));
    auto* phoneRow = new QHBoxLayout(phoneBox);
    phoneRow->setContentsMargins(6, 0, 6, 0);
    _countryPicker = new CountryCodePicker(_form.country, [this](const Country& country) {
        _form.country = country;
        _countryPicker->setCountry(country);
        inputChanged();
    }, phoneBox);
    _countryPicker->setFixedWidth(112);
    // The number's box draws the border around both.
    _countryPicker->placeInsideTextBox();
    auto* divider = new QFrame(phoneBox);
    divider->setFixedSize(1, 26);
    divider->setStyleSheet(QStringLiteral("background: palette(mid);"));
    _phone->setFrame(false);
    _phone->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    phoneRow->addWidget(_countryPicker);
    phoneRow->addWidget(divider);
    phoneRow->addWidget(_phone, 1);
    _countryValue = new QLabel(page);
    _countryValue->setObjectName(QStringLiteral("organization-country"));
    _countryValue->setMinimumHeight(40);
    _countryValue->setStyleSheet(QStringLiteral("font-weight: 700; border: 1px solid palette(midlight);"
                                                "border-radius: 12px; padding: 0 12px;"));

    for (QWidget* field : std::initializer_list<QWidget*>{_name, typeColumn, _email, phoneBox, _countryValue, _website,
                                                          _taxId, _organizationId}) {
        _generalFields.push_back({fieldLabel(page), field});
    }
    column->addWidget(_generalGrid);
    auto* addressLabel = fieldLabel(page);
    _fieldLabels.push_back(addressLabel);
    _address = new QPlainTextEdit(page);
    field_limits::limitField(_address, "Address", field_bounds::TextKind::PostalAddress);
    _address->setObjectName(QStringLiteral("organization-address"));
    _address->setFixedHeight(84);
    connect(_address, &QPlainTextEdit::textChanged, this, [this] {
        const std::string text = _address->toPlainText().toStdString();
        if (text == _form.address) return;
        _form.address = text;
        inputChanged();
    });
    column->addWidget(addressLabel);
    column->addWidget(_address);
    return page;
}

QWidget* OrganizationSettingsPage::buildDateTimeTab() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* grid = new QGridLayout;
    grid->setSpacing(14);
    _timezoneField = new OrganizationSelectionField(QStringLiteral("organization-timezone"),
                                                    [this] { openSelection("timezone"); }, page);
    _dateFormatField = new OrganizationSelectionField(QStringLiteral("organization-date-format"),
                                                      [this] { openSelection("dateFormat"); }, page);
    _timeFormatField = new OrganizationSelectionField(QStringLiteral("organization-time-format"),
                                                      [this] { openSelection("timeFormat"); }, page);
    grid->addWidget(_timezoneField, 0, 0, 1, 2);
    grid->addWidget(_dateFormatField, 1, 0);
    grid->addWidget(_timeFormatField, 1, 1);
    column->addLayout(grid);
    auto* preview = new QFrame(page);
    preview->setObjectName(QStringLiteral("organization-preview"));
    preview->setStyleSheet(QStringLiteral("#organization-preview { background: rgba(20,184,166,0.07);"
                                          "border-radius: 16px; }"));
    auto* lines = new QVBoxLayout(preview);
    lines->setContentsMargins(18, 14, 18, 14);
    _previewCaption = new QLabel(preview);
    _previewCaption->setStyleSheet(QStringLiteral("color: #14B8A6; font-weight: 600;"));
    _previewLine = new QLabel(preview);
    _previewLine->setObjectName(QStringLiteral("organization-preview-line"));
    AppTheme::setTextRole(_previewLine, TextRole::TitleLarge);
    _previewLine->setStyleSheet(QStringLiteral("font-weight: 700;"));
    _previewLine->setWordWrap(true);
    _offsetLine = new QLabel(preview);
    _offsetNote = new QLabel(preview);
    _offsetNote->setWordWrap(true);
    AppTheme::setTextRole(_offsetNote, TextRole::LabelSmall);
    for (QLabel* label : {_previewCaption, _previewLine, _offsetLine, _offsetNote}) lines->addWidget(label);
    column->addWidget(preview);
    column->addStretch(1);
    return page;
}

QWidget* OrganizationSettingsPage::buildCurrencyTab() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    column->addLayout(row);
    column->addStretch(1);
    _currencyField = new OrganizationSelectionField(QStringLiteral("organization-currency"),
                                                    [this] { openSelection("currency"); }, page);
    row->addWidget(_currencyField, 1);
    auto* preview = new QFrame(page);
    preview->setObjectName(QStringLiteral("organization-currency-preview"));
    preview->setFixedWidth(220);
    preview->setStyleSheet(QStringLiteral("#organization-currency-preview { background: rgba(20,184,166,0.07);"
                                          "border-radius: 16px; }"));
    auto* lines = new QVBoxLayout(preview);
    _currencySymbolCaption = new QLabel(preview);
    AppTheme::setTextRole(_currencySymbolCaption, TextRole::LabelSmall);
    _currencySymbol = new QLabel(preview);
    _currencySymbol->setObjectName(QStringLiteral("organization-currency-symbol"));
    _currencySymbol->setStyleSheet(QStringLiteral("font-size: 34px; font-weight: 700;"));
    _currencyLabel = new QLabel(preview);
    _currencyLabel->setWordWrap(true);
    lines->addWidget(_currencySymbolCaption);
    lines->addWidget(_currencySymbol);
    lines->addWidget(_currencyLabel);
    row->addWidget(preview);
    return page;
}

QWidget* OrganizationSettingsPage::buildPortalTab() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* portalLabel = fieldLabel(page);
    _fieldLabels.push_back(portalLabel);
    column->addWidget(portalLabel);
    auto* portalRow = new QHBoxLayout;
    auto* box = new QFrame(page);
    box->setObjectName(QStringLiteral("organization-portal-box"));
    box->setStyleSheet(QStringLiteral("#organization-portal-box { border: 1px solid palette(mid); border-radius: 12px; }"));
    // The Library ID and its domain read left to right in every language.
    box->setLayoutDirection(Qt::LeftToRight);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(10, 2, 10, 2);
    _subdomain = addInput("organization-portal", &OrganizationSettingsForm::subdomain);
    field_limits::limitField(_subdomain, "Portal address", field_bounds::TextKind::Name);
    _subdomain->setFrame(false);
    _subdomain->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    _subdomain->setLayoutDirection(Qt::LeftToRight);
    _subdomain->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(_subdomain, &QLineEdit::textEdited, this, &OrganizationSettingsPage::subdomainChanged);
    auto* divider = new QFrame(box);
    divider->setFixedSize(1, 26);
    divider->setStyleSheet(QStringLiteral("background: palette(mid);"));
    _portalSuffix = new QLabel(box);
    _portalSuffix->setMinimumWidth(126);
    boxRow->addWidget(_subdomain, 1);
    boxRow->addWidget(divider);
    boxRow->addWidget(_portalSuffix);
    portalRow->addWidget(box, 1);
    _visitPortal = new QPushButton(page);
    _visitPortal->setObjectName(QStringLiteral("organization-visit-portal"));
    AppTheme::setButtonVariant(_visitPortal, ButtonVariant::Secondary);
    connect(_visitPortal, &QPushButton::clicked, this, [this] {
        const QString url = QString::fromStdString(organizationPortalUrl(_form, portalDomain()));
        if (url.isEmpty()) return;
        SupportLogger::action("OrganizationSettingsPage", "visitPortal");
        // Not confirmed: a browser that does not open shows nothing here.
        if (_options.openUrl) {
            _options.openUrl(url);
        } else {
            QDesktopServices::openUrl(QUrl(url));
        }
    });
    portalRow->addWidget(_visitPortal, 0, Qt::AlignTop);
    column->addLayout(portalRow);
    _subdomainStatus = new QLabel(page);
    _subdomainStatus->setObjectName(QStringLiteral("organization-portal-status"));
    _subdomainStatus->setWordWrap(true);
    column->addWidget(_subdomainStatus);
    column->addSpacing(16);
    auto* domainLabel = fieldLabel(page);
    _fieldLabels.push_back(domainLabel);
    column->addWidget(domainLabel);
    _domain = addInput("organization-domain", &OrganizationSettingsForm::domain);
    field_limits::limitField(_domain, "Domain", field_bounds::TextKind::WebAddress);
    _domain->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(_domain);
    _domainNote = new QLabel(page);
    _domainNote->setWordWrap(true);
    AppTheme::setTextRole(_domainNote, TextRole::LabelSmall);
    column->addWidget(_domainNote);
    return page;
}

// --- Texts and layout --------------------------------------------------------------------------

void OrganizationSettingsPage::retranslate() {
    const OrganizationSettingsTexts& t = texts();
    const std::string_view tabLabels[] = {t.general, t.dateTime, t.currency, t.portal};
    for (std::size_t i = 0; i < _tabChips.size(); ++i) {
        _tabChips[i]->setText(_tabChips[i]->property("chipIcon").toString() + QStringLiteral("  ") + organizationText(tabLabels[i]));
    }
    _changeLogo->setText(organizationText(t.changeLogo));
    _readinessCaption->setText(organizationText(t.setupReadiness).toUpper());
    const std::string_view generalLabels[] = {t.organizationName, t.organizationType, t.email, t.contactNumber,
                                              t.country, t.website, t.taxId, t.organizationId};
    for (std::size_t i = 0; i < _generalFields.size(); ++i) {
        const bool required = i < 2;
        _generalFields[i].first->setText(organizationText(generalLabels[i]) + (required ? QStringLiteral(" *") : QString()));
    }
    _fieldLabels[0]->setText(organizationText(t.address));
    _fieldLabels[1]->setText(organizationText(t.libraryPortal));
    _fieldLabels[2]->setText(organizationText(t.customDomain));
    _phone->setPlaceholderText(organizationText(t.phoneNumber));
    _ownType->setPlaceholderText(organizationText(t.organizationType) + QStringLiteral(" *"));
    std::vector<AppSelectItem<std::string>> items;
    std::size_t index = 0;
    for (const auto& option : organizationTypeOptions()) {
        items.push_back({std::string(option.value), organizationText(t.typeLabels[index++])});
    }
    static_cast<TypeSelect*>(_typeSelect)->setItems(std::move(items));
    _typeSelect->setAccessibleName(organizationText(t.organizationType));
    _previewCaption->setText(organizationText(t.previewCaption));
    _offsetNote->setText(organizationText(t.offsetNote));
    _currencySymbolCaption->setText(organizationText(t.currencySymbol));
    _visitPortal->setText(QStringLiteral("↗ ") + organizationText(t.visitPortal));
    _domainNote->setText(organizationText(t.customDomainNote));
    _statusClose->setToolTip(organizationText(t.close));
    _statusClose->setAccessibleName(organizationText(t.close));
    _retry->setText(organizationText(t.retry));
    _saveButton->setText(organizationText(t.save));
    refresh();
}

void OrganizationSettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void OrganizationSettingsPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void OrganizationSettingsPage::relayout() {
    const int width = _body ? _body->width() - 48 : this->width();
    // The overview: the logo beside the readiness card when there is room, above it otherwise.
    const bool wide = width >= kOverviewSideBySide;
    _overviewLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _logo->setFixedSize(wide ? QSize(104, 104) : QSize(64, 64));
    // The General fields: two columns from 700 pixels, one below.
    auto* grid = static_cast<QGridLayout*>(_generalGrid->layout());
    const int columns = width - 48 >= kGridTwoColumns ? 2 : 1;
    if (grid->property("columns").toInt() != columns) {
        while (grid->count() > 0) delete grid->takeAt(0);
        grid->setHorizontalSpacing(14);
        grid->setVerticalSpacing(6);
        for (std::size_t i = 0; i < _generalFields.size(); ++i) {
            const int row = static_cast<int>(i) / columns * 2;
            const int column = static_cast<int>(i) % columns;
            grid->addWidget(_generalFields[i].first, row, column);
            grid->addWidget(_generalFields[i].second, row + 1, column);
        }
        grid->setProperty("columns", columns);
    }
}

// --- Derived views -----------------------------------------------------------------------------

void OrganizationSettingsPage::refresh() {
    if (!_readinessPercent) return;
    _body->setCurrentIndex(_loading ? 0 : 1);
    _ownType->setVisible(_form.showsOwnTypeField());
    static_cast<TypeSelect*>(_typeSelect)
        ->setValue(_form.organizationTypeId.empty() ? std::nullopt : std::optional<std::string>(_form.organizationTypeId));
    _countryValue->setText(QString::fromStdString(_form.country.name));
    refreshLogo();
    refreshReadiness();
    refreshTabs();
    refreshDateTime();
    refreshCurrency();
    refreshPortal();
    refreshSaveRow();
}

std::optional<std::string> OrganizationSettingsPage::displayLogoPath() const {
    if (_form.pendingLogoPath) return _form.pendingLogoPath;
    return savedLogoForMode(_settings, isCloud());
}

void OrganizationSettingsPage::refreshLogo() {
    const auto path = displayLogoPath();
    QPixmap picture;
    if (path && !isRemoteLogoPath(*path) && QFileInfo(QString::fromStdString(*path)).isFile()) {
        picture.load(QString::fromStdString(*path));
    }
    if (picture.isNull()) {
        _logo->setPixmap({});
        _logo->setText(QStringLiteral("🏛"));
    } else {
        _logo->setText({});
        _logo->setPixmap(picture.scaled(_logo->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    }
}

void OrganizationSettingsPage::refreshReadiness() {
    const OrganizationSettingsTexts& t = texts();
    const SetupReadiness readiness = organizationSetupReadiness(_form, isCloud(), displayLogoPath().has_value());
    _readinessPercent->setText(QString::number(readiness.percent) + organizationText(t.percentComplete));
    _readinessBar->setValue(readiness.percent);
    _readinessLine->setText(organizationText(readiness.missingGroups.empty() ? t.allComplete : t.needsAttention));
    while (QLayoutItem* item = _pillsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& label : missingGroupLabels()) {
        auto* pill = new QLabel(label, _pills);
        pill->setObjectName(QStringLiteral("organization-readiness-pill"));
        pill->setStyleSheet(QStringLiteral("background: rgba(245,158,11,0.16); color: #B45309; border-radius: 10px;"
                                           "padding: 3px 10px; font-weight: 600;"));
        _pillsLayout->addWidget(pill);
    }
    _pills->setVisible(!readiness.missingGroups.empty());
}

std::vector<QString> OrganizationSettingsPage::missingGroupLabels() const {
    const OrganizationSettingsTexts& t = texts();
    std::vector<QString> labels;
    for (ReadinessGroup group :
         organizationSetupReadiness(_form, isCloud(), displayLogoPath().has_value()).missingGroups) {
        switch (group) {
            case ReadinessGroup::General: labels.push_back(organizationText(t.general)); break;
            case ReadinessGroup::DateTime: labels.push_back(organizationText(t.dateTime)); break;
            case ReadinessGroup::Currency: labels.push_back(organizationText(t.currency)); break;
            case ReadinessGroup::Portal: labels.push_back(organizationText(t.portal)); break;
        }
    }
    return labels;
}

QString OrganizationSettingsPage::readinessText() const { return _readinessPercent->text(); }

int OrganizationSettingsPage::shownTabCount() const { return isCloud() ? 4 : 3; }

void OrganizationSettingsPage::refreshTabs() {
    if (_activeTab == OrganizationTab::Cloud && !isCloud()) _activeTab = OrganizationTab::General;
    const OrganizationSettingsTexts& t = texts();
    _tabChips[3]->setVisible(isCloud());
    const int index = static_cast<int>(_activeTab);
    _tabChips[static_cast<std::size_t>(index)]->setChecked(true);
    for (QPushButton* chip : _tabChips) chip->setEnabled(!_loading);
    for (std::size_t i = 0; i < _tabPages.size(); ++i) _tabPages[i]->setVisible(static_cast<int>(i) == index);
    const std::string_view titles[] = {t.general, t.dateTime, t.currency, t.portal};
    const std::string_view subtitles[] = {t.generalSubtitle, t.dateTimeSubtitle, t.currencySubtitle, t.portalSubtitle};
    _panelTitle->setText(organizationText(titles[index]));
    _panelSubtitle->setText(organizationText(subtitles[index]));
    _tabScroll->ensureWidgetVisible(_tabChips[static_cast<std::size_t>(index)], 0, 0);
}

void OrganizationSettingsPage::refreshDateTime() {
    const OrganizationSettingsTexts& t = texts();
    const Clock& clock = _options.clock ? *_options.clock : systemClockInstance();
    const EffectiveDateTime effective = effectiveDateTime(_form);
    const auto text = [](const std::string& value) { return QString::fromStdString(value); };
    _timezoneField->setContent(
        {organizationText(t.timezone), QStringLiteral("⊕"),
         effective.zoneValid ? text(TimezoneUtils::getTimezoneSelectionLabel(effective.zone, clock)) : text(effective.zone),
         effective.zoneValid ? text(TimezoneUtils::getTimezoneSelectionSubtitle(effective.zone, clock)) : QString(),
         !trim(_form.timezone).empty() && !effective.zoneValid ? organizationText(t.invalidTimezone) : QString()});
    _dateFormatField->setContent(
        {organizationText(t.dateFormat), QStringLiteral("▦"),
         effective.dateValid ? text(TimezoneUtils::getTimeInTimezone(effective.zone, effective.dateFormat, clock))
                             : text(effective.dateFormat),
         text(TimezoneUtils::toReadableDateTimeFormat(effective.dateFormat)),
         !trim(_form.dateFormat).empty() && !effective.dateValid ? organizationText(t.invalidDateFormat) : QString()});
    _timeFormatField->setContent(
        {organizationText(t.timeFormat), QStringLiteral("🕒"),
         effective.timeValid ? text(TimezoneUtils::getTimeInTimezone(effective.zone, effective.timeFormat, clock))
                             : text(effective.timeFormat),
         text(TimezoneUtils::toReadableDateTimeFormat(effective.timeFormat)),
         !trim(_form.timeFormat).empty() && !effective.timeValid ? organizationText(t.invalidTimeFormat) : QString()});
    _previewLine->setText(effective.allValid()
                              ? text(TimezoneUtils::getTimeInTimezone(
                                    effective.zone, effective.dateFormat + " " + effective.timeFormat, clock))
                              : organizationText(t.previewBroken));
    // The preview's times are written in the pattern's own order, left to right.
    _previewLine->setLayoutDirection(Qt::LeftToRight);
    _offsetLine->setText(effective.zoneValid
                             ? organizationText(t.utcOffset) + QStringLiteral(": ") + text(TimezoneUtils::getUtcOffset(effective.zone, clock))
                             : organizationText(t.invalidTimezone));
}

QString OrganizationSettingsPage::previewText() const { return _previewLine->text(); }

void OrganizationSettingsPage::refreshCurrency() {
    const OrganizationSettingsTexts& t = texts();
    const CurrencyOption& currency = _form.currency;
    _currencyField->setContent({organizationText(t.currency), QStringLiteral("¤"), QString::fromStdString(currency.label()),
                                QString::fromStdString(currency.symbol), {}});
    _currencySymbol->setText(QString::fromStdString(currency.symbol));
    _currencyLabel->setText(QString::fromStdString(currency.label()));
}

void OrganizationSettingsPage::refreshPortal() {
    const OrganizationSettingsTexts& t = texts();
    _portalSuffix->setText(QStringLiteral(".") + QString::fromStdString(portalDomain()));
    _visitPortal->setVisible(!organizationPortalUrl(_form, portalDomain()).empty());
    const QString status = subdomainStatusText();
    _subdomainStatus->setVisible(_checkingSubdomain || _subdomainCheck || _settings);
    _subdomainStatus->setText(status);
    const bool available = !_checkingSubdomain && _subdomainCheck && _subdomainCheck->available;
    _subdomainStatus->setStyleSheet(available ? QStringLiteral("color: #0F9F8F; font-weight: 700;")
                                              : QStringLiteral("color: #64748B; font-weight: 700;"));
    (void)t;
}

QString OrganizationSettingsPage::subdomainStatusText() const {
    const OrganizationSettingsTexts& t = texts();
    if (_checkingSubdomain) return organizationText(t.checkingPortal);
    if (_subdomainCheck) return QString::fromStdString(_subdomainCheck->message);
    if (_settings) {
        return organizationText(t.changesUsedPrefix) + QString::number(_settings->subdomainChangeCount) + organizationText(t.changesUsedOf) +
               QString::number(_settings->subdomainChangeLimit) + organizationText(t.changesUsedSuffix);
    }
    return {};
}

void OrganizationSettingsPage::refreshSaveRow() {
    const bool shown = !_statusMessage.isEmpty() || !_statusError.isEmpty();
    _status->setVisible(shown);
    const bool message = !_statusMessage.isEmpty();
    _statusIcon->setText(message ? QStringLiteral("✔") : QStringLiteral("⚠"));
    _statusText->setText(message ? _statusMessage : _statusError);
    _status->setStyleSheet(message ? QStringLiteral("#organization-status { background: rgba(20,184,166,0.12);"
                                                    "border-radius: 12px; color: #0F766E; }")
                                   : QStringLiteral("#organization-status { background: rgba(239,68,68,0.12);"
                                                    "border-radius: 12px; color: #B91C1C; }"));
    _retry->setVisible(!message && _offerRetry);
    _saveButton->setEnabled(canSave());
    _saveButton->setToolTip(_config.hasPermission("organization.update") ? QString() : organizationText(texts().noPermission));
    _saveButton->setText(_saving ? QStringLiteral("…") : organizationText(texts().save));
}

bool OrganizationSettingsPage::hasChanges() const { return _form.signature() != _loadedSignature; }

bool OrganizationSettingsPage::canSave() const {
    return _loaded && !_saving && hasChanges() && _config.hasPermission("organization.update");
}

QString OrganizationSettingsPage::statusText() const {
    return !_statusMessage.isEmpty() ? _statusMessage : _statusError;
}

void OrganizationSettingsPage::selectTab(OrganizationTab tab) {
    if (_loading) return;
    if (tab == OrganizationTab::Cloud && !isCloud()) tab = OrganizationTab::General;
    _activeTab = tab;
    refreshTabs();
}

void OrganizationSettingsPage::chooseOrganizationType(const std::string& value) {
    _form.chooseType(value);
    _ownType->setText(QString::fromStdString(_form.organizationType));
    inputChanged();
}

void OrganizationSettingsPage::openSelection(const std::string& field) {
    const OrganizationSettingsTexts& t = texts();
    const Clock& clock = _options.clock ? *_options.clock : systemClockInstance();
    const EffectiveDateTime effective = effectiveDateTime(_form);
    std::vector<SelectionOption> options;
    QString title;
    QString hint;
    SelectionPredicate predicate;
    std::string current;
    if (field == "timezone") {
        options = _timezoneOptions;
        title = organizationText(t.timezone);
        hint = organizationText(t.timezoneSearchHint);
        current = trim(_form.timezone);
    } else if (field == "dateFormat") {
        options = dateFormatSelectionOptions(effective.zone, clock);
        title = organizationText(t.dateFormat);
        current = trim(_form.dateFormat);
    } else if (field == "timeFormat") {
        options = timeFormatSelectionOptions(effective.zone, clock);
        title = organizationText(t.timeFormat);
        current = trim(_form.timeFormat);
    } else {
        options = currencySelectionOptions();
        title = organizationText(t.currency);
        hint = organizationText(t.currencySearchHint);
        predicate = currencyOptionMatches;
        current = _form.currency.code;
    }
    std::optional<SelectionOption> chosen;
    if (_options.select) {
        chosen = _options.select(this, std::move(options), title, hint, predicate, current);
    } else {
        OrganizationSelectionDialog dialog(std::move(options), {title, hint, predicate, current, organizationText(t.close)}, this);
        if (dialog.exec() == QDialog::Accepted) chosen = dialog.chosen();
    }
    if (!chosen) return;
    if (field == "timezone") {
        _form.timezone = chosen->value;
    } else if (field == "dateFormat") {
        _form.dateFormat = chosen->value;
    } else if (field == "timeFormat") {
        _form.timeFormat = chosen->value;
    } else {
        _form.currency = currencyForChoice(chosen->value);
    }
    inputChanged();
}

}  // namespace shelvora

#include "moc_organization_settings_page.cpp"
