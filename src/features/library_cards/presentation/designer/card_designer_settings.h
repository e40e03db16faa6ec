#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "core/localization/app_language.h"
#include "features/library_cards/domain/card_designer_state.h"

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace shelvora {

class CardStepperField;
template <typename T>
class AppSelectField;
struct LibraryCardDesignerTexts;

struct CardDesignerSettingsActions {
    std::function<void(library_cards::DesignerField, const std::string&)> edited;
    std::function<void(const std::string&)> unitChosen;
    std::function<void(const std::string&)> presetChosen;
    std::function<void(bool)> roundedChosen;
    std::function<void(bool)> hasBackChosen;
};

// The Settings tab: Basic, Shape, Card Size, Layout and Print Safety groups, two to a row from
// 880 px, at most 1,120 px wide. It shows the dialog's fields and calls its operations.
class CardDesignerSettings final : public QWidget {
    Q_OBJECT
public:
    CardDesignerSettings(AppLanguage language, CardDesignerSettingsActions actions, QWidget* parent = nullptr);
    void showState(const library_cards::CardDesignerState& state);
    CardStepperField* field(library_cards::DesignerField field) const;
    QLineEdit* nameEdit() const { return _name; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    const LibraryCardDesignerTexts& _texts;
    CardDesignerSettingsActions _actions;
    QWidget* _content;
    QGridLayout* _grid;
    std::vector<QWidget*> _groups;
    bool _twoColumns = false;
    bool _arranged = false;
    QLineEdit* _name;
    QLineEdit* _description;
    QPushButton* _square;
    QPushButton* _rounded;
    QPushButton* _frontOnly;
    QPushButton* _frontAndBack;
    CardStepperField* _radius;
    CardStepperField* _width;
    CardStepperField* _height;
    CardStepperField* _margin;
    AppSelectField<std::string>* _preset;
    AppSelectField<std::string>* _unit;
};

}  // namespace shelvora
