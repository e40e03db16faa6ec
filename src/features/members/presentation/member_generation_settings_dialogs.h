#pragma once

#include <QDialog>

#include <optional>

#include "core/models/member.h"

class QLabel;
class QWidget;

namespace shelvora {

// Edits the organization's member-id numbering; every edit is cleaned and previewed at once.
// Answers the cleaned settings on "Save" (result()), nothing on "Cancel", Esc or close.
class MemberIdSettingsDialog : public QDialog {
    Q_OBJECT
public:
    MemberIdSettingsDialog(MemberIdSettings settings, std::optional<MemberType> type, QWidget* parent = nullptr);

    const MemberIdSettings& settings() const { return _settings; }
    const std::optional<MemberIdSettings>& result() const { return _result; }
    QString previewText() const;

private:
    void refresh();

    MemberIdSettings _settings;
    std::optional<MemberType> _type;
    std::optional<MemberIdSettings> _result;
    QLabel* _preview = nullptr;
    QWidget* _autoFields = nullptr;
    QWidget* _typeCodeFields = nullptr;
};

// Edits how member e-mail addresses are generated; the same cleaning and answers.
class MemberEmailSettingsDialog : public QDialog {
    Q_OBJECT
public:
    MemberEmailSettingsDialog(const MemberEmailSettings& settings, std::optional<MemberType> type,
                              QWidget* parent = nullptr);

    const MemberEmailSettings& settings() const { return _settings; }
    const std::optional<MemberEmailSettings>& result() const { return _result; }
    QString previewText() const;

private:
    void refresh();

    MemberEmailSettings _settings;
    std::optional<MemberType> _type;
    std::optional<MemberEmailSettings> _result;
    QLabel* _preview = nullptr;
    QWidget* _autoFields = nullptr;
};

}  // namespace shelvora
