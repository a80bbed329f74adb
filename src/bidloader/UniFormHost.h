#pragma once

#include <QString>
#include <QVariant>

// Values the bid-entry form writes into the service columns of a row before the row goes to the
// exchange (as a list request's context or as part of a lot).
struct UniServiceValues {
    QString idTrader;
    QString nameTrader;
    QString idSaler;
    QString nameSaler;
    QString nameClient;
    QString nameFClient;
    int idSession = 0; // the session now chosen
    QVariant idFirmBranch; // invalid: Null
};

// What the bid-entry form reads of the program's state and asks of the main window. The form
// reaches the rest of the program only through this, so a test can stand in for the main window and
// a change in where the program keeps its state is one edit here.
class UniFormHost {
public:
    virtual ~UniFormHost() = default;

    virtual int idTypeMarket() const = 0;
    virtual int sessionStage() const = 0;
    virtual QVariant sessionType() const = 0; // invalid: Null
    virtual QVariant priceStepPercent() const = 0; // invalid: Null
    // Code of the goods group chosen in the main window, -1 when none.
    virtual int goodsGroupCode() const = 0;
    virtual QString sessionNumberText() const = 0;
    virtual int isVirtualClient() const = 0;
    virtual UniServiceValues serviceValues() const = 0;

    // The main window's count of lots of the form on show.
    virtual void showBidsCount(int count) = 0;
    virtual void showConsigneesButton(bool shown) = 0;
};

// The host that reads the running program's main window and data module.
class MainWindowHost : public UniFormHost {
public:
    int idTypeMarket() const override;
    int sessionStage() const override;
    QVariant sessionType() const override;
    QVariant priceStepPercent() const override;
    int goodsGroupCode() const override;
    QString sessionNumberText() const override;
    int isVirtualClient() const override;
    UniServiceValues serviceValues() const override;
    void showBidsCount(int count) override;
    void showConsigneesButton(bool shown) override;
};
