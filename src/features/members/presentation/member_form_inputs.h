#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "core/models/member_type.h"
#include "core/services/country_service.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace shelvora {

using MemberValueChanged = std::function<void(const nlohmann::ordered_json&)>;

// The input of one member field by its input type (select, chips, checkbox, phone, date,
// multi-line, number, e-mail or text). It shows the value it is given and reports every change
// as the form holds it; it keeps no data of its own.
QWidget* createMemberDynamicField(const MemberTypeField& field, const nlohmann::ordered_json& value,
                                  const Country& defaultCountry, MemberValueChanged onChanged, QWidget* parent);

// One chip per library; a change reports the selected ids (a newly selected one last).
class MemberLibraryPicker : public QWidget {
    Q_OBJECT
public:
    MemberLibraryPicker(const std::vector<Library>& libraries, std::vector<std::string> selected,
                        std::function<void(const std::vector<std::string>&)> onChanged, QWidget* parent = nullptr);

private:
    std::vector<std::string> _selected;
};

// The member id ("library_card_number") or e-mail input: typed, or read-only with the generated
// preview, an "Auto" badge and, for a new member, a settings button.
class MemberGeneratedField : public QWidget {
    Q_OBJECT
public:
    enum class Kind { MemberId, Email };

    MemberGeneratedField(Kind kind, const QString& label, bool required, std::function<void(const QString&)> onChanged,
                         std::function<void()> openSettings, QWidget* parent = nullptr);

    // Shows the text; a typed member id keeps what is being typed while the input has the focus.
    void display(const QString& text, bool generated);
    QLineEdit* input() const { return _input; }
    QToolButton* settingsButton() const { return _settings; }
    bool isGenerated() const { return _generated; }

private:
    Kind _kind;
    QString _label;
    QLineEdit* _input = nullptr;
    QLabel* _badge = nullptr;
    QToolButton* _settings = nullptr;
    bool _generated = false;
    bool _showing = false;
};

}  // namespace shelvora
