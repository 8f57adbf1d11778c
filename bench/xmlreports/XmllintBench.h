#pragma once
// The loading process of the benchmark beside xmllint (XmllintBench.cpp):
// the program runs it when started with "--load-template FILE".

namespace xmlbench {

// Loads the template into the library's report, writes the resident memory
// (KB) held before the load to standard output and ends the process; 1
// when the template did not load.
int loadTemplateChild(const char *fileName);

} // namespace xmlbench
