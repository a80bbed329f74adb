// The main window: its controls and commands, the page rules with their command states, help,
// "about", exit and the window-size handling.
#include "MainFormDouble.h"
#include "MainFormExchange.h"
#include "support/MessageBoxScript.h"
#include "support/NamedChild.h"

#include "bidloader/entryform/LotMarks.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/mainwindow/GridColumn.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "bidloader/mainwindow/SeekOverSess.h"
#include "bidloader/mainwindow/SessionViews.h"
#include "bidloader/views/UUniArchView.h"
#include "platform/FormatSettings.h"
#include "platform/SpecialFolders.h"
#include "platform/gui/Desktop.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <memory>

using testsupport::named;

using platform::MsgIcon;
using platform::MsgResult;

namespace {

// The state of a command: its tool button or menu item, read from the action.
bool enabled(QAction* action)
{
    return action->isEnabled();
}

} // namespace

// Every test, and every row of a test table, gets a new program and window from init. The tests
// trigger actions and click page tabs, then compare command states, window visibility and the
// counters kept by the view and form doubles.
class TestMainForm : public QObject {
    Q_OBJECT

private:
    // Owns the program and, through it, the window; m_form only points at that window and is valid
    // between init and cleanup.
    std::unique_ptr<ExchangeProgram> m_program;
    MainFormDouble* m_form = nullptr;
    // The program folder of these tests: the help file is put there, never beside the test programs.
    testsupport::TempFolder m_programFolder;

    MainFormDouble& form() { return *m_form; }

    // Sessions of the exchange: 1234 of type 1 in an ordinary stage, 1235 of type 4 in the
    // address-deal stage.
    enum class Session { None, Type1, Type4 };

    // The window signed in with that session chosen (trader 77 of firm 3; the broker of firm 2 with
    // the client of that row chosen when one is given) and its page control enabled. The session
    // choice makes view doubles with these lots: of the current-bids view, of its filter line and of
    // the archive view.
    void connectAndChooseSession(Session session = Session::Type1, int clientRow = -1, int viewLots = 0,
        int filterNodes = 1, int archiveLots = 0)
    {
        // The numbers must be set before the session is chosen, because the choice makes the view
        // doubles from them; later changes would not reach the views already made.
        form().viewLots = viewLots;
        form().filterNodes = filterNodes;
        form().archiveLots = archiveLots;
        // Row 0 is a valid client, so -1 stands for "no client" and the test is for >= 0. With a
        // client the user is the broker, otherwise the trader.
        m_program->connect(clientRow >= 0 ? ExchangeProgram::broker() : ExchangeProgram::trader());
        if (session != Session::None)
            chooseSession(form(), session == Session::Type4 ? 1235 : 1234);
        if (clientRow >= 0) {
            named<QAction>(form(), "client_show_TB")->trigger();
            chooseClient(form(), clientRow);
        }
        // The page control starts disabled, and a disabled tab bar takes no mouse clicks, so
        // clickPage depends on this line.
        named<QTabWidget>(form(), "cxPageControl1")->setEnabled(true);
        // Signing in and choosing a session may count too; from here on the counter covers only
        // what the test itself does.
        form().depositChecks = 0;
    }

    // The refresh command with that view kind chosen in the current-bids view.
    void refreshWithViewKind(const QString& kind)
    {
        // Needs a chosen session, since the current-bids view is made with it. The comparison
        // below catches a kind that the box did not take. If it fails, only this helper returns:
        // the test is marked as failed but runs on.
        named<QComboBox>(*form().currentBidsView, "cbxView")->setCurrentText(kind);
        QCOMPARE(form().currentBidsView->viewKindText(), kind);
        named<QAction>(form(), "tool_seek_TB")->trigger();
    }

    void clickPage(int page)
    {
        // A real click on the tab lets the window react as it does to a user. Clicking the tab
        // that is already current changes no page, so tests that want the rules of the first page
        // go to another page before it.
        QTabBar* tabs = named<QTabWidget>(form(), "cxPageControl1")->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QCOMPARE(named<QTabWidget>(form(), "cxPageControl1")->currentIndex(), page);
    }

    // The goods group of that code shown the way its choice shows it: its bid-entry form is made with
    // rows whose finance-source cell (index 59) holds financeSource in the focused row; no rows when
    // rows is 0, no focus when focused is false.
    TUniForm* showGoodsGroup(int code, int rows, bool focused = false, const QString& financeSource = {})
    {
        // These must be set before ShowGoodsGroupForm, which makes the form. A goods group shown
        // earlier keeps its form, so new values have no effect on it.
        form().formRows = rows;
        form().formRowFocused = focused;
        form().financeSource = financeSource;
        form().bidEntryForms().ShowGoodsGroupForm(code);
        TUniForm* entry = form().bidEntryForms().getUniFormObj();
        // Callers use the pointer unchecked, and QVERIFY cannot be used in a function that returns
        // a value, so a missing form ends the program here.
        if (!entry)
            qFatal("no bid-entry form of goods group %d on show", code);
        return entry;
    }

private slots:
    // Qt Test runs a _data slot before init, and help_data builds its messages from the program
    // folder. The folder therefore has to be set once here; setting it in init would be too late.
    void initTestCase() { platform::SpecialFolders::setProgramFolderForTesting(m_programFolder.path()); }
    void cleanupTestCase() { platform::SpecialFolders::setProgramFolderForTesting({}); }

    void init()
    {
        m_program = std::make_unique<ExchangeProgram>();
        m_form = &m_program->startWith<MainFormDouble>();
    }

    void cleanup()
    {
        // The pointer is cleared before the program goes, so nothing is left pointing at a
        // destroyed window.
        m_form = nullptr;
        m_program.reset();
        // Hooks must not outlive the test that set them: the one in help() refers to local
        // variables of that test, which are gone by now.
        testsupport::installStrictHooks();
        // The first row of help() creates this file and the second expects it to be missing, so it
        // has to go after each row.
        QFile::remove(
            QDir(platform::SpecialFolders::programFolder()).filePath(QStringLiteral("HarvellaHelp.chm")));
    }

    void commandsByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabledAtStart");
        // A check-style tool button is down while its command runs.
        QTest::addColumn<bool>("checkStyle");

        // Before a connection only connecting, exit, "about" and help are enabled; each of the
        // other commands starts off.
        QTest::newRow("connect button") << "tool_connect_TB"
                                        << "Подключить БД" << true << false;
        // A tool button and the menu item for the same command are separate actions with their own
        // text and style. The add button is checkable, the add item is not, so a rule that changes
        // one must change the other as well.
        QTest::newRow("add button") << "tool_add_TB"
                                    << "Добавить" << false << true;
        QTest::newRow("edit button") << "tool_edit_TB"
                                     << "Редактировать" << false << true;
        QTest::newRow("delete button") << "tool_del_TB"
                                       << "Удалить" << false << true;
        QTest::newRow("seek button") << "tool_seek_TB"
                                     << "Поиск/Обновить" << false << true;
        QTest::newRow("notices") << "tbNotice"
                                 << "Доска объявлений" << false << false;
        QTest::newRow("clients button") << "client_show_TB"
                                        << "Клиенты брокера" << false << true;
        QTest::newRow("send button") << "tool_send_TB"
                                     << "Отправить" << false << false;
        QTest::newRow("search in sessions") << "seek_in_session_TB"
                                            << "Искать в сессиях" << false << false;
        QTest::newRow("batch send") << "packet_TB"
                                    << "Пакетная подача заявок" << false << false;
        QTest::newRow("start prices") << "set_start_price_TB"
                                      << "Сформировать котировочные цены" << false << false;
        // Hidden at start, so not enabled either.
        QTest::newRow("consignees") << "btnFirmsCargoTB"
                                    << "Формирование объемов поставок  грузополучателей" << false << false;
        QTest::newRow("connect item") << "Connect_DB"
                                      << "Подключить БД" << true << false;
        QTest::newRow("exit item") << "exitMenuItem"
                                   << "Выход" << true << false;
        // The trailing space belongs to the expected text; the tool button of the same command has
        // none.
        QTest::newRow("add item") << "addMenuItem"
                                  << "Добавить " << false << false;
        QTest::newRow("edit item") << "editMenuItem"
                                   << "Редактировать" << false << false;
        QTest::newRow("delete item") << "deleteMenuItem"
                                     << "Удалить" << false << false;
        QTest::newRow("seek item") << "seekMenuItem"
                                   << "Поиск" << false << false;
        QTest::newRow("send item") << "tool_send"
                                   << "Отправить" << false << false;
        QTest::newRow("clients item") << "client_show"
                                      << "Клиенты брокера" << false << false;
        QTest::newRow("about item") << "aboutMenuItem"
                                    << "О программе" << true << false;
        QTest::newRow("help item") << "helpMenuItem"
                                   << "Помощь" << true << false;
    }

    void commandsByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, enabledAtStart);
        QFETCH(bool, checkStyle);
        // The action is looked up without named() so that a missing one is reported under its name
        // from the table.
        auto* action = form().findChild<QAction*>(name);
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(action->text(), text);
        QCOMPARE(action->isEnabled(), enabledAtStart);
        QCOMPARE(action->isCheckable(), checkStyle);
        // Only tool buttons are looked up here: their names end in "TB", apart from tbNotice,
        // which is listed by itself. Menu items such as tool_send or Connect_DB match neither test
        // and are skipped.
        if (name.endsWith(QLatin1String("TB")) || name == QLatin1String("tbNotice"))
            QCOMPARE(toolButton(form(), action)->objectName(), name);
    }

    void frameAtStart()
    {
        QCOMPARE(form().windowTitle(), QStringLiteral("Секция сельхозпродукции. Квартон"));
        QCOMPARE(form().minimumSize(), QSize(1024, 768));
        QStringList menus;
        for (QAction* menu : form().menuBar()->actions())
            menus << menu->text();
        QCOMPARE(menus, (QStringList { "Файл", "Редактирование", "Инструменты", "Справка" }));

        // Nothing is connected: the page control waits for the connect command, the session
        // look-up for a connection, the client command for a broker with clients.
        QVERIFY(named<QTabWidget>(form(), "cxPageControl1")->isHidden());
        QVERIFY(!named<QTabWidget>(form(), "cxPageControl1")->isEnabled());
        QVERIFY(!named<DropDownCombo>(form(), "name_session_LookCombo")->isEnabled());
        QVERIFY(!named<QAction>(form(), "client_show_TB")->isVisible());
        QVERIFY(!named<QAction>(form(), "client_show")->isVisible());
        QVERIFY(!named<QAction>(form(), "btnFirmsCargoTB")->isVisible());
        // isHidden asks for the label's own state. A check with !isVisible would also pass when
        // only a parent is hidden, and so would prove less.
        for (QLabel* value :
            { named<QLabel>(form(), "number_ses_Label"), named<QLabel>(form(), "time_session_Label"),
                named<QLabel>(form(), "stage_session_Label"), named<QLabel>(form(), "cur_date_Label") })
            QVERIFY(value->isHidden());

        // Object name and caption are joined so that one comparison covers both along with the
        // page order. The order matters because the page rules go by index: 0 is the current bids,
        // 1 the archive, 2 the edit page.
        QStringList pages;
        for (int i = 0; i < named<QTabWidget>(form(), "cxPageControl1")->count(); ++i)
            pages << named<QTabWidget>(form(), "cxPageControl1")->widget(i)->objectName() + '='
                    + named<QTabWidget>(form(), "cxPageControl1")->tabText(i);
        QCOMPARE(pages, (QStringList { "First=Поданные заявки", "Second=Архив", "Third=Редактирование" }));

        QCOMPARE(named<QFrame>(form(), "cxGrid1")->width(), 510);
        QCOMPARE(named<QTableView>(form(), "cxGrid1TableView1")->model()->rowCount(), 1);
        // Shown and hidden columns are gathered apart, each as name=caption. findChildren returns
        // the columns in the order they were added to their parent, so the lists fix that order
        // too.
        QStringList shown;
        QStringList hidden;
        for (GridColumn* column : named<QTableView>(form(), "cxGrid1TableView1")->findChildren<GridColumn*>())
            (column->isVisible() ? shown : hidden) << column->objectName() + '=' + column->caption();
        QCOMPARE(shown,
            (QStringList { "FIOColumn=ФИО трейдера", "TrRegNumColumn=Рег. № трейдера",
                "FirmColumn=Участник биржевой торговли", "FirmRegNumColumn=Рег. № участника" }));
        QCOMPARE(hidden,
            (QStringList { "ClientColumn=Клиент участника биржевой торговли", "ClRegNumColumn=Рег. № клиента",
                "TypeAgreementColumn=Тип договора",
                "FirmBranchColumn=Обособленное структурное подразделение" }));
        for (const char* name :
            { "cbGoodsGroup", "lblBidsCounter", "my_bid_Panel", "first_TS", "time_session_Label" })
            QVERIFY2(form().findChild<QWidget*>(QLatin1String(name)), name);
        QVERIFY(named<QComboBox>(form(), "cbGoodsGroupStatCode")->isHidden());
        // No bid-entry form exists until a goods group is shown. Code 0 stands for "none", and
        // getUniFormObj then returns null, so its callers have to expect that.
        QCOMPARE(form().bidEntryForms().goodsGroupOnShow(), 0);
        QCOMPARE(form().bidEntryForms().count(), 0);
        QCOMPARE(form().bidEntryForms().getUniFormObj(), nullptr);
    }

    void creationRestoresFormats()
    {
        // The format settings are shared by the whole process, and init has already made one
        // window. They are spoiled after that, and a second window has to bring back the decimal
        // comma and the day-first date.
        platform::FormatSettings::global().decimalSeparator = QLatin1Char('.');
        platform::FormatSettings::global().shortDateFormat = QStringLiteral("yyyy-MM-dd");
        SessionState session;
        MainFormDouble fresh(session, m_program->dataModule(), QString());
        QCOMPARE(platform::FormatSettings::global().decimalSeparator, QLatin1Char(','));
        QCOMPARE(platform::FormatSettings::global().shortDateFormat, QStringLiteral("dd.MM.yyyy"));
    }

    // Page 0 and the view command state it sets.
    void currentBidsPage_data()
    {
        // myBids is 1 when the view lists the user's own bids and 0 when it lists all. Edit needs
        // listed bids and a node in the filter row, delete needs listed bids that are the user's
        // own, and the consignee button needs listed bids in a session of type 4. Seek needs only
        // the view.
        QTest::addColumn<bool>("withView");
        QTest::addColumn<int>("bidRows");
        QTest::addColumn<int>("filterNodes");
        QTest::addColumn<bool>("typeFour");
        QTest::addColumn<int>("myBids");
        QTest::addColumn<bool>("editOn");
        QTest::addColumn<bool>("deleteOn");
        QTest::addColumn<bool>("seekOn");
        QTest::addColumn<bool>("consigneesShown");

        // Views come with a session: before the choice there is neither.
        QTest::newRow("no session, no view: seek off, consignees hidden")
            << false << 0 << 0 << false << 0 << false << false << false << false;
        QTest::newRow("my bids listed, type 4")
            << true << 3 << 1 << true << 1 << true << true << true << true;
        QTest::newRow("all bids listed: no delete")
            << true << 3 << 1 << true << 0 << true << false << true << true;
        QTest::newRow("bids of another type")
            << true << 3 << 1 << false << 1 << true << true << true << false;
        // Differs from the first row with a view only in the number of bids: 0 in place of 3 turns
        // off edit, delete and the consignee button, while seek stays on so that the list can be
        // refreshed.
        QTest::newRow("empty view hides consignees")
            << true << 0 << 1 << true << 1 << false << false << true << false;
        QTest::newRow("filter row without node: no edit")
            << true << 3 << 0 << false << 1 << false << true << true << false;
    }

    void currentBidsPage()
    {
        QFETCH(bool, withView);
        QFETCH(int, bidRows);
        QFETCH(int, filterNodes);
        QFETCH(bool, typeFour);
        QFETCH(int, myBids);
        QFETCH(bool, editOn);
        QFETCH(bool, deleteOn);
        QFETCH(bool, seekOn);
        QFETCH(bool, consigneesShown);

        // Without a session no view is made, so the numbers of bids and filter nodes have no
        // effect in that row.
        connectAndChooseSession(withView ? (typeFour ? Session::Type4 : Session::Type1) : Session::None, -1,
            bidRows, filterNodes);
        if (withView) {
            // The refresh tells the window whether the user's own bids are listed.
            refreshWithViewKind(myBids == 1 ? QStringLiteral("Мои заявки") : QStringLiteral("Все заявки"));
            // The refresh must not count towards the check at the end, which is about showing the
            // page.
            form().depositChecks = 0;
        }
        // The consignee button and the batch window are put on show first, so a page that left
        // them alone would be caught wherever the table expects them gone.
        named<QAction>(form(), "btnFirmsCargoTB")->setVisible(true);
        m_program->windows().multySessionsForm().show();
        // Page 0 is current at first; leaving it makes the later click a real change of page.
        clickPage(Tmain_Form::PageEdit);
        // Enabled only after the edit page is on show, so its state at the end is the work of the
        // click on page 0 alone.
        named<QAction>(form(), "packet_TB")->setEnabled(true);
        clickPage(Tmain_Form::PageCurrentBids);

        QCOMPARE(enabled(named<QAction>(form(), "tool_edit_TB")), editOn);
        QCOMPARE(enabled(named<QAction>(form(), "editMenuItem")), editOn);
        QCOMPARE(enabled(named<QAction>(form(), "tool_del_TB")), deleteOn);
        QCOMPARE(enabled(named<QAction>(form(), "deleteMenuItem")), deleteOn);
        QCOMPARE(enabled(named<QAction>(form(), "tool_seek_TB")), seekOn);
        QCOMPARE(enabled(named<QAction>(form(), "seekMenuItem")), seekOn);
        QCOMPARE(named<QAction>(form(), "btnFirmsCargoTB")->isVisible(), consigneesShown);
        // These stay off in every row of the table, whatever the view holds.
        for (QAction* off : { named<QAction>(form(), "tool_add_TB"), named<QAction>(form(), "addMenuItem"),
                 named<QAction>(form(), "tool_send_TB"), named<QAction>(form(), "tool_send"),
                 named<QAction>(form(), "set_start_price_TB") })
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        // Enabled on this page even without a session, while the archive and edit pages switch it
        // off.
        QVERIFY(named<QAction>(form(), "seek_in_session_TB")->isEnabled());
        // The batch-send command and its window belong to the edit page; only a session's view
        // takes them away.
        QCOMPARE(named<QAction>(form(), "packet_TB")->isEnabled(), !withView);
        QCOMPARE(m_program->windows().multySessionsForm().isVisible(), !withView);
        // Showing the page asks for one deposit check when there is a view and for none without
        // one.
        QCOMPARE(form().depositChecks, withView ? 1 : 0);
    }

    void currentBidsPageShowsDepositWindowWhenButtonDown()
    {
        connectAndChooseSession(Session::Type1, -1, 2);
        ViewDouble* view = form().currentBidsView;
        auto* deposit = named<QAbstractButton>(*view, "depositBtn");
        QWidget* depositWindow = named<QWidget>(*view, "depositForm");
        // The button is down but hidden, a state in which the page has to bring back both the
        // button and its window.
        deposit->setChecked(true);
        deposit->hide();
        clickPage(Tmain_Form::PageEdit);
        // The edit page neither shows the button again nor opens the deposit window, even though
        // the button is still down.
        QVERIFY(deposit->isHidden());
        QVERIFY(!depositWindow->isVisible());

        clickPage(Tmain_Form::PageCurrentBids);
        QVERIFY(depositWindow->isVisible());
        QVERIFY(!deposit->isHidden());
        // With the button down the page opens the deposit window and asks for no check, so the
        // counter stays at 0. After the reset further on, the same click raises it to 1.
        QCOMPARE(form().depositChecks, 0);

        clickPage(Tmain_Form::PageArchive);
        QVERIFY(!depositWindow->isVisible());

        // Leaving the page hides the window but does not release the button; this call does.
        form().views().resetDepositBtn();
        QVERIFY(!deposit->isChecked());
        clickPage(Tmain_Form::PageCurrentBids);
        QCOMPARE(form().depositChecks, 1);
    }

    void sentBidIsListedOnce()
    {
        connectAndChooseSession(Session::Type1, -1, 1);
        // Nothing sent yet: showing the page lists nothing again.
        clickPage(Tmain_Form::PageEdit);
        clickPage(Tmain_Form::PageCurrentBids);
        QCOMPARE(form().refreshes, 0);

        clickPage(Tmain_Form::PageEdit);
        // The note names the session in which the bid was sent, here the one that is chosen.
        form().views().noteSentBid(QStringLiteral("1234"));
        clickPage(Tmain_Form::PageCurrentBids);
        QCOMPARE(form().refreshes, 1);
        QCOMPARE(form().currentBidsView->firstPages, 1);
        // Going away and coming back must not refresh again: the first showing has used up the
        // note, so the counter stays at 1.
        clickPage(Tmain_Form::PageArchive);
        clickPage(Tmain_Form::PageCurrentBids);
        QCOMPARE(form().refreshes, 1);

        clickPage(Tmain_Form::PageEdit);
        // A second note for the same session counts again, so the note is cleared when used and
        // not kept as "already listed".
        form().views().noteSentBid(QStringLiteral("1234"));
        clickPage(Tmain_Form::PageCurrentBids);
        QCOMPARE(form().refreshes, 2);
        QCOMPARE(form().currentBidsView->firstPages, 2);
    }

    // The send command runs the form's send and notes the session, so the current-bids page lists
    // the bid when next shown; the send asks first and says when no lot is focused.
    void sendCommandListsTheBidNextTime()
    {
        connectAndChooseSession(Session::Type1, -1, 1);
        // No rows means no focused lot, which leads the send to its message instead of to a
        // transfer.
        showGoodsGroup(7, 0);
        clickPage(Tmain_Form::PageEdit);
        auto* send = form().findChild<QAction*>(QStringLiteral("tool_send_TB"));
        QVERIFY(send->isEnabled());
        {
            testsupport::MessageBoxScript boxes;
            // The answers are used in order: Yes to the question before sending, then Ok to the
            // message that no lot is chosen.
            boxes.answer(platform::MsgResult::Yes).answer(platform::MsgResult::Ok);
            send->trigger();
            QCOMPARE(boxes.texts().last(), QStringLiteral("Не выбран лот для передачи в торговую систему!"));
        }
        clickPage(Tmain_Form::PageCurrentBids);
        // The refresh follows from the command having run, not from a lot having been sent: here
        // the send ended with the message, and the page still lists the bids once.
        QCOMPARE(form().refreshes, 1);
    }

    void archivePage_data()
    {
        // Edit depends on the archive having bids; the consignee button needs bids and a session
        // of type 4 as well. No filter node is involved, unlike on page 0.
        QTest::addColumn<bool>("withArchive");
        QTest::addColumn<int>("archiveRows");
        QTest::addColumn<bool>("typeFour");
        QTest::addColumn<bool>("editOn");
        QTest::addColumn<bool>("consigneesShown");

        // Views come with a session: before the choice there is neither.
        QTest::newRow("no session, no views") << false << 0 << false << false << false;
        QTest::newRow("archive with bids, type 4") << true << 2 << true << true << true;
        QTest::newRow("archive with bids, other type") << true << 2 << false << true << false;
        QTest::newRow("empty archive") << true << 0 << true << false << false;
    }

    void archivePage()
    {
        QFETCH(bool, withArchive);
        QFETCH(int, archiveRows);
        QFETCH(bool, typeFour);
        QFETCH(bool, editOn);
        QFETCH(bool, consigneesShown);

        // The current-bids view gets three bids and a filter node, whatever the archive holds. The
        // empty archive still expects edit to be off, which fails if the page looks at the wrong
        // view.
        connectAndChooseSession(withArchive ? (typeFour ? Session::Type4 : Session::Type1) : Session::None,
            -1, 3, 1, archiveRows);
        if (withArchive)
            refreshWithViewKind(QStringLiteral("Мои заявки")); // would enable edit and delete on page 0
        // The commands and windows that the archive page has to take away are switched on first;
        // otherwise the checks below could pass without the page doing anything.
        named<QAction>(form(), "btnFirmsCargoTB")->setVisible(true);
        named<QAction>(form(), "packet_TB")->setEnabled(true);
        m_program->windows().multySessionsForm().show();
        m_program->windows().seekOverSessForm().show();
        clickPage(Tmain_Form::PageArchive);

        QCOMPARE(enabled(named<QAction>(form(), "tool_edit_TB")), editOn);
        QCOMPARE(enabled(named<QAction>(form(), "editMenuItem")), editOn);
        QCOMPARE(named<QAction>(form(), "btnFirmsCargoTB")->isVisible(), consigneesShown);
        for (QAction* off : { named<QAction>(form(), "tool_del_TB"), named<QAction>(form(), "deleteMenuItem"),
                 named<QAction>(form(), "seek_in_session_TB"), named<QAction>(form(), "set_start_price_TB"),
                 named<QAction>(form(), "packet_TB"), named<QAction>(form(), "tool_add_TB"),
                 named<QAction>(form(), "tool_send_TB") })
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        QVERIFY(!m_program->windows().seekOverSessForm().isVisible());
        // The archive closes the batch window and disables its command even without a session,
        // whereas page 0 leaves both alone when it has no view.
        QVERIFY(!m_program->windows().multySessionsForm().isVisible());
    }

    // Page 2: the consignee button follows the focused row of the form on show.
    void editPageConsigneeButton_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("financeSource");
        QTest::addColumn<bool>("typeFour");
        QTest::addColumn<int>("virtualClient");
        QTest::addColumn<bool>("consigneesShown"); // shown before the switch

        QTest::newRow("form without rows hides it") << 0 << false << "" << true << 1 << false;
        // In a session of type 4 a focused row with a finance source decides: 17 together with a
        // virtual client keeps the button, while 17 with a real client or any other source tried
        // here hides it.
        QTest::newRow("source 17 of a virtual client shows it") << 2 << true << "17" << true << 1 << true;
        QTest::newRow("source 17, real client hides it") << 2 << true << "17" << true << 0 << false;
        QTest::newRow("other source hides it") << 2 << true << "5" << true << 1 << false;
        // With no source, no focused row or another session type, the page does not touch the
        // button. It stays visible because the test has shown it beforehand.
        QTest::newRow("empty source leaves it") << 2 << true << "" << true << 0 << true;
        QTest::newRow("no focused row leaves it") << 2 << false << "5" << true << 0 << true;
        // Source 5 with a real client would hide the button in a session of type 4; type 1 makes
        // the page skip the question.
        QTest::newRow("other session type leaves it") << 2 << true << "5" << false << 0 << true;
    }

    void editPageConsigneeButton()
    {
        QFETCH(int, rows);
        QFETCH(bool, focused);
        QFETCH(QString, financeSource);
        QFETCH(bool, typeFour);
        QFETCH(int, virtualClient);
        QFETCH(bool, consigneesShown);

        // The broker's virtual client, or a real one.
        connectAndChooseSession(
            typeFour ? Session::Type4 : Session::Type1, virtualClient == 1 ? KolosVirtual : NivaAgro);
        // Guards the set-up: if the client rows of the exchange double changed, the table would
        // otherwise test the wrong kind of client.
        QCOMPARE(form().session().iIsVirtualClient, virtualClient);
        // The form must be on show before the page is clicked, because the page rules read its
        // focused row at that moment.
        showGoodsGroup(7, rows, focused, financeSource);
        // Shown as the last step before the click, so nothing in the set-up can have changed it
        // again.
        named<QAction>(form(), "btnFirmsCargoTB")->setVisible(true);
        clickPage(Tmain_Form::PageEdit);
        QCOMPARE(named<QAction>(form(), "btnFirmsCargoTB")->isVisible(), consigneesShown);
    }

    void editPageWithoutFormOnlySetsCommands()
    {
        connectAndChooseSession(Session::Type1, -1, 3);
        auto* deposit = named<QAbstractButton>(*form().currentBidsView, "depositBtn");
        // The deposit button belongs to the current-bids page, so it is shown here to prove that
        // the edit page hides it.
        deposit->show();
        named<QAction>(form(), "btnFirmsCargoTB")->setVisible(true);
        m_program->windows().seekOverSessForm().show();
        clickPage(Tmain_Form::PageEdit);

        // With no goods group chosen there is no form and no focused row to judge by, so the
        // consignee button keeps the state it had.
        QVERIFY(named<QAction>(form(), "btnFirmsCargoTB")->isVisible());
        // Button and menu item are checked in pairs, since they are separate actions and the rules
        // have to set both.
        for (QAction* on : { named<QAction>(form(), "tool_send_TB"), named<QAction>(form(), "tool_send"),
                 named<QAction>(form(), "tool_add_TB"), named<QAction>(form(), "addMenuItem"),
                 named<QAction>(form(), "tool_del_TB"), named<QAction>(form(), "deleteMenuItem") })
            QVERIFY2(on->isEnabled(), qPrintable(on->objectName()));
        for (QAction* off :
            { named<QAction>(form(), "seek_in_session_TB"), named<QAction>(form(), "set_start_price_TB"),
                named<QAction>(form(), "tool_edit_TB"), named<QAction>(form(), "editMenuItem"),
                named<QAction>(form(), "tool_seek_TB"), named<QAction>(form(), "seekMenuItem") })
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        QVERIFY(!m_program->windows().seekOverSessForm().isVisible());
        QVERIFY(deposit->isHidden());
    }

    void editPageInAddressDealStage_data()
    {
        QTest::addColumn<int>("stage");
        QTest::newRow("ordinary stage") << 10;
        QTest::newRow("address deals") << 32;
    }

    void editPageInAddressDealStage()
    {
        QFETCH(int, stage);
        // The stage is not set by hand but comes with the session: 1235 is in stage 32, 1234 in
        // stage 10. The next line checks that the exchange double still has it so.
        connectAndChooseSession(stage == 32 ? Session::Type4 : Session::Type1);
        QCOMPARE(form().session().id_session_stage, stage == 32 ? 32 : 10);
        TUniForm* entry = showGoodsGroup(12, 1);
        clickPage(Tmain_Form::PageEdit);
        const bool addressDeals = stage == 32;
        QCOMPARE(named<QAction>(form(), "tool_add_TB")->isEnabled(), !addressDeals);
        QVERIFY(named<QAction>(form(), "addMenuItem")->isEnabled()); // only the button is taken away
        // The start-price command is the reverse of the add button: on among address deals, off in
        // the ordinary stage.
        QCOMPARE(named<QAction>(form(), "set_start_price_TB")->isEnabled(), addressDeals);
        // The form's one-shot timer brings its send commands up to date.
        QVERIFY(entry->marks().sendStateUpdatePending());
    }

    void editCommandState_data()
    {
        QTest::addColumn<QString>("goodsGroup");
        QTest::addColumn<bool>("batchSendOn");
        QTest::addColumn<bool>("addDeleteOn");
        QTest::addColumn<bool>("sendOn");

        // Add and delete need only a goods group. Send needs one too, and also that the batch-send
        // command is off, so that the two ways of sending are not on offer together.
        QTest::newRow("no goods group") << "" << false << false << false;
        QTest::newRow("goods group chosen") << "Зерно" << false << true << true;
        QTest::newRow("lots chosen for batch send") << "Зерно" << true << true << false;
    }

    void editCommandState()
    {
        QFETCH(QString, goodsGroup);
        QFETCH(bool, batchSendOn);
        QFETCH(bool, addDeleteOn);
        QFETCH(bool, sendOn);
        // Edit and seek are off at start, so they are switched on here to show that
        // setEditCommandState turns them off.
        named<QAction>(form(), "tool_edit_TB")->setEnabled(true);
        named<QAction>(form(), "tool_seek_TB")->setEnabled(true);
        if (!goodsGroup.isEmpty())
            named<DropDownCombo>(form(), "cbGoodsGroup")->addItem(goodsGroup);
        named<QAction>(form(), "packet_TB")->setEnabled(batchSendOn);
        // Called directly, without a connection or a page change, so only the goods group and the
        // batch-send command differ between the rows.
        form().pageRules().setEditCommandState();
        QVERIFY(!named<QAction>(form(), "tool_edit_TB")->isEnabled());
        QVERIFY(!named<QAction>(form(), "tool_seek_TB")->isEnabled());
        QCOMPARE(named<QAction>(form(), "tool_add_TB")->isEnabled(), addDeleteOn);
        QCOMPARE(named<QAction>(form(), "deleteMenuItem")->isEnabled(), addDeleteOn);
        QCOMPARE(named<QAction>(form(), "tool_send_TB")->isEnabled(), sendOn);
        QCOMPARE(named<QAction>(form(), "tool_send")->isEnabled(), sendOn);
    }

    void formOfCurrentGoodsGroup()
    {
        QCOMPARE(form().bidEntryForms().getUniFormObj(), nullptr); // none before the first goods group
        TUniForm* grain = showGoodsGroup(7, 1);
        TUniForm* oil = showGoodsGroup(12, 1);
        // The index follows the order in which the forms were made: 7 has index 0 and 12 has index
        // 1. A code without a form gives -1, which must be ruled out before the result is used as
        // an index.
        QCOMPARE(form().bidEntryForms().FindFormIndex(12), 1);
        QCOMPARE(form().bidEntryForms().FindFormIndex(99), -1);
        QCOMPARE(form().bidEntryForms().goodsGroupOnShow(), 12);
        QCOMPARE(form().bidEntryForms().getUniFormObj(), oil);
        QVERIFY(grain->isHidden());
        // Showing group 7 again brings back the form made before, with whatever it holds, and
        // hides the other one; the count stays at 2.
        form().bidEntryForms().ShowGoodsGroupForm(7);
        QCOMPARE(form().bidEntryForms().goodsGroupOnShow(), 7);
        QCOMPARE(form().bidEntryForms().getUniFormObj(), grain);
        QVERIFY(oil->isHidden());
        QCOMPARE(form().bidEntryForms().count(), 2);
    }

    void closingFreesBidEntryFormsInOrder()
    {
        QStringList freed;
        // The codes are not in numeric order, so the check at the end tells the order of making,
        // 7, 12, 3, from a sorted one, 3, 7, 12.
        for (int code : { 7, 12, 3 }) {
            TUniForm* entry = showGoodsGroup(code, 0);
            // The code is captured by value because it changes with each turn of the loop, while
            // the list is captured by reference so that all the forms write into the same one.
            connect(entry, &QObject::destroyed, this, [&freed, code] { freed << QString::number(code); });
        }
        // The forms have to be gone as soon as the command returns: the checks follow without a
        // return to the event loop. The window itself is only hidden, as the program still owns
        // it, so form() can still be used.
        named<QAction>(form(), "exitMenuItem")->trigger();
        QVERIFY(!form().isVisible());
        QCOMPARE(freed, (QStringList { "7", "12", "3" }));
        QCOMPARE(form().bidEntryForms().count(), 0);
    }

    void windowSizeReachesViews()
    {
        connectAndChooseSession(Session::Type1, -1, 1);
        ViewDouble* view = form().currentBidsView;
        // The set-up may already have moved or sized the view, so both counters start again from
        // 0.
        view->realigned = 0;
        view->resized = 0;
        form().showMaximized();
        // The window system may maximize the window some time after the call, so the state is
        // waited for and not read at once.
        QTRY_VERIFY(form().isMaximized());
        QVERIFY(view->realigned > 0);
        // Maximizing only realigns the view; the resize is counted once, when the window goes back
        // to its normal size.
        QCOMPARE(view->resized, 0);
        form().showNormal();
        QTRY_COMPARE(view->resized, 1);
    }

    void about()
    {
        testsupport::MessageBoxScript boxes;
        boxes.answer(MsgResult::Ok);
        named<QAction>(form(), "aboutMenuItem")->trigger();
        // The version is spelled out here, so raising it in the program means changing this line
        // too.
        QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Версия программы: 1.0.28") });
        QCOMPARE(boxes.shown().first().icon, MsgIcon::Information);
        QCOMPARE(boxes.shown().first().buttons, platform::MsgButtons::Ok);
        QVERIFY(boxes.shown().first().caption.isEmpty());
    }

    void help_data()
    {
        // An empty message means that no message box is expected in that row.
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("viewerOpens");
        QTest::addColumn<QString>("message");

        // The messages show paths with the separators of the platform, so the expected texts are
        // converted in the same way.
        const QString folder = QDir::toNativeSeparators(platform::SpecialFolders::programFolder());
        const QString file = QDir::toNativeSeparators(
            QDir(platform::SpecialFolders::programFolder()).filePath(QStringLiteral("HarvellaHelp.chm")));
        QTest::newRow("opens") << true << true << QString();
        QTest::newRow("file missing")
            << false << true
            << QStringLiteral("Не найден файл справки HarvellaHelp.chm в папке программы %1.").arg(folder);
        QTest::newRow("no viewer")
            << true << false
            << QStringLiteral("Не удалось открыть файл справки %1. Для просмотра справки нужна программа, "
                              "открывающая файлы CHM.")
                   .arg(file);
    }

    void help()
    {
        QFETCH(bool, fileThere);
        QFETCH(bool, viewerOpens);
        QFETCH(QString, message);
        const QString path
            = QDir(platform::SpecialFolders::programFolder()).filePath(QStringLiteral("HarvellaHelp.chm"));
        if (fileThere) {
            // An empty file is enough, since no viewer ever reads it. Opening it for writing
            // creates it, and the QFile closes it at the end of the block.
            QFile chm(path);
            QVERIFY(chm.open(QIODevice::WriteOnly));
        }
        QStringList opened;
        // The hook stands in for the desktop: it records what would be opened, and its return
        // value says whether a viewer was found.
        platform::Desktop::setHook([&](const platform::DesktopRequest& request) {
            opened << request.target;
            return viewerOpens;
        });
        testsupport::MessageBoxScript boxes;
        // An answer is scripted only when a message is expected.
        if (!message.isEmpty())
            boxes.answer(MsgResult::Ok);

        named<QAction>(form(), "helpMenuItem")->trigger();

        // With the file missing the desktop is not asked at all, although the hook would report
        // success. The target is compared with the path as QDir builds it, not with the converted
        // form used in the messages.
        QCOMPARE(opened, fileThere ? QStringList { path } : QStringList {});
        QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList {} : QStringList { message });
        if (!message.isEmpty())
            QCOMPARE(boxes.shown().first().icon, MsgIcon::Warning);
    }
};

// The class is defined in a .cpp file, so the moc output included below has to follow it; without
// that the meta-object code of the class would be missing at link time.
HV_TEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
