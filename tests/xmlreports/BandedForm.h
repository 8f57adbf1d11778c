#pragma once
// What a host gives this library to build a template in the form the banded
// engine writes (".fr3" of its template writer) as the banded engine builds
// the template itself.

#include "xmlreports/Component.h"

#include <QString>

namespace xmltest {

// The banded engine's form keeps the objects beside the bands, and its
// engine prints an object with the band whose area holds the object's top;
// this library prints an object on the page once, before the bands. Moves
// each such object into its band, its top then counted from the band's.
void nestInBands(xmlreports::TfrxComponent &page);

// The banded engine's expressions name a variable or a field within an
// expression in brackets too ("[FORMATFLOAT('0.00', [Area])]"), where this
// library's take it in angle brackets ("<Area>"); quoted text within an
// expression stays.
QString toAngleReferences(const QString &text);

// Both for a report: every page's objects, every text object's lines.
void adoptBandedForm(xmlreports::TfrxComponent &report);

} // namespace xmltest
