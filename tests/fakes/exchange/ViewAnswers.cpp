#include "ViewAnswers.h"

#include "BidBook.h"

namespace fakeexchange {
namespace {

QVariant param(const QVariantMap& params, const QString& name)
{
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return *it;
    }
    return {};
}

Reply unreadableParams(const QString& params)
{
    Reply reply;
    reply.fault.kind = Fault::Kind::SoapFault;
    reply.fault.faultString = QStringLiteral("Неверная строка параметров просмотра: %1").arg(params);
    return reply;
}

bool fromArchive(const QVariantMap& params, const QString& name)
{
    return param(params, name).toString() == QLatin1String("YES");
}

} // namespace

QString noBidsText()
{
    return QStringLiteral("Заявки не найдены");
}

std::optional<Reply> answerViewCount(const QVariantMap& params, Scenario& scenario)
{
    const auto book = scenario.bidBook();
    if (!book)
        return std::nullopt;
    const QString text = param(params, QStringLiteral("sParams")).toString();
    const auto query = book->parse(text);
    if (!query)
        return unreadableParams(text);
    const int count = book->count(*query, fromArchive(params, QStringLiteral("sFromOff")));
    Reply reply;
    reply.out.insert(QStringLiteral("iCount"), count);
    reply.out.insert(QStringLiteral("vsRetStr"), count == 0 ? noBidsText() : QString());
    return reply;
}

std::optional<Reply> answerViewPage(const QVariantMap& params, Scenario& scenario)
{
    const auto book = scenario.bidBook();
    if (!book)
        return std::nullopt;
    const QString text = param(params, QStringLiteral("VSPARAMS")).toString();
    const auto query = book->parse(text);
    if (!query)
        return unreadableParams(text);
    Reply reply;
    reply.result = book->page(*query, fromArchive(params, QStringLiteral("vsFromOff")),
        param(params, QStringLiteral("VNFIRST")).toInt(), param(params, QStringLiteral("VNLAST")).toInt());
    reply.out.insert(QStringLiteral("VsRetStr"), QString());
    return reply;
}

} // namespace fakeexchange
