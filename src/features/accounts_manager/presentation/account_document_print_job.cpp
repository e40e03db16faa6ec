#include "features/accounts_manager/presentation/account_document_print_job.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/localization/financial_document_texts.h"
#include "core/localization/print_progress_texts.h"
#include "core/printing/document_printer.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/accounts_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kDocumentLogSource = "AccountsManagerPage";

std::string printedDocumentField(const Json& document, const char* key) {
    if (!document.is_object() || !document.contains(key)) return {};
    const Json& value = document[key];
    if (value.is_string()) return value.get<std::string>();
    return value.is_number() ? value.dump() : std::string();
}

// The document inside an answer that may wrap it ("document" or "item").
Json unwrappedDocument(const Json& answer, const char* key) {
    return answer.is_object() && answer.contains(key) && answer[key].is_object() ? answer[key] : answer;
}

void showDocumentFailure(QWidget* owner) {
    const auto& texts = financialDocumentScreenTexts(LocalizationScope::current().language());
    SnackBar::showMessage(owner, LocalizationScope::text(texts.regenerateFailed));
}

// A document regenerated but not printed says so in the words every print failure uses.
void showPrintFailure(QWidget* owner) {
    SnackBar::showMessage(owner, LocalizationScope::text(printProgressTexts(LocalizationScope::current().language()).failed));
}

}  // namespace

AccountDocumentPrintContext AccountDocumentPrintContext::fromConfig(AppConfig& config, DocumentPrinter& printer) {
    AccountDocumentPrintContext context;
    auto* services = dynamic_cast<ServiceBackendManager*>(&config.backendManager());
    if (services != nullptr) context.accounts = services->accounts();
    context.organizationId = config.tenantId().value_or("local-organization");
    context.actorId = config.currentUserKey();
    context.datePattern = config.dateTimeFormat();
    auto& options = context.options;
    options.organizationName = config.establishmentName().value_or("");
    options.organizationLogo = config.establishmentLogoUrl();
    options.organizationAddress = config.establishmentAddress().value_or("");
    options.organizationWebsite = config.establishmentWebsite().value_or("");
    options.organizationEmail = config.adminEmail();
    std::vector<std::string> phone;
    for (const std::string& part : {trim(config.adminDialingCode()), trim(config.adminPhone())}) {
        if (!part.empty()) phone.push_back(part);
    }
    options.organizationPhone = join(phone, " ");
    options.tenantId = config.tenantId();
    options.cloud = config.mode() == AppMode::Cloud;
    if (options.cloud && services != nullptr && services->cloudApi()) options.cloudBaseUrl = services->cloudApi()->baseUrl();
    options.locale = LocalizationScope::currentLanguage();
    options.rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    context.images.dataFolder = PathHelper::getDataDirectorySync();
    context.printer = &printer;
    return context;
}

void regenerateAndPrintAccountDocument(QWidget* owner, const AccountDocumentPrintContext& context, const Json& document,
                                       AccountDocumentChoices choices, std::function<void()> finished) {
    struct Loaded {
        Json document;
        Json settings;
    };
    const std::shared_ptr<AccountsService> accounts = context.accounts;
    const std::string organization = context.organizationId;
    const std::string actor = context.actorId;
    const std::string documentId = printedDocumentField(document, "id");
    QPointer<QWidget> guard(owner);
    auto done = [guard, finished] {
        if (guard && finished) finished();
    };
    runInBackground(
        owner,
        [accounts, organization, actor, documentId] {
            if (!accounts) throw std::runtime_error("The accounts service is not available.");
            Loaded loaded;
            loaded.document = unwrappedDocument(accounts->regenerateDocument(organization, documentId, actor), "document");
            if (!loaded.document.is_object()) throw std::runtime_error("The regenerated document is not an object.");
            try {
                loaded.settings = unwrappedDocument(accounts->getDocumentSettings(organization), "item");
                if (!loaded.settings.is_object()) loaded.settings = Json::object();
            } catch (const std::exception& error) {
                SupportLogger::error(kDocumentLogSource, "load financial document settings", error.what());
                loaded.settings = Json::object();
            }
            return loaded;
        },
        [owner, context, choices, done](Loaded loaded) {
            try {
                if (context.printer == nullptr) throw std::runtime_error("No printer is available.");
                account_document::PrintOptions options = context.options;
                options.settings = loaded.settings;
                options.includeSignature = choices.includeSignature;
                options.includeStamp = choices.includeStamp;
                options.download = choices.download;
                const auto labels = financialDocumentLabels(LocalizationScope::current().language(),
                                                              printedDocumentField(loaded.document, "document_type"));
                QPointer<QWidget> shownOn(owner);
                account_document::printAccountDocument(
                    owner, loaded.document, context.datePattern, labels, options, *context.printer, context.images,
                    [shownOn, done](DocumentPrintEnd end, const std::string&) {
                        if (end == DocumentPrintEnd::Failed && shownOn) showPrintFailure(shownOn);
                        done();
                    });
                return;
            } catch (const std::exception& error) {
                SupportLogger::error(kDocumentLogSource, "regenerate document", error.what());
                showDocumentFailure(owner);
            }
            done();
        },
        [owner, done](std::exception_ptr failure) {
            SupportLogger::error(kDocumentLogSource, "regenerate document", failureLogText(failure));
            showDocumentFailure(owner);
            done();
        });
}

}  // namespace shelvora
