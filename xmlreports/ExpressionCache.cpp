/*
 * Compiles each report expression once, as a wrapper function in a private script, and calls the
 * stored function on later requests. Calc first looks the text up as asked. It then tries a key
 * that folds letter case outside string literals when the language ignores case. On a miss it
 * builds a function named fr3f plus the number of stored functions, compiles the private script,
 * and records the function under both keys. SetScriptLanguage reads the language's case rule,
 * quote characters and operator order, and empties both tables. run calls a function with the main
 * script's IsMainProgram flag held false.
 */
#include "xmlreports/ExpressionCache.h"

#include "platform/TextCodec.h"
#include "script/Builder.h"
#include "script/ILParser.h"
#include "script/Languages.h"
#include "xmlreports/Resources.h"

namespace xmlreports {

TfrxExpressionCache::TfrxExpressionCache(script::TfsScript *mainScript, const TfrxResources *texts)
    : main_(mainScript), texts_(texts), own_(std::make_unique<script::TfsScript>(mainScript->Library()))
{
    own_->ExtendedChars = true;
}

TfrxExpressionCache::~TfrxExpressionCache() = default;

void TfrxExpressionCache::Clear()
{
    // Both tables hold pointers to functions in the private script, so they are emptied together
    // with it.
    functions_.clear();
    exact_.clear();
    own_->Clear();
}

void TfrxExpressionCache::SetScriptLanguage(const QString &language)
{
    // Asking for the current language again, in any letter case, keeps the compiled functions.
    // While no language is recorded, even an empty name goes on to reset the rules.
    if (language.compare(language_, Qt::CaseInsensitive) == 0 && !language_.isEmpty())
        return;
    language_ = language;
    // The language's own word on letter case, string quotes and the truth
    // of a condition, from its grammar; an unknown language compares as the
    // default one does.
    caseSensitive_ = false;
    quotes_ = "'";
    order_ = script::OperatorOrder::Pascal;
    // A throwaway script and parser read the grammar. If selecting the language or reading it
    // throws, the defaults set just above stay.
    try {
        script::TfsScript probe(main_->Library());
        script::TfsILParser parser(main_->Library(), probe);
        parser.SelectLanguage(language);
        caseSensitive_ = parser.Lexer().CaseSensitive;
        quotes_ = parser.Lexer().StringQuotes;
        order_ = script::TfsBuilder(probe, parser).Order;
    } catch (const std::exception &) {
    }
    // Functions compiled for another language's rules are not reused.
    Clear();
}

QString TfrxExpressionCache::key(const QString &expression) const
{
    // Example with quote "'" and case ignored: <a> + 'Yes' becomes <A> + 'Yes'. An ASCII quote
    // character stops folding until the same character comes again. Lower-case ASCII letters
    // outside a literal lose 32. Other non-ASCII characters are upper-cased through QChar.
    if (caseSensitive_)
        return expression;
    QString k = expression;
    char16_t quote = 0;
    for (QChar &c : k) {
        const char16_t u = c.unicode();
        if (quote) {
            if (u == quote)
                quote = 0;
            continue;
        }
        if (u < 128) {
            if (quotes_.contains(char(u)))
                quote = u;
            else if (u >= u'a' && u <= u'z')
                c = QChar(char16_t(u - 32));
        } else {
            c = c.toUpper();
        }
    }
    return k;
}

Variant TfrxExpressionCache::Calc(const QString &expression, QString &errorText, script::TfsScript *context)
{
    errorText.clear();
    // The parent is set on every call, so one stored function runs against whichever script asks
    // this time.
    own_->ParentScript = context ? context : main_;
    // The text as it was asked before finds its function without folding.
    auto exact = exact_.constFind(expression);
    if (exact != exact_.cend())
        return run(exact.value());
    const QString k = key(expression);
    auto it = functions_.constFind(k);
    if (it == functions_.cend()) {
        // The name comes from the table size, so the fourth stored expression gets fr3f3. A failed
        // compilation stores nothing, and the next attempt uses the same name.
        const QString name = QStringLiteral("fr3f") + QString::number(functions_.size());
        QString program;
        // For any other language the program stays null and the script's lines are left as they
        // were.
        if (language_.compare(QLatin1String("PascalScript"), Qt::CaseInsensitive) == 0)
            program = QStringLiteral("function ") + name + QStringLiteral(": Variant; begin Result := ") + expression +
                      QStringLiteral(" end; begin end.");
        else if (language_.compare(QLatin1String("D++Eviviz"), Qt::CaseInsensitive) == 0)
            program = QStringLiteral("Variant ") + name + QStringLiteral("() { return ") + expression +
                      QStringLiteral("; } {}");
        else if (language_.compare(QLatin1String("ZoridEdodud"), Qt::CaseInsensitive) == 0)
            program = QStringLiteral("function ") + name + QStringLiteral("\r\nreturn ") + expression +
                      QStringLiteral("\r\nend function");
        else if (language_.compare(QLatin1String("JScript"), Qt::CaseInsensitive) == 0)
            program = QStringLiteral("function ") + name + QStringLiteral("() { return ") + expression +
                      QStringLiteral("; }");
        own_->SyntaxType = language_;
        if (!program.isNull())
            own_->Lines.SetText(program);
        // Counts attempts, the failed ones included.
        ++compilations_;
        bool compiled = false;
        QString message;
        try {
            compiled = own_->Compile();
            message = platform::fromCp1251(own_->ErrorMessage);
        } catch (const std::exception &e) {
            // A language nobody registered.
            message = QString::fromUtf8(e.what());
        }
        // The function is looked up only after a successful compile.
        script::TfsCustomVariable *function =
            compiled ? own_->FindLocal(platform::toCp1251(name)) : nullptr;
        if (!function) {
            // Another language's text is not replaced: without its function
            // the expression is an error, never a call of nothing.
            if (compiled)
                message = main_->Library().Messages.SIdUndeclared + u'\'' + name + u'\'';
            const QString caption = QStringLiteral("clExprError");
            errorText = (texts_ ? texts_->Get(caption) : caption) + QStringLiteral(" '") + expression +
                        QStringLiteral("': ") + message;
            return Variant::null();
        }
        // Stored under the folded key, so a text differing only in letter case outside literals
        // reaches this function.
        it = functions_.insert(k, function);
    }
    // Also stored under the exact text, so the next identical request skips folding.
    exact_.insert(expression, it.value());
    return run(it.value());
}

Variant TfrxExpressionCache::run(script::TfsCustomVariable *function)
{
    // While the wrapper runs, the main script does not record it as the
    // running procedure: the procedure that asked stays the recorded one.
    script::TfsScript *main = main_;
    // Restore's destructor puts the flag back even when GetValue throws.
    const bool wasMain = main && main->IsMainProgram;
    if (main)
        main->IsMainProgram = false;
    struct Restore {
        script::TfsScript *main;
        bool wasMain;
        ~Restore()
        {
            if (main)
                main->IsMainProgram = wasMain;
        }
    } restore{main, wasMain};
    return function->GetValue();
}

} // namespace xmlreports
