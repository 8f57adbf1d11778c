#pragma once
// Members of automation objects (platform/Automation.h): unknown when a
// script compiles, so the designator builder makes every element after an
// automation value a helper that calls the member by name when it runs
// (Excel.Visible := True, Book.Sheets.Item(1).Name). One parameter per
// argument, of type Variant.
//
// A read calls the member as a method, and as a property read too when a
// result is wanted (not for the last element of a call statement); a write
// is a property put whose value goes last, named by kDispatchPropertyPut.
// The arguments go to the object last first, as automation passes them. A
// failed call raises "OLE error:XXXXXXXX: Name" followed by the lines of the
// exception information the object filled; a parent value that holds no
// automation object raises the Variant conversion error.

#include "script/Variables.h"

namespace script {

class TfsOLEHelper : public TfsCustomHelper {
public:
    // At most this many arguments: the builder refuses more.
    static constexpr int kMaxArguments = 64;

    explicit TfsOLEHelper(const QByteArray &name);
    Variant GetValue() override;
    void SetValue(const Variant &value) override;

private:
    void invoke(int count, Variant *result, unsigned flags);
    // The arguments in call order, and for a put the value after them.
    std::vector<Variant> args_;
};

} // namespace script
