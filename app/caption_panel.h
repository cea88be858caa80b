#pragma once

#include <string>

#include "integration/log_sink.h"

namespace quorvel::app {

// A progress panel with nothing on screen: keeps the caption only. The console command and the
// tray without a display use it, since a caption per record would drown the log on a terminal.
class CaptionPanel : public integration::ProgressPanel {
public:
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    const std::string& Caption() const override { return caption_; }
    void Repaint() override {}

private:
    std::string caption_;
};

}  // namespace quorvel::app
