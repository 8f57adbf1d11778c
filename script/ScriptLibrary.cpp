/*
 * Keeps one host's language registry, the cache of parsed grammars and the ordered module list.
 * AddLanguage empties the cache before it changes the registry, so ParsedGrammarOf parses again on
 * its next use. Only the cache is under the mutex; the registry and the module list are unguarded.
 * Language names compare ignoring case, and the cache is keyed by the lower-cased name.
 */
#include "script/ScriptLibrary.h"

#include "platform/TextCodec.h"
#include "script/ScriptError.h"

#include <algorithm>

namespace script {

ScriptLibrary::ScriptLibrary() = default;

ScriptLibrary::~ScriptLibrary() = default;

void ScriptLibrary::AddLanguage(const QString &name, const QByteArray &grammar)
{
    {
        // The grammars parsed so far may be of the text being replaced.
        const std::lock_guard lock(grammarsLock_);
        // All parsed grammars are dropped, not only the one being replaced; a caller already
        // holding a shared_ptr keeps its own tree.
        grammars_.clear();
    }
    // A name equal ignoring case keeps its place and its first spelling and takes only the new
    // grammar.
    for (auto &entry : languages_) {
        if (platform::ansiSameText(entry.first, name)) {
            entry.second = grammar;
            return;
        }
    }
    languages_.emplace_back(name, grammar);
}

QByteArray ScriptLibrary::GetLanguageGrammar(const QString &name) const
{
    for (const auto &entry : languages_)
        if (platform::ansiSameText(entry.first, name))
            return entry.second;
    QString message = Messages.SLangNotFound;
    throw ScriptError(message.replace(QStringLiteral("%s"), name));
}

QStringList ScriptLibrary::LanguageNames() const
{
    QStringList names;
    for (const auto &entry : languages_)
        names << entry.first;
    return names;
}

std::shared_ptr<const ParsedGrammar>
ScriptLibrary::ParsedGrammarOf(const QString &language,
                               std::shared_ptr<const ParsedGrammar> (*parse)(const QByteArray &grammar))
{
    const std::lock_guard lock(grammarsLock_);
    const QString key = platform::ansiLowerCase(language);
    if (auto found = grammars_.value(key))
        return found;
    // The parse runs under the lock. An unknown language raises from GetLanguageGrammar, and a
    // failing parse raises too, so nothing is stored in either case.
    auto parsed = parse(GetLanguageGrammar(language));
    grammars_.insert(key, parsed);
    return parsed;
}

void ScriptLibrary::RegisterRTTIModule(TfsModuleSlot slot, TfsModuleFactory make)
{
    // A factory seen before is ignored, even under a different slot.
    if (std::find(modules_.begin(), modules_.end(), make) != modules_.end())
        return;
    const int order = static_cast<int>(slot);
    size_t at = 0;
    // Stops at the first greater slot, so equal slots keep registration order: slots [1,4,4,6] and
    // Forms (5) give at = 3 and [1,4,4,5,6].
    while (at < modules_.size() && slots_[at] <= order)
        ++at;
    modules_.insert(modules_.begin() + static_cast<std::ptrdiff_t>(at), make);
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(at), order);
}

} // namespace script
