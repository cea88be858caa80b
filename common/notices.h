#pragma once

#include <string>

namespace quorvel::common {

// What the program shows the operator. The tray program implements it with modal message
// boxes, the console command with standard error, tests with recorders. Texts are Windows-1252.
class Notices {
public:
    virtual ~Notices() = default;
    // Modal box captioned "Aviso" with the warning icon and one OK button.
    virtual void ShowWarningBox(const std::string& message) = 0;
    // Modal box captioned "Aviso" with the error (stop) icon and one OK button.
    virtual void ShowErrorBox(const std::string& message) = 0;
    // The plain message dialog: the text and an OK button, captioned with the application title.
    virtual void ShowMessage(const std::string& message) = 0;
    // Asks the application to end. Takes effect when the event loop first runs; start-up goes on meanwhile.
    virtual void RequestTermination() = 0;
};

// A focus target for the notices; the engine never passes one.
class FocusControl {
public:
    virtual ~FocusControl() = default;
    virtual void SetFocus() = 0;
};

// The window family of the functions facade: the two user notices.
class TzynFuncoesWin {
public:
    explicit TzynFuncoesWin(Notices& notices) : notices_(notices) {}

    // Warning box; raises the silent abort afterwards only when abortAfter is set.
    void MostrarAviso(const std::string& message, bool abortAfter = false,
                      FocusControl* focusControl = nullptr);
    // Error box, then always the silent abort.
    [[noreturn]] void MostrarErro(const std::string& message, FocusControl* focusControl = nullptr);

private:
    Notices& notices_;
};

class TzynFuncoesUtl {};
class TzynFuncoesPrt {};
class TzynFuncoesSql {};
class TzynFuncoesStr {};

// The functions facade. One instance lives with the access data module.
class TzynFuncoes {
public:
    explicit TzynFuncoes(Notices& notices) : Win(notices) {}

    TzynFuncoesWin Win;
    TzynFuncoesUtl Utl;
    TzynFuncoesPrt Prt;
    TzynFuncoesSql Sql;
    TzynFuncoesStr Str;
};

}  // namespace quorvel::common
