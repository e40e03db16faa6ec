#pragma once

#include <map>
#include <optional>
#include <string>

#include "features/library_cards/presentation/print_setup/card_print_editor_card.h"

namespace shelvora {

class PrintNumberField;
template <typename T>
class AppSelectField;

// "Create", "Edit" or "Copy Printer Profile": duplex, flip and media detection, the manual
// corrections, resolution and density, the calibration rulers, with the summary and its cutting
// guide, mirror and default ticks. Only the printer profile of the settings changes; lengths are
// millimetres.
class CardPrinterProfileEditorCard : public CardPrintEditorCard {
    Q_OBJECT
public:
    CardPrinterProfileEditorCard(AppLanguage language, library_cards::CardPrintEditorMode mode,
                                 library_cards::CardPrintSettings settings,
                                 const std::optional<library_cards::CardPrintSetupRow>& source,
                                 QWidget* parent = nullptr);

    // "duplex_mode", "flip_direction", "media_detection".
    AppSelectField<std::string>* select(const std::string& key) const;
    // The number field with that label ("DPI", "Scale X", "Measured Horizontal Ruler", ...).
    PrintNumberField* numberField(const QString& label) const;
    // "sides", "horizontal", "vertical", "dpi".
    QString summaryLine(const std::string& key) const;
    AlignedSummaryCheckbox* cuttingGuidesBox() const { return _guides; }
    AlignedSummaryCheckbox* mirrorBox() const { return _mirror; }

protected:
    void refresh() override;

private:
    using Calibration = library_cards::CardCalibrationSettings;
    void addNumber(class ResponsiveFieldGrid* grid, const QString& label, const QString& suffix,
                   std::function<std::optional<double>(const Calibration&)> read,
                   std::function<void(Calibration&, double)> write);

    std::map<std::string, AppSelectField<std::string>*> _selects;
    struct NumberField {
        PrintNumberField* field = nullptr;
        std::function<std::optional<double>(const Calibration&)> read;
    };
    std::map<QString, NumberField> _numbers;
    std::map<std::string, QLabel*> _summary;
    AlignedSummaryCheckbox* _guides = nullptr;
    AlignedSummaryCheckbox* _mirror = nullptr;
};

std::optional<library_cards::CardPrintEditorResult> openCardPrinterProfileEditor(
    QWidget* context, AppLanguage language, library_cards::CardPrintEditorMode mode,
    const library_cards::CardPrintSettings& settings, const std::optional<library_cards::CardPrintSetupRow>& source);

}  // namespace shelvora
