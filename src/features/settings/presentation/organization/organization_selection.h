#pragma once

#include <QDialog>
#include <QFrame>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/settings/domain/organization_selection_options.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace shelvora {

// A box that looks like an input (floating label, icon, bold title, small subtitle, error under
// it); a click, Enter or Space opens the selection dialog over its options.
class OrganizationSelectionField : public QFrame {
    Q_OBJECT
public:
    struct Content {
        QString label;
        QString icon;  // one glyph
        QString title;
        QString subtitle;
        QString error;
    };
    // Asked when the field is opened; answers whether something was chosen.
    using Open = std::function<void()>;

    OrganizationSelectionField(const QString& objectName, Open open, QWidget* parent = nullptr);
    void setContent(const Content& content);
    QString title() const;
    QString subtitle() const;
    QString error() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Open _open;
    QLabel* _label = nullptr;
    QLabel* _icon = nullptr;
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    QLabel* _error = nullptr;
};

// The modal list of a selection field: a title with a close button, an optional search box
// that filters at once, and the rows with the current value marked. A row click closes it with
// that option; any other way of closing chooses nothing.
class OrganizationSelectionDialog : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        QString title;
        QString searchHint;  // empty: no search box
        SelectionPredicate predicate;
        std::string currentValue;
        QString closeTooltip;
    };
    OrganizationSelectionDialog(std::vector<SelectionOption> options, Setup setup, QWidget* parent = nullptr);

    const std::optional<SelectionOption>& chosen() const { return _chosen; }
    QLineEdit* search() const { return _search; }
    QListWidget* list() const { return _list; }
    // The values of the rows shown now, in order.
    std::vector<std::string> shownValues() const;
    void chooseRow(int row);

private:
    void filter(const QString& text);

    std::vector<SelectionOption> _options;
    Setup _setup;
    std::vector<std::size_t> _shown;
    std::optional<SelectionOption> _chosen;
    QLineEdit* _search = nullptr;
    QListWidget* _list = nullptr;
};

}  // namespace shelvora
