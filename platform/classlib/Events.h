#pragma once
// The events of controls and forms: typed closures held by event properties
// (Kind::Method, platform/classlib/Properties.h `event`). Whoever fires one
// passes the arguments and reads back what the handler changed in the
// reference parameters; the script engine's event adapters make closures of
// these types that run a script procedure.

#include "platform/classlib/Types.h"

#include <QChar>

#include <functional>

namespace platform::classlib {

// Mouse buttons and the bits of the shift state.
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum ShiftBit : int { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
// What a form does after its close event: nothing, hide, free, minimize.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TMouseEvent = std::function<void(TObject *sender, int button, int shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject *sender, int shift, int x, int y)>;
// Key: the virtual-key code; 0 on return swallows the key.
using TKeyEvent = std::function<void(TObject *sender, int &key, int shift)>;
// Key: the character of the code page; the character 0 on return swallows
// it, another character is typed instead.
using TKeyPressEvent = std::function<void(TObject *sender, QChar &key)>;
using TCloseEvent = std::function<void(TObject *sender, int &action)>;
using TCloseQueryEvent = std::function<void(TObject *sender, bool &canClose)>;
using TCanResizeEvent = std::function<void(TObject *sender, int &newWidth, int &newHeight, bool &resize)>;

inline constexpr TypeInfo tiMouseEvent{"TMouseEvent", Kind::Method};
inline constexpr TypeInfo tiMouseMoveEvent{"TMouseMoveEvent", Kind::Method};
inline constexpr TypeInfo tiKeyEvent{"TKeyEvent", Kind::Method};
inline constexpr TypeInfo tiKeyPressEvent{"TKeyPressEvent", Kind::Method};
inline constexpr TypeInfo tiCloseEvent{"TCloseEvent", Kind::Method};
inline constexpr TypeInfo tiCloseQueryEvent{"TCloseQueryEvent", Kind::Method};
inline constexpr TypeInfo tiCanResizeEvent{"TCanResizeEvent", Kind::Method};

} // namespace platform::classlib
