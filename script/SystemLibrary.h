#pragma once
// The system library: the binding module every script gets first. It
// registers the type names, the constants True, False, nil and Null, the
// shared string and array helpers, the 64 functions of the categories
// "ctConv", "ctDate", "ctFormat", "ctMath", "ctOther" and "ctString", and
// the variant-kind constants (varEmpty 0 ... varByRef 16384).
//
// Number, date and time text is the platform's (platform/TextFormat.h,
// NumberFormat.h, DateTimeFormat.h) under the format settings in force at
// the call; the clock and the random numbers are the platform's
// environment services and ShowMessage asks through the answers service,
// so tests pin all of them.
//
// Choices where the functions' own definition leaves a gap: Ord('') and
// DaysInMonth of a month outside 1 to 12 raise the conversion error; SetLength
// pads a string with blanks; Round and Trunc of a value beyond 32 bits, Sqrt
// of a negative number and Ln of a number not above 0 raise; a date outside
// the years 1 to 9999 given to DateToStr, DateTimeToStr, FormatDateTime,
// DecodeDate or DayOfWeek raises the conversion error of an invalid date.

#include "script/Script.h"

namespace script {

// The binding unit's module class, under the unit's name.
namespace fs_isysrtti {
class TFunctions : public TfsRTTIModule {
public:
    explicit TFunctions(TfsScript *script);
};
} // namespace fs_isysrtti

} // namespace script
