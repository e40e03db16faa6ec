// Loading, change tracking, the Library ID check, the logo and saving of the organization
// settings page; the views are in organization_settings_page.cpp.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>

#include <atomic>
#include <system_error>

#include "core/config/app_config.h"
#include "core/localization/organization_settings_texts.h"
#include "core/localization/setup_wizard_texts.h"
#include "core/services/image_compression_service.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/logo_service.h"
#include "core/theme/app_design_tokens.h"
#include "core/utils/private_files.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "features/settings/presentation/organization/organization_settings_page.h"
#include "features/setup_wizard/presentation/widgets/country_code_picker.h"
#include "features/setup_wizard/presentation/widgets/logo_adjust_dialog.h"
#include "platform/qt_image_codec.h"

namespace shelvora {
namespace {

constexpr const char* kOrganizationSource = "OrganizationSettingsPage";

const SetupWizardTexts& logoTexts() {
    switch (LocalizationScope::current().language()) {
        case AppLanguage::English: return setupWizardTextsEnglish();
        case AppLanguage::Bengali: return setupWizardTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return setupWizardTextsArabic();
}

std::string modeName(bool cloud) { return cloud ? "cloud" : "local"; }

// What a load answers: the record, or the fallback built from what the application knows.
struct LoadAnswer {
    OrganizationSettings record;
};

// A logo written for a save: the compressed cut in an owner-only temporary file.
std::filesystem::path writeTemporaryLogo(const QByteArray& cut) {
    static const QtImageCodec codec;
    const ImageCompressionService compression(codec);
    const CompressedImage compressed = compression.compress(std::string_view(cut.constData(), cut.size()));
    // Milliseconds and a counter: two picks in one millisecond still get their own files.
    static std::atomic<unsigned> counter{0};
    const std::string name = "org_logo_" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + "_" +
                             std::to_string(counter++) + compressed.extension;
    const std::filesystem::path path = std::filesystem::path(QDir::tempPath().toStdString()) / name;
    appendToOwnerOnlyFile(path, compressed.bytes, true);
    return path;
}

std::optional<std::filesystem::path> storeLogoWithService(const std::filesystem::path& picture) {
    static const QtImageCodec codec;
    static const ImageCompressionService compression(codec);
    LogoService logos(compression);
    return logos.saveLogo(picture);
}

}  // namespace

void OrganizationSettingsPage::reload() {
    _loading = true;
    _statusError.clear();
    _offerRetry = false;
    refresh();
    const bool cloud = isCloud();
    SupportLogger::action(kOrganizationSource, "load", "mode=" + modeName(cloud));
    auto service = libraryService();
    AppConfig* config = &_config;
    OrganizationFallbackValues fallback;
    fallback.name = _config.establishmentName();
    fallback.cloudLogoUrl = cloud ? _config.establishmentLogoUrl() : std::nullopt;
    fallback.address = _config.establishmentAddress();
    fallback.website = _config.establishmentWebsite();
    fallback.currency = {_config.currencyCode(), _config.currencyName(), _config.currencySymbol(),
                         _config.currencySafeSymbol()};
    fallback.timezone = _config.timezone();
    fallback.dateFormat = _config.dateTimeFormat();
    fallback.timeFormat = _config.timeFormat();
    runInBackground(
        this,
        [service, config, cloud, fallback]() mutable {
            if (!service) throw std::runtime_error("no library service");
            std::optional<std::string> tenantId;
            if (cloud) {
                tenantId = config->tenantId();
            } else {
                std::vector<std::string> ids;
                for (const Tenant& tenant : service->getTenants()) ids.push_back(tenant.id);
                tenantId = config->tenantIdForCurrentMode(ids);
            }
            auto record = service->getOrganizationSettings(tenantId);
            if (record) return LoadAnswer{std::move(*record)};
            fallback.tenantId = tenantId;
            return LoadAnswer{fallbackOrganizationRecord(fallback)};
        },
        [this](LoadAnswer answer) {
            hydrate(answer.record);
            _loaded = true;
            _loading = false;
            SupportLogger::log(std::string(kOrganizationSource) + ": load SUCCESS");
            refresh();
        },
        [this, cloud](std::exception_ptr failure) {
            SupportLogger::error(kOrganizationSource, "load", "mode=" + modeName(cloud) + " " + failureLogText(failure));
            _loading = false;
            // Nothing loaded: Save stays disabled, so the defaults never overwrite the stored profile.
            showStatus(organizationText(texts().loadFailed), true, !_loaded);
        },
        BackgroundOptions{&_loadSequence});
}

void OrganizationSettingsPage::hydrate(const OrganizationSettings& record) {
    _settings = record;
    _form = OrganizationSettingsForm::fromRecord(record);
    _subdomainCheck.reset();
    _checkingSubdomain = false;
    _checkSequence.invalidate();
    _subdomainTimer->stop();
    writeInputs();
    _loadedSignature = _form.signature();
    refresh();
}

void OrganizationSettingsPage::writeInputs() {
    const auto set = [](QLineEdit* input, const std::string& text) {
        const QSignalBlocker quiet(input);
        input->setText(QString::fromStdString(text));
    };
    set(_name, _form.name);
    set(_email, _form.email);
    set(_subdomain, _form.subdomain);
    set(_domain, _form.domain);
    set(_website, _form.website);
    set(_taxId, _form.taxId);
    set(_ownType, _form.organizationType);
    set(_organizationId, _form.organizationId);
    set(_phone, _form.phone);
    {
        const QSignalBlocker quiet(_address);
        _address->setPlainText(QString::fromStdString(_form.address));
    }
    _countryPicker->setCountry(_form.country);
}

void OrganizationSettingsPage::inputChanged() {
    // A form check's sentence goes once the edit has mended what it named.
    if (_shownProblem) {
        const auto refusal = validateOrganizationForm(_form, isCloud(), _settings, _subdomainCheck);
        if (!refusal || refusal->problem != *_shownProblem) {
            _shownProblem.reset();
            clearStatus();
            return;
        }
    }
    refresh();
}

void OrganizationSettingsPage::subdomainChanged() {
    if (!isCloud()) return;
    const auto value = subdomainToCheck(_subdomain->text().toStdString(), _settings);
    if (!value) {
        _subdomainTimer->stop();
        _checkSequence.invalidate();
        _subdomainCheck.reset();
        _checkingSubdomain = false;
        refresh();
        return;
    }
    // Every change waits again: a burst of typing asks once, for the value left standing.
    _pendingCheckValue = *value;
    _checkingSubdomain = true;
    _subdomainTimer->start(_options.subdomainCheckDelayMs);
    refresh();
}

void OrganizationSettingsPage::runSubdomainCheck() {
    const std::string value = _pendingCheckValue;
    if (toLowerAscii(trimView(_subdomain->text().toStdString())) != value) return;
    auto service = libraryService();
    const auto tenantId = _config.tenantId();
    const auto failed = [this] {
        _subdomainCheck = SubdomainCheckResult{false, std::string(texts().portalCheckFailed)};
        _checkingSubdomain = false;
        refresh();
    };
    runInBackground(
        this,
        [service, value, tenantId] {
            if (!service) throw std::runtime_error("no library service");
            return service->checkSubdomain(value, tenantId);
        },
        [this](SubdomainCheckResult result) {
            _subdomainCheck = std::move(result);
            _checkingSubdomain = false;
            refresh();
        },
        [failed](std::exception_ptr failure) {
            SupportLogger::error(kOrganizationSource, "checkSubdomain", failureLogText(failure));
            failed();
        },
        BackgroundOptions{&_checkSequence});
}

void OrganizationSettingsPage::showStatus(const QString& message, bool error, bool offerRetry) {
    _statusTimer->stop();
    _statusMessage = error ? QString() : message;
    _statusError = error ? message : QString();
    _offerRetry = offerRetry;
    // A load failure stays with its Retry until a load succeeds.
    if (!message.isEmpty() && !offerRetry) _statusTimer->start(_options.statusClearMs);
    refresh();
}

void OrganizationSettingsPage::clearStatus() {
    _statusTimer->stop();
    _statusMessage.clear();
    _statusError.clear();
    _offerRetry = false;
    refresh();
}

void OrganizationSettingsPage::pickLogo() {
    if (_pickingLogo || _loading) return;
    SupportLogger::action(kOrganizationSource, "pickLogo");
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    const QString path =
        _options.chooseLogoFile
            ? _options.chooseLogoFile(this)
            : QFileDialog::getOpenFileName(this, organizationText(texts().changeLogo), QString(),
                                           organizationText(logoTexts().logoFileFilter) + QStringLiteral(" (*.jpg *.jpeg *.png *.webp)"));
    if (path.trimmed().isEmpty()) return;
    _pickingLogo = true;
    const auto failed = [this](const std::string& detail) {
        SupportLogger::error(kOrganizationSource, "pickLogo", detail);
        _pickingLogo = false;
        showStatus(organizationText(texts().saveFailed), true);
    };
    runInBackground(
        this, [path] { return readPickedLogoFile(path); },
        [this, failed](PickedLogoFile picked) {
            // Refused before anything is decoded: too many bytes, or more pixels than the codec takes.
            if (picked.problem != LogoPictureProblem::None) {
                const SetupWizardTexts& w = logoTexts();
                _pickingLogo = false;
                showStatus(organizationText(picked.problem == LogoPictureProblem::FileTooLarge      ? w.logoFileTooLarge
                                 : picked.problem == LogoPictureProblem::TooManyPixels ? w.logoPictureTooLarge
                                                                                       : w.logoUnreadable),
                           true);
                return;
            }
            const OrganizationSettingsTexts& t = texts();
            std::optional<QByteArray> cut;
            if (_options.adjustLogo) {
                cut = _options.adjustLogo(this, picked.bytes, organizationText(t.adjustLogoTitle), organizationText(t.adjustLogoText));
            } else {
                LogoAdjustDialog dialog(picked.bytes, window(), organizationText(t.adjustLogoTitle), organizationText(t.adjustLogoText));
                if (dialog.exec() == QDialog::Accepted) cut = dialog.result();
            }
            if (!cut) {
                _pickingLogo = false;
                return;
            }
            runInBackground(
                this, [bytes = *cut] { return writeTemporaryLogo(bytes); },
                [this](std::filesystem::path file) {
                    _pickingLogo = false;
                    _temporaryLogos.push_back(file);
                    SupportLogger::log(std::string(kOrganizationSource) + ": pickLogo SUCCESS bytes=" +
                                       std::to_string(std::filesystem::file_size(file)));
                    _form.pendingLogoPath = file.string();
                    _statusMessage.clear();
                    _statusError.clear();
                    refresh();
                },
                [failed](std::exception_ptr failure) { failed(describeFailure(failure)); });
        },
        [failed](std::exception_ptr failure) { failed(describeFailure(failure)); });
}

void OrganizationSettingsPage::save() {
    if (!canSave()) return;
    const OrganizationSettingsTexts& t = texts();
    const bool cloud = isCloud();
    if (auto refusal = validateOrganizationForm(_form, cloud, _settings, _subdomainCheck)) {
        if (refusal->tab) selectTab(*refusal->tab);
        QString message;
        switch (refusal->problem) {
            case OrganizationFormProblem::NameRequired: message = organizationText(t.nameRequired); break;
            case OrganizationFormProblem::InvalidEmail: message = organizationText(t.invalidEmail); break;
            case OrganizationFormProblem::InvalidTimezone: message = organizationText(t.invalidTimezone); break;
            case OrganizationFormProblem::InvalidDateFormat: message = organizationText(t.invalidDateFormat); break;
            case OrganizationFormProblem::InvalidTimeFormat: message = organizationText(t.invalidTimeFormat); break;
            case OrganizationFormProblem::SubdomainUnavailable:
                message = QString::fromStdString(refusal->message);
                break;
        }
        showStatus(message, true);
        _shownProblem = refusal->problem;
        return;
    }
    _shownProblem.reset();
    _saving = true;
    _statusMessage.clear();
    _statusError.clear();
    refresh();
    SupportLogger::action(kOrganizationSource, "save",
                          "mode=" + modeName(cloud) + "; tab=" + std::string(organizationTabName(_activeTab)));
    auto service = libraryService();
    AppConfig* config = &_config;
    const auto pending = _form.pendingLogoPath;
    const auto savedLogo = savedLogoForMode(_settings, cloud);
    const OrganizationSettingsForm form = _form;
    const auto loaded = _settings;
    const auto tenantId = _config.tenantId();
    auto storeLogo = _options.saveLogo ? _options.saveLogo : storeLogoWithService;
    runInBackground(
        this,
        [service, config, cloud, pending, savedLogo, form, loaded, tenantId, storeLogo] {
            if (!service) throw std::runtime_error("no library service");
            std::optional<std::string> logo = savedLogo;
            std::optional<std::string> logoFile = pending;
            if (!cloud && pending) {
                const auto stored = storeLogo(*pending);
                if (!stored || stored->empty()) throw std::runtime_error("the logo could not be stored");
                logo = stored->string();
                logoFile.reset();
            }
            const OrganizationSettings record = organizationRecordToSave(form, cloud, loaded, tenantId, logo);
            OrganizationSettings saved = service->updateOrganizationSettings(record, logoFile);
            config->setEstablishmentDetails({.name = saved.name,
                                             .address = saved.address,
                                             .website = saved.website,
                                             .logoUrl = saved.logoUrl,
                                             .persistBusinessData = cloud});
            config->updateSystemSettings({.currencyCode = saved.currencyCode,
                                          .currencyName = saved.currencyName,
                                          .currencySafeSymbol = saved.currencySafeSymbol,
                                          .currencySymbol = saved.currencySymbol,
                                          .dateTimeFormat = saved.dateFormat,
                                          .timeFormat = saved.timeFormat,
                                          .timezone = saved.timezone});
            return saved;
        },
        [this, cloud](OrganizationSettings saved) {
            _saving = false;
            forgetTemporaryLogos();
            hydrate(saved);
            SupportLogger::log(std::string(kOrganizationSource) + ": save SUCCESS mode=" + modeName(cloud));
            showStatus(organizationText(texts().saved), false);
        },
        [this, cloud](std::exception_ptr failure) {
            _saving = false;
            const std::string detail = describeFailure(failure);
            SupportLogger::error(kOrganizationSource, "save", "mode=" + modeName(cloud) + " " + detail);
            // The cloud's refusal is the server's own sentence; a local failure says only that
            // the save failed. The form, the picked logo and the baseline stay for another try.
            const std::string shown = cloud ? trim(detail) : std::string();
            showStatus(shown.empty() ? organizationText(texts().saveFailed) : QString::fromStdString(shown), true);
        });
}

void OrganizationSettingsPage::forgetTemporaryLogos() {
    for (const auto& file : _temporaryLogos) {
        if (_form.pendingLogoPath && file == std::filesystem::path(*_form.pendingLogoPath) && _saving) continue;
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
    _temporaryLogos.clear();
}

}  // namespace shelvora
