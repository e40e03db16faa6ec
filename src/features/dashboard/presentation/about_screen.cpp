#include "features/dashboard/presentation/about_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/services/environment_info_service.h"
#include "core/services/hardware_id_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_logo.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/recording_indicator.h"
#include "core/widgets/snack_bar.h"
#include "features/dashboard/domain/software_information.h"

namespace shelvora {

namespace {

const ProfileAboutTexts& aboutTexts() { return LocalizationScope::current().profileAbout(); }
QString tr8(std::string_view text) { return LocalizationScope::text(text); }

// One row of an information section: label and bold value; an action runs on a long press
// (here: a press held for more than half a second).
class AboutInfoRow : public QWidget {
public:
    AboutInfoRow(const QString& label, const QString& value, std::function<void()> longPress, QWidget* parent)
        : QWidget(parent), _longPress(std::move(longPress)) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        auto* name = new QLabel(label, this);
        AppTheme::setTextRole(name, TextRole::BodyMedium);
        auto* text = new QLabel(value, this);
        text->setFont(AppTheme::textFont(14, QFont::Bold));
        text->setObjectName(QStringLiteral("about-value"));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(name);
        row->addStretch(1);
        row->addWidget(text);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        _pressed.start();
        QWidget::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (_longPress && _pressed.isValid() && _pressed.elapsed() >= 500) _longPress();
        QWidget::mouseReleaseEvent(event);
    }

private:
    std::function<void()> _longPress;
    QElapsedTimer _pressed;
};

QFrame* infoSection(QWidget* parent, const QString& title, bool highlight) {
    auto* section = new QFrame(parent);
    section->setObjectName(QStringLiteral("about-section"));
    section->setStyleSheet(highlight ? QStringLiteral("QFrame#about-section { background: rgba(20,184,166,0.10); border: 1px solid rgba(20,184,166,0.35); border-radius: 16px; }")
                                     : QStringLiteral("QFrame#about-section { border: 1px solid rgba(148,163,184,0.35); border-radius: 16px; }"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(18, 14, 18, 14);
    auto* heading = new QLabel(title, section);
    heading->setFont(AppTheme::textFont(12, QFont::Bold));
    heading->setStyleSheet(QStringLiteral("color: #14b8a6;"));
    column->addWidget(heading);
    return section;
}

}  // namespace

AboutScreen::AboutScreen(AppConfig& config, AboutScreenOptions options, QWidget* parent)
    : QDialog(parent), _config(config), _options(std::move(options)) {
    setObjectName(QStringLiteral("about_screen"));
    setModal(true);
    const ProfileAboutTexts& t = aboutTexts();
    setWindowTitle(tr8(t.aboutWindowTitle));
    if (_options.updateTitle) _options.updateTitle(tr8(t.aboutWindowTitle));
    setMinimumWidth(480);
    setMaximumWidth(580);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 22, 20, 16);
    auto* tile = new QLabel(header);
    tile->setPixmap(AppLogo::icon().pixmap(44, 44));
    tile->setFixedSize(56, 56);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #14b8a6, stop:1 #0f766e); border-radius: 16px;"));
    auto* titles = new QVBoxLayout;
    auto* small = new QLabel(tr8(t.softwareInformation), header);
    AppTheme::setTextRole(small, TextRole::LabelSmall);
    auto* product = new QLabel(QStringLiteral("Brevant Shelvora"), header);
    product->setFont(AppTheme::textFont(24, QFont::Bold));
    titles->addWidget(small);
    titles->addWidget(product);
    _recording = new RecordingIndicator(header);
    _loggingButton = new QToolButton(header);
    _loggingButton->setObjectName(QStringLiteral("about-logging"));
    _loggingButton->setAutoRaise(true);
    _loggingButton->setIconSize(QSize(22, 22));
    connect(_loggingButton, &QToolButton::clicked, this, &AboutScreen::toggleDiagnosticLogging);
    _exportButton = new QToolButton(header);
    _exportButton->setObjectName(QStringLiteral("about-export"));
    _exportButton->setText(QStringLiteral("⇪"));
    _exportButton->setAutoRaise(true);
    connect(_exportButton, &QToolButton::clicked, this, &AboutScreen::exportDiagnosticLogs);
    headerRow->addWidget(tile);
    headerRow->addSpacing(12);
    headerRow->addLayout(titles, 1);
    headerRow->addWidget(_recording);
    headerRow->addWidget(_loggingButton);
    headerRow->addWidget(_exportButton);
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _content = new QWidget(scroll);
    _contentLayout = new QVBoxLayout(_content);
    _contentLayout->setContentsMargins(28, 8, 28, 16);
    scroll->setWidget(_content);
    column->addWidget(scroll, 1);

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("about-footer"));
    footer->setStyleSheet(QStringLiteral("QFrame#about-footer { border-top: 1px solid rgba(148,163,184,0.35); }"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(24, 14, 24, 18);
    footerRow->setSpacing(16);
    auto* copy = new QPushButton(tr8(t.copy), footer);
    copy->setObjectName(QStringLiteral("about-copy"));
    copy->setIcon(ControlIcons::icon(ControlIcons::copy(18, QColor::fromRgba(AppColors::brandTeal))));
    AppTheme::setButtonVariant(copy, ButtonVariant::Secondary);
    connect(copy, &QPushButton::clicked, this, &AboutScreen::copyToClipboard);
    auto* ok = new QPushButton(tr8(t.ok), footer);
    ok->setObjectName(QStringLiteral("about-ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    for (auto* button : {copy, ok}) {
        button->setMinimumHeight(44);
        footerRow->addWidget(button, 1);
    }
    column->addWidget(footer);
    resize(560, 520);
    refreshLogging();
    rebuildContent();
    loadData();
}

void AboutScreen::loadData() {
    auto version = _options.version ? _options.version : [] { return EnvironmentInfoService::getSoftwareVersion(); };
    auto os = _options.osInfo ? _options.osInfo : [] { return HardwareIdService::getOsInfo(); };
    runInBackground(this, [version, os] { return std::make_pair(version(), os()); },
                    [this](std::pair<std::string, std::string> loaded) {
                        _version = publicAppVersion(loaded.first);
                        _os = loaded.second;
                        _loaded = true;
                        rebuildContent();
                    });
}

void AboutScreen::rebuildContent() {
    while (QLayoutItem* item = _contentLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const ProfileAboutTexts& t = aboutTexts();
    const QString version = QString::fromStdString(_version);
    const QString os = _os ? QString::fromStdString(*_os) : tr8(t.detecting);
    if (_config.mode() == AppMode::Cloud) {
        auto* section = infoSection(_content, tr8(t.cloudClientDetails), true);
        auto* rows = static_cast<QVBoxLayout*>(section->layout());
        const auto tenant = _config.tenantId();
        rows->addWidget(new AboutInfoRow(tr8(t.product), tr8(t.productValue), {}, section));
        rows->addWidget(new AboutInfoRow(tr8(t.clientVersion), version, {}, section));
        rows->addWidget(new AboutInfoRow(QStringLiteral("OS"), os, {}, section));
        rows->addWidget(new AboutInfoRow(tr8(t.lastLoginTenantId),
                                         tenant && !tenant->empty() ? QString::fromStdString(*tenant) : tr8(t.notAvailable),
                                         {}, section));
        _contentLayout->addWidget(section);
    } else {
        auto* productSection = infoSection(_content, tr8(t.productDetails), false);
        auto* rows = static_cast<QVBoxLayout*>(productSection->layout());
        rows->addWidget(new AboutInfoRow(tr8(t.softwareName), QStringLiteral("Brevant Shelvora"), {}, productSection));
        rows->addWidget(new AboutInfoRow(tr8(t.clientVersion), version, [this] { toggleDiagnosticLogging(); }, productSection));
        if (SupportLogger::isEnabled()) {
            auto* exportLine = new QPushButton(QStringLiteral("⇪ ") + tr8(t.tapToExportLogs), productSection);
            exportLine->setObjectName(QStringLiteral("about-tap-export"));
            AppTheme::setButtonVariant(exportLine, ButtonVariant::Text);
            connect(exportLine, &QPushButton::clicked, this, &AboutScreen::exportDiagnosticLogs);
            rows->addWidget(exportLine, 0, Qt::AlignRight);
        }
        _contentLayout->addWidget(productSection);
        auto* systemSection = infoSection(_content, tr8(t.systemEnvironment), false);
        static_cast<QVBoxLayout*>(systemSection->layout())
            ->addWidget(new AboutInfoRow(tr8(t.operatingSystem), os, {}, systemSection));
        _contentLayout->addWidget(systemSection);
        const auto [first, second] = softwareInformationTaglineParts(t.tagline);
        auto* tagline = new QLabel(_content);
        tagline->setObjectName(QStringLiteral("software-information-tagline"));
        tagline->setAlignment(Qt::AlignHCenter);
        tagline->setWordWrap(true);
        QString html = QStringLiteral("<b style='color:#14b8a6'>%1</b>").arg(QString::fromStdString(first).toHtmlEscaped());
        if (!second.empty()) {
            html += QStringLiteral("&nbsp;&nbsp;•&nbsp;&nbsp;<span style='color:#94a3b8'>%1</span>")
                        .arg(QString::fromStdString(second).toHtmlEscaped());
        }
        tagline->setText(html);
        _contentLayout->addWidget(tagline);
    }
    _contentLayout->addStretch(1);
}

void AboutScreen::refreshLogging() {
    const ProfileAboutTexts& t = aboutTexts();
    const bool on = SupportLogger::isEnabled();
    _recording->refresh();
    _loggingButton->setIcon(ControlIcons::icon(on ? ControlIcons::close(22, QColor::fromRgba(AppColors::error))
                                                  : ControlIcons::lightBulb(22, QColor::fromRgba(AppColors::brandTeal))));
    _loggingButton->setToolTip(tr8(on ? t.stopLogging : t.startLogging));
    _exportButton->setVisible(on);
    _exportButton->setToolTip(tr8(t.exportLogs));
}

void AboutScreen::toggleDiagnosticLogging() {
    runInBackground(this, [] { SupportLogger::toggleLogging(); }, [this] {
        refreshLogging();
        rebuildContent();
        const ProfileAboutTexts& t = aboutTexts();
        SnackBar::showMessage(this, tr8(SupportLogger::isEnabled() ? t.loggingOn : t.loggingOff), 3000);
    });
}

void AboutScreen::exportDiagnosticLogs() {
    if (!SupportLogger::isEnabled()) return;
    const auto logFile = SupportLogger::logFilePath();
    if (!logFile || !std::filesystem::exists(*logFile)) return;
    const ProfileAboutTexts& t = aboutTexts();
    const QString suggested = QStringLiteral("support_log_%1.log").arg(QDateTime::currentMSecsSinceEpoch());
    const QString target = _options.chooseSaveFile
                               ? _options.chooseSaveFile(this, tr8(t.saveSupportLogs), suggested)
                               : QFileDialog::getSaveFileName(this, tr8(t.saveSupportLogs), suggested,
                                                              QStringLiteral("Log (*.log)"));
    if (target.isEmpty()) return;
    const std::filesystem::path path = target.toStdString();
    runInBackground(this, [path] { return SupportLogger::exportLogs(path); }, [this](bool saved) {
        const ProfileAboutTexts& texts = aboutTexts();
        if (saved) {
            SnackBar::showMessage(this, tr8(texts.logsSaved));
            return;
        }
        if (auto text = SupportLogger::readLogText(2097152)) {
            QApplication::clipboard()->setText(QString::fromStdString(*text));
            SnackBar::showMessage(this, tr8(texts.logsCopied));
        }
    });
}

void AboutScreen::copyToClipboard() {
    QApplication::clipboard()->setText(
        QString::fromStdString(softwareInformationCopyText(_version, _os, _config.mode(), _config.tenantId())));
    SnackBar::showMessage(this, tr8(aboutTexts().copied));
}

}  // namespace shelvora

#include "moc_about_screen.cpp"
