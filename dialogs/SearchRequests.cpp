/*
 * Builds the SQL texts of the search dialog and sorts typed requests into three kinds: SQL, field
 * lines ("layer=…, field=…, value=…") or address lists. It parses the latter two and refuses
 * requests that would change data or hold more than one statement. It also widens the extent of
 * the found objects, frames request text with a four-byte little-endian length, and names the
 * request server per user. refusalOf runs a request through classifyRequest, requestLines,
 * isFieldLine and parseFieldLine. FoundExtent's bounds are the only state kept between calls.
 */
#include "dialogs/SearchRequests.h"

#include "mapdata/LayerFiles.h"
#include "mapdata/MapFunctions.h"
#include "platform/ByteOrder.h"
#include "platform/Environment.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "platform/db/DbTypes.h"
#include "platform/db/SqlDialect.h"

#include <algorithm>
#include <cmath>

#include <pwd.h>
#include <unistd.h>

namespace dialogs::search {

namespace {

QString quoted(const QString &text)
{
    // Quotes inside the text are left as they are, so buildSearchSql passes its patterns through
    // MapFunctions::EscapeQuotes first.
    return u'"' + text + u'"';
}

} // namespace

QString layerTableName(const QString &layerFileName)
{
    return mapdata::layerfiles::tableName(layerFileName);
}

QString layerBaseName(const QString &layerFileName)
{
    // The name is lower-cased and has no directory, ready to be compared with a line that
    // namesLayer receives lower-cased.
    return platform::ansiLowerCase(platform::extractFileName(mapdata::layerfiles::baseName(layerFileName)));
}

bool namesLayer(const QString &lowerLine, const QString &baseName)
{
    if (baseName.isEmpty())
        return false;
    // An occurrence counts only as a whole word, with no letter, digit or underscore on either
    // side. For base "roads", "from roads where" matches but "myroads" and "roads_2" do not. The
    // search resumes at at + 1, so a later occurrence is still tried after a rejected one.
    auto partOfName = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype at = lowerLine.indexOf(baseName); at >= 0; at = lowerLine.indexOf(baseName, at + 1)) {
        const qsizetype end = at + baseName.size();
        if ((at == 0 || !partOfName(lowerLine[at - 1])) && (end == lowerLine.size() || !partOfName(lowerLine[end])))
            return true;
    }
    return false;
}

QStringList buildSearchSql(const QString &tableName, const SearchFields &fields, const SearchFields &texts)
{
    QStringList lines{QStringLiteral("Select *"), QStringLiteral("From ") + quoted(tableName)};
    QStringList order;
    // A condition is skipped when its field or text is empty. The first one written opens with
    // "Where", the rest with "And", and each field joins ORDER BY in the same order. With object
    // "school" and house "5" this gives Where (obj Like "%school%"), And (house Like "5%"), ORDER
    // BY obj,house. The house number matches only as a prefix.
    auto condition = [&](const QString &field, const QString &text, const QString &pattern) {
        if (text.isEmpty() || field.isEmpty())
            return;
        lines << (order.isEmpty() ? QStringLiteral("Where (") : QStringLiteral("And (")) + field
                     + QStringLiteral(" Like ") + quoted(pattern) + u')';
        order << field;
    };
    condition(fields.object, texts.object, u'%' + MapFunctions::EscapeQuotes(texts.object) + u'%');
    condition(fields.street, texts.street, u'%' + MapFunctions::EscapeQuotes(texts.street) + u'%');
    condition(fields.house, texts.house, MapFunctions::EscapeQuotes(texts.house) + u'%');
    if (!order.isEmpty())
        lines << QStringLiteral("ORDER BY ") + order.join(u',');
    return lines;
}

QString valueListSql(const QString &field, const QString &tableName)
{
    // Only this query lower-cases the table name. Group By yields each distinct value of the field
    // once.
    return QStringLiteral("Select ") + field + QStringLiteral(" From ") + quoted(platform::ansiLowerCase(tableName))
        + QStringLiteral(" Group By ") + field;
}

QStringList sortSql(const QString &tableName, const QString &field, bool ascending)
{
    return {QStringLiteral("Select *"), QStringLiteral("From ") + quoted(tableName),
            QStringLiteral("Order by ") + field + (ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"))};
}

RequestForm classifyRequest(const QString &request)
{
    const QString lower = platform::ansiLowerCase(request);
    // Both words anywhere in the text make it SQL. This test comes before the field form's.
    if (lower.contains(u"select") && lower.contains(u"from"))
        return RequestForm::Sql;
    if (isFieldLine(lower))
        return RequestForm::Field;
    return RequestForm::Address;
}

QStringList requestLines(const QString &request)
{
    QString text = request;
    // "\r\n" must be replaced before lone '\r'. In the other order each CRLF would become two
    // breaks, with an empty line between them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n');
}

bool isFieldLine(const QString &line)
{
    const QString lower = platform::ansiLowerCase(line);
    return lower.contains(u"layer=") && lower.contains(u"field=") && lower.contains(u"value=");
}

std::optional<FieldRequest> parseFieldLine(const QString &line)
{
    // Pieces at commas; a piece without "=" continues the value before it.
    QStringList pieces;
    // "layer=a,value=1,5,field=b" gives "layer=a", "value=1,5", "field=b", because "5" has no "=".
    // A first piece without "=" stands alone and is skipped below.
    for (const QString &piece : line.split(u',')) {
        if (!piece.contains(u'=') && !pieces.isEmpty())
            pieces.last() += u',' + piece;
        else
            pieces << piece;
    }
    // More than ten pieces refuse the whole line; refusalOf names such a line.
    if (pieces.size() > 10)
        return std::nullopt;
    FieldRequest r;
    for (const QString &piece : pieces) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0)
            continue;
        // Only the key is lower-cased. The value starts after the first "=", so any later "=" stay
        // in it. Quotes become spaces before trimming, so "\"abc\"" reads abc. Unknown keys are
        // ignored, and a repeated key keeps its last value.
        const QString key = platform::ansiLowerCase(piece.left(eq));
        QString value = piece.mid(eq + 1);
        // A quoted value loses its quotes; texts and dates keep their
        // points, and a number reads with either separator.
        if (!value.isEmpty()) {
            if (value.contains(u'"'))
                value.replace(u'"', u' ');
            value = value.trimmed();
        }
        if (key == u"layer")
            r.layer = value;
        else if (key == u"field")
            r.field = value;
        else if (key == u"value")
            r.value = value;
    }
    return r;
}

std::vector<AddressItem> addressItems(const QStringList &lines)
{
    std::vector<AddressItem> items;
    for (const QString &line : lines) {
        // Items are separated by '#'. Within an item only the first two comma pieces are used,
        // street then house, and anything after a second comma is dropped.
        for (const QString &raw : line.split(u'#')) {
            const QString item = raw.trimmed();
            if (item.isEmpty())
                continue;
            const QStringList parts = item.split(u',');
            items.push_back({parts[0].trimmed(), parts.size() > 1 ? parts[1].trimmed() : QString()});
        }
    }
    return items;
}

// 1 means both fields, 2 the street only, 3 the house only, 0 neither.
int hitKind(bool hasStreetField, bool hasHouseField)
{
    if (hasStreetField && hasHouseField)
        return 1;
    if (hasStreetField)
        return 2;
    return hasHouseField ? 3 : 0;
}

int typedKind(const QString &street, const QString &house)
{
    return hitKind(!street.isEmpty(), !house.isEmpty());
}

QString hitText(const QString &street, const QString &house)
{
    if (!street.trimmed().isEmpty() && !house.trimmed().isEmpty())
        return street + QStringLiteral(", ") + house;
    // When either part is blank, the two are joined by a space and trimmed, so ("Main", "") gives
    // "Main".
    return (street + u' ' + house).trimmed();
}

QString foundStatus(int found, int unshown, const QString &why)
{
    // A zero or negative count gives the not-found text whatever unshown is.
    if (found <= 0)
        return QStringLiteral("Объекты не найдены !");
    QString status = QStringLiteral("Найдено объектов - ") + QString::number(found);
    if (unshown > 0)
        status += QStringLiteral(", из них не показаны на карте - ") + QString::number(unshown) +
                  (why.isEmpty() ? QString() : QStringLiteral(". ") + why);
    return status;
}

void FoundExtent::add(double x1, double y1, double x2, double y2)
{
    // An all-zero box is neither counted nor merged. Bounds take only positive coordinates, and a
    // bound of 0 or less counts as unset. Boxes (10,20,30,40) then (5,0,50,60) give minX 5, minY
    // 20 (the 0 is ignored), maxX 50 and maxY 60.
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0)
        return;
    ++boxes;
    auto low = [](double &bound, double v) {
        if (v > 0 && (bound <= 0 || v < bound))
            bound = v;
    };
    auto high = [](double &bound, double v) {
        if (v > 0 && v > bound)
            bound = v;
    };
    low(minX, x1);
    low(minY, y1);
    high(maxX, x2);
    high(maxY, y2);
}

QString refusalOf(const QString &request)
{
    const QString text = request.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Пустой запрос поиска отклонён !");
    std::vector<platform::db::sql::Token> tokens;
    // A text the tokenizer rejects leaves no tokens, and the first word stays empty.
    try {
        tokens = platform::db::sql::tokenize(text);
    } catch (const platform::db::DbError &) {
        tokens.clear();
    }
    // The first token that is neither space nor comment decides. If it is not a word, firstWord
    // stays empty.
    QString firstWord;
    for (const auto &t : tokens) {
        if (t.kind == platform::db::sql::Token::Space || t.kind == platform::db::sql::Token::Comment)
            continue;
        firstWord = t.kind == platform::db::sql::Token::Word ? platform::ansiLowerCase(t.text) : QString();
        break;
    }
    static const QStringList writing = {QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete"),
                                        QStringLiteral("drop"),   QStringLiteral("create"), QStringLiteral("alter"),
                                        QStringLiteral("replace")};
    const QString changes = QStringLiteral("Запрос поиска отклонён: допускается только выборка данных (Select) !");
    // This check comes before classification, so a request of any form that starts with one of
    // these words is refused.
    if (writing.contains(firstWord))
        return changes;
    switch (classifyRequest(text)) {
    case RequestForm::Sql: {
        if (tokens.empty())
            return QStringLiteral("Запрос поиска отклонён: текст SQL не закончен !");
        if (firstWord != u"select")
            return changes;
        // One statement: nothing but blanks after a semicolon.
        bool ended = false;
        // Any token after the first ";" other than blanks or comments refuses the request. "select
        // * from t;" passes, but "select 1; select 2" does not.
        for (const auto &t : tokens) {
            if (ended && t.kind != platform::db::sql::Token::Space && t.kind != platform::db::sql::Token::Comment)
                return changes;
            if (t.kind == platform::db::sql::Token::Punct && t.text == u";")
                ended = true;
        }
        break;
    }
    case RequestForm::Field:
        // Only lines in field form are checked.
        for (const QString &line : requestLines(text)) {
            if (isFieldLine(line) && !parseFieldLine(line))
                return QStringLiteral("Запрос поиска отклонён: в строке больше десяти частей - ") + line.trimmed();
        }
        break;
    case RequestForm::Address:
        break;
    }
    return QString();
}

Frame decodeFrame(QByteArrayView buffer)
{
    Frame f;
    // Without the whole length or the whole payload, the Frame comes back as constructed, not
    // marked Complete.
    if (buffer.size() < 4)
        return f;
    const quint32 length = platform::le::u32(buffer.data());
    // The length is checked before waiting for the payload, so an oversized header is reported
    // without buffering its bytes.
    if (length > static_cast<quint32>(kMaxRequest)) {
        f.status = FrameStatus::Oversized;
        return f;
    }
    if (buffer.size() - 4 < static_cast<qsizetype>(length))
        return f;
    const QByteArrayView payload = buffer.sliced(4, length);
    // The text stops at the first NUL byte, but used covers the whole payload. For 05 00 00 00 'a'
    // 'b' 00 'c' 'd' the text is "ab" and used is 9.
    const qsizetype zero = payload.indexOf('\0');
    f.text = (zero < 0 ? payload : payload.first(zero)).toByteArray();
    f.used = 4 + static_cast<qsizetype>(length);
    f.status = FrameStatus::Complete;
    return f;
}

QByteArray encodeFrame(QByteArrayView payload)
{
    const auto n = static_cast<quint32>(payload.size());
    QByteArray out(4, '\0');
    platform::le::put32(out, 0, n);
    out += payload;
    return out;
}

QString requestServerName()
{
    QString user;
    // The login name comes from the password entry of the real user ID. When there is no entry or
    // the name is empty, the numeric ID is used instead.
    if (const passwd *pw = ::getpwuid(::getuid()))
        user = QString::fromLocal8Bit(pw->pw_name);
    if (user.isEmpty())
        user = QString::number(::getuid());
    return QStringLiteral("TFindTolvane-") + user;
}

} // namespace dialogs::search
