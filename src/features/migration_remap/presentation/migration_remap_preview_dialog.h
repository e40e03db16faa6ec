#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

class QLineEdit;
class QPushButton;

namespace shelvora {

// "Approve selected field corrections": the corrections of a preview (the first 100 of a large
// selection) and the confirmation code to type. It answers the typed code, trimmed, only while
// the page that opened it still shows the same context; otherwise only Cancel works.
class MigrationRemapPreviewDialog : public QDialog {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    MigrationRemapPreviewDialog(const Json& preview, std::function<bool()> isCurrent, QWidget* parent = nullptr);

    // The code typed when the dialog was approved; none when cancelled.
    const std::optional<std::string>& answer() const { return _answer; }
    const QString& code() const { return _code; }
    QLineEdit* codeField() const { return _input; }
    QPushButton* applyButton() const { return _apply; }
    QPushButton* cancelButton() const { return _cancel; }
    // Takes the typed code when it matches and the page is still current.
    void submit();
    // The page's context may have changed: the apply button follows.
    void refreshState();

private:
    QString _code;
    std::function<bool()> _isCurrent;
    std::optional<std::string> _answer;
    QLineEdit* _input = nullptr;
    QPushButton* _apply = nullptr;
    QPushButton* _cancel = nullptr;
};

}  // namespace shelvora
