#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

template <typename T>
class AppSelectField;

// The frame the register's dialogs share: a teal icon tile, the title and a close button, the
// scrolling body between two dividers, and the actions at the end. Esc closes it.
class AccessionDialogShell : public QDialog {
    Q_OBJECT
public:
    AccessionDialogShell(const QString& title, QSize maximum, QWidget* parent = nullptr);

    QVBoxLayout* body() const { return _body; }
    // Adds an action button at the end of the action row.
    QPushButton* addAction(const QString& text);
    QPushButton* closeAction() const { return _close; }

private:
    QVBoxLayout* _body = nullptr;
    QWidget* _actions = nullptr;
    QPushButton* _close = nullptr;
};

// The gap finder: library, prefix, start and end number; "Find Gaps" runs one search at a time
// off the UI thread. A failed search shows its failure and clears the results; an answer that
// arrives after the dialog closed is dropped.
class AccessionGapDialog : public AccessionDialogShell {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;
    using FindGaps = std::function<Json(const std::string& libraryId, const std::string& prefix,
                                        const std::optional<std::string>& start, const std::optional<std::string>& end)>;

    AccessionGapDialog(const std::vector<Library>& libraries, const std::string& libraryId, FindGaps findGaps,
                       QWidget* parent = nullptr);

    void run();
    bool running() const { return _running; }
    bool hasRun() const { return _hasRun; }
    const Json& results() const { return _results; }
    const std::optional<QString>& failure() const { return _failure; }

    AppSelectField<std::string>* libraryBox() const { return _library; }
    QLineEdit* prefixField() const { return _prefix; }
    QLineEdit* startField() const { return _start; }
    QLineEdit* endField() const { return _end; }
    QPushButton* runButton() const { return _run; }
    QWidget* resultsTable() const { return _table; }

    void done(int result) override;

signals:
    void answered();

private:
    void showResults();

    bool _closed = false;
    FindGaps _findGaps;
    bool _running = false;
    bool _hasRun = false;
    Json _results = Json::array();
    std::optional<QString> _failure;
    AppSelectField<std::string>* _library = nullptr;
    QLineEdit* _prefix = nullptr;
    QLineEdit* _start = nullptr;
    QLineEdit* _end = nullptr;
    QPushButton* _run = nullptr;
    QWidget* _table = nullptr;
    QVBoxLayout* _tableRows = nullptr;
};

// The read-only dialogs of the register: duplicate groups, a copy's history, a row's fields.
AccessionDialogShell* makeAccessionDuplicatesDialog(const nlohmann::ordered_json& groups, QWidget* parent);
AccessionDialogShell* makeAccessionTimelineDialog(const QString& heading, const nlohmann::ordered_json& events,
                                                  QWidget* parent);
AccessionDialogShell* makeAccessionDetailDialog(const nlohmann::ordered_json& row, QWidget* parent);

}  // namespace shelvora
