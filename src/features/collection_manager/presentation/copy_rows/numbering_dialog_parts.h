#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <functional>

class QToolButton;
class QVBoxLayout;

namespace shelvora {

// A row of two segments of which one is selected; the selected one shows a check mark.
class NumberingSegmentSelector : public QFrame {
    Q_OBJECT
public:
    NumberingSegmentSelector(const QString& first, const QString& second, bool secondSelected,
                             std::function<void(bool secondSelected)> onChanged, QWidget* parent = nullptr);
    void setSecondSelected(bool second);
    bool secondSelected() const { return _second; }
    QPushButton* segment(int index) const { return index == 0 ? _a : _b; }

private:
    void refresh();
    QPushButton* _a = nullptr;
    QPushButton* _b = nullptr;
    bool _second = false;
    std::function<void(bool)> _onChanged;
};

// The header of a numbering dialog: a tile, the title and a close button.
QWidget* numberingDialogHeader(const QString& title, const QString& closeTooltip, QToolButton** closeButton,
                               QWidget* parent);
// Shapes a numbering dialog (modal, at most 720 by 680) and answers its column with the header in
// it; the close button (named `closeName`) rejects the dialog.
QVBoxLayout* numberingDialogColumn(QDialog* dialog, const QString& title, const QString& closeTooltip,
                                   const QString& closeName, QToolButton** closeButton);

// The highlighted preview box of the number the settings produce.
QLabel* numberingPreviewLabel(QWidget* parent);

}  // namespace shelvora
