#pragma once
// Work run on a thread of its own whose stack is that many bytes, as under a
// smaller stack limit than the tests' own or with the larger frames of a
// sanitizer build: a recursion that the input drives must stop with an
// error there too. The caller waits for the work.

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>

namespace testsupport {

// False when the thread could not be made; an exception the work raised is
// raised again here.
inline bool runOnStack(std::size_t bytes, const std::function<void()> &work)
{
    struct Run {
        const std::function<void()> *work;
        std::exception_ptr failure;
    } run{&work, nullptr};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_t thread;
    const bool made = pthread_attr_setstacksize(&attributes, bytes) == 0 &&
                      pthread_create(
                          &thread, &attributes,
                          [](void *arg) -> void * {
                              auto *r = static_cast<Run *>(arg);
                              try {
                                  (*r->work)();
                              } catch (...) {
                                  r->failure = std::current_exception();
                              }
                              return nullptr;
                          },
                          &run) == 0;
    pthread_attr_destroy(&attributes);
    if (!made)
        return false;
    pthread_join(thread, nullptr);
    if (run.failure)
        std::rethrow_exception(run.failure);
    return true;
}

} // namespace testsupport
