/*
 * Tests the small pieces the program shell is built from: reading the command line, probing for a
 * display, choosing the program folders, captioning boxes, guarding handlers, and writing boxes
 * and log lines to streams. Most tests are tables of cases run in a loop, each under SCOPED_TRACE
 * so a failing case names itself. DisplayEnvironment sets the three display variables for one case
 * and restores them when it goes out of scope, so the probe's cases do not leak into each other or
 * into later tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "app/application_title.h"
#include "app/box_notices.h"
#include "app/command_line.h"
#include "app/display_probe.h"
#include "app/handler_guard.h"
#include "app/program_folder.h"
#include "app/stream_log.h"
#include "app/stream_presenter.h"
#include "common/exception.h"
#include "tests/app/recording_presenter.h"
#include "tests/support/expect_throw_message.h"

namespace quorvel::app {
namespace {

// Only the first argument after the program name counts, and only when it matches exactly. A
// different case, a trailing space, a doubled dash or a later position all leave the window
// hidden, while extra arguments after a matching switch do not matter.
TEST(CommandLine, OnlyAnExactFirstArgumentStartsVisible) {
    struct Case {
        std::vector<const char*> args;
        bool visible;
    };
    const Case cases[] = {
        {{"prog"}, false},           {{"prog", "-show"}, true},   {{"prog", "-show", "extra"}, true},
        {{"prog", "-Show"}, false},  {{"prog", "-SHOW"}, false},  {{"prog", "show"}, false},
        {{"prog", "-show "}, false}, {{"prog", "--show"}, false}, {{"prog", "x", "-show"}, false},
        {{"prog", ""}, false},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Each argument goes in brackets, giving a label such as [prog][-show], so that the empty
        // argument of the last case still shows in the trace.
        for (const char* a : c.args) shown += std::string("[") + a + "]";
        SCOPED_TRACE(shown);
        // IsShowSwitch takes the count and the pointer array in the form main receives them.
        EXPECT_EQ(IsShowSwitch(static_cast<int>(c.args.size()), c.args.data()), c.visible);
    }
}

// Sets the display variables for one scope and puts the old values back.
class DisplayEnvironment {
public:
    // A null argument unsets the variable instead of setting it. Each Set saves the old value
    // before changing it, so the destructor can put back all three variables.
    DisplayEnvironment(const char* platform, const char* wayland, const char* x11) {
        Set("QT_QPA_PLATFORM", platform);
        Set("WAYLAND_DISPLAY", wayland);
        Set("DISPLAY", x11);
    }
    // A variable that was unset before is unset again, rather than left set to an empty string.
    ~DisplayEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    void Set(const char* name, const char* value) {
        // The old value is copied into a string before setenv runs, because setenv may overwrite
        // the text that getenv pointed to.
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The probe decides from the environment alone. An offscreen platform or a Wayland display name
// counts as a display, and empty strings count as unset. A DISPLAY that names no answering X
// server, or is not a display name at all, counts as none.
TEST(DisplayProbe, DecidesWithoutStartingAWindowSystem) {
    struct Case {
        const char* platform;
        const char* wayland;
        const char* x11;
        bool available;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false},
        {"", "", "", false},
        {"offscreen", nullptr, nullptr, true},
        {nullptr, "wayland-0", nullptr, true},
        // No X server answers on display 4711: a dead DISPLAY must not count (nor crash).
        {nullptr, nullptr, ":4711", false},
        {nullptr, nullptr, "nao-e-um-display", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.platform ? c.platform : "-") + " " + (c.wayland ? c.wayland : "-") + " " +
                     (c.x11 ? c.x11 : "-"));
        // The object lives for one iteration only, so each case's variables are restored before
        // the next case sets its own.
        DisplayEnvironment environment(c.platform, c.wayland, c.x11);
        EXPECT_EQ(DisplayAvailable(), c.available);
    }
}

// A set, non-empty override gives both folders. Failing that, the installed config and state
// folders apply only when the executable sits directly in the installed bin folder, and otherwise
// the executable's own folder is used. Every result ends in a slash. For example, /srv/loja gives
// /srv/loja/, and an executable in /usr/bin/sub gets /usr/bin/sub/, because only the exact bin
// folder matches.
TEST(ProgramFolders, OverrideWinsThenTheInstalledBinFolderThenTheExecutablesFolder) {
    const InstalledLayout installed{"/usr/bin", "/etc/quorvel-integracao", "/var/lib/quorvel-integracao"};
    struct Case {
        const char* overrideDir;
        std::string executable;
        std::string config;
        std::string state;
    };
    const Case cases[] = {
        {nullptr, "/opt/quorvel/bin/quorvel-ciclo", "/opt/quorvel/bin/", "/opt/quorvel/bin/"},
        {"", "/opt/quorvel/bin/quorvel-ciclo", "/opt/quorvel/bin/", "/opt/quorvel/bin/"},
        {"/srv/loja", "/opt/quorvel/bin/quorvel-ciclo", "/srv/loja/", "/srv/loja/"},
        {"/srv/loja/", "/usr/bin/quorvel-ciclo", "/srv/loja/", "/srv/loja/"},
        {"relativo", "", "relativo/", "relativo/"},
        {nullptr, "/quorvel-ciclo", "/", "/"},
        {nullptr, "/usr/bin/quorvel-ciclo", "/etc/quorvel-integracao/", "/var/lib/quorvel-integracao/"},
        {nullptr, "/usr/bin/sub/quorvel-ciclo", "/usr/bin/sub/", "/usr/bin/sub/"},
        {nullptr, "/usr/local/bin/quorvel-ciclo", "/usr/local/bin/", "/usr/local/bin/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable + " / " + (c.overrideDir ? c.overrideDir : "(unset)"));
        const ProgramFolders folders = ProgramFoldersFrom(c.overrideDir, c.executable, installed);
        EXPECT_EQ(folders.Config, c.config);
        EXPECT_EQ(folders.State, c.state);
    }
}

// With no override and an empty executable path there is nothing to fall back on, so the error
// must name the override variable to tell the operator what to set.
TEST(ProgramFolders, UnknownExecutableWithoutOverrideIsAClearError) {
    EXPECT_THROW_MESSAGE(ProgramFoldersFrom(nullptr, "", BuildInstalledLayout()), common::Exception,
                         ::testing::HasSubstr("QUORVEL_DIR"));
}

// Warning boxes and error boxes share the same short caption, while plain messages and errors
// carry the application title. The icon follows the kind of call.
TEST(BoxNotices, CaptionsAndIconsOfEveryKindOfBox) {
    RecordingPresenter presenter;
    BoxNotices notices(presenter);
    notices.ShowWarningBox("w");
    notices.ShowErrorBox("e");
    notices.ShowMessage("m");
    notices.ShowError("x");
    EXPECT_EQ(presenter.boxes,
              (std::vector<RecordedBox>{{BoxIcon::Warning, "Aviso", "w"},
                                        {BoxIcon::Error, "Aviso", "e"},
                                        {BoxIcon::None, "Quorvel: Integra\xE7\xE3o", "m"},
                                        {BoxIcon::Error, "Quorvel: Integra\xE7\xE3o", "x"}}));
}

// RequestTermination only sets a flag that is read later. It neither stops later boxes nor
// suppresses them, so the message shown after it is still recorded.
TEST(BoxNotices, TerminationIsOnlyRecordedForLater) {
    RecordingPresenter presenter;
    BoxNotices notices(presenter);
    EXPECT_FALSE(notices.TerminationRequested());
    notices.RequestTermination();
    notices.ShowMessage("still shown");
    EXPECT_TRUE(notices.TerminationRequested());
    EXPECT_EQ(presenter.boxes.size(), 1u);
}

// RunGuarded returns true only when the handler ends normally. A SilentAbort is swallowed without
// a box. Any other exception shows one error box with its text, or a fixed text for a thrown value
// that carries none, such as an int.
TEST(RunGuarded, SilentAbortShowsNothingOtherErrorsShowTheirText) {
    struct Case {
        const char* name;
        void (*handler)();
        bool completed;
        std::vector<RecordedBox> shown;
    };
    const std::string title = ApplicationTitle;
    const Case cases[] = {
        {"normal end", [] {}, true, {}},
        {"silent abort", [] { throw common::SilentAbort(); }, false, {}},
        {"own error",
         [] { throw common::Exception("Falha na conex\xE3o"); },
         false,
         {{BoxIcon::Error, title, "Falha na conex\xE3o"}}},
        {"library error", [] { throw std::runtime_error("bad"); }, false, {{BoxIcon::Error, title, "bad"}}},
        {"anything else", [] { throw 42; }, false, {{BoxIcon::Error, title, "Unknown error"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPresenter presenter;
        BoxNotices notices(presenter);
        EXPECT_EQ(RunGuarded(notices, c.handler), c.completed);
        EXPECT_EQ(presenter.boxes, c.shown);
    }
}

TEST(RunGuarded, AFailingDisplayDoesNotEscape) {
    // Here the error display itself throws while reporting the handler's failure. RunGuarded must
    // still return false rather than let the second exception escape.
    struct Throwing : ErrorDisplay {
        void ShowError(const std::string&) override { throw std::runtime_error("display gone"); }
    } display;
    EXPECT_FALSE(RunGuarded(display, [] { throw common::Exception("x"); }));
}

// Each box becomes one line, and only warning and error boxes get a caption prefix. A lone CR or a
// CRLF becomes LF. The expected output holds the input's non-ASCII bytes re-encoded as UTF-8.
TEST(StreamOutput, TextsLeaveAsUtf8WithLineBreaksNormalised) {
    std::ostringstream err;
    StreamPresenter presenter(err);
    BoxNotices notices(presenter);
    notices.ShowMessage("N\xE3o foi possivel conectar\rI/O error");
    notices.ShowErrorBox("Voc\xEA precisa informar a URL do Balcora!");
    notices.ShowWarningBox("a\r\nb\nc");
    EXPECT_EQ(err.str(),
              "N\xC3\xA3o foi possivel conectar\nI/O error\n"
              "Aviso: Voc\xC3\xAA precisa informar a URL do Balcora!\n"
              "Aviso: a\nb\nc\n");

    std::ostringstream out;
    StreamLog log(out);
    // The log re-encodes its lines the same way and ends every line with a newline, even an empty
    // one.
    log.AddLine("12/12/2026 10:00:00 - Inicio da integra\xE7\xE3o");
    log.AddLine("");
    EXPECT_EQ(out.str(), "12/12/2026 10:00:00 - Inicio da integra\xC3\xA7\xC3\xA3o\n\n");
}

}  // namespace
}  // namespace quorvel::app
