/*
 * Runs commands so that their std::exception errors reach the user through showException, and
 * holds the wait cursor for one scope.
 */
#include "app/CommandErrors.h"

#include "app/Application.h"

#include <QApplication>

#include <exception>

namespace app {

bool runCommand(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const std::exception &e) {
        showException(e);
    }
    return false;
}

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace app
