#include "features/settings/presentation/software_update_banner.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

#include "core/theme/app_colors.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/presentation/page_banner_area.h"
#include "features/settings/presentation/software_update_dialogs.h"
#include "features/settings/presentation/software_update_progress.h"
#include "features/settings/presentation/software_update_visuals.h"

namespace shelvora {

namespace {

using LocalizationScope::text;

constexpr int kIconSize = 24;

QPushButton* bannerTextButton(const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    AppTheme::setButtonVariant(button, ButtonVariant::Text);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

}  // namespace

SoftwareUpdateBanner::SoftwareUpdateBanner(std::shared_ptr<SoftwareUpdateBackend> backend, SoftwareReleaseInfo release,
                                           std::function<void()> onClose, QWidget* parent)
    : QFrame(parent), _backend(std::move(backend)), _release(std::move(release)), _onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("softwareUpdateBanner"));
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    _grid = new QGridLayout(this);
    _grid->setContentsMargins(16, 12, 12, 12);
    _grid->setHorizontalSpacing(16);
    _grid->setVerticalSpacing(8);

    _message = new QWidget(this);
    _message->setObjectName(QStringLiteral("bannerMessage"));
    auto* messageLayout = new QHBoxLayout(_message);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->setSpacing(12);
    _icon = new QLabel(_message);
    _icon->setObjectName(QStringLiteral("bannerIcon"));
    _icon->setFixedSize(kIconSize, kIconSize);
    messageLayout->addWidget(_icon, 0, Qt::AlignVCenter);
    _text = new QLabel(_message);
    _text->setObjectName(QStringLiteral("bannerText"));
    _text->setTextFormat(Qt::PlainText);  // the version comes from the release service
    _text->setWordWrap(true);
    AppTheme::setTextRole(_text, TextRole::BodyLarge);
    messageLayout->addWidget(_text, 1);

    _buttons = new QWidget(this);
    _buttons->setObjectName(QStringLiteral("bannerButtons"));
    auto* buttonsLayout = new QHBoxLayout(_buttons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->setSpacing(8);
    _whatsNew = bannerTextButton(QStringLiteral("whatsNewButton"), _buttons);
    connect(_whatsNew, &QPushButton::clicked, this, &SoftwareUpdateBanner::showNotes);
    buttonsLayout->addWidget(_whatsNew);
    if (!_release.requiredUpdate()) {
        _later = bannerTextButton(QStringLiteral("updateLaterButton"), _buttons);
        connect(_later, &QPushButton::clicked, this, &SoftwareUpdateBanner::updateLater);
        buttonsLayout->addWidget(_later);
    }
    _updateNow = AppDesignTokens::tealGradientButton(
        QString(), [this] { updateNow(); }, updateButtonOptions(44, QStringLiteral("updateNowButton")),
        _buttons);
    _updateNow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    buttonsLayout->addWidget(_updateNow);

    _progressView = new SoftwareUpdateProgress(std::nullopt, this);
    _progressView->hide();

    _singleLine = width() >= kSingleLineWidth;
    applyLayout(_singleLine);
    restyle();
    refresh();
}

void SoftwareUpdateBanner::applyLayout(bool singleLine) {
    _singleLine = singleLine;
    _grid->removeWidget(_message);
    _grid->removeWidget(_buttons);
    _grid->removeWidget(_progressView);
    if (singleLine) {
        _grid->addWidget(_message, 0, 0);
        _grid->addWidget(_buttons, 0, 1, Qt::AlignVCenter);
        _grid->addWidget(_progressView, 1, 0, 1, 2);
        _grid->setColumnStretch(0, 1);
        _grid->setColumnStretch(1, 0);
    } else {
        _grid->addWidget(_message, 0, 0, 1, 2);
        // Qt mirrors the alignment for right-to-left: the buttons stay at the end of the line.
        _grid->addWidget(_buttons, 1, 0, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
        _grid->addWidget(_progressView, 2, 0, 1, 2);
        _grid->setColumnStretch(0, 1);
        _grid->setColumnStretch(1, 0);
    }
}

void SoftwareUpdateBanner::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const bool singleLine = event->size().width() >= kSingleLineWidth;
    if (singleLine != _singleLine) applyLayout(singleLine);
}

void SoftwareUpdateBanner::restyle() {
    _dark = AppTheme::isDarkActive();
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);
    setStyleSheet(QStringLiteral("QFrame#softwareUpdateBanner { background-color: %1; border: 1px solid %2;"
                                 " border-radius: %3px; }"
                                 "QLabel#bannerText { font-weight: 600; }")
                      .arg(cssColour(AppColors::withOpacity(AppColors::brandTeal, _dark ? 0.14 : 0.08)),
                           cssColour(AppColors::withOpacity(AppColors::brandTeal, _dark ? 0.45 : 0.35)))
                      .arg(AppRadii::control));
    _icon->setPixmap(SoftwareUpdateIcons::update(kIconSize, teal));
}

void SoftwareUpdateBanner::refresh() {
    const AppLocalizations& l = LocalizationScope::current();
    _text->setText(QString::fromStdString(l.softwareUpdate_available(_release.latestVersion.value_or(""))));
    _whatsNew->setText(text(l.softwareUpdate_whatsNew()));
    if (_later) _later->setText(text(l.softwareUpdate_updateLater()));
    _updateNow->setText(text(l.softwareUpdate_updateNow()));
    _updateNow->updateGeometry();

    _whatsNew->setEnabled(!_installing);
    if (_later) _later->setEnabled(!_installing);
    _updateNow->setOnTap(_installing ? std::function<void()>() : [this] { updateNow(); });
    _progressView->setVisible(_installing);
    _progressView->setProgress(_progress);
}

void SoftwareUpdateBanner::showNotes() { SoftwareUpdatePrompt::showNotes(this, _release); }

void SoftwareUpdateBanner::updateLater() {
    if (_installing) return;
    std::shared_ptr<SoftwareUpdateBackend> backend = _backend;
    runInBackground(
        this, [backend] { backend->remindLater(); },
        [this] {
            if (_onClose) _onClose();
        },
        [](std::exception_ptr failure) {
            // The banner stays, so the choice can be made again.
            SupportLogger::error(kLogSource, "remindLater", failureLogText(failure));
        },
        softwareUpdateBackground());
}

void SoftwareUpdateBanner::updateNow() {
    if (_installing) return;
    QPointer<SoftwareUpdateBanner> self(this);
    confirmSoftwareUpdate(this, [self](bool confirmed) {
        if (confirmed && self && !self->_installing) self->install();
    });
}

void SoftwareUpdateBanner::install() {
    _installing = true;
    _progress.reset();
    refresh();

    const std::uint64_t token = _installs.next();
    auto onProgress = progressOnUiThread(this, [this, token](double fraction) {
        if (!_installs.isNewest(token) || !_installing) return;
        _progress = SoftwareUpdateProgress::clampFraction(fraction);
        _progressView->setProgress(_progress);
    });
    std::shared_ptr<SoftwareUpdateBackend> backend = _backend;
    runInBackground(
        this, [backend, release = _release, onProgress] { backend->install(release, onProgress); },
        [] {
            // The installer is running and closes the application; nothing more to do here.
        },
        [this, token](std::exception_ptr failure) {
            if (!_installs.isNewest(token)) return;
            SupportLogger::error(kLogSource, "installUpdate", failureLogText(failure));
            _installing = false;
            refresh();
            SnackBar::showMessage(this, text(LocalizationScope::current().softwareUpdate_startFailed()));
        },
        softwareUpdateBackground());
}

void SoftwareUpdateBanner::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) refresh();
    if (event->type() == QEvent::PaletteChange && AppTheme::isDarkActive() != _dark) restyle();
}

// --- SoftwareUpdatePrompt ----------------------------------------------------------------------

void SoftwareUpdatePrompt::checkAndShow(QWidget* context, PageBannerArea* area, SoftwareUpdateBackendFactory createBackend) {
    if (!context) return;
    std::shared_ptr<SoftwareUpdateBackend> backend;
    try {
        backend = createBackend ? createBackend() : createSoftwareUpdateBackend();
    } catch (...) {
        return;
    }
    if (!backend) return;
    QPointer<PageBannerArea> bannerArea(area);
    runInBackground(
        context, [backend] { return backend->check(); },
        [backend, bannerArea](SoftwareReleaseInfo release) {
            if (!SoftwareUpdateService::shouldShowNotice(release) || !bannerArea) return;
            bannerArea->hideCurrentBanner();
            bannerArea->showBanner(new SoftwareUpdateBanner(backend, std::move(release), [bannerArea] {
                if (bannerArea) bannerArea->hideCurrentBanner();
            }));
        },
        [](std::exception_ptr) {
            // Logged by the check; the notice simply does not appear.
        },
        softwareUpdateBackground());
}

QDialog* SoftwareUpdatePrompt::showNotes(QWidget* context, const SoftwareReleaseInfo& release) {
    return showSoftwareReleaseNotes(context, release);
}

}  // namespace shelvora

#include "moc_software_update_banner.cpp"
