#pragma once

#include <QFrame>
#include <QScrollArea>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace shelvora {

template <typename T>
class AppSelectField;
class FlowLayout;

// A card of the settings tab: an accent icon and a heavy title over its fields.
class LabelTemplateSettingsSection : public QFrame {
    Q_OBJECT
public:
    LabelTemplateSettingsSection(const QString& title, int icon, QWidget* parent = nullptr);
    void addRow(QWidget* widget);
    void addRow(QLayout* layout);
};

struct LabelTemplateSettingsValues {
    QString name;
    QString width;
    QString height;
    QString safeMargin;
    std::string labelType;
    bool showOutputBorder = false;
    bool showCuttingGuides = false;
};

struct LabelTemplateSettingsActions {
    std::function<void(const QString&)> nameEdited;
    std::function<void(const QString&)> widthEdited;
    std::function<void(const QString&)> heightEdited;
    std::function<void(const QString&)> safeMarginEdited;
    // None keeps the current type.
    std::function<void(std::optional<std::string>)> labelTypeChosen;
    std::function<void(bool)> outputBorderSet;
    std::function<void(bool)> cuttingGuidesSet;
};

// The settings tab of the label template editor: name, label type, size, the front-only layout,
// the safe margin and the two print aids, in sections two a row from 900 px.
class LabelTemplateSettingsPanel : public QScrollArea {
    Q_OBJECT
public:
    LabelTemplateSettingsPanel(const LabelTemplateSettingsValues& values, LabelTemplateSettingsActions actions,
                               QWidget* parent = nullptr);
    void setLabelType(const std::string& type);
    QLineEdit* nameField() const { return _name; }
    QLineEdit* widthField() const { return _width; }
    QLineEdit* heightField() const { return _height; }
    QLineEdit* safeMarginField() const { return _safeMargin; }
    QCheckBox* outputBorderSwitch() const { return _border; }
    QCheckBox* cuttingGuidesSwitch() const { return _guides; }
    QPushButton* frontOnlyButton() const { return _frontOnly; }
    AppSelectField<std::string>* labelTypeField() const { return _labelType; }
    const std::vector<LabelTemplateSettingsSection*>& sections() const { return _sections; }
    LabelTemplateSettingsSection* sizeSection() const { return _sizeSection; }
    // Sets the section widths for this much room (the viewport's width).
    void layOut(int available);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _content = nullptr;
    QWidget* _sectionsBox = nullptr;
    QLineEdit* _name = nullptr;
    QLineEdit* _width = nullptr;
    QLineEdit* _height = nullptr;
    QLineEdit* _safeMargin = nullptr;
    QCheckBox* _border = nullptr;
    QCheckBox* _guides = nullptr;
    QPushButton* _frontOnly = nullptr;
    AppSelectField<std::string>* _labelType = nullptr;
    std::vector<LabelTemplateSettingsSection*> _sections;
    LabelTemplateSettingsSection* _sizeSection = nullptr;
};

}  // namespace shelvora
