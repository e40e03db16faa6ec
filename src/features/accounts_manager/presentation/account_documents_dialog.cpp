#include "features/accounts_manager/presentation/account_documents_dialog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/localization/financial_document_texts.h"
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

const FinancialDocumentScreenTexts& documentTexts() {
    return financialDocumentScreenTexts(LocalizationScope::current().language());
}

QString documentUi(std::string_view text) { return LocalizationScope::text(text); }

QString idOf(const Json& document) {
    if (!document.is_object() || !document.contains("id")) return {};
    const Json& id = document["id"];
    return QString::fromStdString(id.is_string() ? id.get<std::string>() : id.dump());
}

std::string documentField(const Json& document, const char* key) {
    return document.is_object() && document.contains(key) && document[key].is_string() ? document[key].get<std::string>()
                                                                                        : std::string();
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

AccountDocumentsDialog::AccountDocumentsDialog(Json documents, AccountDocumentPrintContext context, QWidget* parent)
    : QDialog(parent), _documents(std::move(documents)), _context(std::move(context)) {
    const FinancialDocumentScreenTexts& t = documentTexts();
    setModal(true);
    auto* root = new QVBoxLayout(this);
    auto* header = new QHBoxLayout();
    header->addWidget(new QLabel(documentUi(t.documents), this), 1);
    _close = new QPushButton(QStringLiteral("\u2715"), this);
    _close->setFlat(true);
    _close->setAccessibleName(documentUi(t.close));
    connect(_close, &QPushButton::clicked, this, &AccountDocumentsDialog::reject);
    header->addWidget(_close);
    root->addLayout(header);

    auto* choices = new QHBoxLayout();
    _signature = new QCheckBox(documentUi(t.includeSignature), this);
    _stamp = new QCheckBox(documentUi(t.includeStamp), this);
    _signature->setChecked(true);
    _stamp->setChecked(true);
    choices->addWidget(_signature);
    choices->addWidget(_stamp);
    choices->addStretch();
    root->addLayout(choices);

    const auto labels = financialDocumentLabels(LocalizationScope::current().language(), "");
    bool any = false;
    if (_documents.is_array()) {
        for (const Json& document : _documents) {
            if (!document.is_object()) continue;
            any = true;
            const QString id = idOf(document);
            auto* row = new QHBoxLayout();
            const std::string type = documentField(document, "document_type");
            const auto label = labels.find(type);
            row->addWidget(new QLabel(QString::fromStdString(documentField(document, "document_number")), this), 1);
            row->addWidget(new QLabel(QString::fromStdString(label != labels.end() ? label->second : type), this));
            auto* printButton = new QPushButton(documentUi(t.regenerateAndPrint), this);
            auto* downloadButton = new QPushButton(documentUi(t.downloadPdf), this);
            connect(printButton, &QPushButton::clicked, this, [this, document] { print(document, false); });
            connect(downloadButton, &QPushButton::clicked, this, [this, document] { print(document, true); });
            row->addWidget(printButton);
            row->addWidget(downloadButton);
            _buttons[id] = {printButton, downloadButton};
            root->addLayout(row);
        }
    }
    if (!any) root->addWidget(new QLabel(documentUi(t.noDocuments), this));
    root->addStretch();
    refresh();
}

QPushButton* AccountDocumentsDialog::printButton(const QString& id) const {
    const auto it = _buttons.find(id);
    return it == _buttons.end() ? nullptr : it->second.first;
}

QPushButton* AccountDocumentsDialog::downloadButton(const QString& id) const {
    const auto it = _buttons.find(id);
    return it == _buttons.end() ? nullptr : it->second.second;
}

void AccountDocumentsDialog::refresh() {
    const bool idle = _busyId.isEmpty();
    _close->setEnabled(idle);
    _signature->setEnabled(idle);
    _stamp->setEnabled(idle);
    for (auto& [id, buttons] : _buttons) {
        buttons.first->setEnabled(idle);
        buttons.second->setEnabled(idle);
    }
}

void AccountDocumentsDialog::reject() {
    if (!_busyId.isEmpty()) return;
    QDialog::reject();
}

void AccountDocumentsDialog::print(const Json& document, bool download) {
    if (!_busyId.isEmpty()) return;
    _busyId = idOf(document);
    refresh();
    const std::shared_ptr<AccountsService> accounts = _context.accounts;
    const std::string organization = _context.organizationId;
    const std::string actor = _context.actorId;
    const std::string documentId = idOf(document).toStdString();
    struct Loaded {
        Json document;
        Json settings;
    };
    runInBackground(
        this,
        [accounts, organization, actor, documentId] {
            if (!accounts) throw std::runtime_error("The accounts service is not available.");
            const Json answer = accounts->regenerateDocument(organization, documentId, actor);
            Loaded loaded;
            loaded.document = answer.is_object() && answer.contains("document") && answer["document"].is_object()
                                  ? answer["document"]
                                  : answer;
            if (!loaded.document.is_object()) throw std::runtime_error("The regenerated document is not an object.");
            try {
                const Json settings = accounts->getDocumentSettings(organization);
                loaded.settings = settings.is_object() && settings.contains("item") && settings["item"].is_object()
                                      ? settings["item"]
                                      : settings;
                if (!loaded.settings.is_object()) loaded.settings = Json::object();
            } catch (const std::exception& error) {
                SupportLogger::error("AccountDetailDialog", "load financial document settings", error.what());
                loaded.settings = Json::object();
            }
            return loaded;
        },
        [this, download](Loaded loaded) { finishPrint(loaded.document, loaded.settings, download); },
        [this](std::exception_ptr failure) {
            SupportLogger::error("AccountsManagerPage", "regenerate document", describeFailure(failure));
            SnackBar::showMessage(this, documentUi(documentTexts().regenerateFailed));
            _busyId.clear();
            refresh();
        });
}

void AccountDocumentsDialog::finishPrint(const Json& regenerated, const Json& settings, bool download) {
    try {
        if (_context.printer == nullptr) throw std::runtime_error("No printer is available.");
        account_document::PrintOptions options = _context.options;
        options.settings = settings;
        options.includeSignature = _signature->isChecked();
        options.includeStamp = _stamp->isChecked();
        options.download = download;
        const auto labels = financialDocumentLabels(LocalizationScope::current().language(),
                                                      documentField(regenerated, "document_type"));
        account_document::printAccountDocument(regenerated, _context.datePattern, labels, options, *_context.printer,
                                               _context.images);
    } catch (const std::exception& error) {
        SupportLogger::error("AccountsManagerPage", "regenerate document", error.what());
        SnackBar::showMessage(this, documentUi(documentTexts().regenerateFailed));
    }
    _busyId.clear();
    refresh();
}

}  // namespace shelvora

#include "moc_account_documents_dialog.cpp"
