#pragma once

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QPushButton;

namespace pathloader {

// The connection menu: one button for each connection the locator offers, placed like the two
// hidden template buttons and one step further down for each further line.
class TfmPathLoaderMenu : public QDialog {
    Q_OBJECT
public:
    explicit TfmPathLoaderMenu(QWidget* parent = nullptr);

    // Adds a button for each line (its Tag the line's index), grows the form by one step for each
    // line past two and centres it in the work area.
    void AddChoices(const QStringList& lines);
    // The index of the line whose button was pressed; 0 before a choice.
    int choice() const { return FChoice; }

private:
    void ButtonClick(int tag);

    QGroupBox* gbChoice;
    QPushButton* btnDummy1; // hidden: the geometry of the first button
    QPushButton* btnDummy2; // hidden: the geometry of the second button
    int FChoice = 0;
};

// Shows the menu of `lines`; the index of the chosen line, or -1 when it was closed without a choice.
int ShowConnectionMenu(const QString& caption, const QStringList& lines);

} // namespace pathloader
