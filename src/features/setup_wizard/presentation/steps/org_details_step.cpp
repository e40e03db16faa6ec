#include "features/setup_wizard/presentation/steps/org_details_step.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/utils/support_logger.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/setup_wizard/presentation/setup_save_queue.h"
#include "features/setup_wizard/presentation/widgets/logo_adjust_dialog.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

constexpr int kLogoBoxHeight = 120;

// Writes the cut to a private temporary file (unique name, owner-only), hands it to the logo
// store and removes it again.
std::optional<std::filesystem::path> storeCroppedLogo(
    const QByteArray& png, const std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)>& save) {
    QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/shelvora_logo_XXXXXX.png"));
    if (!temporary.open()) throw std::runtime_error("cannot create a temporary file for the logo");
    if (temporary.write(png) != png.size() || !temporary.flush()) throw std::runtime_error("cannot write the logo");
    temporary.close();
    return save(std::filesystem::path(temporary.fileName().toStdString()));
}

}  // namespace

OrgDetailsStep::OrgDetailsStep(SetupStepContext& context, QWidget* parent) : SetupStepView(context, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 0, 32, 0);
    layout->setSpacing(0);
    addHeading(layout);
    _name = makeSetupTextField(QStringLiteral("lib_name_field"), this);
    _address = makeSetupTextField(QStringLiteral("lib_address_field"), this);
    _website = makeSetupTextField(QStringLiteral("lib_website_field"), this);
    field_limits::limitField(_name.edit, field_bounds::TextKind::Name);
    field_limits::limitField(_address.edit, field_bounds::TextKind::PostalAddress);
    field_limits::limitField(_website.edit, field_bounds::TextKind::WebAddress);
    const AppConfig& c = config();
    setTextQuietly(_name.edit, QString::fromStdString(c.establishmentName().value_or("")));
    setTextQuietly(_address.edit, QString::fromStdString(c.establishmentAddress().value_or("")));
    setTextQuietly(_website.edit, QString::fromStdString(c.establishmentWebsite().value_or("")));

    _logoBox = new QPushButton(this);
    _logoBox->setObjectName(QStringLiteral("logo_box"));
    _logoBox->setFixedHeight(kLogoBoxHeight);
    _logoBox->setIconSize(QSize(kLogoBoxHeight - 16, kLogoBoxHeight - 16));
    connect(_logoBox, &QPushButton::clicked, this, &OrgDetailsStep::pickAndCropLogo);

    for (QWidget* box : {_name.box, _address.box, _website.box}) {
        layout->addWidget(box);
        layout->addSpacing(16);
    }
    layout->addWidget(_logoBox);
    layout->addStretch();

    const auto store = [this](const char* key, auto field) {
        return [this, key, field](const QString& text) {
            AppConfig& c = config();
            EstablishmentDetails details;
            details.*field = text.trimmed().toStdString();
            saves().post(QString::fromLatin1(key), [&c, details] { c.setEstablishmentDetails(details); });
        };
    };
    connect(_name.edit, &QLineEdit::textEdited, this, store("org.name", &EstablishmentDetails::name));
    connect(_address.edit, &QLineEdit::textEdited, this, store("org.address", &EstablishmentDetails::address));
    connect(_website.edit, &QLineEdit::textEdited, this, store("org.website", &EstablishmentDetails::website));
    retranslate();

    if (options().logoPath) {
        runInBackground(this, options().logoPath, [this](std::optional<std::filesystem::path> path) {
            _logoPath = std::move(path);
            _logoBytes.clear();
            refreshLogo();
        });
    }
}

void OrgDetailsStep::refreshLogo() {
    const SetupWizardTexts& t = texts();
    if (_busy) {
        _logoBox->setIcon(QIcon());
        _logoBox->setText(QStringLiteral("…"));
        return;
    }
    QPixmap picture;
    if (!_logoBytes.isEmpty()) {
        picture.loadFromData(_logoBytes);
    } else if (_logoPath) {
        picture.load(QString::fromStdString(_logoPath->string()));
    }
    if (picture.isNull()) {
        // A plain plus: the interface fonts have no full-width plus, which showed as a box.
        _logoBox->setIcon(QIcon());
        _logoBox->setText(QStringLiteral("+\n") + LocalizationScope::text(t.uploadLogo));
    } else {
        _logoBox->setText(QStringLiteral("✎"));
        _logoBox->setIcon(QIcon(picture));
    }
    _logoBox->setToolTip(LocalizationScope::text(t.uploadLogo));
}

void OrgDetailsStep::pickAndCropLogo() {
    if (_busy) return;
    SupportLogger::action("OrgDetailsStep", "pickOrganizationLogo");
    const SetupWizardTexts& t = texts();
    const QString filter = LocalizationScope::text(t.logoFileFilter) + QStringLiteral(" (*.jpg *.jpeg *.png *.webp)");
    const QString title = LocalizationScope::text(t.uploadLogo);
    const QString path = options().chooseImageFile ? options().chooseImageFile(this, title, filter)
                                                   : QFileDialog::getOpenFileName(this, title, QString(), filter);
    if (path.trimmed().isEmpty()) return;
    _busy = true;
    _logoBox->setEnabled(false);
    refreshLogo();
    const auto finish = [this] {
        _busy = false;
        _logoBox->setEnabled(true);
        refreshLogo();
    };
    runInBackground(this, [path] { return readPickedLogoFile(path); }, [this, finish](PickedLogoFile picked) {
        const SetupWizardTexts& t = texts();
        if (picked.problem != LogoPictureProblem::None) {
            const std::string_view message = picked.problem == LogoPictureProblem::FileTooLarge ? t.logoFileTooLarge
                                             : picked.problem == LogoPictureProblem::TooManyPixels ? t.logoPictureTooLarge
                                                                                                  : t.logoUnreadable;
            showAppNotification(this, LocalizationScope::text(message), AppNotificationType::error);
            finish();
            return;
        }
        LogoAdjustDialog dialog(picked.bytes, window());
        if (dialog.exec() != QDialog::Accepted || !dialog.result()) {
            finish();
            return;
        }
        const QByteArray png = *dialog.result();
        AppConfig& c = config();
        auto save = options().saveLogo;
        runInBackground(
            this,
            [png, save, &c]() -> std::optional<std::filesystem::path> {
                if (!save) return std::nullopt;
                auto stored = storeCroppedLogo(png, save);
                if (stored) c.setEstablishmentDetails({.logoUrl = stored->string()});
                return stored;
            },
            [this, png, finish](std::optional<std::filesystem::path> stored) {
                if (stored) {
                    _logoPath = std::move(stored);
                    _logoBytes = png;
                    SupportLogger::action("OrgDetailsStep", "saveOrganizationLogoSuccess");
                }
                finish();
            },
            [this, finish](std::exception_ptr failure) {
                SupportLogger::error("OrgDetailsStep", "saveOrganizationLogo", failureLogText(failure));
                finish();
            });
    });
}

void OrgDetailsStep::retranslate() {
    const SetupWizardTexts& t = texts();
    _title->setText(LocalizationScope::text(t.orgTitle));
    _subtitle->setText(LocalizationScope::text(t.orgSubtitle));
    _name.label->setText(LocalizationScope::text(t.orgName));
    _address.label->setText(LocalizationScope::text(t.address));
    _website.label->setText(LocalizationScope::text(t.website));
    refreshLogo();
}

}  // namespace shelvora

#include "moc_org_details_step.cpp"
