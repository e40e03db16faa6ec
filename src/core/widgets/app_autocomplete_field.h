#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "core/widgets/async_task.h"
#include "core/widgets/ui_timer.h"

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;

namespace shelvora {

class BusySpinner;
class RequiredFieldLabel;

struct AppAutocompleteOptions {
    QString label{};
    // Shown under the field while the last load failed.
    QString loadErrorText{};
    bool required{false};
    bool autofocus{false};
};

// A text field with suggestions: 250 ms after the user stops typing, the loader runs on a worker
// with the trimmed text; only the newest load's answer is shown, older ones are dropped. Up and
// Down move through the suggestions, Enter or a click puts one into the field.
class AppAutocompleteField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTypingPauseMs = 250;

    // Runs off the UI thread with plain data only; may throw.
    using Loader = std::function<QStringList(const QString& query)>;

    AppAutocompleteField(AppAutocompleteOptions options, const QString& value, std::function<void(QString)> onChanged,
                         Loader loader, QWidget* parent = nullptr);
    ~AppAutocompleteField() override;

    // The owner's text: replaces the field's text (caret at the end) only when it differs.
    void setValue(const QString& value);
    // Where loads run (tests pass their own pool).
    void setBackgroundPool(QThreadPool* pool) { _pool = pool; }

    QLineEdit* input() const { return _input; }
    bool isLoading() const { return _loading; }
    bool hasFailed() const { return _failed; }
    QStringList suggestions() const { return _suggestions; }
    int highlighted() const { return _highlighted; }
    QFrame* suggestionPanel() const { return _panel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void textEdited(const QString& text);
    void load();
    void showSuggestions(const QStringList& suggestions);
    void hideSuggestions();
    void highlight(int row);
    void pick(int row);
    void refreshState();
    void placePanel();

    AppAutocompleteOptions _options;
    std::function<void(QString)> _onChanged;
    Loader _loader;
    QThreadPool* _pool = nullptr;
    RequiredFieldLabel* _label = nullptr;
    QLineEdit* _input = nullptr;
    BusySpinner* _spinner = nullptr;
    QLabel* _error = nullptr;
    QPointer<QFrame> _panel;
    QListWidget* _list = nullptr;
    UiTimer _pause;
    RequestSequence _requests;
    QStringList _suggestions;
    int _highlighted = -1;
    bool _loading = false;
    bool _failed = false;
};

}  // namespace shelvora
