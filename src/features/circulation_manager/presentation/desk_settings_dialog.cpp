#include "features/circulation_manager/presentation/desk_settings_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include "core/localization/circulation_desk_texts.h"
#include "core/widgets/localization_scope.h"
#include "features/circulation_manager/domain/desk_preferences.h"

namespace shelvora {
namespace {

using DeskLabel = std::string_view CirculationDeskTexts::*;

struct DeskSettingsOption {
    const char* key;
    DeskLabel label;
};

struct DeskSettingsSection {
    const char* group;
    DeskLabel title;
    std::vector<DeskSettingsOption> options;  // none: the printer panel
};

using DeskTexts = CirculationDeskTexts;

const std::vector<DeskSettingsSection>& deskSettingsSections() {
    static const std::vector<DeskSettingsSection> kSections = {
        {"common", &DeskTexts::tabScanner,
         {{"globalIgnoreDuplicateScans", &DeskTexts::optIgnoreDuplicateScans}, {"globalSuccessSound", &DeskTexts::optSuccessSound},
          {"globalErrorSound", &DeskTexts::optErrorSound}}},
        {"common", &DeskTexts::tabWorkflow, {{"autoClearAfterTransaction", &DeskTexts::optAutoClear}}},
        {"common", &DeskTexts::tabTransaction,
         {{"confirmBeforeIssue", &DeskTexts::optConfirmIssue}, {"confirmBeforeReturn", &DeskTexts::optConfirmReturn},
          {"confirmBeforeRenew", &DeskTexts::optConfirmRenew}, {"confirmBeforeReserve", &DeskTexts::optConfirmReserve}}},
        {"common", &DeskTexts::tabTransactionMemo,
         {{"printTransactionMemo", &DeskTexts::optPrintMemo}, {"autoPrintReceipt", &DeskTexts::optAutoPrintMemo}}},
        {"common", &DeskTexts::tabPrinterSetup, {}},
        {"memberScan", &DeskTexts::tabSearch,
         {{"exactScan", &DeskTexts::optExactScan}, {"searchMemberByName", &DeskTexts::optSearchMemberName},
          {"searchMemberById", &DeskTexts::optSearchMemberId}, {"searchMemberByCard", &DeskTexts::optSearchCard},
          {"searchMemberByRfid", &DeskTexts::optSearchRfid}, {"searchMemberByMobile", &DeskTexts::optSearchMobile},
          {"searchMemberByEmail", &DeskTexts::optSearchEmail}}},
        {"memberScan", &DeskTexts::tabDisplay,
         {{"showMemberPhoto", &DeskTexts::optShowPhoto}, {"showMemberClassSection", &DeskTexts::optShowClassSection},
          {"showMemberProgramSemester", &DeskTexts::optShowProgramSemester}, {"showMemberMetrics", &DeskTexts::optShowLimits},
          {"showCharges", &DeskTexts::optShowDues}, {"showCurrentLoans", &DeskTexts::optShowPreviousLoans},
          {"showReservations", &DeskTexts::optReservations}, {"showMembershipExpiry", &DeskTexts::optShowExpiry},
          {"showMemberRemarks", &DeskTexts::optShowRemarks}}},
        {"memberScan", &DeskTexts::tabValidation,
         {{"warnExpiredMembership", &DeskTexts::optWarnExpired}, {"warnBlockedMember", &DeskTexts::optWarnBlocked},
          {"warnBorrowingLimitReached", &DeskTexts::optWarnLimit}, {"openRenewPopupForExpired", &DeskTexts::optRenewPopup}}},
        {"itemScan", &DeskTexts::tabSearch,
         {{"exactScan", &DeskTexts::optExactScan}, {"searchItemByBarcode", &DeskTexts::optSearchBarcode},
          {"searchItemByRfid", &DeskTexts::optSearchRfid}, {"searchItemByAccession", &DeskTexts::optSearchAccession},
          {"searchItemByCallNumber", &DeskTexts::optSearchCallNumber}, {"searchItemByTitle", &DeskTexts::optSearchTitle},
          {"searchItemByIdentifier", &DeskTexts::optSearchIdentifier}}},
        {"itemScan", &DeskTexts::tabDisplay,
         {{"showItemCover", &DeskTexts::optShowCover}, {"showItemCallNumber", &DeskTexts::optShowCallNumber},
          {"showItemBorrower", &DeskTexts::optShowBorrower}, {"showItemShelf", &DeskTexts::optShowShelf},
          {"showItemCollection", &DeskTexts::optShowCollection}}},
        {"itemScan", &DeskTexts::tabValidation,
         {{"showRentalWarning", &DeskTexts::optRentalWarning}, {"showDepositWarning", &DeskTexts::optDepositWarning},
          {"warnItemReserved", &DeskTexts::optWarnReserved}, {"warnItemDamaged", &DeskTexts::optWarnDamaged},
          {"warnItemMissing", &DeskTexts::optWarnMissing}}},
        {"memberResults", &DeskTexts::tabMembershipStatus,
         {{"showActiveMembers", &DeskTexts::optActive}, {"showInactiveMembers", &DeskTexts::optInactive},
          {"showExpiredMembers", &DeskTexts::optExpired}, {"showBlockedMembers", &DeskTexts::optBlocked}}},
        {"memberResults", &DeskTexts::tabMembershipType,
         {{"includeStudentMembers", &DeskTexts::optStudent}, {"includeFacultyMembers", &DeskTexts::optFaculty},
          {"includeStaffMembers", &DeskTexts::optStaff}, {"includeVisitorMembers", &DeskTexts::optVisitor}}},
        {"memberResults", &DeskTexts::tabResultDisplay,
         {{"resultShowMemberPhotos", &DeskTexts::optShowPhotos}, {"resultShowMemberEmail", &DeskTexts::optShowEmail},
          {"resultShowMemberPhone", &DeskTexts::optShowPhone}, {"resultShowMemberDepartment", &DeskTexts::optShowDepartment}}},
        {"itemResults", &DeskTexts::tabAvailability,
         {{"showAvailableItems", &DeskTexts::optAvailable}, {"showIssuedItems", &DeskTexts::optIssued},
          {"includeReservedItems", &DeskTexts::optReserved}, {"includeMissingItems", &DeskTexts::optMissing},
          {"includeLostItems", &DeskTexts::optLost}}},
        {"itemResults", &DeskTexts::tabCollection,
         {{"showReferenceItems", &DeskTexts::optReferenceOnly}, {"includeDigitalItems", &DeskTexts::optDigital},
          {"includeRareBooks", &DeskTexts::optRareBooks}, {"includeJournals", &DeskTexts::optJournals}}},
        {"itemResults", &DeskTexts::tabResultDisplay,
         {{"resultShowItemCover", &DeskTexts::optShowCover}, {"resultShowAccession", &DeskTexts::optShowAccession},
          {"resultShowBarcode", &DeskTexts::optShowBarcode}, {"resultShowShelf", &DeskTexts::optShowShelfLocation}}},
    };
    return kSections;
}

DeskLabel deskSettingsTitle(const std::string& group) {
    if (group == "common") return &DeskTexts::settingsCommon;
    if (group == "memberScan") return &DeskTexts::settingsMemberScan;
    if (group == "itemScan") return &DeskTexts::settingsItemScan;
    if (group == "memberResults") return &DeskTexts::settingsMemberResults;
    return &DeskTexts::settingsItemResults;
}

// The option chips of a section: two columns from 420 wide, else one.
class DeskSettingsOptionsGrid : public QWidget {
public:
    explicit DeskSettingsOptionsGrid(std::vector<QPushButton*> chips) : _chips(std::move(chips)) {
        _grid = new QGridLayout(this);
        _grid->setHorizontalSpacing(12);
        _grid->setVerticalSpacing(8);
        arrange(2);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        arrange(event->size().width() >= 420 ? 2 : 1);
    }

private:
    void arrange(int columns) {
        if (columns == _columns) return;
        _columns = columns;
        for (QPushButton* chip : _chips) _grid->removeWidget(chip);
        for (int i = 0; i < static_cast<int>(_chips.size()); ++i) {
            _grid->addWidget(_chips[static_cast<std::size_t>(i)], i / columns, i % columns);
        }
        _grid->setRowStretch(static_cast<int>(_chips.size()), 1);
    }

    std::vector<QPushButton*> _chips;
    QGridLayout* _grid = nullptr;
    int _columns = 0;
};

}  // namespace

DeskSettingsDialog::DeskSettingsDialog(std::string group, const DeskPreferences& preferences, Actions actions,
                                       QWidget* parent)
    : QDialog(parent), _group(std::move(group)), _preferences(preferences), _actions(std::move(actions)) {
    setObjectName(QStringLiteral("desk-settings"));
    setModal(true);
    build();
}

QPushButton* DeskSettingsDialog::chip(const std::string& key) const {
    return findChild<QPushButton*>(QStringLiteral("desk-setting-") + QString::fromStdString(key));
}

QComboBox* DeskSettingsDialog::printerField(const std::string& key) const {
    return findChild<QComboBox*>(QStringLiteral("desk-printer-") + QString::fromStdString(key));
}

void DeskSettingsDialog::build() {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    setWindowTitle(LocalizationScope::text(texts.*deskSettingsTitle(_group)));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(windowTitle());
    title->setStyleSheet(QStringLiteral("QLabel { font-size: 18px; font-weight: 800; }"));
    layout->addWidget(title);
    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("desk-settings-tabs"));
    _tabs->setUsesScrollButtons(true);
    _tabs->setFixedHeight(300);
    for (const DeskSettingsSection& section : deskSettingsSections()) {
        if (_group != section.group) continue;
        QWidget* page = nullptr;
        if (section.options.empty()) {
            page = printerPanel();
        } else {
            std::vector<QPushButton*> chips;
            for (const DeskSettingsOption& option : section.options) {
                auto* chip = new QPushButton(LocalizationScope::text(texts.*option.label));
                chip->setObjectName(QStringLiteral("desk-setting-") + QString::fromLatin1(option.key));
                chip->setCheckable(true);
                chip->setProperty("settingLabel", chip->text());
                const std::string key = option.key;
                connect(chip, &QPushButton::toggled, this, [this, key](bool on) {
                    if (_refreshing) return;
                    if (_actions.onSwitch) _actions.onSwitch(key, on);
                    refresh();
                });
                chips.push_back(chip);
            }
            page = new DeskSettingsOptionsGrid(std::move(chips));
        }
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        _tabs->addTab(scroll, LocalizationScope::text(texts.*section.title));
    }
    layout->addWidget(_tabs);
    auto* buttons = new QHBoxLayout;
    auto* reset = new QPushButton(LocalizationScope::text(texts.resetDefaults));
    reset->setObjectName(QStringLiteral("desk-settings-reset"));
    auto* close = new QPushButton(LocalizationScope::text(texts.close));
    close->setObjectName(QStringLiteral("desk-settings-close"));
    reset->setAutoDefault(false);
    close->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(reset);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(reset, &QPushButton::clicked, this, [this] {
        if (_actions.onReset) _actions.onReset();
        refresh();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(620, 420);
    refresh();
}

QWidget* DeskSettingsDialog::printerPanel() {
    const auto& texts = circulationDeskTexts(LocalizationScope::current());
    auto* panel = new QWidget;
    auto* form = new QFormLayout(panel);
    const auto field = [&](const char* key, DeskLabel label, std::vector<std::pair<const char*, DeskLabel>> items) {
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("desk-printer-") + QString::fromLatin1(key));
        for (const auto& [value, itemLabel] : items) {
            combo->addItem(LocalizationScope::text(texts.*itemLabel), QString::fromLatin1(value));
        }
        const std::string settingKey = key;
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, settingKey](int) {
            if (_refreshing) return;
            const std::string value = combo->currentData().toString().toStdString();
            if (value.empty()) return;
            if (_actions.onText) _actions.onText(settingKey, value);
            refresh();
        });
        form->addRow(LocalizationScope::text(texts.*label), combo);
    };
    field("printerTarget", &DeskTexts::selectPrinter,
          {{"system_default", &DeskTexts::systemDefaultPrinter}, {"system_dialog", &DeskTexts::systemPrintDialog}});
    const std::vector<std::pair<const char*, DeskLabel>> templates = {
        {"thermal_60", &DeskTexts::thermal60}, {"thermal_80", &DeskTexts::thermal80}, {"a4", &DeskTexts::a4Memo}};
    field("issueSlipTemplate", &DeskTexts::issueTemplate, templates);
    field("returnSlipTemplate", &DeskTexts::returnTemplate, templates);
    field("renewSlipTemplate", &DeskTexts::renewTemplate, templates);
    field("reserveSlipTemplate", &DeskTexts::reserveTemplate, templates);
    return panel;
}

void DeskSettingsDialog::refresh() {
    _refreshing = true;
    for (QPushButton* chip : findChildren<QPushButton*>()) {
        if (!chip->objectName().startsWith(QStringLiteral("desk-setting-"))) continue;
        const std::string key = chip->objectName().mid(13).toStdString();
        const bool on = _preferences.isOn(key);
        chip->setChecked(on);
        // A check mark in the accent colour while selected; an empty space of the same width while not.
        chip->setText((on ? QStringLiteral("\u2713  ") : QStringLiteral("     ")) + chip->property("settingLabel").toString());
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { color: #0F766E; font-weight: 700; text-align: left; }")
                               : QStringLiteral("QPushButton { text-align: left; }"));
    }
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        const std::string key = combo->objectName().mid(13).toStdString();
        const int index = combo->findData(QString::fromStdString(_preferences.text(key)));
        combo->setCurrentIndex(index);
    }
    _refreshing = false;
}

}  // namespace shelvora

#include "moc_desk_settings_dialog.cpp"
