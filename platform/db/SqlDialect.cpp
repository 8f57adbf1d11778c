/*
 * Translates the SQL text of a query into SQLite's SQL over the tables that a resolver finds for
 * the names the text gives. tokenize splits the text into tokens. A Translator keeps, for each raw
 * token, a role and an output text, and runs fixed passes over them. It finds the table
 * references, replaces each with the resolved SQL name and a default alias, and turns
 * double-quoted names into columns or text literals. It then types every expression by recursive
 * descent, rewriting the literals that meet dates, numbers or logicals. Last, it puts select
 * aliases into Group By and, for a live result, adds the rowid column; the output is out_ and
 * after_ joined token by token.
 */
#include "platform/db/SqlDialect.h"

#include "platform/DateText.h"
#include "platform/Environment.h"
#include "platform/LogicalText.h"
#include "platform/NumberFormat.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "platform/db/SqlSupport.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace platform::db::sql {

using namespace Qt::StringLiterals;

namespace {

// A word token runs over letters, digits and "_", "$", "@", "#"; tokenize uses the same test when
// a number is glued to letters, so 2024plan is one word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'@' || c == u'#';
}

// Upper-case words that never name a table, an alias or a select item; the set is built once, on
// the first call, as a function-local static.
const QSet<QString> &keywords()
{
    static const QSet<QString> k = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("GROUP"),
        QStringLiteral("ORDER"), QStringLiteral("BY"), QStringLiteral("HAVING"), QStringLiteral("JOIN"),
        QStringLiteral("INNER"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"), QStringLiteral("FULL"),
        QStringLiteral("OUTER"), QStringLiteral("CROSS"), QStringLiteral("NATURAL"), QStringLiteral("ON"),
        QStringLiteral("USING"), QStringLiteral("UNION"), QStringLiteral("ALL"), QStringLiteral("EXCEPT"),
        QStringLiteral("INTERSECT"), QStringLiteral("LIMIT"), QStringLiteral("OFFSET"), QStringLiteral("AS"),
        QStringLiteral("SET"), QStringLiteral("VALUES"), QStringLiteral("INTO"), QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("AND"), QStringLiteral("OR"),
        QStringLiteral("NOT"), QStringLiteral("LIKE"), QStringLiteral("IN"), QStringLiteral("IS"),
        QStringLiteral("NULL"), QStringLiteral("BETWEEN"), QStringLiteral("ASC"), QStringLiteral("DESC"),
        QStringLiteral("DISTINCT"), QStringLiteral("CASE"), QStringLiteral("WHEN"), QStringLiteral("THEN"),
        QStringLiteral("ELSE"), QStringLiteral("END"), QStringLiteral("WINDOW"), QStringLiteral("ESCAPE"),
        QStringLiteral("EXISTS"), QStringLiteral("DEFAULT"), QStringLiteral("RETURNING"), QStringLiteral("WITH"),
        QStringLiteral("REPLACE"), QStringLiteral("COLLATE"), QStringLiteral("GLOB"), QStringLiteral("CAST"),
    };
    return k;
}

// Only Word tokens can be keywords: a double-quoted "SELECT" is a Quoted token and counts as a
// name. The match ignores case because the word is upper-cased first.
bool isKeyword(const Token &t)
{
    return t.kind == Token::Word && keywords().contains(t.text.toUpper());
}

// Drops the first and last character and undoubles inner double quotes: "a""b" becomes a"b. The
// tokenizer only yields closed quotes, so the text always has both ends.
QString unquote(const QString &quoted)
{
    QString inner = quoted.mid(1, quoted.size() - 2);
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return inner;
}

// The key for every name lookup of the translator: trimmed and upper-cased with ansiUpperCase, so
// street, "STREET " and Street all find the same column or alias.
QString fold(const QString &name)
{
    return ansiUpperCase(name.trimmed());
}

bool isPathPunct(const Token &t)
{
    return t.kind == Token::Punct && t.text.size() == 1 && QStringLiteral(".\\/:~-").contains(t.text[0]);
}

// Names of functions whose parentheses may hold the word FROM.
bool isFromFunction(const QString &upper)
{
    // Inside the parentheses of these functions the word FROM belongs to the call (SUBSTRING(x
    // FROM 2)), so findTables does not start a table list there.
    return upper == u"SUBSTRING" || upper == u"SUBSTR" || upper == u"TRIM" || upper == u"EXTRACT"
        || upper == u"POSITION" || upper == u"OVERLAY";
}

bool isAggregate(const QString &upper)
{
    // isSimpleSelect refuses a live result when one of these is called, since its rows are not the
    // table's rows.
    return upper == u"COUNT" || upper == u"SUM" || upper == u"AVG" || upper == u"MIN" || upper == u"MAX"
        || upper == u"TOTAL" || upper == u"GROUP_CONCAT";
}

// The role of each raw token. TableName marks the first token of a table reference, TableNameTail
// the tokens glued to it, AliasWord the AS before a table alias, and Alias a table or select-item
// alias. rewrite and the expression readers touch only Normal tokens (rewrite also looks at Alias
// ones).
enum class Role { Normal, TableName, TableNameTail, AliasWord, Alias };

// One table reference: first and last are raw token indices (not sig indices) of its name,
// aliasToken is the raw index of its alias or -1, and qualifier is the text that names it in the
// translated statement, used to qualify the added rowid.
struct Ref {
    int first = 0;
    int last = 0;
    QString name;
    int aliasToken = -1;
    TableSource source;
    QString qualifier;
};

// Translates one statement: built from the text, then run once; every pass reads and writes the
// same per-token arrays.
class Translator {
public:
    // out_ starts as each token's own text, so a token no pass touches is copied unchanged. sig_
    // lists the raw indices of the tokens that are not blanks or comments; the parsers move
    // through sig indices and map them back through sig_.
    Translator(const QString &sql, const TableResolver &resolve) : resolve_(resolve), tokens_(tokenize(sql))
    {
        roles_.assign(tokens_.size(), Role::Normal);
        out_.resize(tokens_.size());
        after_.resize(tokens_.size());
        for (size_t i = 0; i < tokens_.size(); ++i) {
            out_[i] = tokens_[i].text;
            if (tokens_[i].kind != Token::Space && tokens_[i].kind != Token::Comment)
                sig_.push_back(static_cast<int>(i));
        }
    }

    // The passes run in a fixed order. Roles set by findTables keep table names out of rewrite,
    // resolveTables fills the column maps that rewrite and the typing use, and the typing reads
    // the quoting that rewrite leaves.
    TranslatedSql run(bool wantLive)
    {
        TranslatedSql result;
        // Runs first: it cuts the trailing semicolons off sig_, so no later pass sees them and an
        // empty statement is caught on the next line.
        checkSingleStatement();
        if (sig_.empty())
            throw DbError(QStringLiteral("Пустой текст запроса !"));
        // firstWord keeps the user's spelling; the kind is chosen on its upper case. Any other
        // first word leaves the kind as TranslatedSql sets it.
        result.firstWord = tokens_[static_cast<size_t>(sig_[0])].text;
        const QString first = result.firstWord.toUpper();
        if (first == u"SELECT" || first == u"WITH" || first == u"VALUES")
            result.kind = StatementKind::Select;
        else if (first == u"INSERT" || first == u"REPLACE")
            result.kind = StatementKind::Insert;
        else if (first == u"UPDATE")
            result.kind = StatementKind::Update;
        else if (first == u"DELETE")
            result.kind = StatementKind::Delete;

        findTables();
        resolveTables();
        findSelectAliases();
        rewrite();
        typeExpressions(result);
        substituteGroupBy();
        // A live result needs a plain SELECT (not WITH or VALUES) over one table with no grouping.
        // The rowid goes into the SELECT keyword's own output, so "Select *" becomes "Select
        // <qualifier>.rowid AS <quoted kRowIdColumn>, *" and the rowid is the first column.
        if (wantLive && result.kind == StatementKind::Select && first == u"SELECT" && isSimpleSelect()) {
            const Ref &r = refs_.front();
            out_[static_cast<size_t>(sig_[0])] += QStringLiteral(" ") + r.qualifier + QStringLiteral(".rowid AS ")
                + quoteName(QString::fromLatin1(kRowIdColumn)) + QStringLiteral(",");
            result.live = true;
            result.liveTable = r.source.sqlName;
            // Must follow the insertion: an Order By number counted the columns before the rowid
            // was added.
            shiftOrderByNumbers();
        }
        // Blanks and comments are copied too, and each token's after_ text follows its out_ text,
        // so it lies outside any wrapping done on out_.
        for (size_t i = 0; i < out_.size(); ++i)
            result.text += out_[i] + after_[i];
        return result;
    }

private:
    // Maps a sig index to its token; the callers check the bounds.
    const Token &sig(size_t k) const { return tokens_[static_cast<size_t>(sig_[k])]; }
    // Past the end this is false, so the parsers may look ahead without checking sizes themselves.
    bool isPunct(size_t k, QStringView p) const { return k < sig_.size() && sig(k).kind == Token::Punct && sig(k).text == p; }
    bool isWord(size_t k, QStringView w) const
    {
        // Words compare without regard to case: isWord(k, u"FROM") finds from and From.
        return k < sig_.size() && sig(k).kind == Token::Word && sig(k).text.compare(w, Qt::CaseInsensitive) == 0;
    }

    // Finds the first ";" that stands as a token (one inside quotes is part of a string token).
    // Anything but further semicolons after it is refused: "select 1;;" passes, "select 1; select
    // 2" does not. The semicolons are blanked in the output and sig_ is cut before them.
    void checkSingleStatement()
    {
        for (size_t k = 0; k < sig_.size(); ++k) {
            if (!isPunct(k, u";"))
                continue;
            for (size_t j = k + 1; j < sig_.size(); ++j)
                if (!isPunct(j, u";"))
                    throw DbError(QStringLiteral("В запросе допускается только один оператор SQL !"));
            for (size_t j = k; j < sig_.size(); ++j)
                out_[static_cast<size_t>(sig_[j])].clear();
            sig_.resize(k);
            return;
        }
    }

    // Walks the statement once, keeping a stack of the function each open parenthesis belongs to.
    // A FROM outside those functions starts a comma list of tables; JOIN, an INTO after INSERT,
    // REPLACE or an OR-conflict word, and a leading UPDATE each start a single reference.
    void findTables()
    {
        std::vector<QString> funcs; // the function of each open parenthesis ("" for none)
        for (size_t k = 0; k < sig_.size(); ++k) {
            const Token &t = sig(k);
            // Tokens that an earlier parseRefs claimed (names, AS, aliases) are passed over, so an
            // alias named like a word is not read again.
            if (roles_[static_cast<size_t>(sig_[k])] != Role::Normal)
                continue;
            if (t.kind == Token::Punct && t.text == u"(") {
                QString f;
                // A parenthesis after a word that is no keyword opens a call and records its name.
                // One after a keyword or punctuation records "", so FROM inside a subquery's
                // parentheses still starts a table list.
                if (k > 0 && sig(k - 1).kind == Token::Word && !isKeyword(sig(k - 1)))
                    f = sig(k - 1).text.toUpper();
                funcs.push_back(f);
                continue;
            }
            if (t.kind == Token::Punct && t.text == u")") {
                // An unmatched ")" is ignored rather than underflowing the stack.
                if (!funcs.empty())
                    funcs.pop_back();
                continue;
            }
            if (t.kind != Token::Word)
                continue;
            const QString u = t.text.toUpper();
            const QString func = funcs.empty() ? QString() : funcs.back();
            if (u == u"FROM") {
                // SUBSTRING(x FROM 2 FOR 3) becomes SUBSTRING(x , 2 , 3), the comma form SQLite
                // takes. For TRIM, EXTRACT, POSITION and OVERLAY the FROM is left as written and
                // only kept out of the table search.
                if (isFromFunction(func)) {
                    if (func == u"SUBSTRING" || func == u"SUBSTR")
                        out_[static_cast<size_t>(sig_[k])] = QStringLiteral(",");
                    continue;
                }
                parseRefs(k + 1, true);
            } else if (u == u"FOR" && (func == u"SUBSTRING" || func == u"SUBSTR")) {
                out_[static_cast<size_t>(sig_[k])] = QStringLiteral(",");
            } else if (u == u"JOIN") {
                parseRefs(k + 1, false);
            } else if (u == u"INTO" && k > 0 && (isWord(k - 1, u"INSERT") || isWord(k - 1, u"REPLACE") || isWord(k - 1, u"OR")
                                                 || isWord(k - 1, u"IGNORE") || isWord(k - 1, u"ROLLBACK")
                                                 || isWord(k - 1, u"ABORT") || isWord(k - 1, u"FAIL"))) {
                parseRefs(k + 1, false);
            } else if (u == u"UPDATE" && k == 0) {
                // UPDATE OR REPLACE t: the OR and its conflict word are skipped, so the table is
                // the third significant token.
                size_t j = 1;
                if (isWord(1, u"OR"))
                    j = 3;
                parseRefs(j, false);
            }
        }
    }

    // Reads table references from sig index k. With list set it goes on after each ",", as in From
    // a, b; otherwise it reads one. It stops at the first token that is neither a quoted name nor
    // a name word or path punctuation.
    void parseRefs(size_t k, bool list)
    {
        while (k < sig_.size()) {
            const Token &t = sig(k);
            Ref r;
            // A double-quoted name is one token; its quotes are removed, so "My Table.dbf" may
            // hold blanks.
            if (t.kind == Token::Quoted) {
                r.first = r.last = sig_[k];
                r.name = unquote(t.text);
                ++k;
            } else if ((t.kind == Token::Word && !isKeyword(t)) || isPathPunct(t)) {
                // A bare file name: adjacent tokens without blanks between them.
                int idx = sig_[k];
                r.first = idx;
                r.name = t.text;
                // Walks raw tokens, not sig indices, so a blank or comment ends the name:
                // parcels.dbf arrives as the tokens parcels, "." and dbf and becomes
                // "parcels.dbf". Number tokens may sit inside, as in data.2024.
                while (static_cast<size_t>(idx + 1) < tokens_.size()) {
                    const Token &n = tokens_[static_cast<size_t>(idx + 1)];
                    if (!(n.kind == Token::Word || n.kind == Token::Number || isPathPunct(n)))
                        break;
                    ++idx;
                    r.name += n.text;
                }
                r.last = idx;
                // The glued tokens are all significant and adjacent, so in sig_ they take the same
                // count of places as in tokens_.
                k += static_cast<size_t>(r.last - r.first) + 1;
            } else {
                return;
            }
            roles_[static_cast<size_t>(r.first)] = Role::TableName;
            for (int i = r.first + 1; i <= r.last; ++i)
                roles_[static_cast<size_t>(i)] = Role::TableNameTail;
            // An alias after AS may be a word or a quoted name. Without AS only a non-keyword word
            // counts, so in "From t Where ..." the Where is not taken for an alias.
            if (isWord(k, u"AS") && k + 1 < sig_.size()
                && (sig(k + 1).kind == Token::Word || sig(k + 1).kind == Token::Quoted)) {
                roles_[static_cast<size_t>(sig_[k])] = Role::AliasWord;
                r.aliasToken = sig_[k + 1];
                k += 2;
            } else if (k < sig_.size() && sig(k).kind == Token::Word && !isKeyword(sig(k))) {
                r.aliasToken = sig_[k];
                ++k;
            }
            if (r.aliasToken >= 0)
                roles_[static_cast<size_t>(r.aliasToken)] = Role::Alias;
            refs_.push_back(r);
            if (list && isPunct(k, u",")) {
                ++k;
                continue;
            }
            return;
        }
    }

    // Two passes. The first resolves each name, records every column (the first table's spelling
    // wins), the explicit aliases, and how many unaliased references share each base file name.
    // The second, which needs those counts complete, chooses each reference's qualifier and writes
    // its SQL text.
    void resolveTables()
    {
        QHash<QString, int> defaultAliasUse;
        for (Ref &r : refs_) {
            r.source = resolve_(r.name);
            for (const FieldDef &f : r.source.fields) {
                const QString key = fold(f.name);
                // When two tables have a column of the same folded name, columns_ keeps the
                // spelling of the one listed first.
                if (!columns_.contains(key))
                    columns_.insert(key, f.name);
            }
            if (r.aliasToken >= 0) {
                const Token &a = tokens_[static_cast<size_t>(r.aliasToken)];
                aliases_.insert(fold(a.kind == Token::Quoted ? unquote(a.text) : a.text));
            } else {
                // Only unaliased references count here, since only they may get the base name as a
                // default alias.
                defaultAliasUse[fold(defaultAlias(r))] += 1;
            }
        }
        for (Ref &r : refs_) {
            // columnTypes_ likewise keeps the type from the first table that has the column; a
            // bare name is typed by it.
            for (const FieldDef &f : r.source.fields)
                if (!columnTypes_.contains(fold(f.name)))
                    columnTypes_.insert(fold(f.name), f.type);
            QString sqlText = r.source.sqlName;
            if (r.aliasToken >= 0) {
                r.qualifier = tokens_[static_cast<size_t>(r.aliasToken)].text;
                const Token &a = tokens_[static_cast<size_t>(r.aliasToken)];
                qualifiedFields_.insert(fold(a.kind == Token::Quoted ? unquote(a.text) : a.text), &r.source.fields);
            } else {
                // The base name of the file names the table too ("Points"."X"),
                // unless two tables of the statement share it.
                const QString alias = defaultAlias(r);
                const QString key = fold(alias);
                // From "..\maps\Points.dbf" with no alias gets "<sqlName> AS "Points"", and
                // "Points"."X" then finds its fields. When two unaliased tables share the base
                // name, or an explicit alias already has it, no AS is added and the qualifier is
                // the SQL name itself.
                if (!alias.isEmpty() && defaultAliasUse.value(key) == 1 && !aliases_.contains(key)) {
                    sqlText += QStringLiteral(" AS ") + quoteName(alias);
                    r.qualifier = quoteName(alias);
                    aliases_.insert(key);
                    qualifiedFields_.insert(key, &r.source.fields);
                } else {
                    r.qualifier = r.source.sqlName;
                }
            }
            // The whole name range collapses into its first token's output; the glued tail tokens
            // are emptied.
            out_[static_cast<size_t>(r.first)] = sqlText;
            for (int i = r.first + 1; i <= r.last; ++i)
                out_[static_cast<size_t>(i)].clear();
        }
    }

    // The file name without its folder and from its first dot on: "..\maps\parcels.dbf" gives
    // parcels. A name that starts with a dot stays whole, since only a dot past the first
    // character counts.
    static QString defaultAlias(const Ref &r)
    {
        const QString base = extractFileName(r.name);
        const qsizetype dot = base.indexOf(u'.');
        return dot > 0 ? base.left(dot) : base;
    }

    // The items of the main select list and their names.
    void findSelectAliases()
    {
        // Only a statement that begins with SELECT is searched, and only its first select list, up
        // to the FROM at depth zero or the end.
        if (sig_.empty() || !isWord(0, u"SELECT"))
            return;
        size_t k = 1;
        if (isWord(k, u"DISTINCT") || isWord(k, u"ALL"))
            ++k;
        int depth = 0;
        size_t itemStart = k;
        for (; k <= sig_.size(); ++k) {
            // k runs up to sig_.size() itself, so the last item closes at the end of the text when
            // there is no FROM.
            const bool end = k == sig_.size() || (depth == 0 && (isWord(k, u"FROM") || isPunct(k, u",")));
            if (end) {
                addSelectItem(itemStart, k);
                if (k == sig_.size() || isWord(k, u"FROM"))
                    break;
                itemStart = k + 1;
                continue;
            }
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")"))
                --depth;
        }
    }

    // Records "expr AS name" or "expr name", the name being the item's last token, with from..to
    // (to excluded) as the item's sig range. An item of one token, or one that ends in a keyword
    // or punctuation, names nothing.
    void addSelectItem(size_t from, size_t to)
    {
        if (to <= from + 1)
            return;
        const Token &last = sig(to - 1);
        if (last.kind != Token::Word && last.kind != Token::Quoted)
            return;
        if (last.kind == Token::Word && isKeyword(last))
            return;
        size_t exprEnd = to - 1;
        // Without AS, the token before the name must end an expression: in "X + 1 Y" the 1 does,
        // while in "a.b" the "." does not, so a qualified column is not read as a column with an
        // alias.
        if (isWord(to - 2, u"AS")) {
            exprEnd = to - 2;
        } else {
            const Token &prev = sig(to - 2);
            const bool endsExpression = prev.kind == Token::Word || prev.kind == Token::Quoted
                || prev.kind == Token::Number || prev.kind == Token::String
                || (prev.kind == Token::Punct && prev.text == u")");
            if (!endsExpression || (prev.kind == Token::Word && isKeyword(prev)))
                return;
        }
        if (exprEnd <= from)
            return;
        const QString name = last.kind == Token::Quoted ? unquote(last.text) : last.text;
        // The range is stored as raw token indices of the expression's first and last token for
        // outText. The name's role becomes Alias, so rewrite neither turns it into a literal nor
        // re-spells it as a column.
        selectAliases_.insert(fold(name), {sig_[from], sig_[exprEnd - 1]});
        roles_[static_cast<size_t>(sig_[to - 1])] = Role::Alias;
    }

    // Looks at every Normal and Alias token. A double-quoted name becomes the column as its table
    // spells it, stays as written when it names an alias of the statement, and otherwise becomes a
    // single-quoted text literal. A bare word that matches a column with other spelling is
    // re-spelled.
    void rewrite()
    {
        for (size_t k = 0; k < sig_.size(); ++k) {
            const size_t i = static_cast<size_t>(sig_[k]);
            const Token &t = tokens_[i];
            if (roles_[i] != Role::Normal && roles_[i] != Role::Alias)
                continue;
            if (t.kind == Token::Quoted) {
                const QString inner = unquote(t.text);
                const QString key = fold(inner);
                // After LIKE or ESCAPE a double-quoted Normal token becomes a text literal even
                // when it names a column: Like "%abc%" is a pattern.
                const bool afterLike = k > 0 && (isWord(k - 1, u"LIKE") || isWord(k - 1, u"ESCAPE"));
                if (roles_[i] == Role::Alias)
                    continue;
                // The qualifier of "t"."X" is left; the name after the dot is handled on its own.
                if (!afterLike && isPunct(k + 1, u"."))
                    continue; // a qualifier
                if (!afterLike && columns_.contains(key)) {
                    out_[i] = quoteName(columns_.value(key));
                } else if (!afterLike && (aliases_.contains(key) || selectAliases_.contains(key))) {
                    // a name of the statement itself
                } else {
                    // Single quotes inside are doubled: "O'Hara" becomes 'O''Hara'.
                    QString literal = inner;
                    literal.replace(u'\'', QStringLiteral("''"));
                    out_[i] = u'\'' + literal + u'\'';
                }
            } else if (t.kind == Token::Word && roles_[i] == Role::Normal && !isKeyword(t) && !isPunct(k + 1, u"(")) {
                const QString key = fold(t.text);
                const auto it = columns_.constFind(key);
                if (it != columns_.constEnd() && *it != t.text && !aliases_.contains(key))
                    out_[i] = quoteName(*it);
            }
        }
    }

    // Every expression of the statement takes the type of what it computes
    // (a column, a parenthesised column, Max/Min/Coalesce of a column, CAST,
    // a function over texts), and what meets it is read in that type:
    // - a text literal that meets a date (a comparison, Between, In, Set, an
    //   argument of Max/Min/Coalesce, a branch of Case) is read as a date in
    //   the forms the grid and the user write ("30.12.2022", "1.1.2022",
    //   "2022-12-30") and refused when it is no date;
    // - a text compared with numbers alone compares as a number where its
    //   value reads as one (HOUSE > 15 finds "100", not "2"), a value that
    //   does not read as a number matching none of them;
    // - a text computed by a function (Upper, SUBSTRING, Replace, ||,
    //   Coalesce, Case ...) takes the collation of the text columns, so it
    //   compares, sorts and groups as they do (without regard to case, in
    //   the alphabet's order);
    // - a date plus or minus a number is a date, a date minus a date the
    //   days between (sum);
    // - Like over a date matches the date as the grid shows it.
    enum class Sort { Unknown, Text, Number, Date, Logical };

    // first and last are sig indices spanning the expression's text; wrap writes before the first
    // and after the last. An invalid Expr read nothing.
    struct Expr {
        bool valid = false;
        size_t first = 0, last = 0; // sig indices
        Sort sort = Sort::Unknown;
        // Rows: the select of In (...), which takes no wrapping (in parentheses
        // it would be a single value, its first row's).
        enum Form { Other, TextLiteral, NumberLiteral, Null, Column, Alias, Derived, Rows } form = Other;
        bool collated = false; // carries a column's collation, or its own
        size_t literal = 0;    // a text literal's token
        QString name;          // the column it is computed from, for messages
    };

    // A column may be named by a Normal non-keyword word not followed by "(", or by a quoted token
    // that rewrite left double-quoted. A quoted token that became a literal starts with ' and
    // fails here.
    bool isColumnToken(size_t k) const
    {
        if (k >= sig_.size() || roles_[static_cast<size_t>(sig_[k])] != Role::Normal)
            return false;
        const Token &t = sig(k);
        if (t.kind == Token::Word)
            return !isKeyword(t) && !isPunct(k + 1, u"(");
        return t.kind == Token::Quoted && out_[static_cast<size_t>(sig_[k])].startsWith(u'"');
    }

    static QString nameOf(const Token &t) { return t.kind == Token::Quoted ? unquote(t.text) : t.text; }

    // A column reference from sig index k: a name, or a qualifier, "." and a name.
    std::optional<Expr> columnAt(size_t k) const
    {
        // A column carries its own collation, so collate never wraps it.
        Expr o;
        o.valid = true;
        o.form = Expr::Column;
        o.collated = true;
        o.first = k;
        QString key;
        const FieldDefs *fields = nullptr;
        if (k + 2 < sig_.size() && isPunct(k + 1, u".") && (sig(k).kind == Token::Word || sig(k).kind == Token::Quoted)
            && (sig(k + 2).kind == Token::Word || sig(k + 2).kind == Token::Quoted) && !isPunct(k + 3, u"(")) {
            // The qualifier must be a table alias or default base name in qualifiedFields_;
            // otherwise the caller reads the tokens as some other name.
            fields = qualifiedFields_.value(fold(nameOf(sig(k))), nullptr);
            if (!fields)
                return std::nullopt;
            key = fold(nameOf(sig(k + 2)));
            o.last = k + 2;
        } else if (isColumnToken(k) && !isPunct(k + 1, u".")) {
            key = fold(nameOf(sig(k)));
            o.last = k;
            // A bare name must be a column of one of the statement's tables.
            if (!columns_.contains(key))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        FieldType type = FieldType::Unknown;
        if (fields) {
            const auto f = std::find_if(fields->begin(), fields->end(),
                                        [&](const FieldDef &d) { return fold(d.name) == key; });
            if (f == fields->end())
                return std::nullopt;
            type = f->type;
            o.name = f->name;
        } else {
            // A bare name takes the type of the first table that has it (see columnTypes_).
            type = columnTypes_.value(key);
            o.name = columns_.value(key);
        }
        o.sort = sortOf(type);
        return o;
    }

    static Sort sortOf(FieldType type)
    {
        // Any other field type, such as a binary one, is Unknown, and meet makes no rule of it.
        if (isStringType(type) || type == FieldType::Memo || type == FieldType::FmtMemo)
            return Sort::Text;
        if (type == FieldType::Date)
            return Sort::Date;
        if (type == FieldType::Boolean)
            return Sort::Logical;
        if (isIntegerType(type) || isFloatType(type))
            return Sort::Number;
        return Sort::Unknown;
    }

    // The node is Derived unless told, with no name and no collation.
    static Expr node(size_t first, size_t last, Sort sort, Expr::Form form = Expr::Derived)
    {
        Expr e;
        e.valid = true;
        e.first = first;
        e.last = last;
        e.sort = sort;
        e.form = form;
        return e;
    }

    // A signed number from parseUnary is a NumberLiteral too, so -5 counts as a literal.
    bool isLiteral(const Expr &e) const
    {
        return e.form == Expr::TextLiteral || e.form == Expr::NumberLiteral || e.form == Expr::Null;
    }

    // A text literal reads its original token: a Quoted one holds double quotes, which rewrite
    // changed only in out_. Any other literal joins its tokens without parentheses, so -(5) reads
    // as -5.
    QString literalText(const Expr &e) const
    {
        if (e.form == Expr::TextLiteral) {
            const Token &t = sig(e.literal);
            if (t.kind == Token::Quoted)
                return unquote(t.text);
            QString text = t.text.mid(1, t.text.size() - 2);
            text.replace(QStringLiteral("''"), QStringLiteral("'"));
            return text;
        }
        QString text;
        for (size_t k = e.first; k <= e.last; ++k)
            if (sig(k).kind != Token::Punct || (sig(k).text != u"(" && sig(k).text != u")"))
                text += sig(k).text;
        return text;
    }

    // wrap prepends to the first token and appends to the last, so each later wrap lands outside
    // the earlier ones: wrapping X in "(" ... ")" and then in f( ... ) gives f((X)).
    void setOut(size_t k, const QString &text) { out_[static_cast<size_t>(sig_[k])] = text; }
    void wrap(const Expr &e, const QString &before, const QString &after)
    {
        out_[static_cast<size_t>(sig_[e.first])].prepend(before);
        out_[static_cast<size_t>(sig_[e.last])] += after;
    }

    // The date a literal meeting a date stands for, as SQLite holds dates;
    // refused when it is none. `field` names what it meets (may be empty).
    QString dateLiteral(const Expr &l, const QString &field) const
    {
        const QString text = literalText(l);
        if (l.form == Expr::TextLiteral && text.trimmed().isEmpty()) {
            if (field.isEmpty())
                throw DbError(QStringLiteral("Пустой текст не является датой !"));
            throw DbError(QStringLiteral("Поле ") + field
                          + QStringLiteral(" - дата: пустой текст не является датой, поле без даты находит условие ")
                          + field + QStringLiteral(" Is Null !"));
        }
        const QDate date = l.form == Expr::TextLiteral ? readDateText(text) : QDate();
        if (!date.isValid())
            throw DbError(notADateMessage(field, l.form == Expr::TextLiteral ? u'\'' + text + u'\'' : text));
        return u'\'' + date.toString(Qt::ISODate) + u'\'';
    }

    // NULL stays NULL. After the change the form is Derived, so a later meet does not read the
    // literal again.
    void makeDate(Expr &l, const QString &field)
    {
        if (l.form == Expr::Null)
            return;
        // A number is never a date: dateLiteral refuses it.
        setOut(l.literal, dateLiteral(l, field));
        l.form = Expr::Derived;
        l.sort = Sort::Date;
    }

    // A text computed by a function takes the collation of the text columns.
    void collate(const Expr &e)
    {
        // Only a Derived text that has no collation is wrapped: a column has its own and a literal
        // is not Derived. Upper(X) becomes (Upper(X)) COLLATE <kCollation>.
        if (e.valid && e.sort == Sort::Text && !e.collated && e.form == Expr::Derived)
            wrap(e, QStringLiteral("("), QStringLiteral(") COLLATE ") + QLatin1String(kCollation));
    }

    // A text literal that meets a number or a logical is the value it
    // reads as, as the field takes a typed value: a figure with a decimal
    // comma or point and its digits perhaps grouped by blanks ("1 250,50"),
    // a logical word ("да", "T", "false"). Compared, anything else is
    // refused naming the field (SQLite would compare it as a text and find
    // nothing); set into a field, it is left to the field's own refusal.
    void typedLiteral(Expr &e, Sort sort, const QString &field, bool assignment)
    {
        // For a number the figure is printed with 17 significant digits: '1 250,50' becomes
        // 1250.5. A logical becomes 1 or 0.
        const QString text = literalText(e);
        QString value;
        if (sort == Sort::Number) {
            double number = 0;
            if (readFigureText(text, number) == FloatText::Number)
                value = QString::number(number, 'g', 17);
        } else if (const std::optional<bool> logical = readLogicalText(text)) {
            value = *logical ? QStringLiteral("1") : QStringLiteral("0");
        }
        if (!value.isEmpty()) {
            setOut(e.literal, value);
            e.form = Expr::NumberLiteral;
            e.sort = sort;
            return;
        }
        // In an assignment unreadable text is left as text; only a comparison is refused below.
        if (assignment)
            return;
        const QString kind = sort == Sort::Number ? QStringLiteral("число") : QStringLiteral("логическое");
        const QString head = field.isEmpty() ? QString() : QStringLiteral("Поле ") + field + QStringLiteral(" - ") + kind
                                                               + QStringLiteral(": ");
        // The message for empty text points to Is Null when the field is known.
        if (text.trimmed().isEmpty())
            throw DbError(head + QStringLiteral("пустой текст не является значением")
                          + (field.isEmpty() ? QString() : QStringLiteral(", поле без значения находит условие ") + field
                                                               + QStringLiteral(" Is Null"))
                          + QStringLiteral(" !"));
        if (sort == Sort::Number)
            throw DbError(head + u'\'' + text + QStringLiteral("' не является числом (число пишется как 1250,5 или 1 250.5) !"));
        throw DbError(head + u'\'' + text + QStringLiteral("' не является логическим значением (")
                      + logicalTextForms() + QStringLiteral(") !"));
    }

    // Expressions that meet (the sides of a comparison, the values of
    // Between and In, the arguments of Max and Coalesce, the branches of a
    // Case): the sort of the first that is no literal rules the literals.
    Sort meet(std::vector<Expr *> items, bool compared, bool assignment = false)
    {
        // The rule is the first non-literal item, looking for a Date, then a Text, then a Number,
        // then a Logical, so a date outranks a text on the other side. With no rule the meeting is
        // Text when any text literal is among the items, else Unknown. The result gives the sort
        // to Case and to calls such as Coalesce.
        const Expr *rule = nullptr;
        for (Sort s : {Sort::Date, Sort::Text, Sort::Number, Sort::Logical}) {
            for (const Expr *e : items)
                if (e->valid && e->sort == s && !isLiteral(*e)) {
                    rule = e;
                    break;
                }
            if (rule)
                break;
        }
        if (!rule) {
            for (const Expr *e : items)
                if (e->valid && e->form == Expr::TextLiteral)
                    return Sort::Text;
            return Sort::Unknown;
        }
        // Under a date every literal is read as a date: DATEREG = '1.1.2022' becomes DATEREG =
        // '2022-01-01'. A number literal is refused, and NULL is kept.
        if (rule->sort == Sort::Date) {
            const QString field = rule->name;
            for (Expr *e : items) {
                if (!e->valid || !isLiteral(*e))
                    continue;
                // An empty text set into a date empties it, as an insert of one does.
                if (assignment && e->form == Expr::TextLiteral && literalText(*e).trimmed().isEmpty()) {
                    setOut(e->literal, QStringLiteral("NULL"));
                    e->form = Expr::Null;
                    continue;
                }
                makeDate(*e, field);
            }
            return Sort::Date;
        }
        // Against a number or logical column, text literals are converted or refused: AREA > '1
        // 250,5' becomes AREA > 1250.5.
        if ((rule->sort == Sort::Number || rule->sort == Sort::Logical) && compared)
            for (Expr *e : items)
                if (e->valid && e->form == Expr::TextLiteral)
                    typedLiteral(*e, rule->sort, rule->name, assignment);
        // When only number literals meet the text items, each text item is wrapped in
        // kNumberFunction and the meeting becomes numeric: HOUSE > 15 becomes
        // <kNumberFunction>(HOUSE) > 15. The rows of In (select ...) are never wrapped. Otherwise
        // each computed text is given the column collation.
        if (rule->sort == Sort::Text && compared) {
            bool numbers = false, others = false;
            for (const Expr *e : items) {
                if (!e->valid || (e->sort == Sort::Text && !isLiteral(*e)))
                    continue;
                (e->form == Expr::NumberLiteral ? numbers : others) = true;
            }
            if (numbers && !others && !assignment) {
                for (const Expr *e : items)
                    if (e->valid && e->sort == Sort::Text && !isLiteral(*e) && e->form != Expr::Rows)
                        wrap(*e, QLatin1String(kNumberFunction) + u'(', QStringLiteral(")"));
                return Sort::Number;
            }
            if (!assignment)
                for (const Expr *e : items)
                    collate(*e);
        }
        return rule->sort;
    }

    // --- The expression grammar, by SQLite's precedence. Each parser starts
    // at sig index k and leaves k after what it read; an invalid Expr reads
    // nothing.

    static bool isComparison(const Token &t)
    {
        // Built once; "==" and "!=" come as one token each from tokenize's list of pairs.
        static const QStringList ops = {u"="_s, u"=="_s, u"<>"_s, u"!="_s, u"<"_s, u"<="_s, u">"_s, u">="_s};
        return t.kind == Token::Punct && ops.contains(t.text);
    }

    // OR has the lowest precedence; a chain a OR b OR c becomes one Logical node spanning all
    // three.
    Expr parseExpr(size_t &k)
    {
        Expr l = parseAnd(k);
        while (l.valid && isWord(k, u"OR")) {
            ++k;
            const Expr r = parseAnd(k);
            if (!r.valid)
                break;
            l = node(l.first, r.last, Sort::Logical);
        }
        return l;
    }

    Expr parseAnd(size_t &k)
    {
        // AND binds tighter than OR, so a OR b AND c groups as a OR (b AND c).
        Expr l = parseNot(k);
        while (l.valid && isWord(k, u"AND")) {
            ++k;
            const Expr r = parseNot(k);
            if (!r.valid)
                break;
            l = node(l.first, r.last, Sort::Logical);
        }
        return l;
    }

    // Nesting deeper than SQLite takes is refused before it is read (the
    // readers below call each other once for each level).
    struct Nesting {
        // Each parseNot, parseUnary and statement holds one level of the shared depth_ while it
        // runs, and the level is given back when it returns. The 1001st nested level is refused
        // before it is read.
        explicit Nesting(int &depth) : depth_(depth)
        {
            if (++depth_ > 1000)
                throw DbError(QStringLiteral("Выражение запроса вложено слишком глубоко !"));
        }
        ~Nesting() { --depth_; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
        int &depth_;
    };

    // NOT binds tighter than AND; NOT NOT x recurses, taking one nesting level per NOT.
    Expr parseNot(size_t &k)
    {
        const Nesting nesting(depth_);
        if (isWord(k, u"NOT")) {
            const size_t from = k++;
            const Expr e = parseNot(k);
            return e.valid ? node(from, e.last, Sort::Logical) : e;
        }
        return parseComparison(k);
    }

    Expr parseComparison(size_t &k)
    {
        // The left operand is followed by any run of comparisons, Between, In, the Like family, Is
        // and the null tests. Each one folds l into a Logical node after meet has typed the
        // literals against it.
        Expr l = parseArithmetic(k);
        while (l.valid && k < sig_.size()) {
            const size_t at = k;
            if (isComparison(sig(k))) {
                ++k;
                Expr r = parseArithmetic(k);
                if (!r.valid)
                    return l;
                // The two sides meet, so DATEREG >= '1.1.2022' reads the text as a date before the
                // comparison is built.
                meet({&l, &r}, true);
                l = node(l.first, r.last, Sort::Logical);
                continue;
            }
            // NOT before BETWEEN, IN or LIKE is looked past, and negated lets "x NOT NULL" be
            // found below.
            const bool negated = isWord(k, u"NOT");
            size_t j = negated ? k + 1 : k;
            if (isWord(j, u"BETWEEN")) {
                k = j + 1;
                Expr low = parseArithmetic(k);
                if (!low.valid || !isWord(k, u"AND"))
                    return node(l.first, k - 1, Sort::Logical);
                ++k;
                Expr high = parseArithmetic(k);
                if (!high.valid)
                    return node(l.first, k - 1, Sort::Logical);
                meet({&l, &low, &high}, true);
                l = node(l.first, high.last, Sort::Logical);
            } else if (isWord(j, u"IN")) {
                k = j + 1;
                if (!isPunct(k, u"(")) {
                    // In a table: its name.
                    if (k < sig_.size())
                        ++k;
                    l = node(l.first, k - 1, Sort::Logical);
                    continue;
                }
                const size_t open = k++;
                std::vector<Expr> items;
                // In (select ...) meets as a Rows item whose sort is that of the select's first
                // column.
                if (isWord(k, u"SELECT") || isWord(k, u"WITH")) {
                    const Sort s = subquery(k);
                    items.push_back(node(open, k - 1, s, Expr::Rows));
                } else {
                    while (k < sig_.size() && !isPunct(k, u")")) {
                        Expr e = parseExpr(k);
                        if (!e.valid)
                            break;
                        items.push_back(e);
                        if (!isPunct(k, u","))
                            break;
                        ++k;
                    }
                }
                if (!isPunct(k, u")")) {
                    // An In list that does not close at ")" is passed over to its matching
                    // parenthesis and left untyped.
                    skipBalanced(open, k);
                    return node(l.first, k - 1, Sort::Logical);
                }
                ++k;
                std::vector<Expr *> all{&l};
                for (Expr &e : items)
                    all.push_back(&e);
                // The left side and every list value meet: DATEREG In ('1.1.2022', '2.1.2022')
                // reads both texts as dates.
                meet(all, true);
                l = node(l.first, k - 1, Sort::Logical);
            } else if (isWord(j, u"LIKE") || isWord(j, u"GLOB") || isWord(j, u"REGEXP") || isWord(j, u"MATCH")) {
                const bool like = isWord(j, u"LIKE");
                k = j + 1;
                // The pattern is read at the arithmetic level, so Like 'a' || '%' takes the whole
                // concatenation.
                Expr pattern = parseArithmetic(k);
                if (!pattern.valid)
                    return node(l.first, k - 1, Sort::Logical);
                bool escaped = false;
                if (isWord(k, u"ESCAPE")) {
                    ++k;
                    const Expr escape = parseArithmetic(k);
                    if (escape.valid)
                        pattern.last = escape.last;
                    escaped = true;
                }
                // Only Like gets these changes; Glob, Regexp and Match patterns stay as written,
                // and a number's comma is changed only when there is no ESCAPE.
                if (like && l.sort == Sort::Date)
                    likeOverDate(l, pattern);
                if (like && l.sort == Sort::Number && !escaped)
                    likeOverNumber(pattern);
                l = node(l.first, k - 1, Sort::Logical);
            } else if (isWord(k, u"IS")) {
                // x Is [Not] [Distinct From] y meets like a comparison, so DATEREG Is '1.1.2022'
                // reads a date.
                ++k;
                if (isWord(k, u"NOT"))
                    ++k;
                if (isWord(k, u"DISTINCT") && isWord(k + 1, u"FROM"))
                    k += 2;
                Expr r = parseArithmetic(k);
                if (!r.valid)
                    return node(l.first, k - 1, Sort::Logical);
                meet({&l, &r}, true);
                l = node(l.first, r.last, Sort::Logical);
            } else if (isWord(k, u"ISNULL") || isWord(k, u"NOTNULL") || (negated && isWord(k + 1, u"NULL"))) {
                k += negated ? 2 : 1;
                l = node(l.first, k - 1, Sort::Logical);
            } else {
                break;
            }
            // A step that read nothing ends the loop, so a malformed tail cannot loop forever.
            if (k == at)
                break;
        }
        return l;
    }

    // Like over a date matches the text of the date as the grid shows it; a
    // pattern that is a whole date in another form ("%1.1.2022%",
    // "2022-01-01") is that date, and one in the stored form, year, month and
    // day joined by hyphens ("2022-12%", "%-02-29"), matches the stored date.
    void likeOverDate(const Expr &date, Expr &pattern)
    {
        // A pattern that is no text literal is matched against the date's shown text, wrapped in
        // kDateTextFunction.
        if (pattern.form != Expr::TextLiteral) {
            wrap(date, QLatin1String(kDateTextFunction) + u'(', QStringLiteral(")"));
            return;
        }
        const QString text = literalText(pattern);
        qsizetype from = 0, to = text.size();
        // The pattern is read as a date without its leading and trailing "%": '%1.1.2022%' is
        // tried as 1.1.2022.
        while (from < to && text[from] == u'%')
            ++from;
        while (to > from && text[to - 1] == u'%')
            --to;
        const QDate d = readDateText(QStringView(text).mid(from, to - from));
        // A sample date is formatted to learn whether the shown form uses hyphens. When it does
        // not, a pattern with a hyphen that is no whole date is taken for the stored form
        // ('2022-12%') and the date stays unwrapped.
        if (!d.isValid() && text.contains(u'-') && !shownDate(QDate(2001, 2, 3)).contains(u'-'))
            return;
        wrap(date, QLatin1String(kDateTextFunction) + u'(', QStringLiteral(")"));
        if (!d.isValid())
            return;
        // A whole date in the pattern is rewritten to its shown form, keeping the "%" around it,
        // and quoted with inner quotes doubled.
        QString shown = text.left(from) + shownDate(d) + text.mid(to);
        shown.replace(u'\'', QStringLiteral("''"));
        setOut(pattern.literal, u'\'' + shown + u'\'');
    }

    // Like over a number matches its text, which holds a decimal point and
    // never a comma: a comma of the pattern is the decimal comma the grid
    // and the search's list write ("%980,5%" finds 980.5).
    void likeOverNumber(Expr &pattern)
    {
        if (pattern.form != Expr::TextLiteral)
            return;
        // A pattern with no comma is left as written; a pattern that is no text literal is never
        // changed.
        QString text = literalText(pattern);
        if (!text.contains(u','))
            return;
        // '1,5%' becomes '1.5%'.
        text.replace(u',', u'.');
        text.replace(u'\'', QStringLiteral("''"));
        setOut(pattern.literal, u'\'' + text + u'\'');
    }

    // Arithmetic in SQLite's order: "&" and "|" after "+" and "-", which
    // come after "*", "/" and "%".
    Expr parseArithmetic(size_t &k) { return numbers(k, &Translator::parseAdditive, {u"&", u"|"}); }

    Expr parseAdditive(size_t &k)
    {
        // "+" and "-" chain left to right through sum, which applies the date rules; a right side
        // that reads nothing ends the chain.
        Expr l = parseMultiplicative(k);
        while (l.valid && (isPunct(k, u"+") || isPunct(k, u"-"))) {
            const bool minus = isPunct(k, u"-");
            ++k;
            Expr r = parseMultiplicative(k);
            if (!r.valid)
                break;
            l = sum(l, r, minus);
        }
        return l;
    }

    Expr parseMultiplicative(size_t &k) { return numbers(k, &Translator::parseConcat, {u"*", u"/", u"%"}); }

    // A level of operators that compute numbers alone, their operands read
    // by the next level.
    Expr numbers(size_t &k, Expr (Translator::*next)(size_t &), std::initializer_list<QStringView> ops)
    {
        const auto isOp = [&] {
            return std::any_of(ops.begin(), ops.end(), [&](QStringView op) { return isPunct(k, op); });
        };
        Expr l = (this->*next)(k);
        while (l.valid && isOp()) {
            ++k;
            const Expr r = (this->*next)(k);
            if (!r.valid)
                break;
            refuseDateIn(l);
            refuseDateIn(r);
            l = node(l.first, r.last, Sort::Number);
        }
        return l;
    }

    // A date plus or minus a number is that many days later or earlier, a
    // date minus a date the days between, as users of desktop databases
    // know them (SQLite would compute on the year the text begins with). A
    // text literal beside a date is a date when it reads as one, a number
    // of days when it reads as a number.
    Expr sum(Expr &l, Expr &r, bool minus)
    {
        // A text literal beside a date becomes a date or a count of days before the rules below
        // look at the sorts.
        if (l.sort == Sort::Date || r.sort == Sort::Date) {
            Expr &date = l.sort == Sort::Date ? l : r;
            Expr &other = l.sort == Sort::Date ? r : l;
            if (other.form == Expr::TextLiteral)
                daysOrDate(other, date.name);
        }
        const bool ld = l.sort == Sort::Date, rd = r.sort == Sort::Date;
        if (!ld && !rd)
            return node(l.first, r.last, Sort::Number);
        const QString field = ld ? l.name : r.name;
        // DATEREG + '1.1.2022' is refused: two dates do not add.
        if (ld && rd && !minus)
            throw DbError(dateArithmeticMessage(field, QStringLiteral("две даты не складываются")));
        // 30 - DATEREG is refused: a date is not taken from a number.
        if (!ld && minus)
            throw DbError(dateArithmeticMessage(field, QStringLiteral("дата не вычитается из числа")));
        // A date minus a date: DATEREG - '1.1.2022' becomes CAST(julianday(DATEREG) -
        // julianday('2022-01-01') AS INTEGER), a count of days.
        if (ld && rd) {
            wrap(l, QStringLiteral("CAST(julianday("), QStringLiteral(")"));
            wrap(r, QStringLiteral("julianday("), QStringLiteral(") AS INTEGER)"));
            return node(l.first, r.last, Sort::Number);
        }
        if (ld) {
            // DATEREG + 30 becomes date(julianday(DATEREG) + (30)), and DATEREG - 7 the same with
            // "-".
            wrap(l, QStringLiteral("date(julianday("), QStringLiteral(")"));
            wrap(r, QStringLiteral("("), QStringLiteral("))"));
        } else {
            // 30 + DATEREG becomes date((30) + julianday(DATEREG)).
            wrap(l, QStringLiteral("date(("), QStringLiteral(")"));
            wrap(r, QStringLiteral("julianday("), QStringLiteral("))"));
        }
        // The result keeps the date's field name, so a later refusal names the field.
        Expr e = node(l.first, r.last, Sort::Date);
        e.name = field;
        return e;
    }

    // A text literal in a date's arithmetic: a date when it reads as one, a
    // number of days when it reads as a number, refused otherwise.
    void daysOrDate(Expr &literal, const QString &field)
    {
        // '1.1.2022' becomes a date. '7' or '1,5' becomes 7 or 1.5 days, since readFloatText takes
        // a point or a comma. Anything else is refused.
        const QString text = literalText(literal);
        if (readDateText(text).isValid()) {
            makeDate(literal, field);
            return;
        }
        double days = 0;
        if (readFloatText(text, u".,", days) != FloatText::Number)
            throw DbError(dateArithmeticMessage(field, u'\'' + text + QStringLiteral("' - не дата и не число дней")));
        setOut(literal.literal, QString::number(days, 'g', 17));
        literal.form = Expr::NumberLiteral;
        literal.sort = Sort::Number;
    }

    // Multiplied, divided, negated or taken bit by bit, a date means nothing.
    void refuseDateIn(const Expr &e) const
    {
        // Used by the number-only operators and the unary signs, so -DATEREG and DATEREG * 2 are
        // both refused.
        if (e.sort == Sort::Date)
            throw DbError(dateArithmeticMessage(e.name, QStringLiteral("дату можно только сдвинуть на число дней "
                                                                        "или вычесть из другой даты")));
    }

    static QString dateArithmeticMessage(const QString &field, const QString &why)
    {
        // The head names the field when it is known ("Поле X - дата"); the tail explains the rule
        // of day counts.
        return (field.isEmpty() ? QStringLiteral("Дата") : QStringLiteral("Поле ") + field + QStringLiteral(" - дата"))
            + QStringLiteral(": ") + why + QStringLiteral(" (к дате прибавляется или из неё вычитается число дней, "
                                                           "разность двух дат - число дней между ними) !");
    }

    Expr parseConcat(size_t &k)
    {
        // "||" binds tighter than "*", and its result is a computed text with no collation, so
        // where it is compared, grouped or sorted it is collated.
        Expr l = parseUnary(k);
        while (l.valid && isPunct(k, u"||")) {
            ++k;
            const Expr r = parseUnary(k);
            if (!r.valid)
                break;
            l = node(l.first, r.last, Sort::Text);
        }
        return l;
    }

    Expr parseUnary(size_t &k)
    {
        const Nesting nesting(depth_);
        // -, + and ~ apply to the expression after them, recursively; a date is refused. A signed
        // number stays a NumberLiteral whose literal index is the sign, so literalText reads "-5".
        if (isPunct(k, u"-") || isPunct(k, u"+") || isPunct(k, u"~")) {
            const size_t from = k++;
            Expr e = parseUnary(k);
            if (!e.valid)
                return e;
            refuseDateIn(e);
            const bool signedNumber = e.form == Expr::NumberLiteral && !isPunct(from, u"~");
            Expr n = node(from, e.last, Sort::Number, signedNumber ? Expr::NumberLiteral : Expr::Derived);
            n.literal = from;
            return n;
        }
        Expr e = parsePrimary(k);
        // An explicit COLLATE name is taken with its name and marks the expression collated, so
        // collate does not wrap it again.
        while (e.valid && isWord(k, u"COLLATE") && k + 1 < sig_.size()) {
            k += 2;
            e.last = k - 1;
            e.collated = true;
        }
        return e;
    }

    // Moves k past the parenthesis that closes the one at `open`.
    void skipBalanced(size_t open, size_t &k) const
    {
        // Leaves k just past the ")" matching the one at open; with no match k ends at
        // sig_.size().
        int depth = 0;
        for (k = open; k < sig_.size(); ++k) {
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")") && --depth == 0) {
                ++k;
                return;
            }
        }
    }

    Expr parsePrimary(size_t &k)
    {
        if (k >= sig_.size())
            return {};
        const Token &t = sig(k);
        const size_t at = k;
        // A single-quoted string, or a double-quoted token that rewrite made into a literal, is a
        // text literal.
        if (t.kind == Token::String || (t.kind == Token::Quoted && out_[static_cast<size_t>(sig_[k])].startsWith(u'\''))) {
            Expr e = node(at, at, Sort::Text, Expr::TextLiteral);
            e.literal = at;
            ++k;
            return e;
        }
        if (t.kind == Token::Number) {
            Expr e = node(at, at, Sort::Number, Expr::NumberLiteral);
            e.literal = at;
            ++k;
            return e;
        }
        // A "?" parameter has no known sort.
        if (isPunct(k, u"?")) {
            ++k;
            return node(at, at, Sort::Unknown, Expr::Other);
        }
        // A select in parentheses takes the sort of its first column. A parenthesised expression
        // keeps its own form and sort with its range widened to the parentheses, so later wraps go
        // outside them. A row (a, b) has no sort.
        if (isPunct(k, u"(")) {
            ++k;
            if (isWord(k, u"SELECT") || isWord(k, u"WITH") || isWord(k, u"VALUES")) {
                const Sort s = subquery(k);
                if (!isPunct(k, u")")) {
                    skipBalanced(at, k);
                    return node(at, k - 1, Sort::Unknown, Expr::Other);
                }
                ++k;
                return node(at, k - 1, s);
            }
            Expr inner = parseExpr(k);
            bool row = false;
            while (inner.valid && isPunct(k, u",")) {
                row = true;
                ++k;
                if (!parseExpr(k).valid)
                    break;
            }
            if (!inner.valid || !isPunct(k, u")")) {
                skipBalanced(at, k);
                return node(at, k - 1, Sort::Unknown, Expr::Other);
            }
            ++k;
            if (row)
                return node(at, k - 1, Sort::Unknown, Expr::Other);
            inner.first = at;
            inner.last = k - 1;
            return inner;
        }
        if (t.kind == Token::Word) {
            const QString u = t.text.toUpper();
            if (u == u"NULL") {
                ++k;
                // NULL is a literal form of its own: meet leaves it as it is.
                Expr e = node(at, at, Sort::Unknown, Expr::Null);
                e.literal = at;
                return e;
            }
            if (u == u"TRUE" || u == u"FALSE") {
                ++k;
                return node(at, at, Sort::Logical, Expr::Other);
            }
            if (u == u"CURRENT_DATE") {
                // Today where the user is (SQLite's is the date in Greenwich).
                setOut(at, u'\'' + currentDateTime().date().toString(Qt::ISODate) + u'\'');
                ++k;
                return node(at, at, Sort::Date);
            }
            if (u == u"CASE")
                return parseCase(k);
            if (u == u"CAST" && isPunct(k + 1, u"("))
                return parseCast(k);
            if (u == u"EXISTS" && isPunct(k + 1, u"(")) {
                const size_t open = k + 1;
                k += 2;
                // Only the select of Exists is typed, for its own literals; the whole is a
                // logical.
                if (isWord(k, u"SELECT") || isWord(k, u"WITH") || isWord(k, u"VALUES"))
                    statement(k, nullptr, false);
                if (isPunct(k, u")"))
                    ++k;
                else
                    skipBalanced(open, k);
                return node(at, k - 1, Sort::Logical);
            }
            // Replace is a word of Replace Into too, and a function here.
            if ((!isKeyword(t) || u == u"REPLACE") && isPunct(k + 1, u"("))
                return parseCall(k);
        }
        if (auto c = columnAt(k)) {
            k = c->last + 1;
            return *c;
        }
        if ((t.kind == Token::Word && !isKeyword(t)) || t.kind == Token::Quoted) {
            // A name that is no column of the tables: a name of the result,
            // or one SQLite will judge.
            if (k + 2 < sig_.size() && isPunct(k + 1, u".")) {
                // A column of a select in From (t.DATEREG): the sort of the
                // tables' column of that name, or of the result column.
                const QString key = fold(nameOf(sig(k + 2)));
                // t.X where t is no table of the statement, such as the alias of a select in From:
                // qualifier, dot and name are read as one value.
                k += 3;
                Sort sort = Sort::Unknown;
                if (columns_.contains(key))
                    sort = sortOf(columnTypes_.value(key));
                else if (const auto alias = selectSorts_.constFind(key); alias != selectSorts_.constEnd())
                    sort = *alias;
                Expr e = node(at, k - 1, sort, Expr::Alias);
                e.name = columns_.value(key);
                return e;
            }
            // A bare name that is no column: the sort of a result column of that name when one is
            // known (as in Order By NAME2), else Unknown.
            ++k;
            const auto alias = selectSorts_.constFind(fold(nameOf(t)));
            return node(at, at, alias != selectSorts_.constEnd() ? *alias : Sort::Unknown, Expr::Alias);
        }
        return {};
    }

    Expr parseCase(size_t &k)
    {
        // In the form Case x When a ..., x and every When value meet as compared values. The Then
        // and Else results meet without comparing, so only date literals among them are read. The
        // Case takes the sort of that meeting.
        const size_t from = k++;
        std::vector<Expr> compared, results;
        if (!isWord(k, u"WHEN")) {
            Expr base = parseExpr(k);
            if (!base.valid)
                return skipTo(from, k, u"END");
            compared.push_back(base);
        }
        while (isWord(k, u"WHEN")) {
            ++k;
            Expr when = parseExpr(k);
            if (!when.valid || !isWord(k, u"THEN"))
                return skipTo(from, k, u"END");
            if (!compared.empty())
                compared.push_back(when);
            ++k;
            Expr then = parseExpr(k);
            if (!then.valid)
                return skipTo(from, k, u"END");
            results.push_back(then);
        }
        if (isWord(k, u"ELSE")) {
            ++k;
            Expr otherwise = parseExpr(k);
            if (!otherwise.valid)
                return skipTo(from, k, u"END");
            results.push_back(otherwise);
        }
        if (!isWord(k, u"END"))
            return skipTo(from, k, u"END");
        ++k;
        std::vector<Expr *> c, r;
        for (Expr &e : compared)
            c.push_back(&e);
        for (Expr &e : results)
            r.push_back(&e);
        // Only the form with a base expression fills compared.
        if (c.size() > 1)
            meet(c, true);
        Expr e = node(from, k - 1, meet(r, false));
        // The name for messages is that of the first result of the Case's sort that is no literal.
        for (const Expr &x : results)
            if (x.sort == e.sort && !isLiteral(x) && !x.name.isEmpty()) {
                e.name = x.name;
                break;
            }
        return e;
    }

    // What could not be read: up to the word that ends it, at its depth.
    Expr skipTo(size_t from, size_t &k, QStringView word)
    {
        // Passes to the matching word at depth zero, or stops at a ")" that closes an enclosing
        // parenthesis. What was skipped becomes an Other node with no sort.
        int depth = 0;
        for (; k < sig_.size(); ++k) {
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")") && --depth < 0)
                break;
            else if (depth == 0 && isWord(k, word)) {
                ++k;
                break;
            }
        }
        return node(from, std::max(from, k - 1), Sort::Unknown, Expr::Other);
    }

    Expr parseCast(size_t &k)
    {
        // CAST(x AS type): the words of the type are joined upper-cased, so DOUBLE PRECISION gives
        // DOUBLEPRECISION, which holds DOUB and is a number.
        const size_t from = k;
        const size_t open = k + 1;
        k += 2;
        Expr inner = parseExpr(k);
        if (!inner.valid || !isWord(k, u"AS")) {
            skipBalanced(open, k);
            return node(from, k - 1, Sort::Unknown, Expr::Other);
        }
        const size_t as = k++;
        QString type;
        while (k < sig_.size() && sig(k).kind == Token::Word)
            type += sig(k++).text.toUpper();
        // A size after the type, as in VARCHAR(30), is skipped.
        if (isPunct(k, u"(")) // a size: VARCHAR(30)
            skipBalanced(k, k);
        if (!isPunct(k, u")")) {
            skipBalanced(open, k);
            return node(from, k - 1, Sort::Unknown, Expr::Other);
        }
        const size_t close = k++;
        Sort sort = Sort::Unknown;
        if (type == u"DATE")
            sort = Sort::Date;
        else if (type.contains(u"CHAR") || type.contains(u"TEXT") || type.contains(u"CLOB") || type == u"STRING")
            sort = Sort::Text;
        else if (type.contains(u"INT") || type.contains(u"REAL") || type.contains(u"FLOA") || type.contains(u"DOUB")
                 || type == u"NUMERIC" || type == u"DECIMAL" || type == u"NUMBER")
            sort = Sort::Number;
        Expr e = node(from, close, sort);
        e.name = inner.name;
        if (sort == Sort::Date) {
            // A literal is read here, once; anything else when the rows are.
            if (isLiteral(inner)) {
                Expr l = inner;
                if (l.form != Expr::Null)
                    makeDate(l, QString());
                for (size_t j = from; j <= close; ++j)
                    if (j < inner.first || j > inner.last)
                        setOut(j, QString());
                return e;
            }
            // For a value read from the rows, CAST becomes kDateFunction and the tokens from AS up
            // to the closing parenthesis are emptied, giving <kDateFunction>(x ).
            setOut(from, QLatin1String(kDateFunction));
            for (size_t j = as; j < close; ++j)
                setOut(j, QString());
            return e;
        }
        // SQLite keeps the collation of what is cast.
        e.collated = inner.collated;
        return e;
    }

    Expr parseCall(size_t &k)
    {
        const size_t from = k;
        const QString f = sig(k).text.toUpper();
        const size_t open = k + 1;
        k += 2;
        std::vector<Expr> args;
        // For these functions FROM and FOR separate arguments, as commas do; findTables already
        // turned those of SUBSTRING into commas in the output.
        const bool fromFor = f == u"SUBSTRING" || f == u"SUBSTR" || f == u"TRIM" || f == u"POSITION"
            || f == u"EXTRACT" || f == u"OVERLAY";
        // COUNT(*) has no arguments to read.
        if (isPunct(k, u"*")) {
            ++k;
        } else {
            if (isWord(k, u"DISTINCT") || isWord(k, u"ALL"))
                ++k;
            while (k < sig_.size() && !isPunct(k, u")")) {
                Expr a = parseExpr(k);
                if (!a.valid)
                    break;
                args.push_back(a);
                if (isPunct(k, u",") || (fromFor && (isWord(k, u"FROM") || isWord(k, u"FOR"))))
                    ++k;
                else
                    break;
            }
        }
        if (!isPunct(k, u")")) {
            skipBalanced(open, k);
            return node(from, k - 1, Sort::Unknown, Expr::Other);
        }
        ++k;
        // FILTER (WHERE ...) and OVER (...) of an aggregate.
        while ((isWord(k, u"FILTER") || isWord(k, u"OVER")) && isPunct(k + 1, u"("))
            skipBalanced(k + 1, k);
        Expr e = node(from, k - 1, Sort::Unknown);
        static const QSet<QString> texts = {u"UPPER"_s, u"LOWER"_s, u"SUBSTRING"_s, u"SUBSTR"_s, u"TRIM"_s,
                                            u"LTRIM"_s, u"RTRIM"_s, u"REPLACE"_s, u"PRINTF"_s, u"FORMAT"_s,
                                            u"CHAR"_s, u"HEX"_s, u"QUOTE"_s, u"GROUP_CONCAT"_s, u"STRING_AGG"_s,
                                            u"CONCAT"_s, u"CONCAT_WS"_s, u"TYPEOF"_s};
        static const QSet<QString> numbers = {u"COUNT"_s, u"SUM"_s, u"AVG"_s, u"TOTAL"_s, u"LENGTH"_s, u"ABS"_s,
                                              u"ROUND"_s, u"INSTR"_s, u"RANDOM"_s, u"UNICODE"_s, u"SIGN"_s,
                                              u"OCTET_LENGTH"_s, u"CHANGES"_s, u"POSITION"_s};
        static const QSet<QString> sameAsArguments = {u"MIN"_s, u"MAX"_s, u"COALESCE"_s, u"IFNULL"_s, u"NULLIF"_s};
        static const QSet<QString> aggregates = {u"MIN"_s, u"MAX"_s, u"COUNT"_s, u"GROUP_CONCAT"_s,
                                                 u"STRING_AGG"_s};
        // The arguments of Min, Max, Count and the concatenating aggregates get the column
        // collation, so Max(Upper(X)) compares as the columns do.
        if (aggregates.contains(f))
            for (const Expr &a : args)
                collate(a);
        if (texts.contains(f)) {
            e.sort = Sort::Text;
        } else if (numbers.contains(f)) {
            e.sort = Sort::Number;
        } else if (sameAsArguments.contains(f) || (f == u"IIF" && args.size() == 3)) {
            std::vector<Expr *> values;
            for (size_t i = f == u"IIF" ? 1 : 0; i < args.size(); ++i)
                values.push_back(&args[i]);
            e.sort = meet(values, false);
            for (const Expr *a : values)
                if (a->sort == e.sort && !isLiteral(*a)) {
                    e.name = a->name;
                    break;
                }
        } else if (f == u"DATE") {
            // SQLite's date(): ISO text.
            e.sort = Sort::Date;
            // Date('1.1.2022') reads its literal as a date, giving Date('2022-01-01'); other forms
            // of the argument are left to SQLite.
            if (!args.empty() && args[0].form == Expr::TextLiteral && readDateText(literalText(args[0])).isValid())
                makeDate(args[0], QString());
        }
        return e;
    }

    // A select in parentheses: the sort of its first column.
    Sort subquery(size_t &k)
    {
        // The sort of the first result column; Unknown when the select has none or its "*" could
        // not be counted.
        std::vector<Sort> sorts;
        statement(k, &sorts, false);
        return sorts.empty() ? Sort::Unknown : sorts.front();
    }

    // --- Statements.

    static bool endsClause(const Token &t)
    {
        // Words that end the clause an expression belongs to; skipClause, condition and terms stop
        // there.
        static const QSet<QString> words = {u"FROM"_s,  u"WHERE"_s, u"GROUP"_s,     u"HAVING"_s, u"ORDER"_s,
                                            u"LIMIT"_s, u"UNION"_s, u"EXCEPT"_s,    u"INTERSECT"_s, u"WINDOW"_s,
                                            u"OFFSET"_s, u"RETURNING"_s, u"ON"_s, u"USING"_s, u"SET"_s,
                                            u"VALUES"_s, u"SELECT"_s};
        return t.kind == Token::Word && words.contains(t.text.toUpper());
    }

    // Passes over what is not read as expressions, up to a word that starts
    // a clause at this depth (or the parenthesis that closes it).
    void skipClause(size_t &k) const
    {
        // Stops on a clause word, "," or ";" at depth zero, or on a ")" that closes an enclosing
        // parenthesis, leaving k on it.
        int depth = 0;
        for (; k < sig_.size(); ++k) {
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")")) {
                if (--depth < 0)
                    return;
            } else if (depth == 0 && (endsClause(sig(k)) || isPunct(k, u",") || isPunct(k, u";"))) {
                return;
            }
        }
    }

    void condition(size_t &k)
    {
        // When the expression read nothing or stopped before the clause's end, the rest is skipped
        // so the caller resumes at a clause word.
        const size_t at = k;
        parseExpr(k);
        if (k == at || (k < sig_.size() && !endsClause(sig(k)) && !isPunct(k, u")") && !isPunct(k, u";")))
            skipClause(k);
    }

    // A list of terms (Group By, Order By): each takes the collation of texts.
    void terms(size_t &k, bool ordering)
    {
        // Each term gets the column collation; Asc, Desc and Nulls First/Last are passed over. An
        // unreadable term is skipped to the next "," or clause.
        while (k < sig_.size()) {
            const size_t at = k;
            const Expr e = parseExpr(k);
            collate(e);
            if (ordering) {
                while (isWord(k, u"ASC") || isWord(k, u"DESC") || isWord(k, u"NULLS") || isWord(k, u"FIRST")
                       || isWord(k, u"LAST"))
                    ++k;
            }
            if (k == at || (!isPunct(k, u",") && k < sig_.size() && !endsClause(sig(k)) && !isPunct(k, u")")))
                skipClause(k);
            if (!isPunct(k, u","))
                return;
            ++k;
        }
    }

    // One statement from sig index k; `sorts` gets the sort of each column
    // of a select's result (empty when a "*" cannot be counted); `top` for
    // the statement itself (its items name the result columns).
    void statement(size_t &k, std::vector<Sort> *sorts, bool top)
    {
        // With first types each common table expression's select, then the main statement. A
        // select goes to select; Update meets each Set column with its value; Delete and Update go
        // on to their Where.
        const Nesting nesting(depth_);
        if (isWord(k, u"WITH")) {
            ++k;
            if (isWord(k, u"RECURSIVE"))
                ++k;
            while (k < sig_.size()) {
                // Each common table expression is found by its AS; the name and column list before
                // it are not read.
                while (k < sig_.size() && !isWord(k, u"AS"))
                    ++k;
                ++k;
                if (isWord(k, u"NOT"))
                    ++k;
                if (isWord(k, u"MATERIALIZED"))
                    ++k;
                if (!isPunct(k, u"("))
                    return;
                const size_t open = k++;
                statement(k, nullptr, false);
                if (!isPunct(k, u")"))
                    skipBalanced(open, k);
                else
                    ++k;
                if (!isPunct(k, u","))
                    break;
                ++k;
            }
        }
        if (isWord(k, u"SELECT") || isWord(k, u"VALUES")) {
            select(k, sorts, top);
            return;
        }
        if (isWord(k, u"UPDATE")) {
            while (k < sig_.size() && !isWord(k, u"SET"))
                ++k;
            if (k < sig_.size())
                ++k;
            while (k < sig_.size()) {
                const size_t at = k;
                std::optional<Expr> column = columnAt(k);
                // Set COL = value meets as an assignment: DATEREG = '' becomes NULL, a number
                // column given unreadable text keeps the text, and a text column is not wrapped as
                // a number.
                if (column && isPunct(column->last + 1, u"=")) {
                    k = column->last + 2;
                    Expr value = parseExpr(k);
                    if (value.valid)
                        meet({&*column, &value}, true, true);
                }
                if (k == at || !isPunct(k, u","))
                    skipClause(k);
                if (!isPunct(k, u","))
                    break;
                ++k;
            }
        } else if (isWord(k, u"DELETE")) {
            // Delete reads nothing before Where; its condition is typed below.
            while (k < sig_.size() && !isWord(k, u"WHERE"))
                ++k;
        } else if (isWord(k, u"INSERT") || isWord(k, u"REPLACE")) {
            // Insert skips its table and column list. The rows of Values or the select are typed
            // on their own, not against the columns they fill.
            while (k < sig_.size() && !isWord(k, u"VALUES") && !isWord(k, u"SELECT"))
                ++k;
            if (isWord(k, u"SELECT")) {
                select(k, nullptr, false);
                return;
            }
            if (isWord(k, u"VALUES"))
                select(k, nullptr, false);
            return;
        }
        if (isWord(k, u"FROM"))
            tables(k);
        if (isWord(k, u"WHERE")) {
            ++k;
            condition(k);
        }
    }

    // The table list of From: the conditions of its joins, its selects.
    void tables(size_t &k)
    {
        // Passes over the table list, typing each select in parentheses and each On condition. It
        // stops at a clause word at depth zero other than On or Using, at a ")" that closes an
        // enclosing parenthesis, or at ";".
        ++k;
        int depth = 0;
        while (k < sig_.size()) {
            if (isPunct(k, u"(")) {
                if (isWord(k + 1, u"SELECT") || isWord(k + 1, u"WITH") || isWord(k + 1, u"VALUES")) {
                    const size_t open = k++;
                    statement(k, nullptr, false);
                    if (isPunct(k, u")"))
                        ++k;
                    else
                        skipBalanced(open, k);
                    continue;
                }
                ++depth;
            } else if (isPunct(k, u")")) {
                if (--depth < 0)
                    return;
            } else if (isWord(k, u"ON")) {
                ++k;
                condition(k);
                continue;
            } else if (depth == 0 && sig(k).kind == Token::Word && endsClause(sig(k)) && !isWord(k, u"USING")
                       && !isWord(k, u"ON")) {
                return;
            } else if (isPunct(k, u";")) {
                return;
            }
            ++k;
        }
    }

    void select(size_t &k, std::vector<Sort> *sorts, bool top)
    {
        // A compound select: each core is read in turn, and only the first fills sorts and names
        // the result. Order By and Limit follow the whole compound.
        bool first = true;
        while (k < sig_.size()) {
            if (isWord(k, u"VALUES")) {
                ++k;
                // The rows of Values are read as expression lists; an unclosed row is skipped to
                // its matching parenthesis.
                while (isPunct(k, u"(")) {
                    const size_t open = k++;
                    while (k < sig_.size() && !isPunct(k, u")")) {
                        const size_t at = k;
                        parseExpr(k);
                        if (k == at || !isPunct(k, u","))
                            break;
                        ++k;
                    }
                    if (isPunct(k, u")"))
                        ++k;
                    else
                        skipBalanced(open, k);
                    if (!isPunct(k, u","))
                        break;
                    ++k;
                }
            } else if (isWord(k, u"SELECT")) {
                ++k;
                selectCore(k, first ? sorts : nullptr, top && first);
            } else {
                return;
            }
            first = false;
            if (isWord(k, u"UNION") || isWord(k, u"EXCEPT") || isWord(k, u"INTERSECT")) {
                ++k;
                if (isWord(k, u"ALL"))
                    ++k;
                continue;
            }
            break;
        }
        if (isWord(k, u"ORDER") && isWord(k + 1, u"BY")) {
            k += 2;
            terms(k, true);
        }
        if (isWord(k, u"LIMIT")) {
            ++k;
            condition(k);
            if (isWord(k, u"OFFSET") || isPunct(k, u",")) {
                ++k;
                condition(k);
            }
        }
    }

    void selectCore(size_t &k, std::vector<Sort> *sorts, bool top)
    {
        if (isWord(k, u"DISTINCT") || isWord(k, u"ALL"))
            ++k;
        bool counted = true;
        std::vector<Sort> items;
        while (k < sig_.size()) {
            const size_t at = k;
            // "*" is counted only over one table, and "t.*" through its table's fields, each
            // column with an Unknown sort. Otherwise the result's column sorts are not counted.
            if (isPunct(k, u"*") || (k + 2 < sig_.size() && isPunct(k + 1, u".") && isPunct(k + 2, u"*"))) {
                const bool all = isPunct(k, u"*");
                k += all ? 1 : 3;
                const FieldDefs *fields = all ? nullptr : qualifiedFields_.value(fold(nameOf(sig(at))), nullptr);
                if (all && refs_.size() == 1)
                    fields = &refs_.front().source.fields;
                if (fields)
                    items.insert(items.end(), fields->size(), Sort::Unknown);
                else
                    counted = false;
            } else {
                const Expr e = parseExpr(k);
                bool named = false;
                // AS and the name after it are taken together, without checking the name.
                if (isWord(k, u"AS")) {
                    k += 2;
                    named = true;
                } else if (k < sig_.size() && ((sig(k).kind == Token::Word && !isKeyword(sig(k)))
                                               || sig(k).kind == Token::Quoted)) {
                    ++k;
                    named = true;
                }
                // A computed text item gets the column collation, so a result column sorts and
                // compares as the table's texts do.
                if (e.valid && e.sort == Sort::Text && !e.collated && e.form == Expr::Derived)
                    collate(e);
                // A computed column keeps the name of what was typed, not
                // of what it became (DATAREG + 30, a date literal read).
                if (e.valid && !named && top && e.form != Expr::Column && e.form != Expr::Alias) {
                    QString typed;
                    bool changed = false;
                    for (int i = sig_[e.first]; i <= sig_[e.last]; ++i) {
                        typed += tokens_[static_cast<size_t>(i)].text;
                        changed = changed || out_[static_cast<size_t>(i)] != tokens_[static_cast<size_t>(i)].text;
                    }
                    if (changed)
                        after_[static_cast<size_t>(sig_[e.last])] += QStringLiteral(" AS ") + quoteName(typed);
                }
                // A named item's sort is kept by its name, so a later Order By, Having or outer
                // select can type that name.
                if (named) {
                    const Token &alias = sig(k - 1);
                    selectSorts_.insert(fold(nameOf(alias)), e.sort);
                }
                items.push_back(e.valid ? e.sort : Sort::Unknown);
                // An item not followed by "," or a clause word is skipped to one; std::min keeps
                // the look-up inside sig_ when k is at the end.
                if (k == at || (!isPunct(k, u",") && !endsClause(sig(std::min(k, sig_.size() - 1)))))
                    skipClause(k);
            }
            if (!isPunct(k, u","))
                break;
            ++k;
        }
        if (sorts)
            *sorts = counted ? items : std::vector<Sort>{};
        if (isWord(k, u"FROM"))
            tables(k);
        if (isWord(k, u"WHERE")) {
            ++k;
            condition(k);
        }
        if (isWord(k, u"GROUP") && isWord(k + 1, u"BY")) {
            k += 2;
            terms(k, false);
        }
        if (isWord(k, u"HAVING")) {
            ++k;
            condition(k);
        }
        // A WINDOW clause is skipped, not typed.
        if (isWord(k, u"WINDOW"))
            skipClause(++k);
    }

    // The statement's expressions typed, and the sorts of its result's columns.
    void typeExpressions(TranslatedSql &result)
    {
        // Of each result column's sort only Date is passed on as a field type; every other sort
        // gives Unknown.
        size_t k = 0;
        std::vector<Sort> sorts;
        statement(k, &sorts, true);
        for (Sort s : sorts)
            result.resultTypes.push_back(s == Sort::Date ? FieldType::Date : FieldType::Unknown);
    }
    QString outText(int from, int to) const
    {
        // Joins the output of a raw token range, blanks included, as the earlier passes left it.
        QString s;
        for (int i = from; i <= to; ++i)
            s += out_[static_cast<size_t>(i)];
        return s;
    }

    void substituteGroupBy()
    {
        // Only the first Group By found at depth zero is looked at. Each term that is a single
        // name of a select item is replaced by the item's translated expression in parentheses:
        // Select Upper(X) U ... Group By U gives Group By (Upper(X)). Terms of several tokens
        // stay.
        int depth = 0;
        for (size_t k = 0; k + 1 < sig_.size(); ++k) {
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")"))
                --depth;
            if (depth != 0 || !isWord(k, u"GROUP") || !isWord(k + 1, u"BY"))
                continue;
            size_t termStart = k + 2;
            int d = 0;
            for (size_t j = termStart; j <= sig_.size(); ++j) {
                // A term ends at ",", at the next clause word, or at a ")" that closes the
                // parenthesis the Group By is in.
                const bool end = j == sig_.size()
                    || (d == 0 && (isPunct(j, u",") || isWord(j, u"HAVING") || isWord(j, u"ORDER") || isWord(j, u"LIMIT")
                                   || isWord(j, u"UNION") || isWord(j, u"EXCEPT") || isWord(j, u"INTERSECT")
                                   || isWord(j, u"WINDOW")))
                    || (d == 0 && isPunct(j, u")"));
                if (end) {
                    if (j == termStart + 1)
                        substituteTerm(termStart);
                    if (j == sig_.size() || !isPunct(j, u","))
                        return;
                    termStart = j + 1;
                    continue;
                }
                if (isPunct(j, u"("))
                    ++d;
                else if (isPunct(j, u")"))
                    --d;
            }
            return;
        }
    }

    // A live select has the rowid before the columns it names: an ORDER BY
    // term that is a column's number counts those columns, so it moves on
    // by one.
    void shiftOrderByNumbers()
    {
        // The first Order By found at depth zero: a term that is a bare whole number becomes one
        // more, so Order By 2 Desc becomes Order By 3 Desc. A number inside an expression, such as
        // 2 + 1, stays.
        int depth = 0;
        for (size_t k = 0; k + 1 < sig_.size(); ++k) {
            if (isPunct(k, u"("))
                ++depth;
            else if (isPunct(k, u")"))
                --depth;
            if (depth != 0 || !isWord(k, u"ORDER") || !isWord(k + 1, u"BY"))
                continue;
            bool termStart = true;
            for (size_t j = k + 2; j < sig_.size(); ++j) {
                if (isPunct(j, u"("))
                    ++depth;
                else if (isPunct(j, u")"))
                    --depth;
                // Limit and Offset end the Order By, so their numbers are never shifted.
                if (depth == 0 && (isWord(j, u"LIMIT") || isWord(j, u"OFFSET")))
                    return;
                const bool ends = j + 1 == sig_.size() || isPunct(j + 1, u",") || isWord(j + 1, u"ASC")
                    || isWord(j + 1, u"DESC") || isWord(j + 1, u"COLLATE") || isWord(j + 1, u"NULLS")
                    || isWord(j + 1, u"LIMIT");
                bool whole = false;
                const int number = sig(j).text.toInt(&whole);
                if (depth == 0 && termStart && ends && sig(j).kind == Token::Number && whole)
                    out_[static_cast<size_t>(sig_[j])] = QString::number(number + 1);
                termStart = depth == 0 && isPunct(j, u",");
            }
            return;
        }
    }

    void substituteTerm(size_t k)
    {
        const Token &t = sig(k);
        if (t.kind != Token::Word && t.kind != Token::Quoted)
            return;
        const QString key = fold(t.kind == Token::Quoted ? unquote(t.text) : t.text);
        const auto it = selectAliases_.constFind(key);
        if (it == selectAliases_.constEnd())
            return;
        const auto [from, to] = *it;
        // An alias of a one-token expression that is that same name (X AS X) is left, as
        // substituting would change nothing.
        if (from == to) {
            const Token &e = tokens_[static_cast<size_t>(from)];
            if ((e.kind == Token::Word || e.kind == Token::Quoted)
                && fold(e.kind == Token::Quoted ? unquote(e.text) : e.text) == key)
                return;
        }
        out_[static_cast<size_t>(sig_[k])] = u'(' + outText(from, to) + u')';
    }

    bool isSimpleSelect() const
    {
        // A live result needs one table and exactly one SELECT word. Join, Group, Distinct, a
        // compound, Having, Window and any aggregate call are each refused. Only Word tokens are
        // checked, so a quoted name does not count.
        if (refs_.size() != 1)
            return false;
        int selects = 0;
        for (size_t k = 0; k < sig_.size(); ++k) {
            const Token &t = sig(k);
            if (t.kind != Token::Word)
                continue;
            const QString u = t.text.toUpper();
            if (u == u"SELECT")
                ++selects;
            if (u == u"JOIN" || u == u"GROUP" || u == u"DISTINCT" || u == u"UNION" || u == u"EXCEPT"
                || u == u"INTERSECT" || u == u"HAVING" || u == u"WINDOW")
                return false;
            if (isAggregate(u) && isPunct(k + 1, u"("))
                return false;
        }
        return selects == 1;
    }

    // The caller's resolver, held by reference; translate keeps the Translator within the call.
    const TableResolver &resolve_;
    // The statement's tokens as the user wrote them. Passes read them but write only out_ and
    // after_.
    std::vector<Token> tokens_;
    // One role per raw token, set by findTables and addSelectItem.
    std::vector<Role> roles_;
    // One output text per raw token; passes replace, empty, prepend to or append to it, and run
    // joins them.
    std::vector<QString> out_;
    std::vector<QString> after_; // text after a token's, outside the ranges of expressions
    // Raw indices of the significant tokens, in order; checkSingleStatement may cut its tail.
    std::vector<int> sig_;
    std::vector<Ref> refs_;
    QHash<QString, QString> columns_; // folded -> as the table spells it
    QHash<QString, FieldType> columnTypes_;             // folded -> the type of the first table's column
    QHash<QString, const FieldDefs *> qualifiedFields_; // folded alias or base name -> its table's fields
    QSet<QString> aliases_;           // folded table aliases
    QHash<QString, std::pair<int, int>> selectAliases_; // folded name -> token range of its expression
    QHash<QString, Sort> selectSorts_;                  // folded name of a result column -> its sort
    int depth_ = 0;                                     // the expression readers' nesting
};

} // namespace

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto push = [&](Token::Kind kind, qsizetype from, qsizetype to) { out.push_back({kind, s.mid(from, to - from)}); };
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            push(Token::Space, start, i);
        } else if (c == u'-' && next == u'-') {
            // A -- comment runs to the newline, which becomes part of the next blank token.
            while (i < n && s[i] != u'\n')
                ++i;
            push(Token::Comment, start, i);
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                throw DbError(QStringLiteral("В тексте запроса не закрыт комментарий !"));
            i = end + 2;
            push(Token::Comment, start, i);
        } else if (c == u'"' || c == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == c) {
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            if (!closed)
                throw DbError(QStringLiteral("В тексте запроса не закрыта кавычка !"));
            push(c == u'"' ? Token::Quoted : Token::String, start, i);
        } else if (c.isDigit() || (c == u'.' && next.isDigit() && (out.empty() || out.back().kind != Token::Word))) {
            // Digits and dots run together, so 1.1.2022 written without quotes is one Number
            // token.
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            // An exponent is taken only when digits follow: 2e5 and 1.5E-3 are numbers, while in
            // 2e the e is glued on and the token becomes a word.
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            // A number glued to letters is a word (a file name such as 2024plan).
            if (i < n && isWordChar(s[i])) {
                while (i < n && isWordChar(s[i]))
                    ++i;
                push(Token::Word, start, i);
            } else {
                push(Token::Number, start, i);
            }
        } else if (isWordChar(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            push(Token::Word, start, i);
        } else {
            // Only these pairs make one token; any other character stands alone, so "->" gives "-"
            // and ">".
            static const QStringList pairs = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                              QStringLiteral("!="), QStringLiteral("||"), QStringLiteral("==")};
            const QString two = s.mid(i, 2);
            i += pairs.contains(two) ? 2 : 1;
            push(Token::Punct, start, i);
        }
    }
    return out;
}

// Each call builds a Translator of its own, so calls share no state.
TranslatedSql translate(const QString &sql, const TableResolver &resolve, bool wantLive)
{
    Translator t(sql, resolve);
    return t.run(wantLive);
}

} // namespace platform::db::sql
