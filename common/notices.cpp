/*
 * Shows a warning or error box through the Notices given at construction and moves focus to the
 * control if one is given. It then raises SilentAbort, always after an error and only on request
 * after a warning.
 */
#include "common/notices.h"

#include "common/exception.h"

namespace quorvel::common {

void TzynFuncoesWin::MostrarAviso(const std::string& message, bool abortAfter, FocusControl* focusControl) {
    notices_.ShowWarningBox(message);
    if (focusControl != nullptr) focusControl->SetFocus();
    // Focus is set first, because the throw leaves the function.
    if (abortAfter) throw SilentAbort();
}

void TzynFuncoesWin::MostrarErro(const std::string& message, FocusControl* focusControl) {
    notices_.ShowErrorBox(message);
    if (focusControl != nullptr) focusControl->SetFocus();
    throw SilentAbort();
}

}  // namespace quorvel::common
