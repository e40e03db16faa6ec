#include "core/printing/account_document/account_document_print.h"

#include "core/printing/account_document/account_document_layout.h"
#include "core/printing/account_document/account_document_values.h"
#include "core/printing/document_printer.h"
#include "core/utils/text.h"

namespace shelvora::account_document {

Json accountDocumentPrintSettings(const Json& document, const PrintOptions& options) {
    Json settings = options.settings.is_object() ? options.settings : Json::object();
    for (const auto& [key, value] : {std::pair{"organization_address", &options.organizationAddress},
                                     {"organization_email", &options.organizationEmail},
                                     {"organization_phone", &options.organizationPhone},
                                     {"organization_website", &options.organizationWebsite}}) {
        const bool empty = !settings.contains(key) || settings[key].is_null() ||
                           (settings[key].is_string() && trim(settings[key].get<std::string>()).empty());
        if (empty && !trim(*value).empty()) settings[key] = trim(*value);
    }
    return resolveAccountDocumentSettings(document, settings);
}

QString accountDocumentFileName(const Json& document, const Labels& labels) {
    std::string number;
    if (document.contains("document_number") && document["document_number"].is_string()) {
        number = document["document_number"].get<std::string>();
    } else if (document.contains("document_number") && !document["document_number"].is_null()) {
        number = document["document_number"].dump();
    }
    if (!number.empty()) return QString::fromStdString(number + ".pdf");
    const std::string type = document.contains("document_type") && document["document_type"].is_string()
                                 ? document["document_type"].get<std::string>()
                                 : std::string();
    std::string title;
    if (const auto it = labels.find(type); !type.empty() && it != labels.end()) {
        title = it->second;
    } else {
        title = labelOr(labels, "document", "");
    }
    return QString::fromStdString(title + ".pdf");
}

void printAccountDocument(QWidget* owner, const Json& document, std::string_view datePattern, const Labels& labels,
                          const PrintOptions& options, DocumentPrinter& printer, ImageSource images,
                          DocumentPrintEnded ended) {
    // The images are read and the PDF laid out on a worker; only the printer's choice and the note
    // stay on this thread.
    auto build = [document, datePattern = std::string(datePattern), labels, options, images]() mutable {
        AccountDocumentInput input;
        input.document = document;
        input.datePattern = datePattern;
        input.includeSignature = options.includeSignature;
        input.includeStamp = options.includeStamp;
        input.labels = labels;
        input.locale = options.locale;
        input.organizationName = options.organizationName;
        input.rightToLeft = options.rightToLeft;
        input.settings = accountDocumentPrintSettings(document, options);

        images.cloud = options.cloud;
        images.cloudBaseUrl = options.cloud ? options.cloudBaseUrl : std::nullopt;
        ImageOptions imageOptions;
        imageOptions.organizationLogo = options.organizationLogo;
        imageOptions.tenantId = options.tenantId;
        imageOptions.includeSignature = options.includeSignature;
        imageOptions.includeStamp = options.includeStamp;
        input.images = loadAccountDocumentImages(document, input.settings, imageOptions, images);

        const auto pageFormat = input.settings.contains("page_format") && input.settings["page_format"].is_string()
                                    ? trim(input.settings["page_format"].get<std::string>())
                                    : std::string("a4");
        input.pageFormat = accountDocumentPageFormat(pageFormat);
        const AccountDocumentPdf built = buildAccountDocument(input);
        PrintJob job;
        job.name = safeDocumentFileName(accountDocumentFileName(document, labels));
        job.format = input.pageFormat;
        job.pdf = built.bytes;
        job.pages = static_cast<int>(built.pages.size());
        job.paint = [input](QPagedPaintDevice& device, const pdf::PageFormat& format) {
            paintAccountDocument(input, device, format);
        };
        return job;
    };
    buildAndPrintDocument(owner, printer, std::move(build), std::nullopt, std::move(ended),
                          options.download ? DocumentHandOver::Share : DocumentHandOver::Print);
}

}  // namespace shelvora::account_document
