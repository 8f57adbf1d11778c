#pragma once
// The folder of the library scripts the tests run and of their expected output.

#include "TestPaths.h"

#include <QString>

namespace scripttest {

inline const QString kLibrary = QStringLiteral(TOLVANE_SOURCE_DIR "/tests/script/library/");

} // namespace scripttest
