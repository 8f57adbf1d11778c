#pragma once
// The engine's own binding modules made for one script (registered in its
// library).

#include "platform/TextCodec.h"
#include "platform/classlib/Classes.h"
#include "script/Languages.h"
#include "script/Script.h"

#include <QProcess>
#include <QStringList>

#include <exception>

namespace scripttest {

inline void addCoreModules(script::TfsScript &s)
{
    script::RegisterCoreModules(s.Library());
    s.AddRTTI();
}

// A script with the engine's modules and a Print procedure that collects
// what it prints.
struct PrintingScript {
    // Its own script library: the four languages and the modules asked for.
    script::ScriptLibrary library;
    script::TfsScript script{library};
    QStringList out;

    // The modules are the engine's own unless others are asked for.
    explicit PrintingScript(void (*addModules)(script::TfsScript &) = addCoreModules)
    {
        script::RegisterBuiltInLanguages(library);
        addModules(script);
        script.OwnerTag = 1;
        script.AddMethod("procedure Print(Value: Variant)",
                         [this](platform::classlib::TObject *, const platform::classlib::ClassInfo *,
                                const QByteArray &, script::TfsMethodHelper &m) {
                             out << m.GetParam(0).toString();
                             return platform::Variant();
                         });
        script.OwnerTag = 0;
    }

    // The printed lines joined by `separator`, the compile error, or
    // "error: " and what the run raised after the lines printed before it.
    QString run(const QString &text, QChar separator = u'|')
    {
        out.clear();
        script.Clear();
        script.Lines.SetText(text);
        if (!script.Compile())
            return platform::fromCp1251(script.ErrorPosition + ": " + script.ErrorMessage);
        try {
            script.Execute();
        } catch (const std::exception &e) {
            out << QStringLiteral("error: ") + QString::fromUtf8(e.what());
        }
        return out.join(separator);
    }
};

// The lines another program (g++'s, node) prints, trimmed, or what went
// wrong.
inline QString runProgram(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The lines a script of the language prints, one a Print.
inline QString runInLanguage(const char *language, const QString &text)
{
    PrintingScript s;
    s.script.SyntaxType = QString::fromLatin1(language);
    return s.run(text, u'\n');
}

} // namespace scripttest
