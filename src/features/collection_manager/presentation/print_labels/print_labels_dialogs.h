#pragma once

#include <QFrame>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/collection_manager/presentation/print_labels/print_labels_page_services.h"

class QBoxLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

// The frame of the label screen's dialogs: a tile with an icon, the title and a close button,
// then the body and the buttons at the foot. `finish` closes the dialog that shows it.
class PrintLabelDialogCard : public QFrame {
    Q_OBJECT
public:
    PrintLabelDialogCard(const QString& glyph, QColor colour, const QString& title, const QString& closeTooltip,
                         QWidget* parent = nullptr);
    QVBoxLayout* body() const { return _body; }
    QHBoxLayout* foot() const { return _foot; }
    QToolButton* closeButton() const { return _close; }
    // Runs when a button of the card ends the dialog (accepted or not).
    std::function<void(bool accepted)> finish;

protected:
    // The body of an editor: the form, and its summary at the end of the line from 860 px wide,
    // else below it.
    void placeFormAndSummary(QWidget* form, QWidget* summary);
    // "Cancel" and the filled button that runs `primary`, at the foot; answers the filled one.
    QPushButton* addCancelAndPrimary(const QString& primaryLabel, const QString& primaryName, std::function<void()> primary);
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* _split = nullptr;
    QVBoxLayout* _body = nullptr;
    QHBoxLayout* _foot = nullptr;
    QToolButton* _close = nullptr;
};

// The generate dialog: output ("Save PDF" or "Print"), the printer for "Print", the template,
// layout, list and item figures, and the confirm button named after the output.
class PrintLabelGenerateCard : public PrintLabelDialogCard {
    Q_OBJECT
public:
    explicit PrintLabelGenerateCard(PrintLabelGenerateRequest request, QWidget* parent = nullptr);
    const std::string& outputType() const { return _outputType; }
    void setOutputType(const std::string& output);
    QPushButton* pdfButton() const { return _pdf; }
    QPushButton* printButton() const { return _print; }
    QPushButton* printerButton() const { return _printer; }
    QPushButton* confirmButton() const { return _confirm; }
    bool isPicking() const { return _picking; }

private:
    void refresh();
    PrintLabelGenerateRequest _request;
    std::string _outputType;
    bool _picking = false;
    QPushButton* _pdf = nullptr;
    QPushButton* _print = nullptr;
    QPushButton* _printer = nullptr;
    QPushButton* _confirm = nullptr;
};

class LabelListNameCard : public PrintLabelDialogCard {
    Q_OBJECT
public:
    LabelListNameCard(const QString& currentName, const QString& title, QWidget* parent = nullptr);
    QLineEdit* field() const { return _field; }
    QPushButton* saveButton() const { return _save; }

private:
    QLineEdit* _field = nullptr;
    QPushButton* _save = nullptr;
};

class PrintLabelConfirmCard : public PrintLabelDialogCard {
    Q_OBJECT
public:
    explicit PrintLabelConfirmCard(const PrintLabelConfirmRequest& request, QWidget* parent = nullptr);
    QPushButton* confirmButton() const { return _confirm; }

private:
    QPushButton* _confirm = nullptr;
};

// "Create label list": the Collections and Periodicals tiles.
class LabelListSourceCard : public PrintLabelDialogCard {
    Q_OBJECT
public:
    explicit LabelListSourceCard(QWidget* parent = nullptr);
    QPushButton* tile(const std::string& source) const;
    std::optional<std::string> chosen;

private:
    std::vector<std::pair<std::string, QPushButton*>> _tiles;
};

// "Select printer": one entry per printer, the chosen one tinted; a tap closes with that printer.
class SystemPrinterCard : public PrintLabelDialogCard {
    Q_OBJECT
public:
    SystemPrinterCard(const std::vector<print_labels::SystemPrinter>& printers,
                      const std::optional<print_labels::SystemPrinter>& selected, QWidget* parent = nullptr);
    std::optional<print_labels::SystemPrinter> chosen;
};

// Shows the card over the window of `context` until one of its buttons or a click outside (when
// `dismissible`) ends it; `accepted` reads the card's answer before the card goes.
bool runPrintLabelDialogCard(QWidget* context, PrintLabelDialogCard* card, QSize most,
                             const std::function<void()>& accepted = {}, bool dismissible = true);

// The modal openers over `context`'s window.
std::optional<std::string> openPrintLabelGenerateDialog(QWidget* context, const PrintLabelGenerateRequest& request);
bool confirmPrintLabelAction(QWidget* context, const PrintLabelConfirmRequest& request);
std::optional<std::string> promptForLabelListName(QWidget* context, const QString& currentName, const QString& title);
std::optional<std::string> chooseLabelListSource(QWidget* context);
std::optional<print_labels::SystemPrinter> pickSystemPrinterDialog(
    QWidget* context, const std::vector<print_labels::SystemPrinter>& printers,
    const std::optional<print_labels::SystemPrinter>& selected);

}  // namespace shelvora
