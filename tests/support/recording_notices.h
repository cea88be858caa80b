/*
 * Stands in for the program's notice boxes: each override appends one tagged string to Events, so
 * a test can compare the whole sequence, in order, with what it expects.
 */
#pragma once

#include <string>
#include <vector>

#include "common/notices.h"

namespace quorvel::test_support {

// Records every notice in order as "warning:<text>", "error:<text>", "message:<text>" or
// "terminate".
class RecordingNotices : public common::Notices {
public:
    void ShowWarningBox(const std::string& message) override { Events.push_back("warning:" + message); }
    void ShowErrorBox(const std::string& message) override { Events.push_back("error:" + message); }
    void ShowMessage(const std::string& message) override { Events.push_back("message:" + message); }
    void RequestTermination() override { Events.push_back("terminate"); }

    std::vector<std::string> Events;
};

}  // namespace quorvel::test_support
