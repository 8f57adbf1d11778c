/*
 * Connects the script interpreter to one report library: reads and function calls are passed to
 * that library's parser handlers, and assignments go through the library's variables and the
 * current build state's script host.
 */
#include "reports/model/ReportScript.h"

#include "reports/model/ReportLibrary.h"

namespace reports {

void ReportScriptInterpreter::GetValue(const QString &name, Variant &value)
{
    // With no handler installed, value is left as the caller passed it.
    if (const GetValueHandler &handler = library_.ReportParser.OnGetValue)
        handler(name, value);
}

void ReportScriptInterpreter::DoFunction(const QString &name, const QString &p1, const QString &p2,
                                         const QString &p3, Variant &value)
{
    if (const FunctionHandler &handler = library_.ReportParser.OnFunction)
        handler(name, p1, p2, p3, value);
}

void ReportScriptInterpreter::SetValue(const QString &name, const Variant &value)
{
    ReportLibrary &lib = library_;
    if (const int at = lib.ReportVariables.IndexOf(name); at >= 0) {
        lib.ReportVariables.SetValueAt(at, value);
        return;
    }
    // The host is looked up on each assignment because the report being built installs it in the
    // build state.
    ScriptHost *host = lib.State.CurrentScriptHost;
    if (host && host->SetDictionaryVariable(name, value))
        return;
    // With no host, MODALRESULT, CURY and PROGRESS are still taken: the value is dropped instead
    // of becoming a report variable.
    if (name.compare(u"MODALRESULT", Qt::CaseInsensitive) == 0) {
        if (host)
            host->SetModalResult(value.toInt());
        return;
    }
    if (name.compare(u"CURY", Qt::CaseInsensitive) == 0) {
        if (host)
            host->SetCurY(value.toInt());
        return;
    }
    if (name.compare(u"PROGRESS", Qt::CaseInsensitive) == 0) {
        if (host)
            host->ShowProgress(valueText(value));
        return;
    }
    if (host && host->SetObjectProperty(name, value))
        return;
    lib.ReportVariables.SetVariable(name, value);
}

} // namespace reports
