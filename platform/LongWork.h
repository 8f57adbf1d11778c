#pragma once
// The long loops of the platform's libraries (sorting a string list,
// searching it, making its text or its lines) ask the check set on their
// thread every 1,024 steps. A host that runs user code sets one while that
// code runs (the script engine does); it may raise to end the work, and the
// loop then leaves its object as it was, or consistent, for the caller.

namespace platform {

using WorkCheck = void (*)();
extern thread_local WorkCheck workCheck;

class WorkSteps {
public:
    void Step()
    {
        if (--left_ < 0) {
            left_ = kStepsBetweenChecks;
            if (workCheck)
                workCheck();
        }
    }
    // Work done in a block: as many steps at once.
    void Steps(int count)
    {
        left_ -= count - 1;
        Step();
    }

private:
    static constexpr int kStepsBetweenChecks = 1024;
    int left_ = kStepsBetweenChecks;
};

} // namespace platform
