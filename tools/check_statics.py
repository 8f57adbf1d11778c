#!/usr/bin/env python3
"""Fails when the list of process-wide objects and the code differ.

Usage: check_statics.py [--root DIR] [--doc FILE] [--print]

Finds the process-wide objects of the C++ sources of DIR's libraries (every
source folder apart from tests/, bench/, fuzz/, tools/ and the build folders;
default DIR: the source tree this script lies in):
- a function-local variable declared static or thread_local;
- a variable at namespace scope (named or anonymous namespace, static or not;
  an extern declaration without a value is left to its definition);
- a static data member of a class (its out-of-class definition, a qualified
  name, is left to the member);
- a Service<T> slot: every T that the code names in Service<T> or
  ScopedService<T> (a template's own parameter is none);
- any of these made by a macro: the tree's own macros (#define) are expanded
  where they are used, and Qt's Q_GLOBAL_STATIC, Q_GLOBAL_STATIC_WITH_ARGS,
  Q_APPLICATION_STATIC, Q_LOGGING_CATEGORY and Q_DECLARE_METATYPE make what
  their headers make.
A constant is no process-wide object: a variable whose object is const or
constexpr, and so is all it reaches: through a pointer, each object pointed
at must be const too ("const char *const names[]"; "Foo *const p" is a
constant pointer to a Foo that may change, and counts), a reference counts
as constant when it refers to a const object, and a const object of a class
with a mutable member (declared in it, in a base, or in a class it holds by
value, as the tree's sources define them) counts. Everything else counts,
whether or not the code writes to it.

Compares them with the list in FILE (default: docs/ARCHITECTURE.md of DIR),
the lines between "<!-- process-wide -->" and "<!-- /process-wide -->":
headings that name a folder ("#### platform/db/") and below each, one line
per object of a source of that folder:
    - `platform/db/TableStorage.cpp` `registry()::r`: what it is; why it stays.
The name is "function()::variable" for a function-local object (a method as
"Class::method()::variable"), the variable's name at namespace scope,
"Class::member" for a class member and "Service<T>" for a slot (listed under
the folder of the source that defines T). Every line says what the object is
and why it stays process-wide. An object the list lacks, a line naming an
object the code no longer has, a line without its reason, under another
folder's heading or not in this form are printed, and the exit status is 1.

--print prints what the code has in the list's form instead (a reason is to
be written on each line), and exits 0.

When list and code agree it says how many objects the code has, by kind, and
how many of them are constant pointers to what may change, const objects
with mutable members and objects made by a macro. Exit status 0 when list
and code agree, 2 for a usage error or a file that cannot be read.
"""

import os
import re
import sys
from collections import Counter

from check_layers import read_arguments, source_files

DOC = os.path.join("docs", "ARCHITECTURE.md")
DOC_START, DOC_END = "<!-- process-wide -->", "<!-- /process-wide -->"

# Kinds of the objects found.
LOCAL, NAMESPACE, MEMBER, SLOT = "function-local", "namespace-scope", "class-static", "Service slot"
# Why a const object counts, as --print and the problems say it.
THROUGH_POINTER = "a constant pointer to what may change"
MUTABLE_NOTE = "const, but a {0} has mutable members"
MUTABLE_HELD_NOTE = "const, but a {0} has the mutable members of a {1}"


# ---- Reading C++ -----------------------------------------------------------

PUNCT = ("<<=", ">>=", "...", "->*", "::", "->", "&&", "||", "<<", "==", "!=", "<=", ">=", "++", "--",
         "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", ".*")
IDENT = re.compile(r"[A-Za-z_][A-Za-z_0-9]*")
NUMBER = re.compile(r"\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z]|[0-9A-Za-z_.])*")
RAW = re.compile(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(')


class Token:
    __slots__ = ("text", "line", "macro")

    def __init__(self, text, line, macro=None):
        self.text, self.line, self.macro = text, line, macro

    def __repr__(self):
        return self.text


def drop_directives(text, defines=None):
    """The text without preprocessor lines; of #if/#elif/#else chains only the
    first branch is kept (#if 0 blocks wholly dropped), so braces stay
    balanced. Lines are kept as empty lines. The #define lines of the kept
    branches go into defines ({name: Macro}) when it is given."""
    out, stack = [], []  # stack: per open #if, whether its lines are kept
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        stripped = line.lstrip()
        if stripped.startswith("#"):
            # A directive, with its continuation lines.
            full = line
            count = 1
            while full.endswith("\\") and i + count < len(lines):
                full = full[:-1] + lines[i + count]
                count += 1
            words = full.lstrip()[1:].split()
            word = words[0] if words else ""
            outer = all(stack)
            if word in ("if", "ifdef", "ifndef"):
                stack.append(outer and not (word == "if" and len(words) > 1 and words[1] == "0"))
            elif word in ("elif", "else") and stack:
                stack[-1] = False
            elif word == "endif" and stack:
                stack.pop()
            elif word == "define" and outer and defines is not None:
                # Continuation lines joined with their line breaks, so that a
                # "//" comment ends where its line does.
                macro = read_define("\n".join([line] + lines[i + 1:i + count]).replace("\\\n", "\n"))
                if macro:
                    defines.setdefault(macro.name, macro)
            out.extend([""] * count)
            i += count
            continue
        out.append(line if all(stack) else "")
        i += 1
    return "\n".join(out)


def tokenize(text, defines=None, directives=True):
    """Tokens without comments; a string or character literal is one token "STR".
    The #define lines go into defines when it is given (drop_directives);
    directives=False for a macro's body, whose "#" is an operator."""
    if directives:
        text = drop_directives(text, defines)
    tokens, i, line, n = [], 0, 1, len(text)
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c in " \t\r\f\v\\":
            i += 1
        elif text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            line += text.count("\n", i, j)
            i = j
        elif (c in "uULR") and RAW.match(text, i):
            m = RAW.match(text, i)
            end = text.find(")" + m.group(1) + '"', m.end())
            end = n if end < 0 else end + len(m.group(1)) + 2
            tokens.append(Token("STR", line))
            line += text.count("\n", i, end)
            i = end
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            tokens.append(Token("STR", line))
            i = j + 1
        elif c.isalpha() or c == "_":
            m = IDENT.match(text, i)
            word = m.group(0)
            # An encoding prefix of a literal belongs to it.
            if word in ("u8", "u", "U", "L") and m.end() < n and text[m.end()] in "\"'":
                i = m.end()
                continue
            tokens.append(Token(word, line))
            i = m.end()
        elif c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            m = NUMBER.match(text, i)
            tokens.append(Token("NUM", line))
            i = m.end()
        else:
            for p in PUNCT:
                if text.startswith(p, i):
                    # ">>" is two closing angles, as templates use it.
                    tokens.append(Token(p, line))
                    i += len(p)
                    break
            else:
                tokens.append(Token(c, line))
                i += 1
    return tokens


# ---- Macros ----------------------------------------------------------------

DEFINE = re.compile(r"\s*#\s*define\s+([A-Za-z_][A-Za-z_0-9]*)(\(([^)]*)\))?(.*)", re.S)


class Macro:
    __slots__ = ("name", "params", "body")

    def __init__(self, name, params, body):
        # params: None for an object-like macro; "__VA_ARGS__" stands for "...".
        self.name, self.params, self.body = name, params, body


def read_define(text):
    """The Macro of a #define directive's text, or None."""
    m = DEFINE.match(text)
    if not m:
        return None
    params = None
    if m.group(2) is not None:
        params = [p.strip() for p in m.group(3).split(",") if p.strip()]
        params = ["__VA_ARGS__" if p == "..." else p.replace("...", "").strip() for p in params]
    return Macro(m.group(1), params, tokenize(m.group(4), directives=False))


# Macros of Qt that make a process-wide object, written as what they declare
# (Qt's headers are not read). Q_LOGGING_CATEGORY's object is const in Qt's
# header, but the logging rules switch its levels on and off through the
# pointer it registers, so it is written as the state it is.
OUTSIDE_MACROS = """
#define Q_GLOBAL_STATIC(TYPE, NAME, ...) static TYPE NAME;
#define Q_GLOBAL_STATIC_WITH_ARGS(TYPE, NAME, ARGS) static TYPE NAME;
#define Q_APPLICATION_STATIC(TYPE, NAME, ...) static TYPE NAME;
#define Q_LOGGING_CATEGORY(name, ...) \\
    const QLoggingCategory &name() { static QLoggingCategory category; return category; }
#define Q_DECLARE_METATYPE(TYPE) \\
    template <> struct QMetaTypeId<TYPE> { static int qt_metatype_id() { static QBasicAtomicInt metatype_id; } };
"""


def outside_macros():
    defines = {}
    drop_directives(OUTSIDE_MACROS, defines)
    return defines


def macro_arguments(toks):
    """The arguments of a macro call's tokens between its parentheses, split at
    the commas outside parentheses (braces and angles do not group them, as
    the preprocessor has it)."""
    args, cur, depth = [], [], 0
    for tok in toks:
        if tok.text == "(":
            depth += 1
        elif tok.text == ")":
            depth -= 1
        elif tok.text == "," and depth == 0:
            args.append(cur)
            cur = []
            continue
        cur.append(tok)
    args.append(cur)
    return args


def substitute(macro, args, at):
    """The body of macro with its parameters replaced by args (lists of tokens),
    "#" and "##" applied, every token on the line of the call at and marked
    as made by the outermost macro."""
    origin = at.macro or macro.name
    values = {}
    if macro.params:
        for k, name in enumerate(macro.params):
            if name == "__VA_ARGS__":
                rest = args[k:]
                joined = []
                for n, arg in enumerate(rest):
                    if n:
                        joined.append(Token(",", at.line))
                    joined.extend(arg)
                values[name] = joined
            else:
                values[name] = args[k] if k < len(args) else []
    out, body, i = [], macro.body, 0
    while i < len(body):
        t = body[i].text
        if t == "#" and i + 1 < len(body) and body[i + 1].text == "#" and out and i + 2 < len(body):
            # a ## b: one token of the two.
            right = values.get(body[i + 2].text, [body[i + 2]])
            if right:
                out[-1] = Token(out[-1].text + right[0].text, at.line, origin)
                out.extend(Token(r.text, at.line, origin) for r in right[1:])
            i += 3
            continue
        if t == "#" and i + 1 < len(body) and body[i + 1].text in values:
            out.append(Token("STR", at.line, origin))
            i += 2
            continue
        for tok in values.get(t, [body[i]]):
            out.append(Token(tok.text, at.line, origin))
        i += 1
    return out


def expand(tokens, macros, active=frozenset()):
    """The tokens with the macros' calls replaced by what they expand to."""
    if not macros:
        return tokens
    out, i = [], 0
    while i < len(tokens):
        tok = tokens[i]
        macro = macros.get(tok.text)
        if macro is None or tok.text in active:
            out.append(tok)
            i += 1
            continue
        if macro.params is None:
            args, end = [], i + 1
        else:
            if i + 1 >= len(tokens) or tokens[i + 1].text != "(":
                out.append(tok)
                i += 1
                continue
            depth, close = 0, len(tokens) - 1
            for j in range(i + 1, len(tokens)):
                if tokens[j].text == "(":
                    depth += 1
                elif tokens[j].text == ")":
                    depth -= 1
                    if depth == 0:
                        close = j
                        break
            args, end = macro_arguments(tokens[i + 2:close]), close + 1
        out.extend(expand(substitute(macro, args, tok), macros, active | {tok.text}))
        i = end
    return out


OPEN = {"(": ")", "[": "]", "{": "}"}
CLOSE = {")": "(", "]": "[", "}": "{"}
SPECIFIERS = {"static", "thread_local", "inline", "constexpr", "constinit", "const", "volatile", "extern",
              "mutable", "consteval", "virtual", "explicit"}
CONTROL = {"if", "for", "while", "switch", "catch", "else", "do", "try", "constexpr"}
ACCESS = {"public", "private", "protected", "signals", "slots", "Q_SIGNALS", "Q_SLOTS"}
AFTER_PARAMS = {"const", "volatile", "&", "&&", "noexcept", "override", "final", "->", "try", "{", ":", "=",
                "throw", "mutable", "constexpr", "requires", ";"}
BUILTIN = {"void", "int", "bool", "char", "double", "float", "long", "short", "unsigned", "signed", "auto",
           "const", "volatile", "wchar_t", "char16_t", "char32_t", "size_t", "..."}
MACRO = re.compile(r"^(?:Q_|QT_)[A-Z0-9_]*$|^[A-Z][A-Z0-9_]{2,}$")
BRACES = "{}"  # what a braced body or initializer leaves in a statement


def match_forward(toks, i):
    """Index of the token closing the group opened at toks[i] ((, [ or {)."""
    depth = 0
    for j in range(i, len(toks)):
        t = toks[j].text
        if t in OPEN:
            depth += 1
        elif t in CLOSE:
            depth -= 1
            if depth == 0:
                return j
    return len(toks) - 1


def match_back(toks, j):
    """Index of the token opening the group closed at toks[j]."""
    depth = 0
    for i in range(j, -1, -1):
        t = toks[i].text
        if t in CLOSE:
            depth += 1
        elif t in OPEN:
            depth -= 1
            if depth == 0:
                return i
    return 0


def skip_angles(toks, i):
    """Index after the template arguments opened at toks[i] ("<")."""
    depth = 0
    j = i
    while j < len(toks):
        t = toks[j].text
        if t in ("(", "["):
            j = match_forward(toks, j) + 1
            continue
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
            if depth == 0:
                return j + 1
        elif t in (";", "{", "}"):
            return j
        j += 1
    return j


def angle_back(toks, j):
    """Index of the "<" that opens the template arguments closed at toks[j]."""
    depth = 0
    for k in range(j, -1, -1):
        if toks[k].text == ">":
            depth += 1
        elif toks[k].text == "<":
            depth -= 1
            if depth == 0:
                return k
    return 0


def strip_leading(toks):
    """The statement without leading attributes, template headers and macros."""
    i = 0
    while i < len(toks):
        t = toks[i].text
        if t == "[" and i + 1 < len(toks) and toks[i + 1].text == "[":
            i = match_forward(toks, i) + 1
        elif t == "template" and i + 1 < len(toks) and toks[i + 1].text == "<":
            i = skip_angles(toks, i + 1)
        elif t in ("alignas", "__attribute__", "__declspec") and i + 1 < len(toks) and toks[i + 1].text == "(":
            i = match_forward(toks, i + 1) + 1
        elif MACRO.match(t) and i + 1 < len(toks) and toks[i + 1].text == "(":
            i = match_forward(toks, i + 1) + 1
        elif t.startswith("Q_") or t.startswith("QT_"):
            i += 1
        else:
            break
    return toks[i:]


def top_level(toks, angles=True):
    """[(index, token)] of the tokens outside brackets (and template arguments)."""
    out, depth, angle = [], 0, 0
    for i, tok in enumerate(toks):
        t = tok.text
        if t in OPEN:
            depth += 1
            continue
        if t in CLOSE:
            depth -= 1
            continue
        if depth:
            continue
        if angles and t == "<" and i > 0 and (IDENT.fullmatch(toks[i - 1].text) and toks[i - 1].text != "operator"):
            angle += 1
            continue
        if angles and t == ">" and angle:
            angle -= 1
            continue
        if angle:
            continue
        out.append((i, tok))
    return out


def is_lambda_intro(toks, close):
    """Whether the "]" at toks[close] ends a lambda's introducer."""
    open_ = match_back(toks, close)
    if open_ > 0 and toks[open_ - 1].text == "[":
        return False  # an attribute
    if open_ + 1 < len(toks) and toks[open_ + 1].text == "[":
        return False
    before = toks[open_ - 1].text if open_ > 0 else ""
    return not (IDENT.fullmatch(before) and before not in ("return", "co_return", "co_yield")) and before not in (
        ")", "]", ">", BRACES)


def is_lambda(prefix):
    """Whether a brace after these tokens opens a lambda's body."""
    if not prefix:
        return False
    j = len(prefix) - 1
    # Trailing specifiers and a return type: walk back to the parameters.
    while j >= 0 and prefix[j].text not in (")", "]"):
        if prefix[j].text in ("=", ";", ",", "(", "{", BRACES, "return"):
            return False
        j -= 1
    if j < 0:
        return False
    if prefix[j].text == "]":
        return is_lambda_intro(prefix, j)
    open_ = match_back(prefix, j)
    if open_ > 0 and prefix[open_ - 1].text == "]":
        return is_lambda_intro(prefix, open_ - 1)
    # A template lambda: []<class T>(T x) {.
    if open_ > 0 and prefix[open_ - 1].text == ">":
        k = angle_back(prefix, open_ - 1)
        return k > 0 and prefix[k - 1].text == "]" and is_lambda_intro(prefix, k - 1)
    return False


def params_group(toks):
    """(open, close) of the parameter list of a function's declaration or
    definition in these tokens, or None."""
    i = 0
    while i < len(toks):
        t = toks[i].text
        if t == "<" and i > 0 and IDENT.fullmatch(toks[i - 1].text) and toks[i - 1].text != "operator":
            i = skip_angles(toks, i)
            continue
        if t == "=":
            return None
        if t == "(":
            close = match_forward(toks, i)
            before = toks[i - 1].text if i > 0 else ""
            after = toks[close + 1].text if close + 1 < len(toks) else ";"
            named = IDENT.fullmatch(before) or before in (")", ">") and i > 1
            if before == "operator":
                # operator() (...): the first group is the name.
                i = close + 1
                continue
            if named and before not in ("alignas", "decltype", "noexcept", "__attribute__", "sizeof"):
                if after in AFTER_PARAMS or after == BRACES:
                    return (i, close)
            i = close + 1
            continue
        if t in ("[", "{"):
            i = match_forward(toks, i) + 1
            continue
        i += 1
    return None


def function_name(toks, open_):
    """The name before the parameter list opened at toks[open_]."""
    j = open_ - 1
    parts = []
    # operator names: operator==, operator(), operator new, operator bool.
    k = j
    while k >= 0 and k > open_ - 6:
        if toks[k].text == "operator":
            name = "operator" + "".join(t.text for t in toks[k + 1:open_])
            parts.append(name)
            j = k - 1
            break
        k -= 1
    else:
        if j >= 0 and IDENT.fullmatch(toks[j].text):
            name = toks[j].text
            if j > 0 and toks[j - 1].text == "~":
                name = "~" + name
                j -= 1
            parts.append(name)
            j -= 1
    while j >= 1 and toks[j].text == "::":
        k = j - 1
        args = ""
        if toks[k].text == ">":  # Service<UserAnswers>::fallback
            end = k
            k = angle_back(toks, k)
            args = "".join(t.text for t in toks[k:end + 1])
            k -= 1
        if k >= 0 and IDENT.fullmatch(toks[k].text):
            parts.append(toks[k].text + args)
            j = k - 1
        else:
            break
    return "::".join(reversed(parts)) if parts else "?"


def class_name(toks):
    """The name of a class from its head ("class Foo final : public Bar")."""
    tops = [tok.text for _, tok in top_level(toks)]
    name = None
    started = False
    for t in tops:
        if t in ("class", "struct", "union"):
            started = True
            continue
        if not started:
            continue
        if t in (":", "final", "{"):
            break
        if IDENT.fullmatch(t) and not MACRO.match(t):
            name = t
    if name:
        # A specialisation is named with its arguments: "QMetaTypeId<Foo>".
        for k, tok in enumerate(toks[:-1]):
            if tok.text == name and toks[k + 1].text == "<":
                end = skip_angles(toks, k + 1)
                name += "".join(t.text for t in toks[k + 1:end])
                break
    return name or "(anonymous)"


class Found:
    def __init__(self, path, key, kind, line, note=""):
        self.path, self.key, self.kind, self.line, self.note = path, key, kind, line, note


class Scope:
    __slots__ = ("kind", "name", "saved", "restore", "function", "parens")

    def __init__(self, kind, name, saved, restore, function=None):
        self.kind, self.name, self.saved, self.restore, self.function = kind, name, saved, restore, function
        self.parens = 0


NS, CLASS, FUNC, INIT, ENUM = "namespace", "class", "function", "init", "enum"


def classify(prefix, parent):
    """(kind, name, restore) of the scope a "{" after prefix opens inside parent."""
    if parent.kind in (INIT, ENUM):
        if is_lambda(prefix):
            return FUNC, None, True
        return INIT, None, True
    if is_lambda(prefix):
        return FUNC, None, True
    toks = strip_leading(prefix)
    words = [t.text for t in toks]
    if words[:1] == ["namespace"] or words[:2] == ["inline", "namespace"]:
        return NS, None, False
    if words[:1] == ["extern"] and len(words) == 2 and words[1] == "STR":
        return NS, None, False
    tops = [tok.text for _, tok in top_level(toks)]
    if "enum" in tops and "=" not in tops[: tops.index("enum")]:
        return ENUM, None, True
    heads = [w for w in tops if w not in ("typedef", "static", "const", "constexpr", "inline", "thread_local",
                                          "volatile", "friend")]
    if heads[:1] and heads[0] in ("class", "struct", "union") and "=" not in tops and "(" not in tops:
        return CLASS, class_name(toks), True
    if parent.kind == FUNC:
        if not words or words[-1] in ("else", "do", "try", ":") or words[0] in CONTROL or words[0] in ("case",
                                                                                                      "default"):
            return FUNC, None, False
        if words[-1] == ")":
            open_ = match_back(toks, len(toks) - 1)
            if open_ > 0 and toks[open_ - 1].text in CONTROL:
                return FUNC, None, False
        return INIT, None, True
    # Namespace or class scope: a function's body or an initializer.
    if "=" in [t.text for _, t in top_level(toks)] and params_group(toks) is None:
        return INIT, None, True
    group = params_group(toks)
    if group is None:
        return INIT, None, True
    open_, close = group
    rest = [t.text for t in toks[close + 1:]]
    if ":" in rest:
        # A constructor's member initializers: "a_{1}" is an initializer, the
        # brace after ")" or "}" the body.
        if words and (IDENT.fullmatch(words[-1]) or words[-1] == ">"):
            return INIT, None, True
    name = function_name(toks, open_)
    return FUNC, name, False


def split_declarators(toks):
    """The declaration's top-level pieces, split at commas (outside brackets,
    before each piece's "=" template arguments, and after it the template
    arguments of a name that a call, a brace or "::" follows:
    "= make<A, B>(...)")."""
    pieces, cur = [], []
    depth, angle, init = 0, 0, False
    i = 0
    while i < len(toks):
        tok = toks[i]
        t = tok.text
        if t in OPEN:
            depth += 1
        elif t in CLOSE:
            depth -= 1
        elif depth == 0 and not init and t == "<" and i > 0 and IDENT.fullmatch(toks[i - 1].text):
            angle += 1
        elif depth == 0 and not init and t == ">" and angle:
            angle -= 1
        elif depth == 0 and init and t == "<" and i > 0 and IDENT.fullmatch(toks[i - 1].text):
            end = skip_angles(toks, i)
            if toks[end - 1].text == ">" and end < len(toks) and toks[end].text in ("(", "{", "::", BRACES):
                cur.extend(toks[i:end])
                i = end
                continue
        elif depth == 0 and angle == 0 and t == "=":
            init = True
        elif depth == 0 and angle == 0 and t == ",":
            pieces.append(cur)
            cur, init = [], False
            i += 1
            continue
        cur.append(tok)
        i += 1
    pieces.append(cur)
    return pieces


class Declarator:
    def __init__(self, name, qualified, ptrs, after, line):
        self.name, self.qualified, self.ptrs, self.after, self.line = name, qualified, ptrs, after, line


def parse_declarator(piece, first):
    """Declarator of a piece: name, whether qualified, its pointer operators
    (with "const" after a "*"), the token after the name. For the first piece
    also returns the specifiers before the declarator."""
    # Up to the initializer.
    head = []
    for _, tok in top_level(piece):
        if tok.text == "=":
            break
        head.append(tok)
    # Tokens of head at top level, keeping "(" groups out. Find the name: the
    # last identifier before "(", "[", "{}", ":" (bit-field) or the end.
    words = [t.text for t in head]
    # The declarator's "(" groups appear in piece, not in head (top_level
    # drops them); find where the name stands in piece.
    tops = top_level(piece)
    stop = len(piece)
    for idx, tok in tops:
        if tok.text == "=":
            stop = idx
            break
    region = piece[:stop]
    # A parenthesised declarator "(*fp)(int)": the name inside.
    name_idx = None
    function = False
    i = 0
    while i < len(region):
        t = region[i].text
        if t == "<" and i > 0 and IDENT.fullmatch(region[i - 1].text) and region[i - 1].text != "operator":
            i = skip_angles(region, i)
            continue
        if t == "(":
            close = match_forward(region, i)
            inner = region[i + 1:close]
            if inner and inner[0].text in ("*", "&", "^") and (i == 0 or region[i - 1].text != "operator"):
                for k in range(len(inner) - 1, -1, -1):
                    if IDENT.fullmatch(inner[k].text) and inner[k].text != "const":
                        name_idx = i + 1 + k
                        break
                # "(*fp)(int)" points at a function, "(*p)[3]" at an array.
                function = close + 1 < len(region) and region[close + 1].text == "("
            break
        if t in ("[", BRACES, "{"):
            break
        if IDENT.fullmatch(t) and t not in SPECIFIERS and t not in ("operator",):
            name_idx = i
        if t == "operator":
            return None
        i += 1
    if name_idx is None:
        return None
    name = region[name_idx].text
    qualified = name_idx > 0 and region[name_idx - 1].text == "::"
    # Pointer operators between the type and the name (outside template args).
    ptrs = []
    specs = []
    j = 0
    while j < name_idx:
        t = region[j].text
        if t == "<" and j > 0 and IDENT.fullmatch(region[j - 1].text):
            k = skip_angles(region, j)
            specs.extend(region[j:k])
            j = k
            continue
        if t == "*" and j > 0 and region[j - 1].text == "::":
            ptrs.append("::*")  # a pointer to a member: "int Foo::*const p"
        elif t in ("*", "&", "&&", "^"):
            ptrs.append(t)
        elif t in ("const", "constexpr") and ptrs:
            ptrs.append(t)
        elif not ptrs or not first:
            specs.append(region[j])
        j += 1
    after = region[name_idx + 1].text if name_idx + 1 < len(region) else (piece[stop].text if stop < len(piece)
                                                                          else ";")
    decl = Declarator(name, qualified, ptrs, after, region[name_idx].line)
    decl.specs = specs
    decl.function = function
    decl.region = region
    decl.name_idx = name_idx
    return decl


def spec_words(specs):
    """Specifier words outside template arguments."""
    words, depth = [], 0
    for tok in specs:
        t = tok.text
        if t == "<":
            depth += 1
        elif t == ">":
            depth = max(0, depth - 1)
        elif depth == 0:
            words.append(t)
    return words


def constness(spec_set, ptrs, function=False):
    """Whether each object along the declarator is const: the last object its
    pointers reach first, the declared object last ("const char *const p":
    both; "Foo *const p": the pointer, not the Foo). A reference cannot be
    changed to refer elsewhere, a function is no object to change, and a
    pointer to a member selects a member of no object."""
    levels = [function or "const" in spec_set]
    for p in ptrs:
        if p == "::*":
            levels = [True, False]
        elif p in ("*", "^"):
            levels.append(False)
        elif p in ("&", "&&"):
            levels.append(True)
        elif p in ("const", "constexpr"):
            levels[-1] = True
    if "constexpr" in spec_set:
        levels[-1] = True
    return levels


def constant(spec_set, ptrs, function=False):
    """Whether the declared object, and what it reaches through its pointers,
    is constant."""
    return all(constness(spec_set, ptrs, function))


TYPE_WORDS = {"struct", "class", "union", "enum", "typename", "ClassBody", "std", "operator"}


def type_names(specs):
    """The names of the classes an object of this type holds by value: the
    words of its type, template arguments included, less qualifiers
    ("platform::"), keywords and what a template argument holds by pointer
    or reference ("QHash<int, Foo *>")."""
    out = []
    for k, tok in enumerate(specs):
        t = tok.text
        if not IDENT.fullmatch(t) or t in SPECIFIERS or t in BUILTIN or t in TYPE_WORDS or MACRO.match(t):
            continue
        after = specs[k + 1].text if k + 1 < len(specs) else ""
        if after == "::" or after in ("*", "&", "&&"):
            continue
        out.append(t)
    return out


def class_bases(toks):
    """The names of the base classes in a class's head ("class Foo : public
    Bar<int>, private Baz")."""
    tops = top_level(toks)
    colon = next((k for k, (_, tok) in enumerate(tops) if tok.text == ":"), None)
    if colon is None:
        return []
    out, last = [], None
    for _, tok in tops[colon + 1:] + [(None, Token(",", 0))]:
        if tok.text in (",", "{", BRACES):
            if last:
                out.append(last)
            last = None
            if tok.text != ",":
                break
        elif IDENT.fullmatch(tok.text) and tok.text not in ACCESS and tok.text != "virtual":
            last = tok.text
    return out


def looks_like_parameters(region, open_):
    """Whether the "(" group at region[open_] holds parameters, not arguments."""
    close = match_forward(region, open_)
    inner = region[open_ + 1:close]
    if not inner:
        return True
    first = inner[0].text
    if first in ("STR", "NUM", "-", "!", "{", "nullptr", "true", "false", "this", "new"):
        return False
    if first in BUILTIN or first in ("const", "struct", "class", "typename", "std"):
        return True
    # Two identifiers in a row ("Foo bar") or a type and a pointer operator.
    words = [t.text for t in inner]
    for a, b in zip(words, words[1:]):
        if IDENT.fullmatch(a) and (IDENT.fullmatch(b) or b in ("*", "&", "&&")):
            return True
    return False


def analyse(stmt, scope_kind, ctx):
    """Objects a statement declares at namespace, class or function scope."""
    toks = strip_leading(stmt)
    if not toks:
        return
    words = [t.text for t in toks]
    first = words[0]
    if first in ("using", "typedef", "friend", "static_assert", "namespace", "return", "template", "goto",
                 "break", "continue", "delete", "throw", "co_return", "case", "default", "operator", "~"):
        return
    if "typedef" in words or "friend" in words:
        return
    if scope_kind == FUNC:
        # From the storage specifier on.
        tops = top_level(toks, angles=False)
        at = None
        for i, tok in tops:
            if tok.text in ("static", "thread_local"):
                at = i
                break
        if at is None:
            return
        start = at
        while start > 0 and toks[start - 1].text in SPECIFIERS:
            start -= 1
        toks = toks[start:]
        words = words[start:]
    elif scope_kind == CLASS:
        if "static" not in words and "thread_local" not in words:
            ctx.member(toks)
            return
    tops = [t.text for _, t in top_level(toks)]
    if scope_kind != FUNC and "extern" in tops and "=" not in tops:
        return
    heads = [w for w in tops if w not in SPECIFIERS]
    if heads and heads[0] in ("class", "struct", "union", "enum"):
        top_index = [i for i, _ in top_level(toks)]
        bodies = [i for i in top_index if toks[i].text == BRACES]
        if bodies:
            # A class defined in the statement: what follows its body declares
            # objects of it ("static struct { ... } table;"), if anything.
            body = bodies[0]
            if body + 1 >= len(toks) or toks[body + 1].text == ";":
                return
            kept = [t for t in toks[:body] if t.text in SPECIFIERS]
            toks = kept + [Token("ClassBody", toks[body].line)] + toks[body + 1:]
        elif len(heads) <= 2 or (len(heads) == 3 and heads[2] == "final"):
            # A declared class: "class Foo;" declares no object, "struct Foo *p;" one.
            return
    pieces = split_declarators(toks)
    first_decl = None
    for n, piece in enumerate(pieces):
        decl = parse_declarator(piece, n == 0)
        if decl is None:
            if n == 0:
                return
            continue
        if n == 0:
            first_decl = decl
            specs = set(spec_words(decl.specs))
            types = type_names(decl.specs)
            if "static_assert" in specs:
                return
        # A function, not a variable?
        if decl.after == "(":
            open_ = decl.name_idx + 1
            if scope_kind == CLASS:
                return
            if scope_kind == NS and looks_like_parameters(decl.region, open_):
                return
        if scope_kind != FUNC and decl.qualified:
            continue  # the definition of a class's member or a namespace's variable declared elsewhere
        if decl.name in SPECIFIERS or decl.name in BUILTIN:
            continue
        notes = ["per thread"] if "thread_local" in specs else []
        macro = decl.region[decl.name_idx].macro
        if macro:
            notes.append(f"made by {macro}")
        if scope_kind == FUNC:
            key, kind = ctx.function_key() + "::" + decl.name, LOCAL
        elif scope_kind == CLASS:
            key, kind = ctx.class_key() + "::" + decl.name, MEMBER
        else:
            key, kind = decl.name, NAMESPACE
        levels = constness(specs, decl.ptrs, decl.function)
        if all(levels):
            # Constant unless a class it holds has mutable members: known
            # once every source has been read.
            if not decl.function and "::*" not in decl.ptrs and types:
                ctx.candidate(Found(ctx.rel, key, kind, decl.line, "; ".join(notes)), types)
            continue
        if levels[-1]:
            notes.append(THROUGH_POINTER)
        ctx.found(key, kind, decl.line, "; ".join(notes))


class ClassFacts:
    """What makes a const object of a class (of this name) changeable."""
    __slots__ = ("mutable", "holds")

    def __init__(self):
        self.mutable = False  # it declares a mutable member
        self.holds = set()  # its bases and the classes its members hold by value


def simple_name(name):
    """The class's own name, without its outer classes and arguments."""
    return name.split("<")[0].split("::")[-1]


class FileScan:
    def __init__(self, rel, facts):
        self.rel = rel
        self.objects = []
        self.candidates = []  # [(Found, type names)]: const, unless a class named changes
        self.facts = facts  # {class name: ClassFacts}, of every source read
        self.classes = []  # names of classes defined in the file
        self.stack = []

    def found(self, key, kind, line, note):
        self.objects.append(Found(self.rel, key, kind, line, note))

    def candidate(self, found, types):
        self.candidates.append((found, types))

    def class_facts(self):
        for s in reversed(self.stack):
            if s.kind == CLASS:
                return self.facts.setdefault(simple_name(s.name or ""), ClassFacts())
        return None

    def member(self, toks):
        """Notes what a non-static member declaration of the class makes of it."""
        facts = self.class_facts()
        if facts is None:
            return
        tops = [tok.text for _, tok in top_level(toks)]
        if "mutable" in tops[:tops.index("=")] if "=" in tops else "mutable" in tops:
            facts.mutable = True
        if tops[:1] in (["class"], ["struct"], ["union"], ["enum"]) or "operator" in tops:
            return
        decl = parse_declarator(split_declarators(toks)[0], True)
        if decl is None or decl.after == "(" or decl.ptrs or decl.function:
            return
        facts.holds.update(type_names(decl.specs))

    def class_key(self):
        names = [s.name for s in self.stack if s.kind == CLASS]
        return "::".join(names)

    def function_key(self):
        for s in self.stack:
            if s.kind == FUNC and s.function:
                return s.function + "()"
        return "(lambda)()"

    def scan(self, tokens):
        self.stack = [Scope(NS, None, [], False)]
        prefix = []
        parens = 0  # open "(" of the statement: a ";" inside (a for's) ends none
        for tok in tokens:
            t = tok.text
            scope = self.stack[-1]
            if t in ("(", ")"):
                parens = max(0, parens + (1 if t == "(" else -1))
            if t == ";" and parens:
                prefix.append(tok)
                continue
            if t == ";":
                if scope.kind in (NS, CLASS, FUNC):
                    analyse(prefix, scope.kind, self)
                    prefix = []
                else:
                    prefix.append(tok)
                continue
            if t == "{":
                kind, name, restore = classify(prefix, scope)
                function = None
                if kind == FUNC and not restore and scope.kind in (NS, CLASS):
                    class_part = self.class_key()
                    function = (class_part + "::" + name) if class_part else name
                if kind == FUNC and restore and scope.kind in (NS, CLASS) and not any(
                        s.kind == FUNC for s in self.stack):
                    # A lambda in a variable's initializer: named after the variable.
                    tops = [x.text for _, x in top_level(strip_leading(prefix))]
                    if "=" in tops:
                        before = [w for w in tops[:tops.index("=")] if IDENT.fullmatch(w)]
                        function = before[-1] if before else None
                if kind == CLASS:
                    self.classes.append(name)
                    self.facts.setdefault(simple_name(name), ClassFacts()).holds.update(
                        class_bases(strip_leading(prefix)))
                self.stack.append(Scope(kind, name, prefix, restore, function))
                self.stack[-1].parens = parens
                prefix, parens = [], 0
                continue
            if t == "}":
                if len(self.stack) == 1:
                    prefix = []
                    continue
                closed = self.stack.pop()
                if closed.kind in (NS, CLASS) and prefix:
                    analyse(prefix, closed.kind, self)
                prefix = closed.saved + [Token(BRACES, tok.line)] if closed.restore else []
                parens = closed.parens if closed.restore else 0
                continue
            if t == ":" and scope.kind == CLASS and prefix and all(p.text in ACCESS for p in prefix):
                prefix = []
                continue
            prefix.append(tok)


SERVICE = re.compile(r"(?<![A-Za-z0-9_])(?:ScopedService|Service)\s*<")
TEMPLATE_PARAMS = re.compile(r"\btemplate\s*<([^;{}]*?)>\s*(?:class|struct|inline|[A-Za-z_])")


def service_types(tokens):
    """[(T, line)] of every Service<T> / ScopedService<T> the tokens name."""
    # Template parameters named in the file are no service types.
    params = set()
    for i, tok in enumerate(tokens):
        if tok.text == "template" and i + 1 < len(tokens) and tokens[i + 1].text == "<":
            end = skip_angles(tokens, i + 1)
            for k in range(i + 2, end - 1):
                if tokens[k].text in ("class", "typename") and IDENT.fullmatch(tokens[k + 1].text):
                    params.add(tokens[k + 1].text)
    out = []
    for i, tok in enumerate(tokens):
        if tok.text not in ("Service", "ScopedService") or i + 1 >= len(tokens) or tokens[i + 1].text != "<":
            continue
        if i > 0 and tokens[i - 1].text in ("class", "struct"):
            continue
        end = skip_angles(tokens, i + 1)
        arg = [t.text for t in tokens[i + 2:end - 1]]
        # Qualifiers dropped: platform::gdi::FontEnumerator is FontEnumerator.
        words = []
        for k, w in enumerate(arg):
            if w == "::" or (k + 1 < len(arg) and arg[k + 1] == "::"):
                continue
            words.append(w)
        name = "".join(words)
        if not name or name in params:
            continue
        out.append((name, tok.line))
    return out


def changing_classes(facts):
    """{class name: the class whose mutable member makes it change} of the
    classes that declare a mutable member or hold (as a base or a member by
    value) one that does."""
    changing = {name: name for name, f in facts.items() if f.mutable}
    grew = True
    while grew:
        grew = False
        for name, f in facts.items():
            if name in changing:
                continue
            for held in sorted(f.holds):
                if held in changing:
                    changing[name] = changing[held]
                    grew = True
                    break
    return changing


def scan_tree(root):
    """[Found] of the tree's libraries, in the order of their files."""
    objects, slots, defined = [], {}, {}
    # The macros of every source first: a header's macro is used elsewhere.
    macros, files = outside_macros(), []
    for rel, path in source_files(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        own = {}
        files.append((rel, tokenize(text, own)))
        for name, macro in own.items():
            macros.setdefault(name, macro)
    facts, candidates = {}, []
    for rel, tokens in files:
        tokens = expand(tokens, macros)
        scan = FileScan(rel, facts)
        scan.scan(tokens)
        objects.extend(scan.objects)
        candidates.extend(scan.candidates)
        for name in scan.classes:
            if name and rel.endswith((".h", ".hpp")):
                defined.setdefault(name, rel)
            elif name:
                defined.setdefault("cpp:" + name, rel)
        for name, line in service_types(tokens):
            slots.setdefault(name, (rel, line))
    changing = changing_classes(facts)
    for found, types in candidates:
        held = next((t for t in types if t in changing), None)
        if held:
            why = MUTABLE_NOTE.format(held) if changing[held] == held else \
                MUTABLE_HELD_NOTE.format(held, changing[held])
            found.note = "; ".join(n for n in (found.note, why) if n)
            objects.append(found)
    for name, (rel, line) in sorted(slots.items()):
        home = defined.get(name) or defined.get("cpp:" + name) or rel
        objects.append(Found(home, f"Service<{name}>", SLOT, line, f"named at {rel}:{line}"))
    return objects


# ---- The list --------------------------------------------------------------

ENTRY = re.compile(r"^- `([^`]+)` `([^`]+)`(.*)$")
HEADING = re.compile(r"^#+\s+`?([^`\s]+/)`?\s*$")


def read_list(doc_path, shown_name, problems):
    """[(path, key, line number)] of the list; problems with its form appended."""
    with open(doc_path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    try:
        start = lines.index(DOC_START)
        end = lines.index(DOC_END, start)
    except ValueError:
        problems.append(f"{shown_name}: the list of process-wide objects is missing (the lines between "
                        f"{DOC_START} and {DOC_END})")
        return None
    entries, folder = [], None
    for number in range(start + 1, end):
        line = lines[number]
        where = f"{shown_name}:{number + 1}"
        if not line.strip():
            continue
        heading = HEADING.match(line)
        if heading:
            folder = heading.group(1)
            continue
        if line.startswith("#"):
            problems.append(f"{where}: a heading of the list names a folder, ending in '/': '{line}'")
            continue
        if not line.startswith("- "):
            continue  # prose about the list
        entry = ENTRY.match(line)
        if not entry:
            problems.append(f"{where}: expected '- `<source>` `<object>`: what it is; why it stays', not '{line}'")
            continue
        path, key, rest = entry.groups()
        reason = rest.lstrip(" :").strip()
        if not rest.startswith(":") or len(reason) < 10:
            problems.append(f"{where}: {path} `{key}` says not what it is and why it stays process-wide")
        if folder is None or os.path.dirname(path) + "/" != folder:
            problems.append(f"{where}: {path} `{key}` stands under the heading of {folder or 'no folder'}, "
                            f"not of its folder {os.path.dirname(path)}/")
        entries.append((path, key, number + 1))
    return entries


def folder_list(objects):
    """The objects in the list's form, by folder."""
    out, by_folder = [], {}
    for o in objects:
        by_folder.setdefault(os.path.dirname(o.path) + "/", []).append(o)
    for folder in sorted(by_folder):
        out.append(f"#### {folder}")
        out.append("")
        for o in sorted(by_folder[folder], key=lambda o: (o.path, o.key)):
            note = f"; {o.note}" if o.note and o.kind != SLOT else ""
            out.append(f"- `{o.path}` `{o.key}`: ({o.kind}{note}) ")
        out.append("")
    return out


def summary(objects):
    """One line of how many objects the code has, by kind, and how many of them
    only the deeper reading finds."""
    kinds = Counter(o.kind for o in objects)
    by_kind = ", ".join(f"{kinds[k]} {k}" for k in (LOCAL, NAMESPACE, MEMBER, SLOT))
    pointers = sum(THROUGH_POINTER in o.note for o in objects)
    mutable = sum(o.note.startswith("const, but") or "; const, but" in o.note for o in objects)
    macros = sum("made by " in o.note for o in objects)
    return (f"{len(objects)} process-wide objects ({by_kind}); of them {pointers} constant pointer(s) to what may "
            f"change, {mutable} const object(s) with mutable members, {macros} made by a macro")


def main(argv):
    script_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    values, status = read_arguments(argv, "check_statics.py", __doc__, ("--root", "--doc"), ("--print",))
    if values is None:
        return status
    root, doc, show = values.get("--root", script_root), values.get("--doc"), values.get("--print", False)
    if not os.path.isdir(root):
        sys.stderr.write(f"check_statics.py: {root} is no folder\n")
        return 2
    objects = scan_tree(root)
    if show:
        print("\n".join(folder_list(objects)))
        return 0
    doc = doc or os.path.join(root, DOC)
    shown_name = os.path.relpath(doc, root) if doc.startswith(root) else doc
    problems = []
    try:
        listed = read_list(doc, shown_name, problems)
    except OSError as error:
        sys.stderr.write(f"check_statics.py: {error}\n")
        return 2
    if listed is not None:
        have = Counter((o.path, o.key) for o in objects)
        named = Counter((path, key) for path, key, _ in listed)
        for o in objects:
            if named[(o.path, o.key)] > 0:
                named[(o.path, o.key)] -= 1
                continue
            where = o.note if o.kind == SLOT else f"{o.path}:{o.line}"
            extra = f", {o.note}" if o.note and o.kind != SLOT else ""
            problems.append(f"missing from the list: {o.path} `{o.key}` ({o.kind}{extra}; {where})")
        for path, key, number in listed:
            if have[(path, key)] > 0:
                have[(path, key)] -= 1
                continue
            problems.append(f"{shown_name}:{number}: the list names {path} `{key}`, which the code no longer has")
    for problem in problems:
        print(problem)
    if not problems:
        print(f"check_statics.py: the list names every one of the {summary(objects)}")
    if problems:
        sys.stderr.write(f"check_statics.py: {len(problems)} problem(s); {shown_name} lists every process-wide "
                         f"object between {DOC_START} and {DOC_END} (--help says how; --print shows what the "
                         "code has)\n")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
