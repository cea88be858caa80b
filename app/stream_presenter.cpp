/*
 * Writes message boxes as text lines on a stream.
 */
#include "app/stream_presenter.h"

#include "app/display_text.h"

namespace quorvel::app {

void StreamPresenter::Show(BoxIcon icon, const std::string& caption, const std::string& text) {
    // Only a box with an icon gets its caption as a prefix.
    if (icon != BoxIcon::None) out_ << DisplayText(caption) << ": ";
    out_ << DisplayText(text) << '\n' << std::flush;
}

}  // namespace quorvel::app
