#pragma once
// The script engine's general exception: what the engine raises with one of
// its messages ("Invalid file format", "Language 'X' not found" ...), and
// what a compilation catches and turns into the script's error.

#include <QString>

#include <stdexcept>

namespace script {

class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Out of memory as the host's user reads it (the class library's words),
// raised where a running script or a compilation meets std::bad_alloc; a
// class of its own, so that a host knows to release what the script held.
class ScriptOutOfMemory : public ScriptError {
public:
    ScriptOutOfMemory() : ScriptError(QStringLiteral("Недостаточно памяти")) {}
};
inline ScriptOutOfMemory OutOfMemoryError()
{
    return ScriptOutOfMemory();
}

} // namespace script
