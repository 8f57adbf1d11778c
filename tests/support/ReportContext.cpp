// The report library of a test program that reaches the report engine: made
// once before its first test and ended after its last. A test that wants a
// library of its own, fresh, makes one (reports::ReportLibrary lib;), which
// library() answers while it lives.

#include "reports/model/ReportLibrary.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ReportContext : public ::testing::Environment {
public:
    void SetUp() override { library_ = std::make_unique<reports::ReportLibrary>(); }
    void TearDown() override { library_.reset(); }

private:
    std::unique_ptr<reports::ReportLibrary> library_;
};

[[maybe_unused]] ::testing::Environment *const context = ::testing::AddGlobalTestEnvironment(new ReportContext);

} // namespace
