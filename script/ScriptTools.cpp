/*
 * Turns lexer tokens, "line:col" texts and routine headings into values and declarations, and
 * Format values into platform arguments. ParseMethodDeclaration walks a heading with a TfsParser.
 * It hands defaults to ParseLiteral and types to TypeCodeOfName; both consult the optional
 * FindName callback for names the script knows. The class helpers go through TfsScript's AddClass
 * and FindClass.
 */
#include "script/ScriptTools.h"

#include "platform/Environment.h"
#include "platform/NumberFormat.h"
#include "platform/TextCodec.h"
#include "script/AnsiText.h"
#include "script/Lexer.h"
#include "script/Script.h"

namespace script {

using platform::Variant;

Variant ParseLiteral(const QByteArray &text)
{
    if (text.isEmpty())
        return Variant::null();
    // Cuts only the first and last byte and decodes the rest as CP1251: "'abc'" gives "abc", and
    // doubled inner quotes stay as they are.
    if (text.startsWith('\''))
        return Variant(platform::fromCp1251(text.mid(1, text.size() - 2)));
    qint64 value = 0;
    if (parseInteger(text, value)) {
        // 2147483647 stays a 32-bit integer; 2147483648 becomes an Int64.
        if (Variant::fitsInt32(value))
            return Variant(static_cast<int>(value));
        return Variant(value);
    }
    // strToFloat reads the regional separator, so the first dot is swapped for it: with ',' the
    // text "1.5" becomes "1,5".
    QString number = platform::fromCp1251(text);
    const QChar separator = platform::decimalSeparator();
    if (separator != u'.') {
        if (const qsizetype dot = number.indexOf(u'.'); dot >= 0)
            number[dot] = separator;
    }
    return Variant(platform::strToFloat(number));
}

namespace {

int toInteger(const QByteArray &text)
{
    qint64 value = 0;
    // A value beyond the 32-bit range raises the same ConvertError as a text that is no number.
    if (!parseInteger(text, value) || !Variant::fitsInt32(value))
        throw platform::ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(platform::fromCp1251(text)));
    return static_cast<int>(value);
}

} // namespace

QPoint ParsePositionText(const QByteArray &text)
{
    if (text.isEmpty())
        return {0, 0};
    const qsizetype colon = text.indexOf(':');
    const QByteArray line = colon < 0 ? text : text.left(colon);
    // At most 255 bytes after the colon are taken as the column.
    const QByteArray column = colon < 0 ? QByteArray() : text.mid(colon + 1, 255);
    // The line comes second: "12:5" gives (5, 12).
    return {toInteger(column), toInteger(line)};
}

int TypeCodeOfName(const QByteArray &typeName, const FindName &find)
{
    if (find)
        if (const auto found = find(typeName))
            return found->TypeCode;
    // Also 5 when there is no callback, and for a procedure's empty type name.
    return 5;
}

MethodDeclaration ParseMethodDeclaration(const QByteArray &text, const FindName &find)
{
    TfsParser lexer;
    lexer.LoadSource(text);
    MethodDeclaration m;
    QByteArray kind = lexer.ReadWord();
    // The five bytes of "macro" are cut from the first word, so "macroprocedure" is then read as
    // "procedure".
    if (ansiLowerCase(kind).startsWith("macro")) {
        m.IsMacro = true;
        kind.remove(0, 5);
    }
    m.Name = lexer.ReadWord();
    if (ansiSameText(kind, "function")) {
        TfsParser result;
        result.LoadSource(text);
        // The result type is the word after the heading's last colon; a second parser reads it so
        // the main one stays just after the name.
        result.MoveTo(static_cast<int>(text.lastIndexOf(':')) + 2);
        m.TypeName = result.ReadWord();
    }
    m.TypeCode = TypeCodeOfName(m.TypeName, find);

    lexer.SkipBlanks();
    // A heading without "(" has no parameters.
    if (lexer.ReadPunctuation() != "(")
        return m;
    for (;;) {
        QByteArrayList names;
        bool byReference = false;
        QByteArray punctuation;
        // Names up to the ":" of their type.
        for (;;) {
            const QByteArray word = lexer.ReadWord();
            if (ansiSameText(word, "var")) {
                byReference = true;
                continue;
            }
            if (ansiSameText(word, "const"))
                continue;
            if (!word.isEmpty())
                names << word;
            lexer.SkipBlanks();
            punctuation = lexer.ReadPunctuation();
            // A comma goes on to the next name of the group; anything else ends the group's names.
            if (punctuation != ",")
                break;
        }
        if (punctuation != ":") // ")" ends the list; a group without a type is dropped
            return m;
        const QByteArray typeName = lexer.ReadWord();
        Variant defaultValue = Variant::null();
        lexer.SkipBlanks();
        // The position is kept so that the lexer can rewind when no "=" follows the type.
        const int beforeDefault = lexer.Position();
        if (lexer.ReadPunctuation() == "=") {
            // Tries a number, then a string, then "-" and a number: "= -1" gives "-1", then the
            // integer -1. A lone "-" is rewound.
            QByteArray literal = lexer.ReadNumberLiteral();
            if (literal.isEmpty())
                literal = lexer.ReadStringLiteral();
            if (literal.isEmpty()) {
                lexer.SkipBlanks();
                const int minus = lexer.Position();
                if (lexer.ReadPunctuation() == "-") {
                    literal = lexer.ReadNumberLiteral();
                    if (literal.isEmpty())
                        lexer.MoveTo(minus);
                    else
                        literal.prepend('-');
                } else {
                    lexer.MoveTo(minus);
                }
            }
            if (!literal.isEmpty()) {
                defaultValue = ParseLiteral(literal);
            } else if (const QByteArray word = lexer.ReadWord(); find && !word.isEmpty()) {
                if (const auto found = find(word))
                    defaultValue = found->Value;
            }
        } else {
            lexer.MoveTo(beforeDefault);
        }
        for (qsizetype i = 0; i < names.size(); ++i) {
            ParamDeclaration p;
            p.Name = names[i];
            p.TypeName = typeName;
            p.TypeCode = TypeCodeOfName(typeName, find);
            p.IsVarParam = byReference;
            // "A, B: Integer = 0" makes only B optional with 0; A stays required.
            if (i == names.size() - 1) {
                p.DefValue = defaultValue;
                // A default whose value is null leaves the parameter required.
                p.IsOptional = !defaultValue.isNull();
            }
            m.Params.push_back(std::move(p));
        }
        lexer.SkipBlanks();
        // ";" goes on to the next group; ")" or anything else ends the list.
        if (lexer.ReadPunctuation() != ";")
            return m;
    }
}

std::vector<platform::FormatArg> VariantArrayToArguments(std::span<const Variant> values)
{
    using platform::VarType;
    std::vector<platform::FormatArg> args;
    args.reserve(values.size());
    for (const Variant &v : values) {
        switch (v.type()) {
        // Every integer kind: DecodeDate's parts are words, nil is a byte.
        case VarType::Integer:
        case VarType::Smallint:
        case VarType::Byte:
        case VarType::Word: args.emplace_back(static_cast<int>(v.rawInteger())); break;
        case VarType::Int64: args.emplace_back(static_cast<qint64>(v.rawInteger())); break;
        case VarType::Double:
        case VarType::Single:
        case VarType::Date: args.emplace_back(v.rawDouble()); break;
        // Currency is held scaled by 10000: a raw 15000 is passed as 1.5.
        case VarType::Currency: args.emplace_back(static_cast<double>(v.rawCurrency()) / 10000.0); break;
        // Whole: a text is not cut to a short string's 255 characters.
        case VarType::String:
        case VarType::OleStr: args.emplace_back(v.rawString()); break;
        case VarType::Boolean: args.emplace_back(v.rawInteger() != 0); break;
        default: args.emplace_back(0); break;
        }
    }
    return args;
}

TfsClassVariable *AddOrFindClass(TfsScript &script, const platform::classlib::ClassInfo &info,
                                 const QByteArray &ancestor)
{
    // AddClass gives null when the name is taken; FindClass then gives the existing entry, or null
    // when that entry is no class.
    if (TfsClassVariable *entry = script.AddClass(info, ancestor))
        return entry;
    return script.FindClass(info.name());
}

TfsClassVariable *AddOrFindClassOrThrow(TfsScript &script, const platform::classlib::ClassInfo &info,
                                        const QByteArray &ancestor)
{
    if (TfsClassVariable *entry = AddOrFindClass(script, info, ancestor))
        return entry;
    throw ScriptError(QStringLiteral("Имя класса %1 уже занято").arg(info.className()));
}

platform::Variant HandleOf(const platform::classlib::TObject *object)
{
    // No object maps to handle 0, which a script sees as nil.
    return platform::Variant(object ? object->handle() : 0);
}

} // namespace script
