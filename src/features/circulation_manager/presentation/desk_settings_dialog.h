#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QTabWidget;
class QPushButton;
class QComboBox;

namespace shelvora {

class DeskPreferences;

// The desk settings of one group ("common", "memberScan", "itemScan", "memberResults",
// "itemResults"): one tab of on/off chips per section, and in the common group the printer
// panel. Every change applies and is saved at once through the page; there is no cancel.
class DeskSettingsDialog : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const std::string& key, bool on)> onSwitch;
        std::function<void(const std::string& key, const std::string& value)> onText;
        std::function<void()> onReset;
    };

    DeskSettingsDialog(std::string group, const DeskPreferences& preferences, Actions actions,
                       QWidget* parent = nullptr);

    QTabWidget* tabs() const { return _tabs; }
    QPushButton* chip(const std::string& key) const;
    QComboBox* printerField(const std::string& key) const;
    // Shows the preferences' values again (after a change or a reset).
    void refresh();

private:
    void build();
    QWidget* printerPanel();

    std::string _group;
    const DeskPreferences& _preferences;
    Actions _actions;
    QTabWidget* _tabs = nullptr;
    bool _refreshing = false;
};

}  // namespace shelvora
