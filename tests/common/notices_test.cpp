/*
 * Tests the notice calls reached through TzynFuncoes::Win against a Recorder that logs each box,
 * message and termination request in order, as a tagged string. MostrarAviso shows a warning, sets
 * focus on the control passed to it, and throws SilentAbort only when its flag is true.
 * MostrarErro shows its text once and then throws SilentAbort, which unwinds the caller.
 */
#include "common/notices.h"

#include <gtest/gtest.h>

#include <exception>
#include <vector>

#include "common/exception.h"
#include "tests/support/expect_throw_message.h"

namespace quorvel::common {
namespace {

// Records each call as "kind:text" in call order, so a test can compare the whole sequence at
// once.
struct Recorder : Notices {
    std::vector<std::string> shown;
    void ShowWarningBox(const std::string& m) override { shown.push_back("warning:" + m); }
    void ShowErrorBox(const std::string& m) override { shown.push_back("error:" + m); }
    void ShowMessage(const std::string& m) override { shown.push_back("message:" + m); }
    void RequestTermination() override { shown.push_back("terminate"); }
};

// Counts SetFocus calls so a test can check how many times focus was requested.
struct Focus : FocusControl {
    int calls = 0;
    void SetFocus() override { ++calls; }
};

TEST(Notices, WarningReturnsUnlessAskedToAbort) {
    Recorder r;
    TzynFuncoes f(r);
    Focus focus;
    // Returns normally because the abort flag is false; this is the call that sets focus.
    f.Win.MostrarAviso("cuidado", false, &focus);
    // The warning is still recorded before the throw, as the sequence checked below shows.
    EXPECT_THROW(f.Win.MostrarAviso("pare", true), SilentAbort);
    EXPECT_EQ(r.shown, (std::vector<std::string>{"warning:cuidado", "warning:pare"}));
    EXPECT_EQ(focus.calls, 1);
}

TEST(Notices, ErrorShowsOnceThenAbortsSilently) {
    Recorder r;
    TzynFuncoes f(r);
    // The abort unwinds the caller's frames: what follows the call never runs, and what the
    // frames hold is released on the way out, not after a normal return.
    bool continued = false;
    bool unwound = false;
    struct Cleanup {
        bool& unwound;
        // Records whether an exception is in flight when the destructor runs, which is true only
        // when the object is destroyed by unwinding.
        ~Cleanup() { unwound = std::uncaught_exceptions() > 0; }
    };
    EXPECT_THROW_MESSAGE(
        {
            const Cleanup cleanup{unwound};
            f.Win.MostrarErro("linha 1\nlinha 2");
            continued = true;
        },
        SilentAbort, "Operation aborted");
    EXPECT_FALSE(continued);
    EXPECT_TRUE(unwound);
    // The multi-line text reaches the box whole and only once.
    EXPECT_EQ(r.shown, (std::vector<std::string>{"error:linha 1\nlinha 2"}));
}

}  // namespace
}  // namespace quorvel::common
