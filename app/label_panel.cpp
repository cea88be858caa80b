/*
 * Shows the cycle's progress caption on a label, keeping the unconverted text for Caption.
 */
#include "app/label_panel.h"

#include <QLabel>
#include <QString>

#include "app/display_text.h"

namespace quorvel::app {

void LabelPanel::SetCaption(const std::string& caption) {
    caption_ = caption;
    label_.setText(QString::fromStdString(DisplayText(caption)));
}

void LabelPanel::Repaint() {
    label_.repaint();
}

}  // namespace quorvel::app
