#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/printing/account_document/account_document_images.h"
#include "core/printing/account_document/account_document_print.h"

class QCheckBox;
class QPushButton;

namespace shelvora {

class AccountsService;
class AppConfig;
class DocumentPrinter;

// What printing a record's documents needs from the application.
struct AccountDocumentPrintContext {
    std::shared_ptr<AccountsService> accounts;
    std::string organizationId;
    // The responsible staff member named to the regeneration.
    std::string actorId;
    std::string datePattern;
    // The organization details, mode, locale and direction (the choices and download are set per print).
    account_document::PrintOptions options;
    account_document::ImageSource images;
    DocumentPrinter* printer = nullptr;

    static AccountDocumentPrintContext fromConfig(AppConfig& config, DocumentPrinter& printer);
};

// The financial documents of one account record: "Include signature" and "Include stamp", and
// per document "Regenerate and print" and "Download PDF". One document prints at a time; while
// it does, every button, both choices and the close button are disabled.
class AccountDocumentsDialog : public QDialog {
    Q_OBJECT
public:
    AccountDocumentsDialog(nlohmann::ordered_json documents, AccountDocumentPrintContext context,
                           QWidget* parent = nullptr);

    // Regenerates the document, loads the settings and prints (or, with download, shares) it.
    void print(const nlohmann::ordered_json& document, bool download = false);

    const QString& busyDocumentId() const { return _busyId; }
    QCheckBox* includeSignature() const { return _signature; }
    QCheckBox* includeStamp() const { return _stamp; }
    QPushButton* closeButton() const { return _close; }
    // The print and download buttons of the document with this id.
    QPushButton* printButton(const QString& id) const;
    QPushButton* downloadButton(const QString& id) const;

    void reject() override;

private:
    void refresh();
    void finishPrint(const nlohmann::ordered_json& regenerated, const nlohmann::ordered_json& settings, bool download);

    nlohmann::ordered_json _documents;
    AccountDocumentPrintContext _context;
    QString _busyId;
    QCheckBox* _signature = nullptr;
    QCheckBox* _stamp = nullptr;
    QPushButton* _close = nullptr;
    std::map<QString, std::pair<QPushButton*, QPushButton*>> _buttons;
};

}  // namespace shelvora
