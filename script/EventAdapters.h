#pragma once
// Events of bound objects that run script procedures. A script attaches one
// of its procedures by assigning its name to the event member
// (Button1.OnClick := 'Button1Click'; nil or 0 detaches): the event member
// (TfsEventHelper, made by TfsClassVariable::AddEvent with an adapter
// class) finds the procedure through the script where the assignment was
// compiled, makes an adapter, puts it into that script's registry (which
// frees it when its items are cleared) and stores the adapter's closure
// into the object's event property (platform/classlib/Events.h).
//
// Firing: the event's arguments go into the procedure's parameters (objects
// as handles, characters as one-character strings), as many as it
// declares; parameters beyond the event's arguments get null. A handler
// that is running already is not run again from inside itself. Afterwards
// the reference arguments (Key, Action, CanClose, NewWidth, NewHeight,
// Resize) are read back from the parameters, also after a skipped call
// (then the running call's values); a handler declaring fewer parameters
// than that raises the list index error. An empty Key text hands back the
// character 0. Exceptions of the procedure leave the closure: the code that
// fired the event decides what the user sees. A closure whose adapter was
// freed with its script does nothing.

#include "platform/classlib/Reflection.h"
#include "script/Variables.h"

#include <memory>

namespace script {

class TfsProcVariable;

class TfsCustomEvent : public TfsObject {
public:
    TfsCustomEvent(TObject *instance, TfsProcVariable *handler);
    ~TfsCustomEvent() override;
    // The closure of the event's type, bound to this adapter.
    virtual platform::classlib::Closure GetMethod() = 0;

    TObject *Instance;
    TfsProcVariable *Handler;

    // What the closures hold: the adapter while it lives.
    struct Token {
        TfsCustomEvent *event;
    };

protected:
    // Runs the handler with the arguments unless it is running.
    void call(std::initializer_list<Variant> args);
    // The value of the handler's parameter after the call.
    Variant back(int index) const;
    std::weak_ptr<Token> token() const { return token_; }

private:
    std::shared_ptr<Token> token_;
};


// (Sender)
class TfsNotifyEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    static TfsCustomEvent *Create(TObject *instance, TfsProcVariable *handler);
    platform::classlib::Closure GetMethod() override;
    void DoEvent(TObject *sender);
};

// (Sender, Button, Shift, X, Y)
class TfsMouseEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    static TfsCustomEvent *Create(TObject *instance, TfsProcVariable *handler);
    platform::classlib::Closure GetMethod() override;
    void DoEvent(TObject *sender, int button, int shift, int x, int y);
};

// (Sender, Shift, X, Y)
class TfsMouseMoveEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    static TfsCustomEvent *Create(TObject *instance, TfsProcVariable *handler);
    platform::classlib::Closure GetMethod() override;
    void DoEvent(TObject *sender, int shift, int x, int y);
};

// (Sender, var Key: Word, Shift)
class TfsKeyEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    static TfsCustomEvent *Create(TObject *instance, TfsProcVariable *handler);
    platform::classlib::Closure GetMethod() override;
    void DoEvent(TObject *sender, int &key, int shift);
};

// (Sender, var Key: Char)
class TfsKeyPressEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    static TfsCustomEvent *Create(TObject *instance, TfsProcVariable *handler);
    platform::classlib::Closure GetMethod() override;
    void DoEvent(TObject *sender, QChar &key);
};

// (Sender, var Action)
class TfsCloseEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    static TfsCustomEvent *Create(TObject *instance, TfsProcVariable *handler);
    platform::classlib::Closure GetMethod() override;
    void DoEvent(TObject *sender, int &action);
};

// (Sender, var CanClose: Boolean)
class TfsCloseQueryEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    static TfsCustomEvent *Create(TObject *instance, TfsProcVariable *handler);
    platform::classlib::Closure GetMethod() override;
    void DoEvent(TObject *sender, bool &canClose);
};

// (Sender, var NewWidth, NewHeight: Integer; var Resize: Boolean)
class TfsCanResizeEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    static TfsCustomEvent *Create(TObject *instance, TfsProcVariable *handler);
    platform::classlib::Closure GetMethod() override;
    void DoEvent(TObject *sender, int &newWidth, int &newHeight, bool &resize);
};

// An event member of a class entry: reads as the empty string; a write
// attaches or detaches a procedure (above). A name that is no procedure of
// the script raises "Event handler must be a procedure" and leaves the
// event as it was.
class TfsEventHelper : public TfsCustomHelper {
public:
    TfsEventHelper(const QByteArray &name, TfsEventClass eventClass);
    Variant GetValue() override;
    void SetValue(const Variant &value) override;

    const ClassInfo *ClassRef = nullptr;
    TfsEventClass EventClass;
};

} // namespace script
