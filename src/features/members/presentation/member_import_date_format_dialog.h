#pragma once

#include <QDialog>
#include <QString>

#include <optional>
#include <string>

#include "features/members/domain/member_import_dates.h"

class QLabel;
class QPushButton;

namespace shelvora {

class DialogKeyboardScope;
template <typename T>
class AppSelectField;

// Asks once per spreadsheet which date pattern its cells use when day and month order stays open:
// the offered patterns with an example each, the organization's pattern and the cells that can
// be read more than one way. Enter applies, Esc cancels; a click outside does not close it.
class MemberImportDateFormatDialog : public QDialog {
    Q_OBJECT
public:
    MemberImportDateFormatDialog(const MemberImportDateDecision& decision, const std::string& organizationFormat,
                                 QWidget* parent = nullptr);

    // Shows the dialog modally; the chosen pattern, or none when cancelled.
    static std::optional<std::string> ask(QWidget* parent, const MemberImportDateDecision& decision,
                                          const std::string& organizationFormat);

    const QString& selected() const { return _selected; }
    void select(const QString& pattern);
    void apply();
    const std::optional<std::string>& answer() const { return _answer; }
    AppSelectField<QString>* formatField() const { return _field; }
    QPushButton* applyButton() const { return _apply; }

private:
    QString _selected;
    std::optional<std::string> _answer;
    AppSelectField<QString>* _field = nullptr;
    QPushButton* _apply = nullptr;
    DialogKeyboardScope* _keys = nullptr;
};

// A pattern with 25 December 2025 written in it: "d/m/Y (25/12/2025)".
QString memberImportDatePatternLabel(const std::string& pattern);

}  // namespace shelvora
