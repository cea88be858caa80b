/*
 * Plays one fault at a time against the service on its own thread. Each round pauses 2 to 8
 * seconds, draws a length of 3 to 20 seconds, then picks one of seven kinds with equal odds and
 * counts it by name. Status faults are handed to InjectStatus, and the loop moves on at once.
 * Token expiry, slow answers and down periods are switched on, held for the drawn length and
 * switched off again by this loop. Because all draws come from one seeded generator in a fixed
 * order, a seed gives the same sequence of faults.
 */
#include "tools/shop-day-soak/fault_schedule.h"

#include <chrono>
#include <thread>

namespace quorvel::soak {

namespace {

// Sleeps in short slices; false once stop is set.
bool Pause(std::chrono::milliseconds length, const std::atomic<bool>& stop) {
    // Stop is checked at least every 50 ms, so a stop request ends a pause within about that long.
    // A zero length returns true at once.
    const auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end) {
        if (stop) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

}  // namespace

FaultSchedule::FaultSchedule(standin::BalcoraStandin& service, std::vector<std::string> resources,
                             unsigned seed)
    : service_(service), resources_(std::move(resources)), random_(seed) {
    // The interface is also served where a redirect points.
    service_.ServeAlsoUnder("v2");
}

void FaultSchedule::Run(const std::atomic<bool>& stop) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    // A stop seen during the gap ends the loop without playing another fault.
    while (Pause(milliseconds(Draw(2000, 8000)), stop)) {
        // This length is drawn every round, even when the fault chosen does not use it, so the
        // draw order never changes.
        const seconds lasting(Draw(3, 20));
        // Draw includes both bounds, so 0 to 6 gives seven cases. A draw of 6 falls to default and
        // takes the service down.
        switch (Draw(0, 6)) {
            case 0:
                service_.InjectStatus({.Method = AnyWrite(),
                                       .Resource = AnyResource(),
                                       .Status = Draw(0, 1) == 0 ? 500 : 502,
                                       .Skip = Draw(0, 5),
                                       .Times = Draw(1, 3)});
                ++played_["5xx"];
                break;
            case 1:
                service_.InjectStatus({.Method = AnyWrite(),
                                       .Resource = AnyResource(),
                                       .Status = Draw(0, 1) == 0 ? 429 : 503,
                                       .Skip = Draw(0, 5),
                                       .Times = Draw(1, 4)});
                ++played_["429/503"];
                break;
            case 2:
                service_.ExpireTokensAfter(Draw(3, 30));
                ++played_["token expiry"];
                // If stop cuts the pause short, expiry is still switched off on the next line, and
                // the loop's Pause then sees stop and returns false.
                Pause(lasting, stop);
                service_.ExpireTokensAfter(0);
                break;
            case 3:
                service_.DelayAnswers(milliseconds(Draw(200, 1500)));
                ++played_["slow"];
                Pause(lasting, stop);
                service_.DelayAnswers(milliseconds(0));
                break;
            case 4:
                // Times is not set here, so the struct's default applies.
                service_.InjectStatus({.Method = AnyWrite(),
                                       .Resource = AnyResource(),
                                       .Status = 503,
                                       .Skip = Draw(0, 3),
                                       .Delivery = standin::InjectedFault::BodyDelivery::Trickle});
                ++played_["trickle"];
                break;
            case 5:
                // Only PUT is redirected. By HTTP rules, 307 and 308 make the client repeat the
                // same method and body at the Location, which the constructor serves under v2.
                service_.InjectStatus({.Method = "PUT",
                                       .Resource = AnyResource(),
                                       .Status = Draw(0, 1) == 0 ? 307 : 308,
                                       .Skip = Draw(0, 3),
                                       .Times = Draw(1, 3),
                                       .Location = "/v2{path}"});
                ++played_["redirect"];
                break;
            default:
                // While stopped, connections are refused. The down period is three times the drawn
                // length, so 9 to 60 seconds.
                service_.Stop();
                ++played_["down"];
                Pause(lasting * 3, stop);
                service_.Start();
                break;
        }
    }
    // This clears every kind of fault, so the service is left plain whichever case was active when
    // stop came.
    service_.ResetFaults();
    service_.ExpireTokensAfter(0);
    service_.DelayAnswers(milliseconds(0));
}

}  // namespace quorvel::soak
