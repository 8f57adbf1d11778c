#pragma once
// The parser's second stage: the intermediate program (script/ILParser.h)
// becomes the script's runtime objects: variables, constants, procedures
// with their local scripts, statements appended to the main statement,
// expression trees and designators. Names are resolved through the script
// chain, type aliases through the program's and the grammar's `types`, and
// types, argument counts and assignability are checked; the first problem is
// a ScriptError with one of the engine's messages, at the position of the
// element being built.
//
// The same designator builder also runs at execution time, without a
// grammar, for designators that could only be resolved once a value was
// known (members of Variant values); it then only looks things up.

#include "script/ILParser.h"
#include "script/Variables.h"

#include <QByteArrayList>
#include <QHash>

namespace script {

class TfsExpression;
class TfsStatement;
class TfsXMLItem;

enum class DesignatorMode { Normal, Create, Free };

class TfsBuilder {
public:
    // For the designators left to run time: no grammar, declared names only.
    explicit TfsBuilder(TfsScript &program);
    // For a parsed program: its grammar's types, its lexer's text (the
    // expressions' source texts) and the units' own texts.
    TfsBuilder(TfsScript &program, TfsILParser &parser);

    // The whole program; errors go to the script.
    void Build(TfsXMLItem *root);
    // The builder walks a program recursively: an intermediate program (a
    // unit's, which a host hands over as text) nesting deeper than this is
    // refused as "Invalid file format"; one the stack has no room for as
    // "Слишком глубокая вложенность".
    static constexpr int kMaxDepth = 5000;
    TfsDesignator *BuildDesignator(TfsXMLItem *element, TfsScript *script, DesignatorMode mode);

    // The position of the element last started ("line:col").
    QByteArray ErrorPos;
    // How the operators of the program being built bind (its grammar's
    // "priorities" setting; the units take the program's).
    OperatorOrder Order = OperatorOrder::Pascal;
    QByteArray UnitName;

private:
    struct WithEntry {
        QByteArray name;
        TfsCustomVariable *variable;
    };

    void buildProgram(TfsXMLItem *element, TfsScript *script);
    void declareRoutines(TfsXMLItem *element, TfsScript *script);
    void declareProcedure(TfsXMLItem *element, TfsScript *script);
    void declareFunction(TfsXMLItem *element, TfsScript *script);
    void buildParameters(TfsXMLItem *element, class TfsProcVariable *proc);
    void buildParameterGroup(TfsXMLItem *element, TfsProcVariable *proc, bool varParams);
    void buildProcedureBody(TfsXMLItem *element, TfsScript *script, const QByteArray &name);

    void buildStatementList(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void buildStatement(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void append(TfsStatement *list, TfsStatement *statement, TfsScript *script);
    void buildAssignment(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void buildCall(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void buildIf(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void buildCase(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void buildForLoop(TfsXMLItem *element, TfsScript *script, TfsStatement *list, bool basic);
    void buildCppFor(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void buildWhile(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void buildRepeat(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void buildTry(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void buildReturn(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void buildWith(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void buildUses(TfsXMLItem *element, TfsScript *script);
    void buildVar(TfsXMLItem *element, TfsScript *script, TfsStatement *list);
    void buildConst(TfsXMLItem *element, TfsScript *script);

    // What a declaration element (var, or a parameter group) holds, found
    // once for all its names: a list of thousands of names is built in
    // time linear in its length.
    struct Declaration {
        // The type child (-1: none) and whether it follows the names.
        int typeIndex = -1;
        bool typeFollows = false;
        // The array and init children, in order.
        std::vector<int> extras;
        // Per child, the next ident child after it (the child count: none).
        std::vector<int> nextIdent;
    };
    static Declaration declarationOf(TfsXMLItem *element);
    // The variable of the name of the ident child `own`.
    TfsCustomVariable *makeVariable(TfsXMLItem *element, const Declaration &declaration, int own,
                                    TfsScript *script, bool byRef, bool isParam, TfsStatement *list,
                                    const QByteArray &name);
    TfsExpression *buildExpression(TfsXMLItem *element, TfsScript *script);
    void pushExpression(TfsXMLItem *element, TfsScript *script, TfsExpression *expr);
    TfsSetExpression *buildSet(TfsXMLItem *element, TfsScript *script);
    bool resolveInWith(TfsXMLItem *dsgn, TfsScript *script, const QByteArray &name, TfsDesignator *designator,
                       TfsDesignatorItem *item);
    void checkArguments(TfsDesignator *designator, TfsScript *script);
    // The elements from child k of a designator on, after an automation value.
    void buildAutomationChain(TfsXMLItem *element, int k, TfsDesignator *designator, TfsScript *script);
    QByteArray sourceText(TfsXMLItem *element);

    void ensureNotDeclared(TfsScript *script, const QByteArray &name);
    TfsCustomVariable *lookUpVariable(TfsScript *script, const QByteArray &name);
    TfsClassVariable *classOrUnknownType(const QByteArray &name);
    int typeCodeOfTypeName(QByteArray &name);
    void ensureCompatible(TfsCustomVariable *target, TfsCustomVariable *source);
    // target op= source takes what target := target op source takes.
    void ensureCompoundCompatible(TfsCustomVariable *target, const QByteArray &op, TfsCustomVariable *source);
    [[noreturn]] void fail(const QString &message);
    void at(TfsXMLItem *element);
    // At each level of the walk (a statement, an expression, a bracket):
    // "Слишком глубокая вложенность" where the thread's stack has no more
    // room (platform/StackRoom.h), whatever depth the count allows.
    void checkStackRoom();

    TfsScript &program_;
    // The library's messages (read when a problem is met).
    const ScriptMessages &msg_;
    const TfsXMLItem *grammarTypes_ = nullptr;
    TfsXMLItem *currentProgram_ = nullptr;
    bool needDeclared_ = true;
    QByteArray expressionExpected_ = "Expression expected";
    // Cutting the expressions' source texts: the main text's lexer, and a
    // lexer per unit text.
    TfsParser *lexer_ = nullptr;
    const QHash<QByteArray, QByteArray> *unitTexts_ = nullptr;
    QHash<QByteArray, std::shared_ptr<TfsParser>> unitLexers_;
    std::vector<WithEntry> withList_;
};

} // namespace script
