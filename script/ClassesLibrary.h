#pragma once
// The binding module of the class library's base classes: the stream mode
// and seek constants, TDuplicates and TPrinterOrientation, and TObject,
// TPersistent, TCollectionItem, TCollection, TList, TStrings, TStringList,
// TStream, TFileStream, TMemoryStream, TComponent, TfsXMLItem and
// TfsXMLDocument with the members scripts call (their published
// properties come from the class tables by themselves).
//
// Object references are handles: an object a script freed raises
// "Недопустимая ссылка на объект" at its next use, and a TList filled by a
// script holds the handles of its objects. Choices: TStream.Write takes at
// most as many bytes as the string holds; a method called on nil raises
// the invalid reference (Free of nil does nothing); freeing the root element
// of a document is refused (it goes with its document).

#include "script/Script.h"

namespace script {

// The binding unit's module class, under the unit's name.
namespace fs_iclassesrtti {
class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript *script);
};
} // namespace fs_iclassesrtti

} // namespace script
