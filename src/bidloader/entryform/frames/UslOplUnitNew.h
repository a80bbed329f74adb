#pragma once

#include "bidloader/entryform/frames/LotFrame.h"
#include "bidloader/entryform/frames/PaymentTermsStore.h"
#include "bidloader/entryform/frames/PaymentTermsText.h"

class OptionalDateEdit;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class Tdata_Mod;
struct SessionState;

namespace dataset {
class ClientDataSet;
}

// The payment terms of a lot: the delivery volume they refer to, the prepayment share with its term
// (days, or a date) and moment, and the deferred share with its term and moment. The terms of every
// lot live in the data module's record set, one record per lot, shared by the forms of all goods
// groups; the form keeps them, and a lot sends them as thirteen strings. The volumes and the moments on offer
// come from the exchange, the moments anew whenever the share or the volume changes.
//
// In the popup the frame builds the sentence the lot's "usl_opl" cell shows. "Сохранить" checks the
// terms; only when every check passes does it store the record and hand the sentence over, so the
// cell and the record always tell the same terms. A failed check shows its message and leaves the
// frame open with what was typed.
class TUslOplIntrnlNew : public LotFrame {
    Q_OBJECT
public:
    // `bidType` goes with every moment request; with 0 no moment list is asked for. The terms are
    // read from and saved into `terms`.
    TUslOplIntrnlNew(Tdata_Mod& data, const SessionState& session, PaymentTermsStore& terms, int bidType,
        QWidget* parent = nullptr);

    std::optional<QString> cellText() const override;

    // The application kind of the moment requests: 1 for the bid table; with 2 they name no volume.
    void setTypeApp(int iTypeAppl);

protected:
    void loadForEdit(int lotKey, const LotEditContext& context) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The controls of one part of the payment: its share, its term (days of a kind, or a date) and
    // its moment.
    struct PartControls {
        QLineEdit* share;
        QLineEdit* term;
        QComboBox* dayKind;
        OptionalDateEdit* date;
        QComboBox* moment;
    };
    QGroupBox* partGroup(const QString& title, const PartControls& part);

    void openVolumes();
    void getDBNsiData();
    void getPrepMoment();
    void getPrepDelay();
    void setContent(const PaymentTerms& terms);
    QString percentKind() const;
    QString volumeParam() const;

    void volumeChosen();
    void prepaymentShareChanged();
    void applyShare();
    void keepShareFilled();
    void prepaymentMomentChanged();
    void deferredMomentChanged();
    void save();

    paymentterms::TermsShown termsShown() const;
    PaymentTerms recordOf(const paymentterms::TermsShown& shown) const;

    Tdata_Mod& data_mod;
    const SessionState& session_state;
    PaymentTermsStore& usl_opl_db;
    int iBidType;
    int iTypeApp = 1;
    QString cxMemo1; // the sentence of the last save

    QComboBox* cxLookupComboBox1; // delivery volume
    QLineEdit* cxMaskEditPrep;
    QLineEdit* cxMaskEditPrepDay;
    QComboBox* cxComboBox3;
    QComboBox* cxLookupComboBox2; // prepayment moment
    OptionalDateEdit* cxDateEditPrep;
    QLineEdit* cxMaskEditDelay;
    QLineEdit* cxMaskEditDelayDay;
    QComboBox* cxComboBox5;
    QComboBox* cxLookupComboBox3; // deferred moment
    OptionalDateEdit* cxDateEditDelay;
    QPushButton* Button1; // "Сохранить"
    QPushButton* Button2; // "Отменить"
};
