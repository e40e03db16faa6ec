#include "features/setup_wizard/presentation/steps/choice_steps.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include <array>

#include "core/config/app_config.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/setup_wizard/presentation/setup_save_queue.h"

namespace shelvora {
namespace {

struct LanguageChoice {
    const char* code;
    const char* nativeName;
};
constexpr std::array<LanguageChoice, 3> kSetupLanguages{{{"en", "English"}, {"bn", "বাংলা"}, {"ar", "العربية"}}};
constexpr std::array<ThemeMode, 3> kSetupThemes{ThemeMode::System, ThemeMode::Light, ThemeMode::Dark};

QVBoxLayout* choiceStepLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 0, 32, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

// --- Language ------------------------------------------------------------------------------------

LanguageStep::LanguageStep(SetupStepContext& context, QWidget* parent) : SetupStepView(context, parent) {
    auto* layout = choiceStepLayout(this);
    addHeading(layout);
    for (const LanguageChoice& choice : kSetupLanguages) {
        const std::string code = choice.code;
        auto* tile = new SetupChoiceTile(QStringLiteral("language_option_") + QString::fromLatin1(choice.code), [this, code] {
            for (SetupChoiceTile* t : _tiles) t->setChosen(t->objectName().endsWith(QString::fromStdString(code)));
            AppConfig& c = config();
            saves().post(QStringLiteral("language"), [&c, code] { c.setLanguage(code); });
        }, this);
        tile->title()->setText(QString::fromUtf8(choice.nativeName));
        _tiles.push_back(tile);
        layout->addWidget(tile);
        layout->addSpacing(8);
    }
    layout->addStretch();
    retranslate();
    refreshFromConfig();
}

void LanguageStep::refreshFromConfig() {
    const QString current = QString::fromStdString(normalizeLanguage(config().language()));
    for (SetupChoiceTile* tile : _tiles) tile->setChosen(tile->objectName().endsWith(current));
}

void LanguageStep::retranslate() {
    _title->setText(LocalizationScope::text(texts().languageTitle));
    _subtitle->setText(LocalizationScope::text(texts().languageSubtitle));
}

// --- Theme ---------------------------------------------------------------------------------------

ThemeStep::ThemeStep(SetupStepContext& context, QWidget* parent) : SetupStepView(context, parent) {
    auto* layout = choiceStepLayout(this);
    addHeading(layout);
    for (const ThemeMode mode : kSetupThemes) {
        auto* tile = new SetupChoiceTile(QStringLiteral("theme_option_") + QString::fromLatin1(themeModeName(mode).data()),
                                         [this, mode] {
                                             AppConfig& c = config();
                                             saves().post(QStringLiteral("theme"), [&c, mode] { c.setThemeMode(mode); });
                                         },
                                         this);
        tile->setProperty("themeMode", static_cast<int>(mode));
        _tiles.push_back(tile);
        layout->addWidget(tile);
        layout->addSpacing(16);
    }
    layout->addStretch();
    retranslate();
    refreshFromConfig();
}

void ThemeStep::refreshFromConfig() {
    const int current = static_cast<int>(config().themeMode());
    for (SetupChoiceTile* tile : _tiles) tile->setChosen(tile->property("themeMode").toInt() == current);
}

void ThemeStep::retranslate() {
    const SetupWizardTexts& t = texts();
    _title->setText(LocalizationScope::text(t.themeTitle));
    _subtitle->setText(LocalizationScope::text(t.themeSubtitle));
    const std::array<std::string_view, 3> labels{t.themeSystem, t.themeLight, t.themeDark};
    for (size_t i = 0; i < _tiles.size(); ++i) _tiles[i]->title()->setText(LocalizationScope::text(labels[i]));
}

// --- Mode ----------------------------------------------------------------------------------------

ModeStep::ModeStep(SetupStepContext& context, QWidget* parent) : SetupStepView(context, parent) {
    auto* layout = choiceStepLayout(this);
    addHeading(layout);
    const auto chooser = [this](AppMode mode) {
        return [this, mode] {
            AppConfig& c = config();
            saves().post(QStringLiteral("mode"), [&c, mode] { c.setMode(mode); });
        };
    };
    _local = new SetupChoiceTile(QStringLiteral("mode_option_local"), chooser(AppMode::Local), this);
    _cloud = new SetupChoiceTile(QStringLiteral("mode_option_cloud"), chooser(AppMode::Cloud), this);
    _local->description()->show();
    _cloud->description()->show();
    layout->addWidget(_local);
    layout->addSpacing(12);
    layout->addWidget(_cloud);
    layout->addSpacing(16);

    _notice = new QFrame(this);
    _notice->setObjectName(QStringLiteral("cloud_registration_notice"));
    _notice->setStyleSheet(QStringLiteral("#cloud_registration_notice { border: 1px solid %1; border-radius: 12px; background: %2; }")
                               .arg(AppColors::withOpacity(AppColors::brandTeal, 0.2).name(QColor::HexArgb),
                                    AppColors::withOpacity(AppColors::brandTeal, 0.05).name(QColor::HexArgb)));
    auto* notice = new QVBoxLayout(_notice);
    notice->setContentsMargins(16, 12, 16, 12);
    _noticeTitle = new QLabel(_notice);
    _noticeTitle->setFont(AppTheme::textFont(14, QFont::Bold));
    _noticeTitle->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::brandTeal).name()));
    _noticeText = new QLabel(_notice);
    _noticeText->setWordWrap(true);
    _noticeText->setFont(AppTheme::textFont(11));
    _register = new QPushButton(_notice);
    _register->setObjectName(QStringLiteral("register_organization_button"));
    connect(_register, &QPushButton::clicked, this, [this] {
        const QString url = options().registerUrl;
        if (url.isEmpty()) return;
        if (options().openUrl) options().openUrl(url);
        else QDesktopServices::openUrl(QUrl(url));
    });
    notice->addWidget(_noticeTitle);
    notice->addWidget(_noticeText);
    notice->addWidget(_register, 0, Qt::AlignHCenter);
    layout->addWidget(_notice);
    layout->addSpacing(8);

    _registered = new QCheckBox(this);
    _registered->setObjectName(QStringLiteral("cloud_registered_checkbox"));
    connect(_registered, &QCheckBox::toggled, this, [this](bool ticked) {
        AppConfig& c = config();
        saves().post(QStringLiteral("cloudRegistered"), [&c, ticked] { c.setIsCloudRegistered(ticked); });
    });
    layout->addWidget(_registered);
    layout->addStretch();
    retranslate();
    refreshFromConfig();
}

void ModeStep::refreshFromConfig() {
    const bool cloud = config().mode() == AppMode::Cloud;
    _local->setChosen(!cloud);
    _cloud->setChosen(cloud);
    _notice->setVisible(cloud);
    _registered->setVisible(cloud);
    const QSignalBlocker block(_registered);
    _registered->setChecked(config().isCloudRegistered());
}

void ModeStep::retranslate() {
    const SetupWizardTexts& t = texts();
    _title->setText(LocalizationScope::text(t.modeTitle));
    _subtitle->setText(LocalizationScope::text(t.modeSubtitle));
    _local->title()->setText(LocalizationScope::text(t.localSetup));
    _local->description()->setText(LocalizationScope::text(t.localSetupDescription));
    _cloud->title()->setText(LocalizationScope::text(t.cloudSetup));
    _cloud->description()->setText(LocalizationScope::text(t.cloudSetupDescription));
    _noticeTitle->setText(LocalizationScope::text(t.cloudRegistrationRequired));
    _noticeText->setText(LocalizationScope::text(t.cloudRegistrationNotice));
    _register->setText(LocalizationScope::text(t.registerOrganization));
    _registered->setText(LocalizationScope::text(t.alreadyRegistered));
}

}  // namespace shelvora

#include "moc_choice_steps.cpp"
