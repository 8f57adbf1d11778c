#pragma once
// Logical values written as text, as users type them and statements and
// other programs' tables hold them.

#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

// The logical value of a text: "да", "t", "y", "yes", "true", "1" are true,
// "нет", "f", "n", "no", "false", "0" false, in any letter case and with
// blanks around them; none for any other text (an empty one too), which a
// logical field refuses rather than takes for false.
std::optional<bool> readLogicalText(QStringView text);
// The words readLogicalText takes, for a refusal to name them.
QString logicalTextForms();

} // namespace platform
