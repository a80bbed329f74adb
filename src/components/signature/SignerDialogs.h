#pragma once

#include <QDialog>
#include <QStringList>

#include <optional>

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

    // Shows the choice among `names`, none chosen at first; the index chosen, or -1 when cancelled.
    static qsizetype ShowChoice(QWidget* owner, const QStringList& names);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void edtCertNameChange(const QString& text);

    QLabel* lblCertName;
    QComboBox* edtCertName;
    QPushButton* btnChoose;
    QPushButton* btnCancel;
};

// The password of the key container to sign with.
class TEnterPasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TEnterPasswordForm(QWidget* owner);

    // Shows the dialog with that caption; the password entered, or nothing when cancelled.
    static std::optional<QString> ShowPassword(QWidget* owner, const QString& caption);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* lblPassword;
    QLineEdit* edtPassword;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

} // namespace signature
