#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace noticeboard {

// The notice window: the notices in a read-only memo that grows with the window, and "Закрыть".
class TfmMessageBoard : public QDialog {
    Q_OBJECT
public:
    explicit TfmMessageBoard(QWidget* parent = nullptr);

    void setNotices(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();

    QPlainTextEdit* memNotices;
    QPushButton* btnClose;
};

// Shows the notice window modally with that caption and text.
void ShowMessageBoard(const QString& caption, const QString& text);

} // namespace noticeboard
