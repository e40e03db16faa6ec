#pragma once

#include <QDialog>
#include <QString>

#include <optional>

#include "features/collection_manager/domain/entry_numbering_settings.h"

class QLabel;
class QPushButton;

namespace shelvora {

class NumberingSegmentSelector;

// Edits the barcode / QR numbering of the add-item dialog with a live preview; "Save" answers
// the edited settings (even unchanged), anything else answers nothing.
class BarcodeSettingsDialog : public QDialog {
    Q_OBJECT
public:
    BarcodeSettingsDialog(const EntryBarcodeSettings& settings, QString sampleAccessionNumber,
                          QWidget* parent = nullptr);

    const EntryBarcodeSettings& draft() const { return _draft; }
    const std::optional<EntryBarcodeSettings>& savedSettings() const { return _saved; }
    QString previewText() const;
    QWidget* sourceSection() const { return _sourceSection; }
    QWidget* sequenceSection() const { return _sequenceSection; }
    QPushButton* saveButton() const { return _save; }
    NumberingSegmentSelector* modeSelector() const { return _mode; }
    NumberingSegmentSelector* sourceSelector() const { return _source; }

private:
    void edit(const EntryBarcodeSettings::Changes& changes);
    void refresh();

    EntryBarcodeSettings _draft;
    QString _sample;
    std::optional<EntryBarcodeSettings> _saved;
    NumberingSegmentSelector* _mode = nullptr;
    NumberingSegmentSelector* _source = nullptr;
    QWidget* _sourceSection = nullptr;
    QWidget* _sequenceSection = nullptr;
    QLabel* _preview = nullptr;
    QPushButton* _save = nullptr;
};

}  // namespace shelvora
