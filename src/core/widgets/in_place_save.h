#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QLabel;
class QWidget;

namespace shelvora {

// Runs a dialog's own save and keeps the dialog open until it succeeds, so a refused save never
// loses what the person typed:
//  - while the save runs, the given buttons are disabled and Escape or the window's close do
//    nothing;
//  - a refusal is shown on the dialog's refusal label (the dialog's own sentence, or `fallback`
//    when the answer carries none) and the input stays as it was;
//  - success accepts the dialog.
// It lives as a child of the dialog; an answer that arrives after the dialog is gone is dropped.
//
//   auto* saver = new InPlaceSave(this, _errorLabel, {_save, _cancel}, tr("Could not save."));
//   saver->run([this](InPlaceSave::Reply reply) {
//       runInBackground(this, work, [reply] { reply({}); },
//                       [reply](std::exception_ptr f) { reply(describeFailure(f)); });
//   });
class InPlaceSave : public QObject {
public:
    // An answer: no value is success; a value is the refusal to show (blank means `fallback`).
    using Answer = std::optional<std::string>;
    // Answer on the UI thread, once.
    using Reply = std::function<void(Answer)>;
    using Work = std::function<void(Reply)>;

    InPlaceSave(QDialog* dialog, QLabel* refusalLabel, std::vector<QWidget*> lockedWhileSaving, QString fallback);

    // Starts `work` unless a save already runs; clears the previous refusal first.
    void run(Work work);

    bool isSaving() const { return _saving; }
    // The refusal shown now, or empty.
    QString refusal() const;
    // Hides the refusal (for example once the person edits the input again).
    void clearRefusal();
    // Shows a refusal found before saving (a blank required field), in the same place.
    void showRefusal(const QString& text);

    // Called when a save starts or ends, so a dialog can follow (a busy button, other fields).
    std::function<void(bool saving)> onSavingChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setSaving(bool saving);
    void answered(std::uint64_t number, const Answer& answer);

    QPointer<QDialog> _dialog;
    // The dialog's address, only compared: its filter still sees events while ~QWidget runs, when
    // reading _dialog would treat what is left of it as a QDialog.
    const QObject* _dialogObject = nullptr;
    QPointer<QLabel> _label;
    std::vector<QPointer<QWidget>> _locked;
    std::vector<bool> _wasEnabled;
    QString _fallback;
    bool _saving = false;
    std::uint64_t _number = 0;
};

}  // namespace shelvora
