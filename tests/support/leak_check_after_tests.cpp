// Linked into every test executable of a sanitizer build: looks for leaks once all tests have
// run, instead of at the very end of the process. By then the Firebird client has unloaded its
// engine, and the leak check, still holding the main thread's record of that library's
// thread-local storage, reads freed memory and crashes instead of reporting.

#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckAfterTests : public ::testing::Environment {
public:
    // Does nothing when leak detection is off; a leak found ends the process with its report.
    void TearDown() override { __lsan_do_leak_check(); }
};

const ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new LeakCheckAfterTests);

}  // namespace
