#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The view-parameter string of the bid views: the fields of a count or page request joined by ";",
// each followed by ";". The exchange reads it by position, so no field may carry a separator of its
// own: every part is cleaned before it is written.
namespace viewparams {

// The view kinds that send the trader with the request.
bool sendsTrader(const QString& viewKind);

// The text with every ";" replaced by a blank, so that it stays one field.
QString cleanField(const QString& text);

// "<session>;<direction>;" then "<trader>;<kind>;" for the kinds that send the trader (the kind
// trimmed) or "<kind>;;" for any other.
QString head(int session, const QString& direction, const QString& viewKind, int trader);

// The filter cells of the visible columns but the analog one, in visible order; then
// "_analog: <text>;" when the analog column is visible; last the current session's number.
QString filters(
    const QStringList& cellTexts, const std::optional<QString>& analogText, const QString& currentSession);

} // namespace viewparams
