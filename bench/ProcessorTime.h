#pragma once
// Processor time for the benchmarks that stand beside a peer program
// (lua5.4) timing its own loop with os.clock, which is C's clock(): that
// process's processor time. The engine's side sets the same measure, this
// process's processor time, as its iteration time (UseManualTime), so that
// the Time column compares the two alike: under load wall time grows with
// the other work on the machine, processor time far less.

#include <benchmark/benchmark.h>

#include <ctime>

namespace bench {

inline double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Made at the top of an iteration's body: at its end the iteration's time
// is the processor time the process spent since.
class ProcessorTimer {
public:
    explicit ProcessorTimer(benchmark::State &state) : state_(state), start_(processorSeconds()) {}
    ~ProcessorTimer() { state_.SetIterationTime(processorSeconds() - start_); }
    ProcessorTimer(const ProcessorTimer &) = delete;
    ProcessorTimer &operator=(const ProcessorTimer &) = delete;

private:
    benchmark::State &state_;
    double start_;
};

} // namespace bench
