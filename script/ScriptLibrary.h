#pragma once
// The script engine's context: what every script of one host shares and a
// host reaches by name.
// - The language registry: language name (matched ignoring case) → the XML
//   text of its grammar, in the order registered. A host registers the four
//   built-in languages at its start (RegisterBuiltInLanguages,
//   script/Languages.h); AddLanguage
//   replaces the grammar of a name already registered. The parser reads each
//   grammar into its tree once and keeps it here until a grammar changes.
// - The module list: the binding modules every script of the library gets
//   from AddRTTI, in the order of their slots (the engine's own:
//   RegisterCoreModules, script/Script.h).
// - The engine's 17 messages: writable texts, the built-in English ones
//   until a host puts its own in their place (the XML report library does at
//   its start); whoever raises one reads it then.
//
// The program's services make the program's library at start-up and end it
// at exit; a tool or a test makes its own. A script keeps the library it was
// made with (TfsScript(library)), and the local scripts of its procedures
// share it; nothing reaches a library but through what was handed it. A new
// library is empty (no language, no module) with the built-in messages.
//
// Registering is done at start, before scripts are compiled; the parsed
// grammars are guarded, so that scripts of one library may compile on
// several threads.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace script {

class TfsScript;
class TfsRTTIModule;
struct ParsedGrammar;

// Makes a binding module for a script (script/Script.h).
using TfsModuleFactory = TfsRTTIModule *(*)(TfsScript *script);

// Where a binding module stands in the module list. A module registers the
// classes of the modules before it as its ancestors (a class entry takes
// its ancestor's default property only when the ancestor is registered),
// so the order is fixed whatever the order of the start-up calls: the
// system library, the base classes, the common dialogs, graphics, controls
// and forms, the report classes.
enum class TfsModuleSlot : int { System = 1, BaseClasses, Dialogs, Graphics, Forms, ReportClasses };

// The messages, with their built-in texts. Those ending in ": " are followed
// by a name in single quotes.
struct ScriptMessages {
    QString SLangNotFound = QStringLiteral("Language '%s' not found");
    QString SInvalidLanguage = QStringLiteral("Invalid language definition");
    QString SIdRedeclared = QStringLiteral("Identifier redeclared: ");
    QString SUnknownType = QStringLiteral("Unknown type: ");
    QString SIncompatibleTypes = QStringLiteral("Incompatible types");
    QString SIdUndeclared = QStringLiteral("Undeclared identifier: ");
    QString SClassRequired = QStringLiteral("Class type required");
    QString SIndexRequired = QStringLiteral("Index required");
    QString SStringError = QStringLiteral("Strings doesn't have properties or methods");
    QString SClassError = QStringLiteral("Class %s does not have a default property");
    QString SArrayRequired = QStringLiteral("Array type required");
    QString SVarRequired = QStringLiteral("Variable required");
    QString SNotEnoughParams = QStringLiteral("Not enough actual parameters");
    QString STooManyParams = QStringLiteral("Too many actual parameters");
    QString SLeftCantAssigned = QStringLiteral("Left side cannot be assigned to");
    QString SForError = QStringLiteral("For loop variable must be numeric variable");
    QString SEventError = QStringLiteral("Event handler must be a procedure");

    bool operator==(const ScriptMessages &) const = default;
};

class ScriptLibrary {
public:
    ScriptLibrary();
    ~ScriptLibrary();
    ScriptLibrary(const ScriptLibrary &) = delete;
    ScriptLibrary &operator=(const ScriptLibrary &) = delete;

    // ---- the language registry
    // Registers or replaces a language; parsers made afterwards use the new
    // grammar.
    void AddLanguage(const QString &name, const QByteArray &grammar);
    // The grammar registered under the name; raises ScriptError with
    // SLangNotFound when there is none.
    QByteArray GetLanguageGrammar(const QString &name) const;
    // The names, in the order registered.
    QStringList LanguageNames() const;

    // ---- the module list
    // Puts the module after every module of its slot or an earlier one; a
    // factory registered already stays where it is. A module library calls
    // it once at start, before scripts are made:
    //   library.RegisterRTTIModule(script::TfsModuleSlot::Forms,
    //       [](script::TfsScript *s) -> script::TfsRTTIModule * { return new FormsModule(s); });
    void RegisterRTTIModule(TfsModuleSlot slot, TfsModuleFactory make);
    // The modules every script of the library gets from AddRTTI, in order.
    const std::vector<TfsModuleFactory> &RTTIModules() const { return modules_; }

    // ---- the messages
    ScriptMessages Messages;

    // ---- for the parser
    // The grammar of the language read into the parser's tree, made by
    // `parse` from the grammar text on first use and kept until a grammar is
    // registered or replaced.
    std::shared_ptr<const ParsedGrammar>
    ParsedGrammarOf(const QString &language,
                    std::shared_ptr<const ParsedGrammar> (*parse)(const QByteArray &grammar));

private:
    std::vector<std::pair<QString, QByteArray>> languages_;
    std::vector<TfsModuleFactory> modules_;
    // The slot of each module, index for index.
    std::vector<int> slots_;
    std::mutex grammarsLock_;
    // By language name in lower case.
    QHash<QString, std::shared_ptr<const ParsedGrammar>> grammars_;
};

} // namespace script
