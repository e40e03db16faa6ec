#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

// The frame of every dialog of the periodicals page: a heavy title with an optional one-line
// subtitle, a close button that closes without a result, a scrolling body at most `maxWidth`
// wide, and the action buttons at the end.
class PeriodicalDialogFrame : public QDialog {
    Q_OBJECT
public:
    PeriodicalDialogFrame(const QString& title, const QString& subtitle, int maxWidth, QWidget* parent = nullptr);

    QVBoxLayout* body() const { return _body; }
    QHBoxLayout* actions() const { return _actions; }
    QToolButton* closeButton() const { return _close; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool _sized = false;
    QVBoxLayout* _body;
    QHBoxLayout* _actions;
    QToolButton* _close;
};

// A labelled text field of a fixed width; a required one carries the required marker.
class PeriodicalDialogField : public QWidget {
    Q_OBJECT
public:
    PeriodicalDialogField(const QString& label, int width, bool required = false, QWidget* parent = nullptr);
    QLineEdit* input() const { return _input; }
    QString text() const;

private:
    QLineEdit* _input;
};

// The page's 44 by 44 icon tile: the periodical mark in the teal accent on a light accent fill.
QLabel* periodicalIconTile(QWidget* parent = nullptr);

// A fully rounded pill, 32 high, with a figure in heavy accent type; it is found by the name
// "periodicals-header-metric-" and its text.
QLabel* periodicalMetricPill(const QString& text, QWidget* parent = nullptr);
void setPeriodicalMetricText(QLabel* pill, const QString& text);

// A muted, rounded notice in bold.
QLabel* periodicalDialogNotice(const QString& text, QWidget* parent = nullptr);

}  // namespace shelvora
