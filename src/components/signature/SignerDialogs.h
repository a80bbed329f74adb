#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace signature {

// The choice of the certificate to sign with, when several are usable.
class TChooseSignerForm : public QDialog {
    Q_OBJECT
public:
    explicit TChooseSignerForm(QWidget* owner);

    QLabel* lblCertName;
    QComboBox* edtCertName;
    QPushButton* btnChoose;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void edtCertNameChange(const QString& text);
};

// The password of the key container to sign with.
class TEnterPasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TEnterPasswordForm(QWidget* owner);

    QLabel* lblPassword;
    QLineEdit* edtPassword;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace signature
