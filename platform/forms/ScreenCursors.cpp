/*
 * Keeps a process-wide table of cursors installed under numbers, and falls back to a fixed table
 * of Qt shapes for the standard negative numbers. A lookup checks the installed table first, so an
 * installed cursor overrides a standard one under the same number.
 */
#include "platform/forms/ScreenCursors.h"

#include <map>

namespace platform::forms {

namespace {

// A function-local static, so the map is built on first use; SetScreenCursor and the lookups all
// share this one map.
std::map<int, QCursor> &installed()
{
    static std::map<int, QCursor> cursors;
    return cursors;
}

// The standard cursors by the class library's numbers.
bool standard(int index, Qt::CursorShape &shape)
{
    static const std::map<int, Qt::CursorShape> shapes = {
        {0, Qt::ArrowCursor},       {-1, Qt::BlankCursor},     {-2, Qt::ArrowCursor},
        {-3, Qt::CrossCursor},      {-4, Qt::IBeamCursor},     {-6, Qt::SizeBDiagCursor},
        {-7, Qt::SizeVerCursor},    {-8, Qt::SizeFDiagCursor}, {-9, Qt::SizeHorCursor},
        {-10, Qt::UpArrowCursor},   {-11, Qt::WaitCursor},     {-12, Qt::DragCopyCursor},
        {-13, Qt::DragCopyCursor},  {-14, Qt::SplitHCursor},   {-15, Qt::SplitVCursor},
        {-16, Qt::DragCopyCursor},  {-17, Qt::DragCopyCursor}, {-18, Qt::ForbiddenCursor},
        {-19, Qt::BusyCursor},      {-20, Qt::WhatsThisCursor}, {-21, Qt::PointingHandCursor},
        {-22, Qt::SizeAllCursor},
    };
    // A number absent from the table answers false and leaves shape as the caller set it.
    const auto it = shapes.find(index);
    if (it == shapes.end())
        return false;
    shape = it->second;
    return true;
}

} // namespace

void SetScreenCursor(int index, const QCursor &cursor)
{
    installed()[index] = cursor;
}

QCursor ScreenCursor(int index)
{
    const auto it = installed().find(index);
    if (it != installed().end())
        return it->second;
    // An unknown number keeps this arrow because standard leaves shape untouched when it answers
    // false.
    Qt::CursorShape shape = Qt::ArrowCursor;
    standard(index, shape);
    return QCursor(shape);
}

bool HasScreenCursor(int index)
{
    Qt::CursorShape shape;
    return installed().count(index) != 0 || standard(index, shape);
}

} // namespace platform::forms
