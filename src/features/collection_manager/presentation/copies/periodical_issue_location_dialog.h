#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

namespace shelvora {

class CompactCopyField;
class DialogKeyboardScope;
struct CopyCellContext;

// Asks where ticked periodical issues go (the archive location, or back to a shelf) and optional
// remarks. Closed by "Archive"/"Restore" it answers the location, trimmed and never empty, and the
// trimmed remarks.
class PeriodicalIssueLocationDialog : public QDialog {
    Q_OBJECT
public:
    enum class Action { Archive, Restore };
    struct Answer {
        QString shelfLocation;
        QString remarks;
    };

    // `libraryId`: the library whose shelf locations are suggested (empty: the active one).
    PeriodicalIssueLocationDialog(Action action, std::size_t issueCount, const QString& libraryId,
                                  const CopyCellContext* context, QWidget* parent = nullptr);

    bool canSubmit() const;
    void submit();
    void setLocation(const QString& location);
    const std::optional<Answer>& answer() const { return _answer; }
    QLineEdit* remarksField() const { return _remarks; }
    QPushButton* submitButton() const { return _submit; }

private:
    void refresh();

    QString _location;
    std::optional<Answer> _answer;
    CompactCopyField* _field = nullptr;
    QLineEdit* _remarks = nullptr;
    QPushButton* _submit = nullptr;
    DialogKeyboardScope* _keys = nullptr;
};

}  // namespace shelvora
