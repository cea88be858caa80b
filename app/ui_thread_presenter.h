#pragma once

#include <QObject>

#include <set>
#include <string>
#include <tuple>

#include "app/message_box.h"
#include "integration/cycle_stop.h"

namespace quorvel::app {

// Shows the boxes of every thread on the UI thread, through another presenter, so that the
// notices of a cycle running on a worker reach the screen. Lives on the UI thread.
// - A box asked for on the UI thread is shown there and returns when answered.
// - A box asked for by a worker is handed to the UI thread. A warning or a plain message holds
//   the worker until it is answered (the cycle goes on after it), or until a stop is requested.
//   An error box does not: what raised it ends there (an error box is followed by the silent
//   abort, an error that escaped ends the cycle), and an answer nobody gives must not hold
//   back the next cycle.
// - A box with the same caption and text as one still open is not shown again.
class UiThreadPresenter : public QObject, public MessageBoxPresenter {
public:
    UiThreadPresenter(MessageBoxPresenter& shown, const integration::CycleStop& stop);

    void Show(BoxIcon icon, const std::string& caption, const std::string& text) override;

private:
    void ShowHere(BoxIcon icon, const std::string& caption, const std::string& text);

    MessageBoxPresenter& shown_;
    const integration::CycleStop& stop_;
    std::set<std::tuple<BoxIcon, std::string, std::string>> open_;  // UI thread only
};

}  // namespace quorvel::app
