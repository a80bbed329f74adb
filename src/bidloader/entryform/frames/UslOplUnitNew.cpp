/*
 * Edits the payment terms of one lot: loads them from the store into boxes, keeps the boxes in
 * step with each other, and on saving writes back a record and the sentence for the cell. The
 * volume and the prepayment share determine which prepayment moments are offered, and the chosen
 * prepayment moment in turn determines the deferred ones, so the lists must be filled in that
 * order. Handlers of user actions refill them through getDBNsiData, while setContent does it step
 * by step so that it can select stored choices in between. Nothing reaches the store until save
 * has passed its checks.
 */
#include "bidloader/entryform/frames/UslOplUnitNew.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/frames/FrameControls.h"
#include "bidloader/entryform/frames/FrameLists.h"
#include "bidloader/entryform/frames/OptionalDateEdit.h"
#include "bidloader/session/SessionState.h"
#include "dataset/ClientDataSet.h"
#include "platform/gui/MessageBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace paymentterms;
using framelists::awaitsChoice;
using framelists::fillList;
using framelists::idOf;
using framelists::selectId;

namespace {

QLineEdit* maskEdit(const char* name, const char* pattern, QWidget* parent)
{
    // The validator is a child of the edit and is destroyed with it.
    auto* edit = named(new QLineEdit(parent), name);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), edit));
    return edit;
}

// A share in percent: 100, or up to two digits.
QLineEdit* shareEdit(const char* name, QWidget* parent)
{
    // 100 is an alternative of its own, so "7" and "100" can be typed but "101" cannot.
    return maskEdit(name, "100|\\d{0,2}", parent);
}

// A term: up to three digits.
QLineEdit* termEdit(const char* name, QWidget* parent)
{
    return maskEdit(name, "\\d{0,3}", parent);
}

// The day kind of a term; banking days are all there is to choose.
QComboBox* dayKindBox(const char* name, QWidget* parent)
{
    auto* box = named(new QComboBox(parent), name);
    box->addItem(bankingDays());
    box->setEnabled(false);
    return box;
}

// A list of the exchange's options.
QComboBox* lookupBox(const char* name, QWidget* parent)
{
    auto* box = named(new QComboBox(parent), name);
    // The width follows the minimum length set below, not the longest option, so long texts from
    // the exchange do not stretch the frame.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(16);
    return box;
}

QString textOf(const std::optional<int>& number)
{
    return number ? QString::number(*number) : QString();
}

} // namespace

TUslOplIntrnlNew::TUslOplIntrnlNew(
    Tdata_Mod& data, const SessionState& session, PaymentTermsStore& terms, int bidType, QWidget* parent)
    : LotFrame(parent)
    , data_mod(data)
    , session_state(session)
    , usl_opl_db(terms)
    , iBidType(bidType)
    , cxLookupComboBox1(lookupBox("cxLookupComboBox1", this))
    , cxMaskEditPrep(shareEdit("cxMaskEditPrep", this))
    , cxMaskEditPrepDay(termEdit("cxMaskEditPrepDay", this))
    , cxComboBox3(dayKindBox("cxComboBox3", this))
    , cxLookupComboBox2(lookupBox("cxLookupComboBox2", this))
    , cxDateEditPrep(named(new OptionalDateEdit(this), "cxDateEditPrep"))
    , cxMaskEditDelay(shareEdit("cxMaskEditDelay", this))
    , cxMaskEditDelayDay(termEdit("cxMaskEditDelayDay", this))
    , cxComboBox5(dayKindBox("cxComboBox5", this))
    , cxLookupComboBox3(lookupBox("cxLookupComboBox3", this))
    , cxDateEditDelay(named(new OptionalDateEdit(this), "cxDateEditDelay"))
    , Button1(named(new QPushButton(QStringLiteral("Сохранить"), this), "Button1"))
    , Button2(named(new QPushButton(QStringLiteral("Отменить"), this), "Button2"))
{
    setFrameShape(QFrame::Box);
    setMinimumWidth(474);

    // The boxes get their starting state before any signal is connected, so no handler runs and no
    // list is requested during construction.
    cxMaskEditPrep->setText(QStringLiteral("100"));
    cxMaskEditPrep->installEventFilter(this);
    // The deferred share is what the prepayment leaves.
    cxMaskEditDelay->setText(QStringLiteral("0"));
    // Not enabled anywhere in this class: applyShare computes the value, and a typed one could
    // break the sum of 100.
    cxMaskEditDelay->setEnabled(false);
    cxMaskEditDelayDay->setEnabled(false);
    cxLookupComboBox3->setEnabled(false);
    cxDateEditPrep->hide();
    cxDateEditDelay->hide();
    cxDateEditDelay->setEnabled(false);

    auto* volume = new QFormLayout;
    volume->addRow(QStringLiteral("Объем поставки"), cxLookupComboBox1);
    auto* parts = new QHBoxLayout;
    parts->addWidget(partGroup(QStringLiteral("Предоплата"),
        { cxMaskEditPrep, cxMaskEditPrepDay, cxComboBox3, cxDateEditPrep, cxLookupComboBox2 }));
    parts->addWidget(partGroup(QStringLiteral("Отсрочка"),
        { cxMaskEditDelay, cxMaskEditDelayDay, cxComboBox5, cxDateEditDelay, cxLookupComboBox3 }));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(volume);
    layout->addLayout(parts);
    layout->addLayout(buttons);

    // activated reports only choices of the user, so filling or selecting from code starts no new
    // requests. The moment boxes also use currentTextChanged, which fires for changes made by code
    // too, so the visible controls follow the list's text in both cases.
    connect(cxLookupComboBox1, &QComboBox::activated, this, [this] { runStep([this] { volumeChosen(); }); });
    connect(cxMaskEditPrep, &QLineEdit::textChanged, this,
        [this] { runStep([this] { prepaymentShareChanged(); }); });
    connect(
        cxLookupComboBox2, &QComboBox::currentTextChanged, this, &TUslOplIntrnlNew::prepaymentMomentChanged);
    connect(cxLookupComboBox2, &QComboBox::activated, this, [this] { runStep([this] { getPrepDelay(); }); });
    connect(
        cxLookupComboBox3, &QComboBox::currentTextChanged, this, &TUslOplIntrnlNew::deferredMomentChanged);
    connect(Button1, &QPushButton::clicked, this, [this] { runStep([this] { save(); }); });
    connect(Button2, &QPushButton::clicked, this, &TUslOplIntrnlNew::finishCancelled);
}

QGroupBox* TUslOplIntrnlNew::partGroup(const QString& title, const PartControls& part)
{
    auto* group = new QGroupBox(title, this);
    // The term is a number of days of a kind, or a date: one box captioned "Срок" holds both.
    auto* term = new QGroupBox(QStringLiteral("Срок"), group);
    auto* termRow = new QHBoxLayout(term);
    termRow->addWidget(part.term);
    termRow->addWidget(part.dayKind);
    termRow->addWidget(part.date);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Размер, %"), part.share);
    form->addRow(term);
    form->addRow(QStringLiteral("Момент"), part.moment);
    return group;
}

std::optional<QString> TUslOplIntrnlNew::cellText() const
{
    // Gives an empty text, not an absent one, from loadForEdit until a save succeeds.
    return cxMemo1.trimmed();
}

void TUslOplIntrnlNew::setTypeApp(int iTypeAppl)
{
    iTypeApp = iTypeAppl;
}

void TUslOplIntrnlNew::loadForEdit(int lotKey, const LotEditContext&)
{
    // Drops the sentence of the lot edited before, which cellText would otherwise still return.
    cxMemo1.clear();
    // The volume list has to be filled before setContent, which selects the stored volume in it.
    openVolumes();
    setTypeApp(1);
    setContent(usl_opl_db.terms(lotKey));
}

void TUslOplIntrnlNew::openVolumes()
{
    dataset::ClientDataSet& volumes = *data_mod.usl_opl_volms_CDS;
    volumes.close();
    volumes.open();
    fillList(*cxLookupComboBox1, volumes, u"id_volume", u"volume_desc");
}

void TUslOplIntrnlNew::setContent(const PaymentTerms& terms)
{
    // Comes first because volumeParam reads this choice when the moment lists are requested below.
    selectId(*cxLookupComboBox1, terms.deliveries);
    // The terms go in before the share, whose rules then empty the term that does not apply.
    cxMaskEditPrepDay->setText(textOf(terms.prepayment_term));
    cxMaskEditDelayDay->setText(textOf(terms.deferred_term_1));
    {
        // Without the blocker, setText would fire prepaymentShareChanged, which requests the lists
        // before the stored moments can be selected. The share's effects are applied by the
        // explicit applyShare call instead.
        const QSignalBlocker quiet(cxMaskEditPrep);
        cxMaskEditPrep->setText(
            terms.prepayment ? QString::number(*terms.prepayment) : QStringLiteral("100"));
    }
    applyShare();
    // Each list is filled before its stored id is selected, and the deferred list only after the
    // prepayment moment is set, because getPrepDelay sends that id with its request.
    getPrepMoment();
    selectId(*cxLookupComboBox2, terms.prepayment_moment);
    getPrepDelay();
    selectId(*cxLookupComboBox3, terms.deferred_moment);
    cxDateEditPrep->setDateText(terms.prepayment_date);
    cxDateEditDelay->setDateText(terms.deferred_date);
}

QString TUslOplIntrnlNew::percentKind() const
{
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // argument.
    return paymentterms::percentKind(cxMaskEditPrep->text());
}

QString TUslOplIntrnlNew::volumeParam() const
{
    // Type 2 sends "-1" whatever volume is chosen; otherwise the chosen id is sent, or an empty
    // text when there is none.
    if (iTypeApp == 2)
        return QStringLiteral("-1");
    return textOf(idOf(*cxLookupComboBox1));
}

void TUslOplIntrnlNew::getDBNsiData()
{
    // The order matters: getPrepDelay reads the prepayment moment and gives up while the moment
    // data set is not open.
    getPrepMoment();
    getPrepDelay();
}

void TUslOplIntrnlNew::getPrepMoment()
{
    if (iBidType == 0)
        return;
    cxLookupComboBox2->clear();
    data_mod.GetUslOplMoment(iBidType, percentKind(), volumeParam(), 0);
    fillList(*cxLookupComboBox2, *data_mod.usl_opl_moment_CDS, u"id_moment", u"moment");
    // With fewer than two entries there is nothing to choose between, so the box is locked.
    cxLookupComboBox2->setEnabled(cxLookupComboBox2->count() >= 2);
}

void TUslOplIntrnlNew::getPrepDelay()
{
    // Without a bid type, or before prepayment moments have been fetched, the deferred list stays
    // as it is.
    if (iBidType == 0 || !data_mod.usl_opl_moment_CDS->isActive())
        return;
    const std::optional<int> prepayment = idOf(*cxLookupComboBox2);
    cxLookupComboBox3->clear();
    // A missing prepayment moment and the id 0 are both sent as -1.
    data_mod.GetUslOplDelayMoment(
        iBidType, percentKind(), volumeParam(), prepayment && *prepayment != 0 ? *prepayment : -1);
    fillList(*cxLookupComboBox3, *data_mod.usl_opl_delay_moment_CDS, u"id_moment", u"moment");
    cxLookupComboBox3->setEnabled(cxLookupComboBox3->count() >= 2);
}

void TUslOplIntrnlNew::volumeChosen()
{
    // Both boxes are shown before the refill, so that the moment handlers it triggers can still
    // hide them.
    cxComboBox3->show();
    cxComboBox5->show();
    getDBNsiData();
}

void TUslOplIntrnlNew::prepaymentShareChanged()
{
    // Typing over the share passes through an empty text; the other boxes and the lists wait until
    // there is a number again.
    if (!numberOf(cxMaskEditPrep->text()))
        return;
    applyShare();
    getDBNsiData();
}

// What the share leaves to defer, and which terms apply.
void TUslOplIntrnlNew::applyShare()
{
    const std::optional<int> share = numberOf(cxMaskEditPrep->text());
    if (!share)
        return;
    // A prepayment of 30 leaves 70 to defer.
    cxMaskEditDelay->setText(QString::number(100 - *share));
    if (*share == 0) {
        // The term that does not apply is emptied as well as locked, so no leftover number stays
        // in a box the user cannot reach.
        cxMaskEditPrepDay->clear();
        cxMaskEditPrepDay->setEnabled(false);
        cxMaskEditDelayDay->setEnabled(true);
    } else if (*share == 100) {
        cxMaskEditDelayDay->clear();
        cxMaskEditDelayDay->setEnabled(false);
        cxLookupComboBox3->setCurrentIndex(-1);
        cxMaskEditPrepDay->setEnabled(true);
        // Holds only until the next getPrepMoment, which sets the state again from the number of
        // options.
        cxLookupComboBox2->setEnabled(true);
    } else {
        cxMaskEditPrepDay->setEnabled(true);
        cxMaskEditDelayDay->setEnabled(true);
        // A split payment words its deferred part in days only, so the day controls replace the
        // date.
        cxComboBox5->show();
        cxMaskEditDelayDay->show();
        cxDateEditDelay->hide();
    }
}

// An empty share reads as all of it ahead, as soon as the focus enters or leaves the box.
void TUslOplIntrnlNew::keepShareFilled()
{
    if (cxMaskEditPrep->text().isEmpty())
        cxMaskEditPrep->setText(QStringLiteral("100"));
}

bool TUslOplIntrnlNew::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxMaskEditPrep && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        keepShareFilled();
    // The focus event is only observed here and goes on to the base class.
    return LotFrame::eventFilter(watched, event);
}

void TUslOplIntrnlNew::prepaymentMomentChanged()
{
    const QString moment = cxLookupComboBox2->currentText();
    cxComboBox5->setVisible(!moment.contains(QStringLiteral("числа"), Qt::CaseInsensitive));
    // The term with its day kind and the date share one row; exactly one of the two forms is
    // shown, chosen by the moment's text.
    const bool byDate = isDateMoment(moment);
    cxComboBox3->setVisible(!byDate);
    cxMaskEditPrepDay->setVisible(!byDate);
    cxDateEditPrep->setVisible(byDate);
}

void TUslOplIntrnlNew::deferredMomentChanged()
{
    const bool byDate = isDateMoment(cxLookupComboBox3->currentText());
    cxComboBox5->setVisible(!byDate);
    cxMaskEditDelayDay->setVisible(!byDate);
    cxDateEditDelay->setVisible(byDate);
    // The constructor leaves this date box disabled, so showing it is not enough to make it
    // editable.
    cxDateEditDelay->setEnabled(byDate);
}

TermsShown TUslOplIntrnlNew::termsShown() const
{
    TermsShown shown;
    shown.volume = cxLookupComboBox1->currentText();
    shown.prepaymentShare = cxMaskEditPrep->text();
    shown.prepaymentTerm = cxMaskEditPrepDay->text();
    shown.prepaymentMoment = cxLookupComboBox2->currentText();
    shown.prepaymentDate = cxDateEditPrep->dateText();
    shown.deferredShare = cxMaskEditDelay->text();
    shown.deferredTerm = cxMaskEditDelayDay->text();
    shown.deferredMoment = cxLookupComboBox3->currentText();
    shown.deferredDate = cxDateEditDelay->dateText();
    return shown;
}

// The record keeps what the sentence says and nothing it does not: a term only where the sentence
// counts days, a date only where it names one, the deferred moment only where something is deferred.
PaymentTerms TUslOplIntrnlNew::recordOf(const TermsShown& shown) const
{
    // Worked out from the same texts as the sentence, so the two pick the same boxes. Share "30"
    // with a day-based prepayment moment stores both terms and both day kinds, but no date.
    const TermsForm form = formOf(shown);
    PaymentTerms terms;
    terms.deliveries = idOf(*cxLookupComboBox1);
    terms.prepayment = numberOf(shown.prepaymentShare);
    // Computed from the prepayment rather than read from the deferred box; 100 stores 0 here.
    if (terms.prepayment)
        terms.deferred_1 = 100 - *terms.prepayment;
    terms.prepayment_moment = idOf(*cxLookupComboBox2);
    if (form.prepaymentByDays) {
        terms.prepayment_term = numberOf(shown.prepaymentTerm);
        terms.prepayment_day = dayKindOf(cxComboBox3->currentText());
    }
    if (form.prepaymentByDate)
        terms.prepayment_date = shown.prepaymentDate;
    // With everything paid ahead neither flag is set, and the deferred moment stays empty.
    if (form.deferredByDays || form.deferredByDate)
        terms.deferred_moment = idOf(*cxLookupComboBox3);
    if (form.deferredByDays) {
        terms.deferred_term_1 = numberOf(shown.deferredTerm);
        terms.deferred_day = dayKindOf(cxComboBox5->currentText());
    }
    if (form.deferredByDate)
        terms.deferred_date = shown.deferredDate;
    return terms;
}

void TUslOplIntrnlNew::save()
{
    if (!isEditing())
        return;
    // A date still being typed counts as typed.
    cxDateEditPrep->interpretText();
    cxDateEditDelay->interpretText();
    // Has to come before termsShown: an empty share would be read as a part payment, not as 100.
    keepShareFilled();
    // One snapshot feeds the checks, the sentence and the record, so they describe the same input.
    const TermsShown shown = termsShown();
    // A stored choice that a list no longer offers is shown as none: it is chosen again, never
    // replaced unseen.
    const QString unchosen = unchosenListMessage(shown,
        { awaitsChoice(*cxLookupComboBox1), awaitsChoice(*cxLookupComboBox2),
            awaitsChoice(*cxLookupComboBox3) });
    // On a refusal the method returns before put and finishSaved: the stored terms and cxMemo1
    // keep their values, and the user can correct the boxes.
    if (!unchosen.isEmpty()) {
        platform::MessageBox::show(this, unchosen);
        return;
    }
    const Sentence sentence = termsText(shown, session_state.sessionStartDate());
    if (!sentence.failure.isEmpty()) {
        platform::MessageBox::show(this, sentence.failure);
        return;
    }
    // Reached only after both checks pass. The record and the sentence are in place before
    // finishSaved ends the edit, so cellText already returns the new text by then.
    usl_opl_db.put(editedLot(), recordOf(shown));
    cxMemo1 = sentence.text;
    finishSaved();
}
