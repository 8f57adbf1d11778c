/*
 * Turns the parser's XML tree into the script's statements, variables, routines, expressions and
 * designators. Build is the entry point: every error raised while building is caught there and
 * stored in the script as a message, position and unit, not passed on. Each program element first
 * has its routines declared, then its statements built, so a call may come before the routine's
 * body. The build methods recurse through statements and expressions and share state: ErrorPos
 * (set by at), UnitName, withList_ and currentProgram_. The last three are saved and restored
 * around nested units, programs and with statements.
 */
#include "script/Builder.h"

#include "platform/StackRoom.h"
#include "platform/TextCodec.h"
#include "script/AnsiText.h"
#include "script/AutomationCalls.h"
#include "script/ScriptLibrary.h"
#include "script/Script.h"
#include "script/ScriptTools.h"
#include "script/Statements.h"
#include "script/XmlDocument.h"

#include <algorithm>

namespace script {

namespace classlib = platform::classlib;

namespace {

// Element names are compared after ANSI lower-casing, so the tree's tag case does not matter.
QByteArray lower(const QByteArray &name)
{
    return ansiLowerCase(name);
}

// Decodes the name from CP1251 and wraps it in single quotes for messages, so abc becomes 'abc'.
QString quoted(const QByteArray &name)
{
    return '\'' + platform::fromCp1251(name) + '\'';
}

QByteArray textOf(const TfsXMLItem *item)
{
    return item->Prop("text");
}

} // namespace

TfsBuilder::TfsBuilder(TfsScript &program) : program_(program), msg_(program.Library().Messages) {}

// Reads three grammar settings when present: the type aliases, the operator priorities that set
// Order, and the err2 text that replaces expressionExpected_. An empty err2 text leaves the
// existing message in place.
TfsBuilder::TfsBuilder(TfsScript &program, TfsILParser &parser)
    : program_(program), msg_(program.Library().Messages)
{
    if (const TfsXMLItem *g = parser.GrammarRoot()) {
        if (const int t = g->Find("types"); t >= 0)
            grammarTypes_ = g->Items(t);
        if (const int p = g->Find("parser"); p >= 0) {
            const TfsXMLItem *settings = g->Items(p);
            if (const int o = settings->Find("priorities"); o >= 0)
                Order = OperatorOrderOf(ansiLowerCase(settings->Items(o)->Prop("text")));
            if (const int e = settings->Find("errors"); e >= 0)
                if (const int m = settings->Items(e)->Find("err2"); m >= 0)
                    if (const QByteArray text = settings->Items(e)->Items(m)->Prop("text"); !text.isEmpty())
                        expressionExpected_ = text;
        }
    }
    // needDeclared_ decides in lookUpVariable whether an unknown name fails or becomes a
    // program-wide Variant.
    needDeclared_ = parser.NeedDeclaredVariables();
    lexer_ = &parser.Lexer();
    // The unit texts are kept so that sourceText can make a lexer for a unit only when one of its
    // expressions needs it.
    unitTexts_ = &parser.UnitTexts;
}

void TfsBuilder::Build(TfsXMLItem *root)
{
    // State from an earlier build is cleared, so a with variable or unit name cannot leak into
    // this one.
    withList_.clear();
    program_.ErrorUnit.clear();
    UnitName.clear();
    try {
        buildProgram(root, &program_);
        // The error position is cleared only when the whole program built without an exception.
        program_.ErrorPosition.clear();
    } catch (const std::exception &e) {
        // What was built before stays in the script.
        program_.ErrorMessage = platform::toCp1251(dynamic_cast<const std::bad_alloc *>(&e)
                                                       ? OutOfMemoryError().message()
                                                       : QString::fromUtf8(e.what()));
        // An exception with an empty message still leaves a non-empty error text.
        if (program_.ErrorMessage.isEmpty())
            program_.ErrorMessage = "Error";
        program_.ErrorPosition = ErrorPos;
        program_.ErrorUnit = UnitName;
    }
}

void TfsBuilder::at(TfsXMLItem *element)
{
    // Every later fail reports the position stored here, so callers call at on the element they
    // are checking before they check it.
    ErrorPos = element->Prop("pos");
}

void TfsBuilder::fail(const QString &message)
{
    // fail always throws, so code after a fail call runs only when the check passed.
    throw ScriptError(message);
}

void TfsBuilder::checkStackRoom()
{
    // This is checked on each statement and expression level, so a deeply nested script fails with
    // the nesting message instead of overflowing the native stack.
    if (!platform::stackHasRoom())
        fail(QStringLiteral("Слишком глубокая вложенность"));
}

// ---------------------------------------------------------------------------
// Programs and routines

void TfsBuilder::buildProgram(TfsXMLItem *element, TfsScript *script)
{
    // The innermost program element is kept current, so typeCodeOfTypeName looks in the types of
    // the routine or unit being built.
    TfsXMLItem *saved = currentProgram_;
    currentProgram_ = element;
    // All routines are registered before any statement is built, so a call that comes before a
    // routine's body still resolves.
    declareRoutines(element, script);
    buildStatementList(element, script, script->MainStatement());
    currentProgram_ = saved;
}

void TfsBuilder::declareRoutines(TfsXMLItem *element, TfsScript *script)
{
    // Compound statements are searched for routine declarations; any other element is skipped
    // here.
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem *child = element->Items(i);
        const QByteArray name = lower(child->Name);
        if (name == "compoundstmt")
            declareRoutines(child, script);
        else if (name == "procedure")
            declareProcedure(child, script);
        else if (name == "function")
            declareFunction(child, script);
    }
}

void TfsBuilder::declareProcedure(TfsXMLItem *element, TfsScript *script)
{
    // A procedure element with no children fails as an undeclared empty name, ''.
    if (element->Count() == 0)
        fail(msg_.SIdUndeclared + quoted(QByteArray()));
    TfsXMLItem *first = element->Items(0);
    const QByteArray name = textOf(first);
    at(first);
    ensureNotDeclared(script, name);
    // The false argument makes a procedure with no result. Its parameters are added after it joins
    // the script.
    auto *proc = new TfsProcVariable(name, fvtVariant, QByteArray(), script, false);
    proc->SourcePos = element->Prop("pos");
    script->Add(name, proc);
    for (int i = 0; i < element->Count(); ++i)
        if (lower(element->Items(i)->Name) == "parameters")
            buildParameters(element->Items(i), proc);
}

void TfsBuilder::declareFunction(TfsXMLItem *element, TfsScript *script)
{
    QByteArray typeName, declared, name;
    // declared keeps the type as written, because typeCodeOfTypeName rewrites typeName to the
    // alias target.
    int typeCode = fvtVariant;
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem *child = element->Items(i);
        const QByteArray kind = lower(child->Name);
        if (kind == "type") {
            at(child);
            declared = typeName = textOf(child);
            typeCode = typeCodeOfTypeName(typeName);
        } else if (kind == "name") {
            at(child);
            name = textOf(child);
            ensureNotDeclared(script, name);
        }
    }
    // "void" (as written, before any alias) makes a procedure.
    auto *proc = new TfsProcVariable(name, typeCode, typeName, script, !ansiSameText(declared, "void"));
    proc->SourcePos = element->Prop("pos");
    script->Add(name, proc);
    for (int i = 0; i < element->Count(); ++i)
        if (lower(element->Items(i)->Name) == "parameters")
            buildParameters(element->Items(i), proc);
}

void TfsBuilder::buildParameters(TfsXMLItem *element, TfsProcVariable *proc)
{
    // A varparams marker applies only to the next var group, so byRef is reset after each group.
    bool byRef = false;
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem *child = element->Items(i);
        const QByteArray kind = lower(child->Name);
        if (kind == "varparams") {
            byRef = true;
        } else if (kind == "var") {
            buildParameterGroup(child, proc, byRef);
            byRef = false;
        }
    }
}

void TfsBuilder::buildParameterGroup(TfsXMLItem *element, TfsProcVariable *proc, bool varParams)
{
    // A varparam marker makes only the identifier right after it a reference parameter.
    bool byName = false;
    const Declaration declaration = declarationOf(element);
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem *child = element->Items(i);
        const QByteArray kind = lower(child->Name);
        if (kind == "varparam") {
            byName = true;
        } else if (kind == "ident") {
            const QByteArray name = textOf(child);
            at(child);
            ensureNotDeclared(proc->Program, name);
            // With isParam set, makeVariable always builds a TfsParamItem, which is what makes
            // this static_cast hold.
            auto *param = static_cast<TfsParamItem *>(
                makeVariable(element, declaration, i, proc->Program, varParams || byName, true, nullptr, name));
            // Parameters are built with no statement list, so an initialiser has already been
            // evaluated into Value; that value becomes the default.
            param->DefValue = param->Value;
            param->Owner = proc;
            proc->Add(param);
            // The parameter is also named in the routine's own program, so the body finds it like
            // a local variable.
            proc->Program->Add(name, param);
            byName = false;
        }
    }
}

void TfsBuilder::buildProcedureBody(TfsXMLItem *element, TfsScript *script, const QByteArray &name)
{
    // The body is built in the program of the routine that declareRoutines registered. A name that
    // resolves to anything else is reported as redeclared.
    TfsCustomVariable *v = lookUpVariable(script, name);
    if (v->Kind != VarKind::Procedure)
        fail(msg_.SIdRedeclared + quoted(name));
    buildProgram(element, static_cast<TfsProcVariable *>(v)->Program);
}

// ---------------------------------------------------------------------------
// Statements

void TfsBuilder::buildStatementList(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    for (int i = 0; i < element->Count(); ++i)
        buildStatement(element->Items(i), script, list);
}

void TfsBuilder::append(TfsStatement *list, TfsStatement *statement, TfsScript *)
{
    list->Add(statement);
}

namespace {

// A statement under construction: its line is recorded when it is made (so
// that an outer statement's line comes before those of its parts), and it
// joins its list only once it is whole.
template <class T>
std::unique_ptr<T> make(TfsScript &program, TfsScript *script, TfsXMLItem *element, const QByteArray &unit)
{
    const QByteArray pos = element->Prop("pos");
    auto s = std::make_unique<T>(script, pos, unit);
    program.AddCodeLine(unit, pos);
    return s;
}

} // namespace

void TfsBuilder::buildStatement(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    at(element);
    checkStackRoom();
    // An element name not listed below adds nothing to the list.
    const QByteArray kind = lower(element->Name);
    if (kind == "assignstmt") {
        buildAssignment(element, script, list);
    } else if (kind == "callstmt") {
        buildCall(element, script, list);
    } else if (kind == "ifstmt") {
        buildIf(element, script, list);
    } else if (kind == "casestmt") {
        buildCase(element, script, list);
    } else if (kind == "forstmt") {
        buildForLoop(element, script, list, false);
    } else if (kind == "vbforstmt") {
        buildForLoop(element, script, list, true);
    } else if (kind == "cppforstmt") {
        buildCppFor(element, script, list);
    } else if (kind == "whilestmt") {
        buildWhile(element, script, list);
    } else if (kind == "repeatstmt") {
        buildRepeat(element, script, list);
    } else if (kind == "trystmt") {
        buildTry(element, script, list);
    } else if (kind == "break") {
        list->Add(make<TfsBreakStmt>(program_, script, element, UnitName).release());
    } else if (kind == "continue") {
        list->Add(make<TfsContinueStmt>(program_, script, element, UnitName).release());
    } else if (kind == "exit") {
        list->Add(make<TfsExitStmt>(program_, script, element, UnitName).release());
    } else if (kind == "return") {
        buildReturn(element, script, list);
    } else if (kind == "with") {
        buildWith(element, script, list);
    } else if (kind == "delete") {
        // delete x builds a call statement whose designator ends with TObject's Free
        // (DesignatorMode::Free).
        auto s = make<TfsCallStmt>(program_, script, element, UnitName);
        if (element->Count() == 0)
            fail(msg_.SVarRequired);
        s->Designator = BuildDesignator(element->Items(0), script, DesignatorMode::Free);
        list->Add(s.release());
    } else if (kind == "compoundstmt") {
        buildStatementList(element, script, list);
    } else if (kind == "uses") {
        buildUses(element, script);
    } else if (kind == "var") {
        buildVar(element, script, list);
    } else if (kind == "const") {
        buildConst(element, script);
    } else if (kind == "procedure") {
        // A procedure body is found by its first child's text; a function body by its name child.
        // A missing name looks up the empty name.
        buildProcedureBody(element, script, element->Count() ? textOf(element->Items(0)) : QByteArray());
    } else if (kind == "function") {
        const int n = element->Find("name");
        buildProcedureBody(element, script, n >= 0 ? textOf(element->Items(n)) : QByteArray());
    }
}

void TfsBuilder::buildAssignment(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    // An assignment needs a target and a source, and three children when a modificator sits
    // between them.
    if (element->Count() < 2)
        fail(expressionExpected_);
    const QByteArray pos = element->Prop("pos");
    program_.AddCodeLine(UnitName, pos);
    TfsXMLItem *target = element->Items(0);
    // A single space marks a plain assignment. A modificator's text replaces it, and its first
    // character later chooses the statement kind.
    QByteArray op = " ";
    TfsXMLItem *source = element->Items(1);
    if (lower(source->Name) == "modificator") {
        op = textOf(source);
        if (element->Count() < 3)
            fail(expressionExpected_);
        source = element->Items(2);
    }
    // Both sides are built before the read-only check, so errors in the source expression are
    // reported first.
    std::unique_ptr<TfsDesignator> designator(BuildDesignator(target, script, DesignatorMode::Normal));
    std::unique_ptr<TfsExpression> expression(buildExpression(source, script));
    if (designator->IsReadOnly) {
        at(target);
        fail(msg_.SLeftCantAssigned);
    }
    // The source must be assignable to the target even for a compound form. The compound check
    // then also tests the type the operator yields.
    ensureCompatible(designator.get(), expression.get());
    if (op != " ")
        ensureCompoundCompatible(designator.get(), op, expression.get());
    bool join = false;
    if (op == " ") {
        // For a plain assignment, Optimize may return an operator that turns it into a compound
        // form; "&" marks a text join.
        op = expression->Optimize(designator.get());
        join = op == "&";
    }
    std::unique_ptr<TfsAssignmentStmt> s;
    // An append to a text (or a Variant) that no compound form took: several
    // pieces (s := s + a + b), or a target that is no plain variable.
    if (op == " " && (designator->Typ == fvtString || designator->Typ == fvtVariant)) {
        TfsExpression::AppendChain chain = expression->AppendPieces(*designator);
        // An empty chain means the expression is not an append to this target, and the switch
        // below picks the statement.
        if (chain.First) {
            auto append = std::make_unique<TfsAssignAppendStmt>(script, pos, UnitName);
            append->Chain = std::move(chain);
            s = std::move(append);
        }
    }
    if (!s) {
        // The first character of op picks the class, so "+=" gives TfsAssignPlusStmt and " " gives
        // the plain assignment.
        switch (op.isEmpty() ? ' ' : op[0]) {
        case '*': s = std::make_unique<TfsAssignMulStmt>(script, pos, UnitName); break;
        case '&':
        case '+': {
            auto plus = std::make_unique<TfsAssignPlusStmt>(script, pos, UnitName);
            // A join from Optimize takes precedence; otherwise the language order decides between
            // the JavaScript rule and plain addition.
            plus->Rule = join                                ? PlusRule::Join
                         : Order == OperatorOrder::JavaScript ? PlusRule::JavaScript
                                                              : PlusRule::Add;
            s = std::move(plus);
            break;
        }
        case '-': s = std::make_unique<TfsAssignMinusStmt>(script, pos, UnitName); break;
        case '/': s = std::make_unique<TfsAssignDivStmt>(script, pos, UnitName); break;
        default: s = std::make_unique<TfsAssignmentStmt>(script, pos, UnitName); break;
        }
    }
    if (auto *arithmetic = dynamic_cast<TfsAssignArithmeticStmt *>(s.get())) {
        arithmetic->JavaScript = Order == OperatorOrder::JavaScript;
        // Both JavaScript and Basic orders make arithmetic assignments widen their result.
        arithmetic->Widens = Order == OperatorOrder::JavaScript || Order == OperatorOrder::Basic;
    }
    // Ownership passes to the statement only after every check, so a failure before this point
    // frees both parts.
    s->Designator = designator.release();
    s->Expression = expression.release();
    s->Optimize();
    list->Add(s.release());
}

void TfsBuilder::buildCall(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    auto s = make<TfsCallStmt>(program_, script, element, UnitName);
    if (element->Count() == 0)
        fail(msg_.SVarRequired);
    s->Designator = BuildDesignator(element->Items(0), script, DesignatorMode::Normal);
    // A second child is a modificator that writes to the designator, so only then is a read-only
    // designator refused.
    if (element->Count() > 1) {
        s->SetModificator(textOf(element->Items(1)));
        if (s->Designator->IsReadOnly) {
            at(element->Items(0));
            fail(msg_.SLeftCantAssigned);
        }
    }
    list->Add(s.release());
}

void TfsBuilder::buildIf(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    auto s = make<TfsIfStmt>(program_, script, element, UnitName);
    if (element->Count() == 0)
        fail(expressionExpected_);
    s->Condition = buildExpression(element->Items(0), script);
    // Only thenstmt and elsestmt children are built: the first into the if statement's own list,
    // the second into ElseStmt.
    for (int i = 1; i < element->Count(); ++i) {
        TfsXMLItem *child = element->Items(i);
        const QByteArray kind = lower(child->Name);
        if (kind == "thenstmt")
            buildStatementList(child, script, s.get());
        else if (kind == "elsestmt")
            buildStatementList(child, script, s->ElseStmt);
    }
    list->Add(s.release());
}

void TfsBuilder::buildCase(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    auto s = make<TfsCaseStmt>(program_, script, element, UnitName);
    // In the C and JavaScript orders a break ends the case statement.
    s->BreakEndsCase = Order == OperatorOrder::C || Order == OperatorOrder::JavaScript;
    if (element->Count() == 0)
        fail(expressionExpected_);
    s->Condition = buildExpression(element->Items(0), script);
    const int n = element->Count();
    for (int i = 1; i < n; ++i) {
        TfsXMLItem *child = element->Items(i);
        // A child that is not a case selector is built only when it is the last child, and it
        // becomes the else part.
        if (lower(child->Name) != "caseselector") {
            if (i == n - 1)
                buildStatement(child, script, s->ElseStmt);
            continue;
        }
        at(child);
        // A branch whose statement is empty keeps its labels (with an
        // empty body), so that they do not fall to the else part.
        if (child->Count() < 1 || child->Count() > 2)
            continue;
        auto selector = make<TfsCaseSelector>(program_, script, child, UnitName);
        // The selector's first child is its label set and its optional second child its statement.
        selector->SetExpression = buildSet(child->Items(0), script);
        if (child->Count() == 2)
            buildStatement(child->Items(1), script, selector.get());
        s->Add(selector.release());
    }
    list->Add(s.release());
}

void TfsBuilder::buildForLoop(TfsXMLItem *element, TfsScript *script, TfsStatement *list, bool basic)
{
    // owner holds whichever loop was made, and pascal or vb points to the same object for filling
    // in fields.
    std::unique_ptr<TfsStatement> owner;
    TfsForStmt *pascal = nullptr;
    TfsVbForStmt *vb = nullptr;
    if (basic)
        owner.reset(vb = make<TfsVbForStmt>(program_, script, element, UnitName).release());
    else
        owner.reset(pascal = make<TfsForStmt>(program_, script, element, UnitName).release());
    const int n = element->Count();
    if (n < 3)
        fail(expressionExpected_);
    TfsXMLItem *first = element->Items(0);
    at(first);
    TfsCustomVariable *variable = lookUpVariable(script, textOf(first));
    at(first);
    // The loop variable must be a TfsVariable of integer, float or Variant type.
    if (!dynamic_cast<TfsVariable *>(variable) ||
        (variable->Typ != fvtInt && variable->Typ != fvtFloat && variable->Typ != fvtVariant))
        fail(msg_.SForError);
    // The loop stores into the value directly: no constant may be a loop variable.
    if (variable->IsReadOnly)
        fail(msg_.SLeftCantAssigned);
    std::unique_ptr<TfsExpression> begin(buildExpression(element->Items(1), script));
    ensureCompatible(variable, begin.get());
    int next = 2;
    // Only the Pascal form has a downto child; it moves the end expression to index 3.
    if (!basic && lower(element->Items(2)->Name) == "downto") {
        pascal->Down = true;
        next = 3;
    }
    if (next >= n)
        fail(expressionExpected_);
    std::unique_ptr<TfsExpression> end(buildExpression(element->Items(next), script));
    ++next;
    std::unique_ptr<TfsExpression> step;
    // A Basic step is taken only when the next child is an expr, since otherwise that child is the
    // loop body.
    if (basic && next < n && lower(element->Items(next)->Name) == "expr") {
        step.reset(buildExpression(element->Items(next), script));
        ensureCompatible(variable, step.get());
        ++next;
    }
    ensureCompatible(variable, end.get());
    // The body is optional; without one the loop has no statements.
    if (next < n)
        buildStatement(element->Items(next), script, owner.get());
    // The expressions are handed over only after every check has passed, so a failure frees them
    // through the unique_ptrs.
    if (basic) {
        vb->Variable = variable;
        vb->BeginValue = begin.release();
        vb->EndValue = end.release();
        vb->Step = step.release();
    } else {
        pascal->Variable = variable;
        pascal->BeginValue = begin.release();
        pascal->EndValue = end.release();
    }
    list->Add(owner.release());
}

void TfsBuilder::buildCppFor(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    auto s = make<TfsCppForStmt>(program_, script, element, UnitName);
    if (element->Count() < 3)
        fail(expressionExpected_);
    // The first child fills FirStmt, the second is the condition, the third fills SecStmt, and an
    // optional fourth is the body.
    buildStatement(element->Items(0), script, s->FirStmt);
    s->Condition = buildExpression(element->Items(1), script);
    buildStatement(element->Items(2), script, s->SecStmt);
    if (element->Count() > 3)
        buildStatement(element->Items(3), script, s.get());
    list->Add(s.release());
}

void TfsBuilder::buildWhile(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    auto s = make<TfsWhileStmt>(program_, script, element, UnitName);
    if (element->Count() == 0)
        fail(expressionExpected_);
    s->Condition = buildExpression(element->Items(0), script);
    if (element->Count() > 1)
        buildStatement(element->Items(1), script, s.get());
    list->Add(s.release());
}

void TfsBuilder::buildRepeat(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    auto s = make<TfsRepeatStmt>(program_, script, element, UnitName);
    // The condition is the last child, or the one before it when an inverse marker ends the list.
    // Children [s1, s2, cond, inverse] give condition 2 and body statements 0 and 1.
    int condition = element->Count() - 1;
    if (condition >= 0 && lower(element->Items(condition)->Name) == "inverse") {
        s->InverseCondition = true;
        --condition;
    }
    if (condition < 0)
        fail(expressionExpected_);
    for (int i = 0; i < condition; ++i)
        buildStatement(element->Items(i), script, s.get());
    s->Condition = buildExpression(element->Items(condition), script);
    list->Add(s.release());
}

void TfsBuilder::buildTry(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    auto s = make<TfsTryStmt>(program_, script, element, UnitName);
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem *child = element->Items(i);
        const QByteArray kind = lower(child->Name);
        // Except and finally parts both go into ExceptStmt; IsExcept tells them apart.
        if (kind == "exceptstmt") {
            s->IsExcept = true;
            buildStatementList(child, script, s->ExceptStmt);
        } else if (kind == "finallystmt") {
            buildStatementList(child, script, s->ExceptStmt);
        } else {
            buildStatement(child, script, s.get());
        }
    }
    list->Add(s.release());
}

void TfsBuilder::buildReturn(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    // The tree is changed in place: a designator naming Result, at the value's position, is
    // inserted before the value, and buildAssignment then sees two children. A return with no
    // value only adds the exit.
    if (element->Count() == 1) {
        // return x is Result := x; exit.
        const QByteArray pos = element->Items(0)->Prop("pos");
        auto *dsgn = new TfsXMLItem;
        dsgn->Name = "dsgn";
        dsgn->Text = "pos=\"" + pos + '"';
        TfsXMLItem *node = dsgn->Add();
        node->Name = "node";
        node->Text = "text=\"Result\" pos=\"" + pos + '"';
        element->InsertItem(0, dsgn);
        buildAssignment(element, script, list);
    }
    list->Add(make<TfsExitStmt>(program_, script, element, UnitName).release());
}

void TfsBuilder::buildWith(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    // The designators, then the body (none when the statement is empty).
    const int n = element->Count();
    // added counts this statement's with entries, so only those are removed from withList_ when
    // the body is done.
    size_t added = 0;
    for (int i = 0; i < n; ++i) {
        TfsXMLItem *child = element->Items(i);
        if (lower(child->Name) != "dsgn")
            break;
        // Each designator gets its own TfsWithStmt and a hidden variable that holds its object
        // while the body runs.
        std::unique_ptr<TfsDesignator> d(BuildDesignator(child, script, DesignatorMode::Normal));
        at(child);
        if (d->Typ != fvtClass && d->Typ != fvtVariant)
            fail(msg_.SClassRequired);
        QByteArray name;
        // The hidden name is the first decimal number not used locally or by an open with entry,
        // so an outer with takes "0" and a nested one "1".
        for (int k = 0;; ++k) {
            name = QByteArray::number(k);
            bool taken = script->FindLocal(name) != nullptr;
            for (const WithEntry &e : withList_)
                taken = taken || e.name == name;
            if (!taken)
                break;
        }
        auto *variable = new TfsVariable(name, d->Typ, d->TypeName);
        script->Add(name, variable);
        auto s = std::make_unique<TfsWithStmt>(script, element->Prop("pos"), UnitName);
        program_.AddCodeLine(UnitName, s->SourcePos);
        s->Variable = variable;
        s->Designator = d.release();
        list->Add(s.release());
        // The entry is visible to resolveInWith while the rest of the designators and the body are
        // built.
        withList_.push_back({name, variable});
        ++added;
    }
    // The body is the last child when that child is not a designator.
    if (n > 0 && lower(element->Items(n - 1)->Name) != "dsgn")
        buildStatement(element->Items(n - 1), script, list);
    withList_.resize(withList_.size() - added);
}

void TfsBuilder::buildUses(TfsXMLItem *element, TfsScript *script)
{
    const QByteArray saved = UnitName;
    // While a unit is built, code lines, error reports and sourceText use the unit's name. The
    // saved name is restored afterwards.
    UnitName = element->Prop("unit");
    QByteArray text;
    // The handler may supply the unit's tree as text. Without text, each child of the uses element
    // is built as one of the unit's programs.
    if (program_.OnGetILUnit)
        program_.OnGetILUnit(&program_, UnitName, text);
    if (!text.isEmpty()) {
        TfsXMLDocument document;
        MemoryStream stream(text);
        document.LoadFromStream(stream);
        // The loaded tree's depth is checked before building, and a tree nested deeper than
        // kMaxDepth is rejected as an invalid file format.
        if (NestsDeeperThan(document.Root(), kMaxDepth))
            throw ScriptError(QString::fromLatin1(kInvalidFileFormat));
        buildProgram(document.Root(), script);
    } else {
        for (int i = 0; i < element->Count(); ++i)
            buildProgram(element->Items(i), script);
    }
    UnitName = saved;
}

void TfsBuilder::buildVar(TfsXMLItem *element, TfsScript *script, TfsStatement *list)
{
    // One Declaration is computed for the whole var element and shared by all of its names.
    const Declaration declaration = declarationOf(element);
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem *child = element->Items(i);
        if (lower(child->Name) != "ident")
            continue;
        const QByteArray name = textOf(child);
        at(child);
        ensureNotDeclared(script, name);
        // Passing the statement list makes initialisers run as assignments at this point of the
        // program.
        TfsCustomVariable *v = makeVariable(element, declaration, i, script, false, false, list, name);
        script->Add(name, v);
    }
}

void TfsBuilder::buildConst(TfsXMLItem *element, TfsScript *script)
{
    if (element->Count() < 2)
        fail(expressionExpected_);
    // The first child is the name and the second the value expression, which is evaluated now. The
    // constant takes the expression's type.
    const QByteArray name = textOf(element->Items(0));
    at(element->Items(0));
    ensureNotDeclared(script, name);
    std::unique_ptr<TfsExpression> expr(buildExpression(element->Items(1), script));
    auto *v = new TfsVariable(name, expr->Typ, expr->TypeName);
    std::unique_ptr<TfsVariable> owned(v);
    v->Value = expr->GetValue();
    // Read-only constants are refused as assignment, call-modificator and for-loop targets.
    v->IsReadOnly = true;
    script->Add(name, owned.release());
}

// ---------------------------------------------------------------------------
// Variables

TfsBuilder::Declaration TfsBuilder::declarationOf(TfsXMLItem *element)
{
    Declaration d;
    const int n = element->Count();
    d.typeIndex = element->Find("type");
    // typeFollows is true when the type child is not first, as in a, b: Integer. It is false for
    // int a, where the type comes at index 0.
    d.typeFollows = d.typeIndex > 0;
    // nextIdent[i] is the index of the first ident after i, or n. For children type, a, array,
    // init, b this gives 1, 4, 4, 4, 5.
    d.nextIdent.assign(static_cast<size_t>(n), n);
    int next = n;
    for (int i = n - 1; i >= 0; --i) {
        d.nextIdent[static_cast<size_t>(i)] = next;
        const QByteArray kind = lower(element->Items(i)->Name);
        if (kind == "ident")
            next = i;
        else if (kind == "array" || kind == "init")
            d.extras.push_back(i);
    }
    // extras were gathered from the back, so reversing them leaves them ascending, as upper_bound
    // in makeVariable requires.
    std::reverse(d.extras.begin(), d.extras.end());
    return d;
}

TfsCustomVariable *TfsBuilder::makeVariable(TfsXMLItem *element, const Declaration &declaration, int own,
                                            TfsScript *script, bool byRef, bool isParam, TfsStatement *list,
                                            const QByteArray &name)
{
    // A declaration with no type child makes Variants.
    QByteArray typeName = "Variant";
    const bool typeFollows = declaration.typeFollows;
    const int typeIndex = declaration.typeIndex;
    if (typeIndex >= 0) {
        at(element->Items(typeIndex));
        typeName = textOf(element->Items(typeIndex));
    }
    int typeCode = typeCodeOfTypeName(typeName);
    Variant value = InitialValueOf(typeCode);

    TfsXMLItem *init = nullptr;
    TfsArrayHelper *helper = nullptr;
    // The array and init children after the name: up to the next name when
    // the type comes first (int a[3] = ..., b), else all (a, b: array of ...).
    const int end = typeFollows ? element->Count() : declaration.nextIdent[static_cast<size_t>(own)];
    // Only array and init children after this name's index count. For own = 1 with extras 2 and 3
    // and end 4, both apply.
    for (auto it = std::upper_bound(declaration.extras.begin(), declaration.extras.end(), own);
         it != declaration.extras.end() && *it < end; ++it) {
        TfsXMLItem *child = element->Items(*it);
        const QByteArray kind = lower(child->Name);
        if (kind == "array") {
            std::vector<platform::VarBound> bounds;
            for (int d = 0; d < child->Count(); ++d) {
                TfsXMLItem *dim = child->Items(d);
                if (lower(dim->Name) != "dim")
                    continue;
                at(dim);
                std::vector<TfsXMLItem *> exprs;
                for (int k = 0; k < dim->Count(); ++k)
                    if (lower(dim->Items(k)->Name) == "expr")
                        exprs.push_back(dim->Items(k));
                if (exprs.empty())
                    fail(expressionExpected_);
                // Bounds must be known while building: each bound expression is evaluated now and
                // converted to int.
                const int low = std::unique_ptr<TfsExpression>(buildExpression(exprs[0], script))->GetValue().toInt();
                if (exprs.size() > 1) {
                    const int high =
                        std::unique_ptr<TfsExpression>(buildExpression(exprs[1], script))->GetValue().toInt();
                    bounds.push_back({low, high});
                } else {
                    // A single bound n means 0 to n-1, so [3] gives 0..2.
                    bounds.push_back({0, low - 1});
                }
            }
            if (bounds.empty())
                bounds.push_back({0, 0});
            // Bounds that make no array (array[5..1]) raise the index
            // error in making it; more elements than a script's array may
            // hold are refused before.
            qint64 elements = 1;
            // The product is clamped at kMaxArrayElements + 1 so it cannot overflow, and a
            // negative count counts as zero. [0..9][0..4] gives 50.
            for (const platform::VarBound &b : bounds)
                elements = std::min(elements * std::max<qint64>(0, b.count()), kMaxArrayElements + 1);
            CheckArrayElements(elements);
            value = Variant::array(bounds);
            // The unnamed helper belongs to the script and is reached through the variable's
            // RefItem. It keeps the element type, while the variable itself becomes fvtArray.
            helper = new TfsArrayHelper(QByteArray(), static_cast<int>(bounds.size()), typeCode, typeName);
            helper->Rule = ValueRuleOf(typeCode, typeName);
            script->Add(QByteArray(), helper);
            typeCode = fvtArray;
        } else if (kind == "init") {
            init = child;
            // With no statement list, as for parameters, the initialiser is type-checked against a
            // temporary variable and evaluated now.
            if (!list) {
                if (child->Count() == 0)
                    fail(expressionExpected_);
                TfsVariable temp(QByteArray(), typeCode, typeName);
                std::unique_ptr<TfsExpression> expr(buildExpression(child->Items(0), script));
                ensureCompatible(&temp, expr.get());
                value = expr->GetValue();
            }
        }
    }

    std::unique_ptr<TfsCustomVariable> v;
    if (isParam)
        v = std::make_unique<TfsParamItem>(name, typeCode, typeName, init != nullptr, byRef);
    else if (typeCode == fvtChar || typeCode == fvtString)
        v = std::make_unique<TfsStringVariable>(name, typeCode, typeName);
    else
        v = std::make_unique<TfsVariable>(name, typeCode, typeName);
    // A number variable keeps its kind from its initial value on (a
    // parameter's default value included).
    v->Rule = typeCode == fvtArray ? ValueRule::None : ValueRuleOf(typeCode, typeName);
    v->Value = value;
    // The initial value is brought to the variable's value rule before use.
    ConformValue(v->Value, v->Rule);
    v->RefItem = helper;

    if (init && list) {
        // Initialisers run as statements, in declaration order.
        if (init->Count() == 0)
            fail(expressionExpected_);
        const QByteArray pos = element->Prop("pos");
        program_.AddCodeLine(UnitName, pos);
        // The initialiser becomes an assignment statement to the new variable itself, placed in
        // the list at the declaration.
        auto s = std::make_unique<TfsAssignmentStmt>(script, pos, UnitName);
        auto *designator = new TfsVariableDesignator(script);
        s->Designator = designator;
        designator->AddElement()->Ref = v.get();
        designator->Finalize();
        s->Expression = buildExpression(init->Items(0), script);
        ensureCompatible(v.get(), s->Expression);
        s->Optimize();
        list->Add(s.release());
    }
    // The caller takes ownership and adds the variable to a script or routine.
    return v.release();
}

// ---------------------------------------------------------------------------
// Expressions

QByteArray TfsBuilder::sourceText(TfsXMLItem *element)
{
    // The expression's exact source text comes from its start and end positions, pos and pos1.
    // Either one missing gives an empty text.
    const QByteArray from = element->Prop("pos");
    const QByteArray to = element->Prop("pos1");
    if (from.isEmpty() || to.isEmpty())
        return {};
    TfsParser *lexer = lexer_;
    // Inside a unit the main lexer is not used. A lexer over the unit's text is made on first need
    // and cached in unitLexers_, and a unit with no text gives empty.
    if (!UnitName.isEmpty()) {
        lexer = nullptr;
        if (unitTexts_) {
            auto it = unitLexers_.find(UnitName);
            if (it == unitLexers_.end() && unitTexts_->contains(UnitName)) {
                auto unit = std::make_shared<TfsParser>();
                unit->LoadSource(unitTexts_->value(UnitName));
                it = unitLexers_.insert(UnitName, unit);
            }
            if (it != unitLexers_.end())
                lexer = it->get();
        }
    }
    if (!lexer)
        return {};
    try {
        const QPoint a = ParsePositionText(from);
        const QPoint b = ParsePositionText(to);
        const int p = lexer->LineColToOffset(a.x(), a.y());
        const int p1 = lexer->LineColToOffset(b.x(), b.y());
        // Offsets start at 1. With p = 5 and p1 = 9 this returns the four characters at offsets 5
        // to 8.
        if (p < 1 || p1 < p)
            return {};
        return lexer->Text().mid(p - 1, p1 - p);
    } catch (const platform::ConvertError &) {
        return {};
    }
}

TfsExpression *TfsBuilder::buildExpression(TfsXMLItem *element, TfsScript *script)
{
    checkStackRoom();
    auto e = std::make_unique<TfsExpression>(&program_);
    // The expression keeps the language's operator order, which decides how the pushed operators
    // combine.
    e->Order = Order;
    e->SourcePos = element->Prop("pos");
    e->CurrentPos = e->SourcePos;
    pushExpression(element, script, e.get());
    e->Source = sourceText(element);
    QByteArray bad;
    try {
        // Finish returns the position of an operand pair with incompatible types, or an empty text
        // when the types agree.
        bad = e->Finish();
    } catch (const TfsExpression::MissingOperand &missing) {
        // An operator without its operand, or no operand at all.
        if (!missing.position.isEmpty())
            ErrorPos = missing.position;
        fail(expressionExpected_);
    } catch (const TfsExpression::TooDeep &deep) {
        if (!deep.position.isEmpty())
            ErrorPos = deep.position;
        fail(QStringLiteral("Слишком глубокая вложенность"));
    }
    if (!bad.isEmpty()) {
        ErrorPos = bad;
        fail(msg_.SIncompatibleTypes);
    }
    return e.release();
}

void TfsBuilder::pushExpression(TfsXMLItem *element, TfsScript *script, TfsExpression *expr)
{
    checkStackRoom();
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem *child = element->Items(i);
        at(child);
        // CurrentPos follows each child, so a failure while pushing is reported at that child.
        expr->CurrentPos = ErrorPos;
        const QByteArray kind = lower(child->Name);
        try {
            if (kind == "op") {
                // Operator text the expression does not know is reported as the wrong language.
                if (!expr->PushOperator(lower(textOf(child))))
                    fail(msg_.SInvalidLanguage);
            } else if (kind == "number" || kind == "string") {
                expr->PushOperand(ParseLiteral(textOf(child)));
            } else if (kind == "dsgn") {
                expr->PushDesignator(BuildDesignator(child, script, DesignatorMode::Normal));
            } else if (kind == "set") {
                expr->PushSet(buildSet(child, script));
            } else if (kind == "new") {
                if (child->Count() == 0)
                    fail(msg_.SClassRequired);
                expr->PushDesignator(BuildDesignator(child->Items(0), script, DesignatorMode::Create));
            } else if (kind == "expr") {
                // A nested expr element is pushed into the same expression rather than built
                // separately.
                pushExpression(child, script, expr);
            }
        } catch (const TfsExpression::MissingOperand &) {
            fail(expressionExpected_);
        }
    }
}

TfsSetExpression *TfsBuilder::buildSet(TfsXMLItem *element, TfsScript *script)
{
    auto set = std::make_unique<TfsSetExpression>();
    set->JavaScript = Order == OperatorOrder::JavaScript;
    for (int i = 0; i < element->Count(); ++i) {
        TfsXMLItem *child = element->Items(i);
        const QByteArray kind = lower(child->Name);
        if (kind == "expr")
            set->AddExpression(buildExpression(child, script));
        else if (kind == "range")
            set->AddRangeMark();
    }
    return set.release();
}

// ---------------------------------------------------------------------------
// Designators

TfsDesignator *TfsBuilder::BuildDesignator(TfsXMLItem *element, TfsScript *script, DesignatorMode mode)
{
    auto d = std::make_unique<TfsDesignator>(script);
    for (int k = 0; k < element->Count(); ++k) {
        TfsXMLItem *child = element->Items(k);
        at(child);
        const QByteArray kind = lower(child->Name);
        if (kind == "node") {
            const QByteArray text = textOf(child);
            TfsDesignatorItem *item = d->AddElement();
            item->SourcePos = ErrorPos;
            // The first node is looked for among the open with objects before normal lookup.
            if (d->Count() == 1) {
                if (resolveInWith(element, script, text, d.get(), item)) {
                    // A with object of Variant type leaves the designator deferred, so nothing
                    // more is built now.
                    if (d->IsDeferred())
                        return d.release();
                    continue;
                }
                item->Ref = lookUpVariable(script, text);
                // For new X, the first element must be a class, and its Create member is appended
                // as the next element.
                if (mode == DesignatorMode::Create) {
                    if (item->Ref->Kind != VarKind::ClassEntry)
                        fail(msg_.SClassRequired);
                    TfsCustomHelper *create = static_cast<TfsClassVariable *>(item->Ref)->Find("Create");
                    if (!create)
                        fail(msg_.SIdUndeclared + quoted("Create"));
                    TfsDesignatorItem *next = d->AddElement();
                    next->SourcePos = ErrorPos;
                    next->Ref = create;
                }
                continue;
            }
            // Each later node is resolved against the variable of the element before it.
            TfsDesignatorItem *prevItem = d->Element(d->Count() - 2);
            TfsCustomVariable *p = prevItem->Ref;
            auto *method = dynamic_cast<TfsMethodHelper *>(p);
            // The bracket after an indexed property is dropped, so the following expr children
            // become the property's arguments. Flag stops a second bracket from being dropped too.
            if (method && method->IndexMethod && !prevItem->Flag) {
                // The bracket after an indexed property: its indexes are the
                // property's arguments.
                prevItem->Flag = true;
                d->RemoveLastElement();
                ErrorPos = prevItem->SourcePos;
                if (text != "[")
                    fail(msg_.SIndexRequired);
                continue;
            }
            int code = p->Typ;
            QByteArray className = p->TypeName;
            // For a Variant, its value at build time decides how the next node is read; a Variant
            // holding text, for example, is indexed as a string.
            if (code == fvtVariant) {
                const Variant value = p->Value;
                // For a null or empty Variant the whole tree is copied into Deferred and building
                // stops. The designator is built later, once the value is known.
                if (value.isNull() || value.isEmpty()) {
                    // Resolved at the first use, when the value is known.
                    d->RemoveLastElement();
                    d->Deferred = std::make_unique<TfsXMLItem>();
                    d->Deferred->CopyTree(element);
                    d->DeferredOrder = Order;
                    d->Finalize();
                    return d.release();
                }
                if (value.isString()) {
                    code = fvtString;
                } else if (value.isDispatch()) {
                    // Members of an automation object are called by name when
                    // the script runs.
                    d->RemoveLastElement();
                    // From this node on, every remaining element becomes an automation call.
                    buildAutomationChain(element, k, d.get(), script);
                    d->Finalize();
                    checkArguments(d.get(), script);
                    return d.release();
                } else if (value.isArray()) {
                    if (text != "[")
                        fail(msg_.SIndexRequired);
                    item->Ref = lookUpVariable(script, "__ArrayHelper");
                    continue;
                } else {
                    // Only a living object's handle names a class.
                    const bool handle = value.isInteger() && Variant::fitsInt32(value.rawInteger()) &&
                                        classlib::isObjectOf(static_cast<std::int32_t>(value.rawInteger()),
                                                             TObject::staticClassInfo());
                    if (!handle)
                        fail(msg_.SClassRequired);
                    className = classlib::objectOf(static_cast<std::int32_t>(value.rawInteger()),
                                                   TObject::staticClassInfo())
                                    ->classInfo()
                                    .name();
                    code = fvtClass;
                }
            }
            if (code == fvtString) {
                if (text != "[")
                    fail(msg_.SStringError);
                // A string can only be indexed, through the shared __StringHelper.
                item->Ref = lookUpVariable(script, "__StringHelper");
            } else if (code == fvtClass) {
                TfsClassVariable *cls = classOrUnknownType(className);
                if (text == "[") {
                    // A bracket after an object goes to the class's default property, with Flag
                    // set.
                    item->Flag = true;
                    if (!cls->DefProperty)
                        fail(QString(msg_.SClassError).replace(QStringLiteral("%s"), platform::fromCp1251(cls->Name())));
                    item->Ref = cls->DefProperty;
                } else {
                    TfsCustomHelper *member = cls->Find(text);
                    if (!member)
                        fail(msg_.SIdUndeclared + quoted(text));
                    item->Ref = member;
                }
            } else if (code == fvtArray) {
                if (text != "[")
                    fail(msg_.SIndexRequired);
                // An array declared with bounds uses its own helper; any other uses the shared
                // __ArrayHelper.
                item->Ref = p->RefItem ? p->RefItem : lookUpVariable(script, "__ArrayHelper");
            } else {
                // Values of any other type cannot be followed by a member or index.
                fail(msg_.SArrayRequired);
            }
        } else if (kind == "expr") {
            if (d->Count() == 0)
                fail(msg_.SVarRequired);
            // An expr child is an argument of the element added last.
            TfsExpression *arg = buildExpression(child, script);
            d->Element(d->Count() - 1)->Add(arg);
        } else if (kind == "addr") {
            // An address designator must have exactly two children. The second child's text
            // becomes a string variable owned by the script, and building stops after it.
            if (element->Count() != 2)
                fail(msg_.SVarRequired);
            TfsDesignatorItem *item = d->AddElement();
            item->SourcePos = ErrorPos;
            auto *routine = new TfsStringVariable(QByteArray(), fvtString, "String");
            routine->Value = Variant(platform::fromCp1251(textOf(element->Items(1))));
            script->Add(QByteArray(), routine);
            item->Ref = routine;
            break;
        }
    }
    if (d->Count() == 0)
        fail(msg_.SVarRequired);
    // Free mode requires the last element to be an object or Variant, and appends TObject's Free
    // to it.
    if (mode == DesignatorMode::Free) {
        TfsCustomVariable *last = d->Element(d->Count() - 1)->Ref;
        if (last->Typ != fvtClass && last->Typ != fvtVariant)
            fail(msg_.SClassRequired);
        TfsClassVariable *root = script->FindClass("TObject");
        TfsCustomHelper *free = root ? root->Find("Free") : nullptr;
        if (!free)
            fail(msg_.SIdUndeclared + quoted("Free"));
        TfsDesignatorItem *item = d->AddElement();
        item->SourcePos = ErrorPos;
        item->Ref = free;
    }
    d->Finalize();
    std::unique_ptr<TfsDesignator> fast;
    // After Finalize, DKind selects a specialised designator class. It takes the built elements
    // through Borrow, and the kind is copied onto it.
    switch (d->DKind) {
    case DesignatorKind::Variable: fast = std::make_unique<TfsVariableDesignator>(script); break;
    case DesignatorKind::StringChar: fast = std::make_unique<TfsStringDesignator>(script); break;
    case DesignatorKind::ArrayElement: fast = std::make_unique<TfsArrayDesignator>(script); break;
    default: break;
    }
    if (fast) {
        const DesignatorKind kind = d->DKind;
        fast->Borrow(*d);
        fast->DKind = kind;
        d = std::move(fast);
    }
    // Argument counts and types are checked on the final designator, which also gets defaults for
    // missing arguments.
    checkArguments(d.get(), script);
    return d.release();
}

void TfsBuilder::buildAutomationChain(TfsXMLItem *element, int k, TfsDesignator *d, TfsScript *script)
{
    for (; k < element->Count(); ++k) {
        TfsXMLItem *child = element->Items(k);
        at(child);
        const QByteArray kind = lower(child->Name);
        if (kind == "node") {
            const QByteArray text = textOf(child);
            // The indexes of a bracket are arguments of the member before it.
            if (text == "[")
                continue;
            TfsDesignatorItem *item = d->AddElement();
            item->SourcePos = ErrorPos;
            // Each member name becomes its own TfsOLEHelper, owned by the script and holding this
            // position for errors.
            auto *helper = new TfsOLEHelper(text);
            helper->SourcePos = ErrorPos;
            script->Add(QByteArray(), helper);
            item->Ref = helper;
        } else if (kind == "expr") {
            if (d->Count() == 0)
                fail(msg_.SVarRequired);
            TfsDesignatorItem *item = d->Element(d->Count() - 1);
            // The argument array of an automation call holds no more.
            if (item->Count() >= TfsOLEHelper::kMaxArguments)
                fail(msg_.STooManyParams);
            item->Add(buildExpression(child, script));
            // Each argument also adds a Variant parameter to the helper, so its parameter count
            // always equals its argument count.
            item->Ref->Add(new TfsParamItem(QByteArray(), fvtVariant, QByteArray(), false, false));
        }
    }
}

void TfsBuilder::checkArguments(TfsDesignator *designator, TfsScript *)
{
    for (int i = 0; i < designator->Count(); ++i) {
        TfsDesignatorItem *item = designator->Element(i);
        TfsCustomVariable *v = item->Ref;
        // A nested designator used as an element is not checked here.
        if (dynamic_cast<TfsDesignator *>(v))
            continue;
        ErrorPos = item->SourcePos;
        if (item->Count() < v->RequiredParamCount())
            fail(msg_.SNotEnoughParams);
        if (item->Count() > v->ParamCount())
            fail(msg_.STooManyParams);
        // Missing optional arguments are filled with their defaults. With 3 parameters, 1 required
        // and 1 given, two default expressions are appended.
        for (int j = item->Count(); j < v->ParamCount(); ++j) {
            auto expr = std::make_unique<TfsExpression>(&program_);
            expr->CurrentPos = ErrorPos;
            expr->PushOperand(v->Param(j)->DefValue);
            expr->Finish();
            item->Add(expr.release());
        }
        for (int j = 0; j < item->Count(); ++j) {
            // A type error is reported at the argument's own position, or at the element's when
            // the argument has none.
            ErrorPos = item->Arg(j)->SourcePos.isEmpty() ? item->SourcePos : item->Arg(j)->SourcePos;
            ensureCompatible(v->Param(j), item->Arg(j));
        }
    }
}

bool TfsBuilder::resolveInWith(TfsXMLItem *dsgn, TfsScript *script, const QByteArray &name,
                               TfsDesignator *designator, TfsDesignatorItem *item)
{
    // Open with objects are searched from the innermost one outward.
    for (size_t i = withList_.size(); i-- > 0;) {
        const WithEntry &entry = withList_[i];
        // Entries whose hidden variable is not local to this script belong to an enclosing
        // routine's with, and are skipped.
        if (!script->FindLocal(entry.name))
            continue;
        TfsCustomVariable *hidden = entry.variable;
        if (hidden->Typ == fvtVariant) {
            // Known names win over members of an object not known yet.
            if (script->Find(name))
                return false;
            item->Ref = hidden;
            auto copy = std::make_unique<TfsXMLItem>();
            copy->CopyTree(dsgn);
            auto *node = new TfsXMLItem;
            node->Name = "node";
            // The deferred tree is the designator with the hidden variable's node put first, so
            // within a with the name X is later built as "0.X".
            node->Text = "text=\"" + xmlEscape(entry.name) + "\" pos=\"" + item->SourcePos + '"';
            copy->InsertItem(0, node);
            designator->Deferred = std::move(copy);
            designator->DeferredOrder = Order;
            designator->Finalize();
            return true;
        }
        TfsClassVariable *cls = classOrUnknownType(hidden->TypeName);
        TfsCustomHelper *member = cls->Find(name);
        if (!member)
            continue;
        item->Ref = member;
        // For a class-typed with object, the hidden variable is inserted as the first element, so
        // the member is called on that object.
        TfsDesignatorItem *object = designator->InsertElement(0);
        object->Ref = hidden;
        object->SourcePos = item->SourcePos;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Checks

void TfsBuilder::ensureNotDeclared(TfsScript *script, const QByteArray &name)
{
    // Only the current scope is checked, so a local name may shadow an outer one.
    if (script->FindLocal(name))
        fail(msg_.SIdRedeclared + quoted(name));
}

TfsCustomVariable *TfsBuilder::lookUpVariable(TfsScript *script, const QByteArray &name)
{
    if (TfsCustomVariable *v = script->Find(name)) {
        // A parameter found through an enclosing scope rather than locally is marked NamedInside.
        if (v->Kind == VarKind::Plain && script->FindLocal(name) != v)
            if (auto *param = dynamic_cast<TfsParamItem *>(v))
                param->NamedInside = true;
        return v;
    }
    if (needDeclared_)
        fail(msg_.SIdUndeclared + quoted(name));
    // Undeclared names of the line-oriented language are Variants of the
    // whole program.
    auto *v = new TfsVariable(name, fvtVariant, QByteArray());
    v->Value = Variant::null();
    program_.Add(name, v);
    return v;
}

TfsClassVariable *TfsBuilder::classOrUnknownType(const QByteArray &name)
{
    TfsClassVariable *cls = program_.FindClass(name);
    if (!cls)
        fail(msg_.SUnknownType + quoted(name));
    return cls;
}

int TfsBuilder::typeCodeOfTypeName(QByteArray &name)
{
    const TfsXMLItem *types = nullptr;
    if (currentProgram_)
        if (const int t = currentProgram_->Find("types"); t >= 0)
            types = currentProgram_->Items(t);
    if (!types)
        types = grammarTypes_;
    if (types)
        if (const int alias = types->Find(name); alias >= 0)
            name = types->Items(alias)->Prop("type");
    const int code = TypeCodeOfName(name, &program_);
    // A class type name must name a known class, or building fails with the unknown-type error.
    if (code == fvtClass)
        classOrUnknownType(name);
    return code;
}

void TfsBuilder::ensureCompoundCompatible(TfsCustomVariable *target, const QByteArray &op,
                                          TfsCustomVariable *source)
{
    OpKind kind;
    // Only the operators +, - , * and / are checked here; any other operator returns without a
    // check.
    switch (op.isEmpty() ? ' ' : op[0]) {
    case '+': kind = OpKind::Plus; break;
    case '-': kind = OpKind::Minus; break;
    case '*': kind = OpKind::Mul; break;
    case '/': kind = OpKind::DivFloat; break;
    default: return;
    }
    bool compatible = true;
    const ScriptType type =
        TypeOfOperation(kind, {target->Typ, target->TypeName}, {source->Typ, source->TypeName}, &program_, compatible);
    if (!compatible)
        fail(msg_.SIncompatibleTypes);
    // The operation's result type is wrapped in a temporary variable, so the target is checked
    // against what the operator yields.
    TfsVariable result(QByteArray(), type.code, type.name);
    ensureCompatible(target, &result);
}

void TfsBuilder::ensureCompatible(TfsCustomVariable *target, TfsCustomVariable *source)
{
    // The message names the full type names of the target and then the source.
    if (!AssignmentCompatible(*target, *source, &program_))
        fail(msg_.SIncompatibleTypes + QStringLiteral(": '") + platform::fromCp1251(target->FullTypeName()) +
             QStringLiteral("', '") + platform::fromCp1251(source->FullTypeName()) + '\'');
}

} // namespace script
