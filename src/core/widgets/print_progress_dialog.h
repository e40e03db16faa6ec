#pragma once

#include <QDialog>

#include "core/localization/app_language.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace shelvora {

// The note over a window while a document is painted onto the printer: how far it has got, and
// Cancel. It does not close itself: Cancel (or Escape) asks for the stop once and the owner closes
// the note when the run has ended.
class PrintProgressDialog : public QDialog {
    Q_OBJECT
public:
    PrintProgressDialog(const QString& documentName, AppLanguage language, QWidget* parent);

    void setProgress(int done, int total);
    bool isCancelling() const { return _cancelling; }
    QPushButton* cancelButton() const { return _cancel; }
    QProgressBar* bar() const { return _bar; }
    QString statusText() const;

signals:
    void cancelAsked();

protected:
    void reject() override;

private:
    AppLanguage _language;
    bool _cancelling = false;
    QLabel* _status = nullptr;
    QProgressBar* _bar = nullptr;
    QPushButton* _cancel = nullptr;
};

}  // namespace shelvora
