#pragma once

#include <optional>
#include <string>

#include "core/localization/app_language.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"
#include "features/library_cards/domain/card_print_setup_rows.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace shelvora {

class AlignedSummaryCheckbox;
struct LibraryCardSetupTexts;

// The frame both print set-up editors share: the title, a scrolling body of editing panels with
// the summary in a 320 px column on the right from 900 px wide (below the panels when narrower),
// Cancel and the primary button. It works on a copy of the settings; Save with a name hands back
// the name, the settings and the Set Default tick, and nothing is stored here.
class CardPrintEditorCard : public PrintLabelDialogCard {
    Q_OBJECT
public:
    const library_cards::CardPrintSettings& settings() const { return _settings; }
    bool setDefault() const { return _setDefault; }
    QLineEdit* nameField() const { return _name; }
    QPushButton* saveButton() const { return _save; }
    AlignedSummaryCheckbox* setDefaultBox() const { return _defaultBox; }
    // The result once saved.
    const std::optional<library_cards::CardPrintEditorResult>& result() const { return _result; }
    // A blank name does nothing; otherwise the dialog closes with its result.
    void save();
    // Replaces the working settings and redraws.
    void update(const library_cards::CardPrintSettings& settings);

protected:
    CardPrintEditorCard(const QString& glyph, const QString& title, AppLanguage language,
                        library_cards::CardPrintEditorMode mode, library_cards::CardPrintSettings settings,
                        const QString& startName, QWidget* parent);
    // The panels go here, top to bottom.
    QVBoxLayout* panels() const { return _panels; }
    QVBoxLayout* summary() const { return _summaryColumn; }
    // The name field of the first panel.
    QLineEdit* addNameField(QVBoxLayout* into, const QString& label);
    // The Set Default tick at the foot of the summary, and the primary button.
    void finishFrame(const QString& primaryLabel, const QString& primaryName);
    // Redraws the fields and the summary from the working settings.
    virtual void refresh() = 0;
    void resizeEvent(QResizeEvent* event) override;

    const LibraryCardSetupTexts& texts() const;
    AppLanguage _language;
    library_cards::CardPrintSettings _settings;
    library_cards::CardPrintEditorMode _mode;

private:
    QBoxLayout* _split = nullptr;
    QWidget* _summaryCard = nullptr;
    QVBoxLayout* _panels = nullptr;
    QVBoxLayout* _summaryColumn = nullptr;
    QLineEdit* _name = nullptr;
    QString _startName;
    bool _setDefault = false;
    AlignedSummaryCheckbox* _defaultBox = nullptr;
    QPushButton* _save = nullptr;
    std::optional<library_cards::CardPrintEditorResult> _result;
};

// A summary line in the summary card.
QLabel* addPrintSummaryLine(QVBoxLayout* into, QWidget* parent, const QString& objectName);

}  // namespace shelvora
