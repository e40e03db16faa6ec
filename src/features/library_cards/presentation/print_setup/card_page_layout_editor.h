#pragma once

#include <map>
#include <optional>
#include <string>

#include "features/library_cards/presentation/print_setup/card_print_editor_card.h"

class QLineEdit;

namespace shelvora {

class PrintNumberField;
class ResponsiveFieldGrid;
template <typename T>
class AppSelectField;

// "Create", "Edit" or "Copy Page Layout": the name, the media, page size, unit, orientation and
// start position, the media size, the grid of cards and the page margins, with the summary. Only
// the page layout of the settings changes; lengths are shown in the layout's own unit and kept in
// millimetres.
class CardPageLayoutEditorCard : public CardPrintEditorCard {
    Q_OBJECT
public:
    CardPageLayoutEditorCard(AppLanguage language, library_cards::CardPrintEditorMode mode,
                             library_cards::CardPrintSettings settings,
                             const std::optional<library_cards::CardPrintSetupRow>& source, QWidget* parent = nullptr);

    // "media_type", "page_size", "unit", "orientation", "start_position".
    AppSelectField<std::string>* select(const std::string& key) const;
    PrintNumberField* mediaWidth() const { return _width; }
    PrintNumberField* mediaHeight() const { return _height; }
    // The grid field with that label ("Columns Per Row", "Left Margin", ...).
    QLineEdit* gridField(const QString& label) const;
    // The summary's lines: "size", "grid", "gap", "margin".
    QString summaryLine(const std::string& key) const;

protected:
    void refresh() override;

private:
    struct LengthField {
        QLineEdit* edit = nullptr;
        double library_cards::CardMediaSettings::*setting = nullptr;
        std::string identity;
    };
    void chooseSelect(const std::string& key, const std::string& value);
    void addCountField(ResponsiveFieldGrid* grid, const QString& label, int library_cards::CardMediaSettings::*setting,
                       int minimum);
    void addLengthField(ResponsiveFieldGrid* grid, const QString& label,
                        double library_cards::CardMediaSettings::*setting);

    std::map<std::string, AppSelectField<std::string>*> _selects;
    PrintNumberField* _width = nullptr;
    PrintNumberField* _height = nullptr;
    std::map<QString, QLineEdit*> _grid;
    std::map<QString, int library_cards::CardMediaSettings::*> _counts;
    std::map<QString, LengthField> _lengths;
    std::map<std::string, QLabel*> _summary;
};

// Shows the editor over the window of `context`; the result after Save, nothing otherwise.
std::optional<library_cards::CardPrintEditorResult> openCardPageLayoutEditor(
    QWidget* context, AppLanguage language, library_cards::CardPrintEditorMode mode,
    const library_cards::CardPrintSettings& settings, const std::optional<library_cards::CardPrintSetupRow>& source);

}  // namespace shelvora
