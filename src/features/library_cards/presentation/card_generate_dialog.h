#pragma once

#include <QDialog>

#include <optional>
#include <string>

#include "core/localization/app_language.h"
#include "features/library_cards/presentation/card_generation_host.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace shelvora {

// The Generate Cards dialog: the output ("pdf", "png" or "print"), the folder or the printer, the
// run's progress and, after a failed run, its error. It closes when a run has succeeded; while a
// run goes on nothing in it can be changed and it cannot be closed, except that Cancel stops a
// run that is painting onto the printer.
class CardGenerateDialog : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        std::string templateName;
        std::string initialOutput = "pdf";
        AppLanguage language = AppLanguage::English;
    };
    // `host` outlives the dialog (it is the dialog's parent page); the host calls hostChanged() after
    // each change of its state.
    CardGenerateDialog(CardGenerationHost& host, Setup setup, QWidget* parent = nullptr);
    void hostChanged() { refresh(); }

    const std::string& format() const { return _format; }
    void setFormat(const std::string& format);
    const QString& outputFolder() const { return _outputFolder; }
    bool isRunning() const { return _busy; }
    const std::optional<CardGenerationProgress>& progress() const { return _progress; }
    const QString& errorText() const { return _errorText; }
    QPushButton* outputButton(const std::string& format) const;
    QPushButton* folderButton() const { return _folder; }
    QPushButton* printerButton() const { return _printer; }
    QPushButton* startButton() const { return _start; }
    QPushButton* cancelButton() const { return _cancel; }

    // Runs the generation; "pdf" and "png" ask for a folder first when none is chosen.
    void start();
    // Whether a folder is chosen once the picker has closed.
    bool chooseFolder();
    void selectPrinter();

protected:
    void reject() override;

private:
    void refresh();
    bool printingNow() const;

    CardGenerationHost& _host;
    Setup _setup;
    std::string _format;
    QString _outputFolder;
    bool _busy = false;
    bool _stopAsked = false;
    std::optional<CardGenerationProgress> _progress;
    QString _errorText;

    QPushButton* _pdf = nullptr;
    QPushButton* _png = nullptr;
    QPushButton* _print = nullptr;
    QPushButton* _folder = nullptr;
    QPushButton* _printer = nullptr;
    QLabel* _currentList = nullptr;
    QLabel* _currentMember = nullptr;
    QProgressBar* _bar = nullptr;
    QLabel* _success = nullptr;
    QLabel* _failed = nullptr;
    QLabel* _estimate = nullptr;
    QLabel* _error = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _start = nullptr;
    QPushButton* _close = nullptr;
};

}  // namespace shelvora
