#pragma once

#include "components/login/LoginWorkerInputs.h"
#include "components/login/SignedLoginBackend.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace components {
class WorkerLink;
struct WorkerFailure;
} // namespace components

namespace login {

enum TLoginMode { lmUndefined, lmPassword, lmEDS, lmIDCard };

// The sign-in dialog: three methods (certificate, identity card, user name and password), one panel
// each, and the login button that starts the chosen method's worker. A success closes the dialog
// with Accepted; a failure is shown in a box and the dialog stays open. Closing the dialog while a
// worker runs detaches it: what it delivers later is dropped.
class TfmClientLogin : public QDialog {
    Q_OBJECT
public:
    TfmClientLogin(const QString& caption, LoginConnection connection, QWidget* parent = nullptr);
    ~TfmClientLogin() override;

    TLoginMode loginMode() const { return FLoginMode; }
    bool isLoginInProcess() const { return FIsLoginInProcess; }
    const LoginResult& result() const { return FResult; }

    void CorrectInterface();
    void CheckIsEnoughDataToLogin();
    void RefreshCertificatesList();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPanels();
    QFrame* buildEDSPanel();
    QFrame* buildIDCardPanel();
    QFrame* buildPasswordPanel();
    QFrame* buildDecisionPanel();

    void FormActivate();
    void chooseMode(TLoginMode mode);
    void applyModeLook();
    void ComboBoxLoginByEDSCertificateIDChange();
    void ButtonLoginClick();
    void SetLoginInProcess(bool v);
    void ReceiveLoginData(const LoginResult& result);
    void ReceiveLoginError(const components::WorkerFailure& failure);
    bool selectedCertificateNeedsPassword() const;
    void showPlaceholder(const QString& text);
    void fillCertificatesList();
    void showCertificates(const QList<LoginCertificate>& found);
    // Wipes what was typed into a password edit, then empties it.
    static void clearSecret(QLineEdit* edit);

    TLoginMode FLoginMode = lmUndefined;
    bool FIsInEditMode = false;
    bool FIsLoginInProcess = false;
    QList<LoginCertificate> FCertificatesList;
    LoginConnection FConnection;
    LoginResult FResult;
    components::WorkerLink* FWorkers;
    QPointer<QDialog> FCertificateSearch; // the wait window of the certificate search

    QFrame* PanelLoginByEDS = nullptr;
    QRadioButton* RadioButtonLoginByEDS = nullptr;
    QLabel* LabelLoginByEDSCertificateID = nullptr;
    QComboBox* ComboBoxLoginByEDSCertificateID = nullptr;
    QToolButton* ButtonRefreshCertificateList = nullptr;
    QLabel* LabelLoginByEDSCertificatePassword = nullptr;
    QLineEdit* EditLoginByEDSCertificatePassword = nullptr;

    QFrame* PanelLoginByIDCard = nullptr;
    QRadioButton* RadioButtonLoginByIDCard = nullptr;
    QLabel* ImageCardReader = nullptr;
    QLabel* ImageCardReaderDisabled = nullptr;
    QList<QLabel*> FIdCardLabels;

    QFrame* PanelLoginByPassword = nullptr;
    QRadioButton* RadioButtonLoginByPassword = nullptr;
    QLineEdit* EditLoginByPasswordUserName = nullptr;
    QLineEdit* EditLoginByPasswordUserPassword = nullptr;

    QPushButton* ButtonLogin = nullptr;
    QPushButton* ButtonCancel = nullptr;
};

} // namespace login
