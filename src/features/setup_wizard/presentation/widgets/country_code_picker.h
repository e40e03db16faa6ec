#pragma once

#include <QDialog>
#include <QFrame>
#include <QWidget>

#include <functional>

#include "core/services/country_service.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace shelvora {

// A country's flag ("flags/<iso>.png" among the assets) scaled to cover its box with rounded
// corners; a code of other than two letters, or a missing picture, shows the outlined-flag
// placeholder of the same size.
class CountryFlagIcon : public QWidget {
    Q_OBJECT
public:
    CountryFlagIcon(const Country& country, int width, int height, int radius, QWidget* parent = nullptr);
    void setCountry(const Country& country);
    bool showsPlaceholder() const { return _flag.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap _flag;
    int _radius;
};

// The flag and dialing code of a country; a click (or Space/Enter) opens the country sheet, and
// a picked country is handed to onChanged. The owner keeps the country and sets it again.
class CountryCodePicker : public QFrame {
    Q_OBJECT
public:
    CountryCodePicker(const Country& country, std::function<void(const Country&)> onChanged, QWidget* parent = nullptr);

    void setCountry(const Country& country);
    const Country& country() const { return _country; }
    // Opens the sheet and waits for it.
    void openPicker();
    // Inside the number's own box: no border or fill of its own, and the box sets the height.
    void placeInsideTextBox();
    // As tall as a text box, so it lines up with the number beside it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Country _country;
    std::function<void(const Country&)> _onChanged;
    CountryFlagIcon* _flag = nullptr;
    QLabel* _code = nullptr;
    mutable int _boxHeight = 0;  // a text box's height, measured when first asked
    bool _insideTextBox = false;
};

// The searchable country list; accepted with the tapped country.
class CountryPickerSheet : public QDialog {
    Q_OBJECT
public:
    CountryPickerSheet(const Country& selected, QWidget* parent = nullptr);

    const Country& picked() const { return _picked; }
    QLineEdit* search() const { return _search; }
    QListWidget* list() const { return _list; }
    QLabel* emptyLabel() const { return _empty; }

private:
    void filter(const QString& query);

    Country _selected;
    Country _picked;
    QLineEdit* _search = nullptr;
    QListWidget* _list = nullptr;
    QLabel* _empty = nullptr;
};

}  // namespace shelvora
