#pragma once

#include <QDialog>
#include <QString>

#include <string>

namespace shelvora {

// The three interface languages, each with its code badge, native and English name; the current
// one carries a check mark. Choosing one emits languageChosen and closes the dialog.
class LanguageDialog : public QDialog {
    Q_OBJECT
public:
    LanguageDialog(const std::string& currentLanguage, QWidget* parent = nullptr);

signals:
    void languageChosen(const QString& code);
};

}  // namespace shelvora
