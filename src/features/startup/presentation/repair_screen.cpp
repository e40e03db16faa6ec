#include "features/startup/presentation/repair_screen.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/after_restyle.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/status_icons.h"
#include "features/startup/presentation/store_failure_panel.h"

namespace shelvora {

namespace {

constexpr const char* kSource = "RepairScreen";
constexpr int kRepairCardMaxWidth = 600;
constexpr QRgb kInfoBlue = 0xFF2196F3;

using LocalizationScope::text;

QString css(const QColor& colour) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

}  // namespace

RepairScreen::RepairScreen(EnvironmentStatus status, RepairOptions options, QWidget* parent)
    : QWidget(parent), _status(status), _options(std::move(options)) {
    SupportLogger::action(kSource, "screen displayed", _status.toString());
    setUp();
}

RepairScreen::RepairScreen(StoreOpenFailure failure, RepairOptions options, QWidget* parent)
    : QWidget(parent), _storeFailure(std::move(failure)), _options(std::move(options)) {
    SupportLogger::action(kSource, "screen displayed",
                          std::string(StoreOpenFailure::code(_storeFailure->kind)) + ": " + _storeFailure->message);
    setUp();
}

void RepairScreen::setUp() {
    setObjectName(QStringLiteral("repairScreen"));
    if (!_options.window.updateTitle) _options.window = WindowControl::application();
    if (!_options.openUrl) _options.openUrl = [](const QUrl& link) { return QDesktopServices::openUrl(link); };
    if (!_options.exitApplication) _options.exitApplication = [](int code) { QCoreApplication::exit(code); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(_scroll);
    build();
    updateTitle();
}

QString RepairScreen::rowName(Requirement requirement) {
    switch (requirement) {
        case Requirement::VcRedist: return QStringLiteral("requirement_vcRedist");
        case Requirement::WebView2: return QStringLiteral("requirement_webView2");
        case Requirement::WritePermissions: return QStringLiteral("requirement_writePermissions");
    }
    return {};
}

QWidget* RepairScreen::row(Requirement requirement) const {
    return findChild<QWidget*>(rowName(requirement));
}

std::vector<RepairScreen::RequirementInfo> RepairScreen::requirements() const {
    const AppLocalizations& l = LocalizationScope::current();
    return {
        {Requirement::VcRedist, text(l.repair_vcRedistTitle()), text(l.repair_vcRedistDescription()),
         text(l.repair_vcRedistHowToFix()), _status.vcRedist, QUrl(QString::fromLatin1(kVcRedistDownloadUrl))},
        {Requirement::WebView2, text(l.repair_webView2Title()), text(l.repair_webView2Description()),
         text(l.repair_webView2HowToFix()), _status.webView2, QUrl(QString::fromLatin1(kWebView2DownloadUrl))},
        {Requirement::WritePermissions, text(l.repair_writePermissionsTitle()),
         text(l.repair_writePermissionsDescription()), text(l.repair_writePermissionsHowToFix()), _status.writable,
         std::nullopt},
    };
}

void RepairScreen::build() {
    const AppLocalizations& l = LocalizationScope::current();
    const bool dark = AppTheme::isDarkActive();
    _builtDark = dark;

    auto* page = new QWidget;
    // The scroll area then sizes the page by the height its wrapped texts need at the actual
    // width, not by their worst case, and scrolls only when that does not fit.
    page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(16, 8, 16, 8);

    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("repairCard"));
    AppTheme::setCard(card);
    card->setMaximumWidth(kRepairCardMaxWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    card->setGraphicsEffect(AppDesignTokens::createShadowEffect(AppDesignTokens::shadowM(dark), card));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(28, 18, 28, 20);
    cardLayout->setSpacing(8);

    auto* icon = new QLabel(card);
    icon->setPixmap(StatusIcons::wrench(44, QColor::fromRgba(AppColors::error)));
    icon->setAlignment(Qt::AlignCenter);
    cardLayout->addWidget(icon);

    auto* heading = new QLabel(text(_storeFailure ? l.repair_databaseTitle() : l.repair_title()), card);
    heading->setObjectName(QStringLiteral("repairHeading"));
    AppTheme::setTextRole(heading, TextRole::HeadlineSmall);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    cardLayout->addWidget(heading);

    if (_storeFailure) {
        cardLayout->addSpacing(4);
        cardLayout->addWidget(new StoreFailurePanel(*_storeFailure, card));
    } else {
        auto* intro = new QLabel(text(l.repair_description()), card);
        intro->setObjectName(QStringLiteral("repairDescription"));
        AppTheme::setTextRole(intro, TextRole::BodyMedium);
        intro->setAlignment(Qt::AlignCenter);
        intro->setWordWrap(true);
        cardLayout->addWidget(intro);
        cardLayout->addSpacing(4);
        for (const RequirementInfo& info : requirements()) cardLayout->addWidget(buildIssueTile(info, card));
    }
    cardLayout->addSpacing(8);
    cardLayout->addWidget(buildButtons(card));

    // The card takes the width it may (up to its maximum), centred.
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addWidget(card, 1);
    centred->addStretch();
    pageLayout->addStretch();
    pageLayout->addLayout(centred);
    pageLayout->addStretch();
    _scroll->setWidget(page);  // deletes the page of an earlier build
}

QWidget* RepairScreen::buildButtons(QWidget* parent) {
    const AppLocalizations& l = LocalizationScope::current();
    const bool dark = AppTheme::isDarkActive();
    auto* row = new QWidget(parent);
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(16);
    // Outlined: the theme's buttons are filled, so these draw their own border, with the same
    // outer size as a filled button (its 2-pixel border is transparent).
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);
    const QString outlined =
        QStringLiteral("QPushButton { color: %1; background-color: transparent; border: 1px solid %2; "
                       "margin: 1px; padding: 9px 21px; }"
                       "QPushButton:hover { background-color: %3; }")
            .arg(teal.name(), css(QColor::fromRgba(AppColors::forTheme(dark).border)),
                 css(AppColors::withOpacity(AppColors::brandTeal, dark ? 0.10 : 0.08)));
    const auto add = [&](const QString& label, const char* name, bool isOutlined, void (RepairScreen::*action)()) {
        auto* button = new QPushButton(label, row);
        button->setObjectName(QString::fromLatin1(name));
        if (isOutlined) button->setStyleSheet(outlined);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button, 1);
        connect(button, &QPushButton::clicked, this, action);
    };
    if (_storeFailure) {
        add(text(l.repair_copyDetails()), "copyDetailsButton", true, &RepairScreen::copyDetails);
        add(text(l.repair_closeApplication()), "closeApplicationButton", false, &RepairScreen::closeApplication);
    } else {
        add(text(l.repair_closeApplication()), "closeApplicationButton", true, &RepairScreen::closeApplication);
        add(text(l.repair_recheckSystem()), "recheckSystemButton", false, &RepairScreen::recheckSystem);
    }
    return row;
}

QWidget* RepairScreen::buildIssueTile(const RequirementInfo& info, QWidget* parent) {
    const AppLocalizations& l = LocalizationScope::current();
    const QRgb tone = info.met ? AppColors::secondary : AppColors::error;

    auto* tile = new QWidget(parent);
    tile->setObjectName(rowName(info.requirement));
    tile->setProperty("met", info.met);
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(QStringLiteral("#%1 { background-color: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(tile->objectName(), css(AppColors::withOpacity(tone, 0.08)),
                                 css(AppColors::withOpacity(tone, 0.45))));
    tile->setMinimumHeight(58);
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(14, 6, 10, 6);
    layout->setSpacing(12);

    auto* icon = new QLabel(tile);
    icon->setObjectName(QStringLiteral("statusIcon"));
    icon->setPixmap(info.met ? StatusIcons::checkCircle(26, QColor::fromRgba(tone))
                             : StatusIcons::errorCircle(26, QColor::fromRgba(tone)));
    layout->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(info.title, tile);
    title->setObjectName(QStringLiteral("requirementTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px;"));
    auto* description = new QLabel(info.description, tile);
    description->setObjectName(QStringLiteral("requirementDescription"));
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;")
                                   .arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).mutedText).name()));
    texts->addStretch();
    texts->addWidget(title);
    texts->addWidget(description);
    texts->addStretch();
    layout->addLayout(texts, 1);

    if (!info.met) {
        auto* help = new QToolButton(tile);
        help->setObjectName(QStringLiteral("howToFixButton"));
        help->setIcon(QIcon(StatusIcons::info(22, QColor::fromRgba(kInfoBlue))));
        help->setIconSize(QSize(22, 22));
        help->setToolTip(QString::fromStdString(l.repair_howToFix(info.title.toStdString())));
        help->setCursor(Qt::PointingHandCursor);
        const Requirement requirement = info.requirement;
        connect(help, &QToolButton::clicked, this, [this, requirement] { showHowToFix(requirement); });
        layout->addWidget(help, 0, Qt::AlignVCenter);

        if (info.link) {
            auto* download = new QPushButton(text(l.repair_download()), tile);
            download->setObjectName(QStringLiteral("downloadButton"));
            AppTheme::setButtonVariant(download, ButtonVariant::Text);
            download->setCursor(Qt::PointingHandCursor);
            const QUrl link = *info.link;
            connect(download, &QPushButton::clicked, this, [this, link] {
                try {
                    launchUrl(link);
                } catch (const std::exception&) {
                    // Logged by launchUrl; the screen stays as it is and the user may try again.
                }
            });
            layout->addWidget(download, 0, Qt::AlignVCenter);
        }
    }
    return tile;
}

void RepairScreen::launchUrl(const QUrl& link) {
    try {
        SupportLogger::action(kSource, "open dependency download");
        if (!_options.openUrl(link)) throw std::runtime_error("Dependency download could not be opened.");
        SupportLogger::action(kSource, "open dependency download succeeded");
    } catch (const std::exception& failure) {
        SupportLogger::error(kSource, "open dependency download", failure.what());
        throw;
    }
}

QDialog* RepairScreen::showHowToFix(Requirement requirement) {
    const AppLocalizations& l = LocalizationScope::current();
    RequirementInfo info = requirements().front();
    for (const RequirementInfo& candidate : requirements()) {
        if (candidate.requirement == requirement) info = candidate;
    }
    const QString title = QString::fromStdString(l.repair_howToFix(info.title.toStdString()));

    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("howToFixDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(420);
    dialog->setMaximumWidth(520);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("howToFixTitle"));
    heading->setWordWrap(true);
    AppTheme::setTextRole(heading, TextRole::TitleLarge);
    auto* body = new QLabel(info.howToFix, dialog);
    body->setObjectName(QStringLiteral("howToFixText"));
    body->setWordWrap(true);
    AppTheme::setTextRole(body, TextRole::BodyMedium);
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* gotIt = box->addButton(text(l.repair_gotIt()), QDialogButtonBox::AcceptRole);
    gotIt->setObjectName(QStringLiteral("gotItButton"));
    gotIt->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(heading);
    layout->addWidget(body);
    layout->addWidget(box);
    dialog->open();
    return dialog;
}

void RepairScreen::closeApplication() {
    SupportLogger::action(kSource, "close application");
    _options.exitApplication(0);
}

void RepairScreen::recheckSystem() {
    SupportLogger::action(kSource, "recheck system");
    if (ScreenStack* stack = ScreenStack::of(this); stack && stack->isShowing(this)) {
        stack->replaceWithRoute(this, QString::fromLatin1(AppRoutes::home));
    }
}

void RepairScreen::copyDetails() {
    if (!_storeFailure) return;
    SupportLogger::action(kSource, "copy details");
    QGuiApplication::clipboard()->setText(
        storeFailureReport(*_storeFailure, QCoreApplication::applicationVersion(), QDateTime::currentDateTimeUtc()));
    SnackBar::showMessage(this, text(LocalizationScope::current().repair_detailsCopied()));
}

void RepairScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        build();
        updateTitle();
    }
    // The tiles and the outlined button carry colours of the theme they were built in.
    if (event->type() == QEvent::PaletteChange && _builtDark != AppTheme::isDarkActive()) {
        runAfterRestyle(this, "build", [this] {
            if (_builtDark != AppTheme::isDarkActive()) build();
        });
    }
}

void RepairScreen::updateTitle() {
    try {
        const AppLocalizations& l = LocalizationScope::current();
        _options.window.updateTitle(text(_storeFailure ? l.repair_databaseWindowTitle() : l.repair_windowTitle()));
    } catch (const std::exception& failure) {
        SupportLogger::error(kSource, "update window title", failure.what());
    }
}

}  // namespace shelvora

#include "moc_repair_screen.cpp"
