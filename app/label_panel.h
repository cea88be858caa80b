#pragma once

#include <string>

#include "integration/log_sink.h"

class QLabel;

namespace quorvel::app {

// The progress panel on the window's title label. The caption is kept as given (Windows-1252)
// and shown converted.
class LabelPanel : public integration::ProgressPanel {
public:
    explicit LabelPanel(QLabel& label) : label_(label) {}
    void SetCaption(const std::string& caption) override;
    const std::string& Caption() const override { return caption_; }
    void Repaint() override;

private:
    QLabel& label_;
    std::string caption_;
};

}  // namespace quorvel::app
