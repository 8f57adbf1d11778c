// Variables of the number types keep their kind whatever form the
// assignment takes: a float type (Real, Single, Double, Extended, Currency,
// the date types) holds a float, an Integer a 32-bit whole number wrapped as
// 32-bit arithmetic wraps; and Format's float conversions take whole numbers
// in every language.

#include "CoreModules.h"
#include "platform/Environment.h"
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

struct NumberCase {
    const char *language;
    const char *text;
    const char *output;
};

// Each text run in its language with the system library; the lines printed,
// joined by "|".
void runWithLibrary(std::initializer_list<NumberCase> cases)
{
    const platform::ScopedService<platform::DecimalSeparator> point{platform::DecimalSeparator(u'.')};
    const platform::ScopedService<platform::FormatSettings> settings{platform::FormatSettings()};
    for (const NumberCase &c : cases) {
        scripttest::PrintingScript s;
        s.script.SyntaxType = QString::fromLatin1(c.language);
        EXPECT_EQ(s.run(QString::fromUtf8(c.text)).toStdString(), c.output) << c.language << ": " << c.text;
    }
}

// VarType 5 is a float (double).
TEST(NumberVariables, FloatTypesHoldFloats)
{
    runWithLibrary({
        // A money total of whole amounts, and a parameter given a whole number.
        {"PascalScript",
         "var sum: Extended; i: Integer;\nprocedure Show(x: Extended);\nbegin\n  Print(VarType(x));\n"
         "  Print(Format('%.2f', [x]));\nend;\nbegin\n  sum := 0;\n  for i := 1 to 3 do sum := sum + i;\n"
         "  Print(VarType(sum));\n  Print(Format('%.2f', [sum]));\n  Show(20);\nend.",
         "5|6.00|5|20.00"},
        // Every float type, from its initial value on.
        {"PascalScript",
         "var r: Real; s: Single; d: Double; e: Extended; c: Currency; t: TDateTime;\nbegin\n"
         "  Print(VarType(e));\n  r := 1; s := 2; d := 3; e := 4; c := 5; t := 6;\n"
         "  Print(VarType(r)); Print(VarType(s)); Print(VarType(d));\n"
         "  Print(VarType(e)); Print(VarType(c)); Print(VarType(t));\nend.",
         "5|5|5|5|5|5|5"},
        // A function's result, a var parameter written back, a default
        // value, a compound assignment and a sum past 32 bits.
        {"PascalScript",
         "var d: Double; e: Extended;\nfunction Whole(n: Integer): Double;\nbegin\n  Result := n;\nend;\n"
         "procedure SetIt(var x: Double);\nbegin\n  x := 7;\nend;\n"
         "procedure Dflt(x: Extended = 3);\nbegin\n  Print(VarType(x));\nend;\nbegin\n"
         "  Print(VarType(Whole(3)));\n  SetIt(d);\n  Print(VarType(d));\n  Dflt;\n"
         "  e := 2147483647;\n  e := e + 1;\n  Print(Format('%.1f', [e]));\n  e := 3;\n  e := 2 * e;\n"
         "  Print(VarType(e));\nend.",
         "5|5|5|2147483648.0|5"},
        {"D++Eviviz", "float x = 0, y;\n{\n  x += 3;\n  Print(VarType(x));\n  Print(VarType(y));\n  y = 2;\n  y++;\n"
                      "  Print(VarType(y));\n  Print(Format(\"%.2f\", [x + y]));\n}\n",
         "5|5|5|6.00"},
        {"ZoridEdodud", "Dim x As Double\nx = 2\nPrint(VarType(x))\nFor x = 1 To 2\n  Print(VarType(x))\nNext\n",
         "5|5|5"},
        // Elements of an array of a float type.
        {"PascalScript", "var a: array[0..1] of Double;\nbegin\n  a[0] := 3;\n  a[1] := a[0] + 1;\n"
                         "  Print(VarType(a[0]));\n  Print(VarType(a[1]));\nend.",
         "5|5"},
    });
}

// Every form of assignment to an Integer gives the value that 32-bit
// arithmetic gives (2000000000 + 2000000000 is -294967296).
TEST(NumberVariables, IntegersWrapAt32BitsInEveryForm)
{
    runWithLibrary({
        {"PascalScript",
         "var i, j, k: Integer;\nfunction Sum(a, b: Integer): Integer;\nbegin\n  Result := a;\n"
         "  Result := Result + b;\nend;\nprocedure AddTo(var t: Integer; d: Integer);\nbegin\n  t := t + d;\nend;\n"
         "begin\n  i := 2000000000; j := 2000000000;\n  k := i + j; Print(k);\n  i := i + j; Print(i);\n"
         "  i := 2000000000; i := j + i; Print(i);\n  i := -2000000000; i := i - j; Print(i);\n"
         "  i := 65536; i := i * i; Print(i);\n  Print(Sum(j, j));\n  i := 2000000000; AddTo(i, j); Print(i);\n"
         "  i := 2147483647; Inc(i); Print(i);\n  Dec(i); Print(i);\n  i := Round(3e9); Print(i);\n"
         "  i := Trunc(3e9) + 1; Print(i);\nend.",
         "-294967296|-294967296|-294967296|294967296|0|-294967296|-294967296|-2147483648|2147483647|"
         "-1294967296|-1294967295"},
        {"D++Eviviz",
         "int i = 2000000000, j = 2000000000, k;\n{\n  k = i + j; Print(k);\n  i += j; Print(i);\n"
         "  i = 2000000000; i = i + j; Print(i);\n  i = 65536; i *= i; Print(i);\n"
         "  i = 2147483647; i++; Print(i);\n  i--; Print(i);\n}\n",
         "-294967296|-294967296|-294967296|0|-2147483648|2147483647"},
        {"ZoridEdodud", "Dim i As Integer, j As Integer\ni = 2000000000\nj = 2000000000\ni += j\nPrint(i)\n",
         "-294967296"},
        // Elements of an Integer array.
        {"D++Eviviz", "int a[2];\n{\n  a[0] = 2000000000;\n  a[1] = 2000000000;\n  a[0] += a[1];\n  Print(a[0]);\n}\n",
         "-294967296"},
    });
}

// The BASIC-like language's numbers are Variants, and VB's Variant
// arithmetic does not wrap: whole constants, or a function's Integer and a
// constant, or a Variant variable and a constant, give the wider number
// beyond 32 bits (2147483647 * 2 gave -2, 65536 * 65536 and x = x * 65536
// 0); an Integer variable still keeps 32 bits.
TEST(NumberVariables, BasicWholeNumbersGoBeyond32Bits)
{
    runWithLibrary({
        {"ZoridEdodud",
         "Dim i As Integer\nPrint(2147483647 * 2)\nPrint(65536 * 65536)\nPrint(Length(\"abcd\") * 1000000000)\n"
         "Print(2147483647 + 1 > 0)\ni = 65536 * 65536\nPrint(i)\n"
         "Dim x\nx = 65536\nx = x * 65536\nPrint(x)\nx = -2147483647\nx = x - 10\nPrint(x)\ni = 65536\ni = i * 65536\nPrint(i)\n",
         "4294967294|4294967296|4000000000|True|0|4294967296|-2147483657|0"},
    });
}

// %f, %e, %g, %n and %m take Integer and Int64 values as the floats they are
// equal to.
TEST(NumberVariables, FormatFloatConversionsTakeWholeNumbers)
{
    runWithLibrary({
        {"PascalScript",
         "begin\n  Print(Format('%.2f', [1 + 2 + 3]));\n  Print(Format('%.3e', [1234]));\n"
         "  Print(Format('%g', [1234]));\n  Print(Format('%n', [1234567]));\n  Print(Format('%.1m', [5]));\n"
         "  Print(Format('%.0f', [3000000000]));\n  Print(Format('%.1f %d', [7, 7]));\nend.",
         "6.00|1.23E+003|1234|1\u00A0234\u00A0567.00|5.0 р.|3000000000|7.0 7"},
        {"JScript", "var sum = 0;\nfor (var i = 1; i <= 3; i++) sum += i;\nPrint(Format(\"%.2f\", [sum]));\n", "6.00"},
        {"D++Eviviz", "{\n  Print(Format(\"%.1f\", [7]));\n}\n", "7.0"},
        {"ZoridEdodud", "Print(Format(\"%.2f\", [1 + 2]))\n", "3.00"},
    });
}

} // namespace
