#pragma once
// The published types that the tables of several classes of the library
// share, and what they ask of a component; a table's types of its own stay
// beside its class.

#include "platform/classlib/Classes.h"
#include "platform/classlib/Graphics.h"
#include "platform/classlib/Reflection.h"
#include "xmlreports/Component.h"
#include "xmlreports/DataSets.h"

namespace xmlreports {

inline constexpr platform::classlib::TypeInfo tiStrings{"TStrings", platform::classlib::Kind::Class, {}, nullptr,
                                                        &platform::classlib::TStringList::staticClassInfo};
inline constexpr platform::classlib::TypeInfo tiPicture{"TPicture", platform::classlib::Kind::Class, {}, nullptr,
                                                        &platform::classlib::TPicture::staticClassInfo};
inline constexpr platform::classlib::TypeInfo tiFont{"TFont", platform::classlib::Kind::Class, {}, nullptr,
                                                     &platform::classlib::TFont::staticClassInfo};
inline constexpr platform::classlib::TypeInfo tiDataSetRef{"TfrxDataSet", platform::classlib::Kind::Class, {},
                                                           nullptr, &TfrxDataSet::staticClassInfo};
inline constexpr platform::classlib::TypeInfo tiNotifyName{"TfrxNotifyEvent", platform::classlib::Kind::String};
inline constexpr const char *kRestrictionNames[] = {"rfDontModify", "rfDontSize", "rfDontMove", "rfDontDelete"};
inline constexpr platform::classlib::TypeInfo tiRestriction{"TfrxRestriction", platform::classlib::Kind::Enum,
                                                            kRestrictionNames};
inline constexpr platform::classlib::TypeInfo tiRestrictions{"TfrxRestrictions", platform::classlib::Kind::Set, {},
                                                             &tiRestriction};

// A component's font is written unless it is its parent's.
inline bool fontStored(const platform::classlib::TObject &o)
{
    return !static_cast<const TfrxComponent &>(o).ParentFont();
}

} // namespace xmlreports
