/*
 * Takes a lot sent as flat text arrays, checks it against the bid template and the session lists
 * of the scenario, and files it in the bid book. The template comes from scenario replies, and its
 * column order gives the positions in the sent array, so the layout check has to pass before
 * values are read by index. A refusal leaves the book as it was. A lot that passes is turned into
 * view rows, numbered after the highest id held, and added to a copy of the book that then
 * replaces the shared one.
 */
#include "LotWriteAnswers.h"

#include "BidBook.h"
#include "FieldLookup.h"

#include <QJsonArray>
#include <QSet>

namespace fakeexchange {

QString lotSizeText()
{
    return QStringLiteral("Размер лота не соответствует шаблону заявки.");
}

// Row and column come in counting from zero and are shown counting from one: row 0, column 2 reads
// as row 1, field 3.
QString fieldOrderText(int row, int column)
{
    return QStringLiteral("Поля строки %1 не соответствуют шаблону заявки (поле %2).")
        .arg(row + 1)
        .arg(column + 1);
}

QString paymentTermsText()
{
    return QStringLiteral("Условия оплаты лота должны состоять из 13 значений.");
}

QString consigneeArrayText()
{
    return QStringLiteral("Данные грузополучателей не соответствуют торговой сессии лота.");
}

QString unknownSessionText(int session)
{
    return QStringLiteral("Торговая сессия %1 не найдена.").arg(session);
}

QString closedSessionText(int session)
{
    return QStringLiteral("Торговая сессия %1 закрыта для приёма заявок.").arg(session);
}

QString noTemplateText()
{
    return QStringLiteral("Шаблон заявки не найден.");
}

QString lotRegisteredText(int idGood)
{
    return QStringLiteral("Лот зарегистрирован в торговой системе под номером %1.").arg(idGood);
}

namespace {

// Strings per consignee: consigneeRows() stores the first five, and fileLot() compares the sixth
// with the lot's session.
constexpr int kConsigneeWidth = 6;
constexpr int kPaymentTermsSize = 13;
// The lowest number nextLotId() gives, used while the book holds no id at or above it.
constexpr int kFirstAcceptedId = 950001;

Reply lotReply(bool result, const QString& errorMes, const QString& strGz)
{
    Reply reply;
    reply.result = result;
    reply.out.insert(QStringLiteral("ErrorMes"), errorMes);
    reply.out.insert(QStringLiteral("StrGZ"), strGz);
    return reply;
}

// The result stays true here; a non-empty ErrorMes is what tells a refusal from an accepted lot.
Reply refusal(const QString& reason)
{
    return lotReply(true, reason, QString());
}

// Goes through Scenario::reply(), so conditions on the params apply and a "once" reply is used up
// by the read. No fitting reply gives an empty list.
QVariantList rowsOf(Scenario& scenario, const QString& provider, const QVariantMap& params)
{
    const std::optional<Reply> reply = scenario.reply(QStringLiteral("IAppServerSOAP"), provider, params);
    return reply ? reply->result.toList() : QVariantList();
}

// The sessions open for bids (the current sessions and those of the batch send) and those closed.
struct Sessions {
    QSet<int> open;
    QSet<int> closed;
};

Sessions sessionsOf(Scenario& scenario)
{
    Sessions sessions;
    const auto collect = [](const QVariantList& rows, QSet<int>& into) {
        for (const QVariant& row : rows)
            into.insert(fieldValue(row.toMap(), QStringLiteral("id_session")).toInt());
    };
    collect(rowsOf(scenario, QStringLiteral("sessions_OP"),
                { { QStringLiteral("vFromOff"), QString() }, { QStringLiteral("vIdSession"), QString() } }),
        sessions.open);
    collect(rowsOf(scenario, QStringLiteral("get_multy_sessions_OP"),
                { { QStringLiteral("vsNameSession"), QString() }, { QStringLiteral("viIdTypeSession"), 0 } }),
        sessions.open);
    collect(rowsOf(scenario, QStringLiteral("sessions_OP"),
                { { QStringLiteral("vFromOff"), QStringLiteral("YES") },
                    { QStringLiteral("vIdSession"), QString() } }),
        sessions.closed);
    // A session found in both lists counts as open: open {5, 7} and closed {7, 9} leave closed
    // {9}. fileLot() tests the closed set first, so without this step session 7 would be refused.
    sessions.closed.subtract(sessions.open);
    return sessions;
}

struct TemplateColumn {
    QString name;
    QString id;
};

// Keeps the order of the reply's rows, because lotProblem() and lotRows() turn a column's place in
// this list into a position in the sent array. Without a fitting reply the list is empty, and the
// lot is refused for want of a template.
QList<TemplateColumn> templateOf(Scenario& scenario, const QVariantMap& params)
{
    QList<TemplateColumn> columns;
    const QVariantList rows = rowsOf(scenario, QStringLiteral("odpUniTemplate"),
        { { QStringLiteral("id_bid_type"), fieldValue(params, QStringLiteral("iBidType")) },
            { QStringLiteral("id_type_market"), fieldValue(params, QStringLiteral("iIdTypeMarket")) } });
    for (const QVariant& row : rows) {
        const QVariantMap fields = row.toMap();
        columns.append({ fieldValue(fields, QStringLiteral("name")).toString(),
            fieldValue(fields, QStringLiteral("id")).toString() });
    }
    return columns;
}

// Ignores case, since the names looked up come from the view's declared fields and from upper-case
// literals here. The first match wins; -1 means there is no such column.
int columnNamed(const QList<TemplateColumn>& columns, const QString& name)
{
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// A value sent as text in the type of the view's field: numbers with "," or "." as the decimal
// separator; invalid (Null) when the text is empty or not a number.
QVariant typedValue(const QString& text, const QString& type)
{
    if (type == QLatin1String("string"))
        return text;
    bool ok = false;
    // replace() edits in place, so it works on a copy of the text. For type i4, "2,6" becomes 2.6
    // and is then rounded to 3.
    const double number = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        return {};
    return type == QLatin1String("r8") ? QVariant(number) : QVariant(qRound(number));
}

// The rows of a checked lot, the top row first, as the bid view's rows: the values of the template
// columns that the view's page ("odpViewN") declares, in the declared field's name and type.
QList<QVariantMap> lotRows(
    Scenario& scenario, const QList<TemplateColumn>& columns, const QStringList& data, int rowCount)
{
    const std::optional<QJsonObject> page = scenario.provider(QStringLiteral("odpViewN"));
    const QJsonArray declared = page ? page->value(QStringLiteral("fields")).toArray() : QJsonArray();
    QList<QVariantMap> rows;
    const int width = int(columns.size());
    for (int r = 0; r < rowCount; ++r) {
        QVariantMap row;
        for (const QJsonValue& field : declared) {
            const QString name = field.toObject().value(QStringLiteral("name")).toString();
            const int c = columnNamed(columns, name);
            if (c < 0)
                continue;
            // A column takes two strings, the field id and then the value. With 3 columns, row 1,
            // column 2 is pair 5, so its id is at 10 and its value at 11.
            const QVariant value = typedValue(
                data.at(2 * (r * width + c) + 1), field.toObject().value(QStringLiteral("type")).toString());
            if (value.isValid())
                row.insert(name, value);
        }
        rows.append(row);
    }
    return rows;
}

// The direction and the session the lot names in its top row.
QString topValue(const QList<TemplateColumn>& columns, const QStringList& data, const QString& name)
{
    // The top row needs no row offset, so column c has its value at 2c + 1. A template without the
    // column gives empty text.
    const int c = columnNamed(columns, name);
    return c >= 0 ? data.at(2 * c + 1) : QString();
}

// Returns the first reason to refuse, or nothing. The size test must come before the loop, which
// indexes the array with no bounds check of its own; for 2 rows of 3 columns both iGoodSize and
// the real length must be 12.
std::optional<QString> lotProblem(const QList<TemplateColumn>& columns, const QVariantMap& params)
{
    if (columns.isEmpty())
        return noTemplateText();
    const QStringList data = fieldValue(params, QStringLiteral("DataArr")).toStringList();
    const int rows = fieldValue(params, QStringLiteral("iGoodsNumber")).toInt();
    const int width = int(columns.size());
    if (rows < 1 || data.size() != rows * width * 2
        || fieldValue(params, QStringLiteral("iGoodSize")).toInt() != data.size())
        return lotSizeText();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < width; ++c) {
            if (data.at(2 * (r * width + c)) != columns.at(c).id)
                return fieldOrderText(r, c);
        }
    }
    if (fieldValue(params, QStringLiteral("usl_post_arr")).toStringList().size() != kPaymentTermsSize)
        return paymentTermsText();
    return std::nullopt;
}

// Sub-lots are visited too, as they take numbers from the same sequence, and the book is walked
// with both values of its flag. An empty book gives 950001; a lot 950004 with sub-lot 950005 gives
// 950006.
int nextLotId(const BidBook& book)
{
    int last = kFirstAcceptedId - 1;
    const auto visit = [&](int, const HeldLot& lot) {
        last = qMax(last, fieldValue(lot.row, QStringLiteral("id_good")).toInt());
        for (const QVariantMap& subLot : lot.subLots)
            last = qMax(last, fieldValue(subLot, QStringLiteral("id_good")).toInt());
    };
    book.forEachLot(false, visit);
    book.forEachLot(true, visit);
    return last + 1;
}

QList<QVariantMap> consigneeRows(const QStringList& cargo, int idGood)
{
    QList<QVariantMap> rows;
    // fileLot() has already refused a length that is not a multiple of six, so no strings are left
    // over; 12 strings give two rows, with ROW_NUM 1 and 2.
    for (int i = 0; i + kConsigneeWidth <= cargo.size(); i += kConsigneeWidth) {
        // Kept in the types the consignee rows declare, so that they can be read back; an empty
        // value is kept Null.
        const auto number
            = [&cargo, i](int at) { return typedValue(cargo.at(i + at), QStringLiteral("i4")); };
        rows.append({ { QStringLiteral("ID_FIRM"), number(0) },
            { QStringLiteral("CARGO_VALUE"), typedValue(cargo.at(i + 1), QStringLiteral("r8")) },
            { QStringLiteral("LOCATION"), cargo.at(i + 2) }, { QStringLiteral("ID_FINANCE"), number(3) },
            { QStringLiteral("ID_DOCUM_INVENTORY"), number(4) }, { QStringLiteral("ID_GOOD"), idGood },
            { QStringLiteral("ROW_NUM"), rows.size() + 1 } });
    }
    return rows;
}

// Checks the lot and, when it passes and no scripted refusal holds, files it in the book.
Reply fileLot(
    const QVariantMap& params, Scenario& scenario, const BidBook& book, const std::optional<Reply>& scripted)
{
    const QList<TemplateColumn> columns = templateOf(scenario, params);
    if (const std::optional<QString> problem = lotProblem(columns, params))
        return refusal(*problem);
    const QStringList data = fieldValue(params, QStringLiteral("DataArr")).toStringList();
    const int session = topValue(columns, data, QStringLiteral("ID_SESSION")).toInt();
    const Sessions sessions = sessionsOf(scenario);
    if (sessions.closed.contains(session))
        return refusal(closedSessionText(session));
    if (!sessions.open.contains(session))
        return refusal(unknownSessionText(session));
    const QStringList cargo = fieldValue(params, QStringLiteral("cargo_arr")).toStringList();
    if (cargo.size() % kConsigneeWidth != 0)
        return refusal(consigneeArrayText());
    // Starts at index 5 and steps by six, so it reads the last string of each group. An empty
    // array passes, which means a lot may come without consignees.
    for (int i = kConsigneeWidth - 1; i < cargo.size(); i += kConsigneeWidth) {
        if (cargo.at(i) != QString::number(session))
            return refusal(consigneeArrayText());
    }
    // A scripted refusal counts only after the lot's own checks and before the book changes. A
    // scripted acceptance is passed over, since the answer must name the number given below.
    if (scripted
        && (!scripted->result.toBool()
            || !scripted->out.value(QStringLiteral("ErrorMes")).toString().isEmpty()))
        return *scripted;

    const QList<QVariantMap> rows
        = lotRows(scenario, columns, data, fieldValue(params, QStringLiteral("iGoodsNumber")).toInt());
    // An unknown session key does not refuse the lot here; the lot is filed with trader 0.
    const auto signedIn = scenario.session(fieldValue(params, QStringLiteral("sSessionKey")).toString());
    const int idGood = nextLotId(book);
    HeldLot lot;
    // lotProblem() has made sure of at least one row, so first() is valid.
    lot.row = rows.first();
    lot.row.insert(QStringLiteral("id_good"), idGood);
    lot.row.insert(QStringLiteral("add_good"), -1);
    lot.row.insert(
        QStringLiteral("id_trader"), signedIn ? signedIn->value(QStringLiteral("trader")).toInt() : 0);
    lot.row.insert(QStringLiteral("id_stat_group"), fieldValue(params, QStringLiteral("iBidType")).toInt());
    // The rows after the top one become sub-lots with the numbers that follow: lot 950001 of three
    // rows gets sub-lots 950002 and 950003, both pointing back to it through add_good.
    for (int r = 1; r < rows.size(); ++r) {
        QVariantMap subLot = rows.at(r);
        subLot.insert(QStringLiteral("id_good"), idGood + r);
        subLot.insert(QStringLiteral("add_good"), idGood);
        lot.subLots.append(subLot);
    }
    lot.direction = topValue(columns, data, QStringLiteral("ID_NAPRAV"));
    lot.trader = lot.row.value(QStringLiteral("id_trader")).toInt();
    lot.consignees = consigneeRows(cargo, idGood);
    const int rowSize = int(columns.size()) * 2;
    // Cuts the flat array into one list per row, field ids included: 12 strings with 3 columns
    // give slices at 0 and 6.
    for (int at = 0; at < data.size(); at += rowSize)
        lot.sentRows.append(data.mid(at, rowSize));
    lot.paymentTerms = fieldValue(params, QStringLiteral("usl_post_arr")).toStringList();

    int numbered = 0;
    // Counted before the lot is added, so with two lots held under the session this one gets
    // num_lot 3.
    book.forEachLot(false, [&](int held, const HeldLot&) { numbered += held == session ? 1 : 0; });
    lot.row.insert(QStringLiteral("num_lot"), numbered + 1);

    // The held book is const and may be shared with readers, so the lot joins a copy; a reader
    // with the old pointer keeps an unchanged book.
    auto changed = std::make_shared<BidBook>(book);
    changed->addLot(false, session, std::move(lot));
    scenario.setBidBook(std::move(changed));
    return lotReply(true, QString(), lotRegisteredText(idGood));
}

} // namespace

// The scripted reply is looked up before the lot is checked, so a "once" reply is used up even if
// a check then refuses the lot. A faulted reply is returned without filing, except for a lost
// answer, where fileLot() still runs and can change the book.
std::optional<Reply> answerLotWrite(const QVariantMap& params, Scenario& scenario)
{
    const auto book = scenario.bidBook();
    if (!book)
        return std::nullopt;
    return decideUnlessFaulted(
        scenario.reply(QStringLiteral("Idorv_Loader"), QStringLiteral("WriteLot"), params),
        [&](const std::optional<Reply>& scripted) { return fileLot(params, scenario, *book, scripted); });
}

} // namespace fakeexchange
