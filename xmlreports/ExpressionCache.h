#pragma once
// Report expressions compiled once: each new expression text becomes a
// wrapper function "fr3f<N>" (in the report's script language) in a script
// of the cache's own, whose parent is the script asking, so the expression
// sees the report's names and those of the procedure running. Functions of
// earlier expressions stay; the report empties the cache before each run.
//
// The key of an expression folds letter case outside string literals when
// the language ignores case, so "<A> + 1" and "<a> + 1" share a function
// while 'Yes' and 'YES' do not; in a case-sensitive language the text is
// the key as it stands.

#include "platform/Variant.h"
#include "script/Expressions.h"
#include "script/Script.h"

#include <QHash>
#include <QString>

#include <memory>

namespace xmlreports {

using platform::Variant;

class TfrxResources;

class TfrxExpressionCache {
public:
    // The error text begins with the text of "clExprError" of the given
    // texts (the key itself without).
    explicit TfrxExpressionCache(script::TfsScript *mainScript, const TfrxResources *texts = nullptr);
    ~TfrxExpressionCache();

    // Forgets the expressions and the own script's items.
    void Clear();
    const QString &ScriptLanguage() const { return language_; }
    void SetScriptLanguage(const QString &language);

    // The value of the expression in the context script (the main script
    // when none). On a compile error the error text is set ("clExprError"
    // text, the quoted expression and the compiler's message) and the value
    // is Null.
    Variant Calc(const QString &expression, QString &errorText, script::TfsScript *context = nullptr);

    // How many expressions were compiled since the cache was made.
    int Compilations() const { return compilations_; }

    // Whether a value is true as a condition of the language (IIF's).
    bool IsTrue(const Variant &condition) const { return script::ConditionTrue(order_, condition); }

private:
    QString key(const QString &expression) const;
    Variant run(script::TfsCustomVariable *function);

    script::TfsScript *main_;
    const TfrxResources *texts_;
    std::unique_ptr<script::TfsScript> own_;
    QString language_ = QStringLiteral("PascalScript");
    bool caseSensitive_ = false;
    QByteArray quotes_ = "'";
    script::OperatorOrder order_ = script::OperatorOrder::Pascal;
    QHash<QString, script::TfsCustomVariable *> functions_; // by key
    QHash<QString, script::TfsCustomVariable *> exact_;     // by the text as asked
    int compilations_ = 0;
};

} // namespace xmlreports
