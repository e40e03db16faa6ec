#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

#include "features/collection_manager/domain/entry_numbering_settings.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace shelvora {

class NumberingSegmentSelector;

// Edits an item's accession numbering with a live preview of the first number and saves it
// through the opener. Closed by a successful save it answers the saved settings.
class AccessionSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Completes the save on the UI thread: none when saved, else the refusal to show (may be empty).
    using SaveDone = std::function<void(std::optional<QString> refusal)>;
    using Save = std::function<void(const EntryAccessionSettings& settings, SaveDone done)>;

    AccessionSettingsDialog(const EntryAccessionSettings& settings, QString categorySource, bool modeChangeAllowed,
                            Save save, QWidget* parent = nullptr);

    const EntryAccessionSettings& draft() const { return _draft; }
    const std::optional<EntryAccessionSettings>& savedSettings() const { return _saved; }
    bool isDirty() const { return !sameAccessionSettings(_initial, _draft); }
    bool isSaving() const { return _saving; }
    QString previewText() const;
    QPushButton* saveButton() const { return _save; }
    QWidget* autoSection() const { return _autoSection; }
    NumberingSegmentSelector* modeSelector() const { return _mode; }
    QLabel* errorBanner() const { return _error; }

    void startSave();

public slots:
    void reject() override;

private:
    void edit(const EntryAccessionSettings::Changes& changes);
    void refresh();

    const EntryAccessionSettings _initial;
    EntryAccessionSettings _draft;
    QString _categorySource;
    bool _modeChangeAllowed;
    Save _saveSettings;
    bool _saving = false;
    std::optional<EntryAccessionSettings> _saved;

    QToolButton* _close = nullptr;
    QLabel* _error = nullptr;
    NumberingSegmentSelector* _mode = nullptr;
    QWidget* _autoSection = nullptr;
    QLabel* _preview = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _save = nullptr;
};

}  // namespace shelvora
