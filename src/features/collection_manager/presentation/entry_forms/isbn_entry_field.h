#pragma once

#include <QString>
#include <QWidget>

#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "core/widgets/ui_timer.h"

class QLabel;
class QLineEdit;

namespace shelvora {

class FieldSearchButton;
class RequiredFieldLabel;

// The ISBN input: shows what it recognises on every keystroke and commits the parsed ISBN map to
// the form 180 ms after the last one. While a commit is pending, values coming back from the form
// are ignored so typing never loses characters.
class IsbnEntryField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCommitDelayMs = 180;

    struct Options {
        QString label;
        bool required = false;
        std::function<void(const nlohmann::ordered_json&)> onChanged;
        std::function<void(const QString&)> onSearch;  // absent: no search button, Enter does nothing
    };

    IsbnEntryField(Options options, const nlohmann::ordered_json& value, QWidget* parent = nullptr);

    void setValue(const nlohmann::ordered_json& value);
    void setSearching(bool searching);
    QString text() const;
    bool commitPending() const { return _commitTimer.isActive(); }
    QLineEdit* lineEdit() const { return _line; }
    FieldSearchButton* searchButton() const { return _search; }
    QLabel* badge() const { return _badge; }
    QLabel* notes() const { return _notes; }
    QString isbn10Preview() const;
    QString isbn13Preview() const;

private:
    void scheduleCommit();
    void commitPendingValue();
    void searchCurrentValue();
    void refreshFeedback();
    void reserveBadgeSpace();

protected:
    void changeEvent(QEvent* event) override;

    static constexpr int kBadgeInset = 8;  // gap between the badge and the input's edge

    Options _options;
    QString _lastExternalInput;
    UiTimer _commitTimer;
    QLineEdit* _line = nullptr;
    QLabel* _badge = nullptr;
    QLabel* _notes = nullptr;
    QLabel* _isbn10 = nullptr;
    QLabel* _isbn13 = nullptr;
    FieldSearchButton* _search = nullptr;
};

}  // namespace shelvora
