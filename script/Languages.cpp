/*
 * Adds every entry of the built-in grammar table to the library, in table order, under its Latin-1
 * name.
 */
#include "script/Languages.h"

#include "script/GrammarTexts.h"

namespace script {

void RegisterBuiltInLanguages(ScriptLibrary &library)
{
    for (int i = 0; i < kBuiltInGrammarCount; ++i)
        library.AddLanguage(QString::fromLatin1(kBuiltInGrammars[i].name), QByteArray(kBuiltInGrammars[i].text));
}

} // namespace script
