#pragma once

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QPushButton;

namespace pathloader {

// The connection menu: one button for each connection the locator offers.
class TfmPathLoaderMenu : public QDialog {
    Q_OBJECT
public:
    explicit TfmPathLoaderMenu(QWidget* parent = nullptr);

    void AddChoices(const QStringList& lines);
    int FChoice = 0;

    QGroupBox* gbChoice;
    QPushButton* btnDummy1; // hidden: the geometry of the first button
    QPushButton* btnDummy2; // hidden: the geometry of the second button

private:
    void ButtonClick(int tag);
};

// Shows the menu of `lines`; the index of the chosen line, or -1 when it was closed without a choice.
int ShowConnectionMenu(const QString& caption, const QStringList& lines);

} // namespace pathloader
