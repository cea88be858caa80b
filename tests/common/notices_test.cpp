#include "common/notices.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/exception.h"
#include "tests/support/expect_throw_message.h"

namespace quorvel::common {
namespace {

struct Recorder : Notices {
    std::vector<std::string> shown;
    void ShowWarningBox(const std::string& m) override { shown.push_back("warning:" + m); }
    void ShowErrorBox(const std::string& m) override { shown.push_back("error:" + m); }
    void ShowMessage(const std::string& m) override { shown.push_back("message:" + m); }
    void RequestTermination() override { shown.push_back("terminate"); }
};

struct Focus : FocusControl {
    int calls = 0;
    void SetFocus() override { ++calls; }
};

TEST(Notices, WarningReturnsUnlessAskedToAbort) {
    Recorder r;
    TzynFuncoes f(r);
    Focus focus;
    f.Win.MostrarAviso("cuidado", false, &focus);
    EXPECT_THROW(f.Win.MostrarAviso("pare", true), SilentAbort);
    EXPECT_EQ(r.shown, (std::vector<std::string>{"warning:cuidado", "warning:pare"}));
    EXPECT_EQ(focus.calls, 1);
}

TEST(Notices, ErrorShowsOnceThenAbortsSilently) {
    Recorder r;
    TzynFuncoes f(r);
    bool cleanupRan = false;
    struct Cleanup {
        bool& ran;
        ~Cleanup() { ran = true; }
    };
    EXPECT_THROW_MESSAGE(
        {
            const Cleanup cleanup{cleanupRan};
            f.Win.MostrarErro("linha 1\nlinha 2");
        },
        SilentAbort, "Operation aborted");
    EXPECT_TRUE(cleanupRan);
    EXPECT_EQ(r.shown, (std::vector<std::string>{"error:linha 1\nlinha 2"}));
}

}  // namespace
}  // namespace quorvel::common
