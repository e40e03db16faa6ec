#pragma once

#include <memory>
#include <string>

#include "features/setup_wizard/presentation/setup_step_view.h"

class QLineEdit;
class QGridLayout;

namespace shelvora {

template <typename T>
class AppSelectField;
class TimezoneChoiceCache;
struct CurrencyOption;

// Currency, backup folder, time zone, date and time formats. Every choice goes to AppConfig at
// once; the backup folder only after the backup settings accepted it.
class SystemSettingsStep final : public SetupStepView {
    Q_OBJECT
public:
    explicit SystemSettingsStep(SetupStepContext& context, QWidget* parent = nullptr);
    ~SystemSettingsStep() override;

    void refreshFromConfig() override;
    // The folder choice and the currency dialog (also for keyboard and tests).
    void chooseBackupFolder();
    void openCurrencyDialog();

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshTimeItems();
    QString shownCurrencyLabel(const CurrencyOption& option) const;
    void placeFormatFields();

    std::unique_ptr<TimezoneChoiceCache> _zones;
    QFrame* _currency = nullptr;
    QLabel* _currencyLabel = nullptr;
    QLabel* _currencyText = nullptr;
    QLabel* _currencySymbol = nullptr;
    SetupTextField _backup;
    QLabel* _backupNote = nullptr;
    QLabel* _regional = nullptr;
    QLabel* _regionalNote = nullptr;
    AppSelectField<std::string>* _timezone = nullptr;
    AppSelectField<std::string>* _dateFormat = nullptr;
    AppSelectField<std::string>* _timeFormat = nullptr;
    QGridLayout* _formats = nullptr;
    QLabel* _dst = nullptr;
    bool _stacked = false;
};

}  // namespace shelvora
