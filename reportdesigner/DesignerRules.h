#pragma once
// The designer window's decisions that need no window: whether closing
// asks, and how a built expression is bracketed.

#include <QString>
#include <QtGlobal>

namespace reportdesigner {

// What closing the window finds.
struct CloseState {
    bool hasReport = true;
    bool storedWithForm = false;
    bool modified = false;
    bool designingTemplate = true;
    quint16 restrictions = 0;
    // The host's designer component and its close question switch.
    bool hasComponent = false;
    bool componentCloseQuery = true;
};
// True when the window closes without asking whether to save.
bool closesWithoutAsking(const CloseState &state);

// A built expression as the designer inserts it: in brackets, unless it is
// already one bracketed expression; empty stays empty.
QString bracketExpression(const QString &text);

} // namespace reportdesigner
