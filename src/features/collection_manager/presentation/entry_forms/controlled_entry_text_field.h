#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace shelvora {

class RequiredFieldLabel;

// The one text box behind every text-like catalogue field. It keeps its own text while the user
// types and takes over a value the form changes on its own (a lookup, a reset). A "Date" field
// stores "YYYY-MM-DD", shows it in the user's date pattern and is picked, never typed.
class ControlledEntryTextField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        bool required = false;
        QString type = QStringLiteral("Text");
        bool readOnly = false;
        bool digitsOnly = false;
        QString datePattern = QStringLiteral("d/m/Y");
        std::function<void(const QString&)> onChanged;
        std::function<void(const QString&)> onSubmitted;
        QWidget* suffix = nullptr;  // shown at the end of the box
    };

    ControlledEntryTextField(Options options, const QString& value, QWidget* parent = nullptr);

    // The form's current value; replaces the text only when it differs from what the box last
    // took from or gave to the form and from the text shown.
    void setValue(const QString& value);
    QString text() const;
    bool isDateField() const { return _options.type == QLatin1String("Date"); }
    bool isMultiLine() const { return _multi != nullptr; }
    // The widget that takes the focus.
    QWidget* focusTarget() const;
    // Opens the date picker (a date field that is not read-only).
    void pickDate();

    // Replaces the application's date picker (tests): answers the picked date or none.
    using DatePicker = std::function<std::optional<QDate>(QWidget* parent, QDate first, QDate initial, QDate last)>;
    static void setDatePickerForTesting(DatePicker picker);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showText(const QString& text);
    void userEdited(const QString& text);

    Options _options;
    QString _lastExternalValue;
    RequiredFieldLabel* _label = nullptr;
    QLineEdit* _line = nullptr;
    QPlainTextEdit* _multi = nullptr;
};

// The application's date picker dialog in the theme's colours; none when dismissed.
std::optional<QDate> showAppDatePicker(QWidget* parent, QDate first, QDate initial, QDate last);

}  // namespace shelvora
