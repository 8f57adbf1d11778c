#pragma once
// The texts a map store left to tell (its notices), taken out: what a
// window would show after the operation.

#include "mapdata/MapDataCore.h"

#include <QStringList>

namespace testsupport {

inline QStringList noticeTexts(const MapDataCore &store)
{
    QStringList out;
    for (const mapdata::Notice &n : store.Notices().take())
        out << n.text;
    return out;
}

} // namespace testsupport
