#pragma once

#include <QComboBox>

#include <functional>

// A drop-down list whose opening and closing the window acts on. closeUp() arrives after the choice
// made in the list has become the current item, so a handler of closeUp() sees the new value. While
// read-only the value changes only through the list: keys and the wheel that would step through the
// items are ignored, the keys that open the list still work.
class DropDownCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DropDownCombo(QWidget* parent = nullptr);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // The list is made by makeList (which installs it with setView()) when it is first opened, not
    // with the window: a list of its own is a window of widgets that start-up does not need.
    void setListMaker(std::function<void()> makeList) { m_makeList = std::move(makeList); }

    void showPopup() override;
    void hidePopup() override;

signals:
    void initPopup();
    void closeUp();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_readOnly = true;
    std::function<void()> m_makeList;
};
