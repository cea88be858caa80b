#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/balcora-standin/answer_gate.h"
#include "tools/balcora-standin/fault_plan.h"
#include "tools/balcora-standin/injected_fault.h"
#include "tools/balcora-standin/record_store.h"
#include "tools/balcora-standin/recorded_request.h"
#include "tools/balcora-standin/standin_options.h"
#include "tools/balcora-standin/token_registry.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace quorvel::standin {

// A stand-in for the remote point-of-sale service on 127.0.0.1, over HTTP or HTTPS.
//
//   POST /sessions        {"email": ..., "password": ...}  -> 200 {"token": ...}
//   POST /<resource>      record object                    -> 201 stored record with its new identifier
//   PUT  /<resource>/<id> record object                    -> 200 stored record
//
// Each resource numbers its records from the configured base. A stored record holds its identifier
// under the resource's key member ("codmoeda" for "moedas"); a key the client sent in the body is
// replaced there and stays visible in the request log only.
//
// Data requests need "Authorization: Bearer <token>". Refusals answer a JSON object {"erro": ...}:
// 400 for a body that is not a JSON object in UTF-8, 401 for a refused login or token, 404 for an
// unknown address or identifier, 405 for another method. Connections are kept alive for as many
// requests as the client sends.
//
// Every public member may be called from any thread while the service runs.
class BalcoraStandin {
public:
    explicit BalcoraStandin(StandinOptions options);
    ~BalcoraStandin();
    BalcoraStandin(const BalcoraStandin&) = delete;
    BalcoraStandin& operator=(const BalcoraStandin&) = delete;

    // Listens once this returns. Throws std::runtime_error when the certificate or key cannot be
    // loaded or the port cannot be bound. Records, log and counters survive a Stop and Start.
    void Start();
    // Closes the open connections and joins the server's threads; harmless when not running.
    void Stop();

    int Port() const;
    // "http://127.0.0.1:<port>" or "https://...", without a closing slash.
    std::string BaseUrl() const;

    // Throw std::invalid_argument for a resource the service does not serve.
    std::map<int, nlohmann::json> Records(const std::string& resource) const;
    ResourceCounts Counts(const std::string& resource) const;

    // Every request received, in the order they were answered.
    std::vector<RecordedRequest> Requests() const;
    void ClearLog();
    // TCP connections accepted since construction.
    std::size_t ConnectionCount() const;
    // Tokens handed out since construction.
    int LoginCount() const;

    // An injected fault answers before any other check, logins included.
    void InjectStatus(InjectedFault fault);
    // Each token authorises this many data requests and is refused from then on; 0 lifts the limit.
    void ExpireTokensAfter(int dataRequests);
    // Refuses every data request with 401 while logins still succeed.
    void RejectAllData(bool reject);
    // Refuses every login with 401.
    void FailLogins(bool fail);
    // Drops pending faults and every refusal mode above.
    void ResetFaults();
    // Serves every address also under this first path segment ("v2": "/v2/moedas/12" is served as
    // "/moedas/12"), as a service that moved its interface does; the log keeps the full path.
    void ServeAlsoUnder(std::string segment);
    // Holds every answer back this long after the request was served (a slow service or
    // network); the request is recorded and its effect made before the wait. Zero: no wait.
    void DelayAnswers(std::chrono::milliseconds delay) { answerDelayMs = static_cast<int>(delay.count()); }
    // Holds the answers to data requests whose path starts with `pathPrefix` ("/" for every one;
    // logins are never held) until ReleaseAnswers; the request is recorded and its effect made
    // before the hold. Stop releases them too.
    void HoldAnswers(std::string pathPrefix = "/") { gate.Close(std::move(pathPrefix)); }
    void ReleaseAnswers() { gate.Open(); }
    // Waits until at least `count` answers are held, at most `limit`; false when the time ran out.
    bool WaitForHeldAnswers(int count, std::chrono::milliseconds limit) {
        return gate.WaitUntilHolding(count, limit);
    }

private:
    struct Answer {
        Answer(int status = 0, std::string body = {}, std::string location = {},
               InjectedFault::BodyDelivery delivery = InjectedFault::BodyDelivery::Whole,
               std::string retryAfter = {})
            : Status(status),
              Body(std::move(body)),
              Location(std::move(location)),
              Delivery(delivery),
              RetryAfter(std::move(retryAfter)) {}

        int Status;
        std::string Body;
        std::string Location;
        InjectedFault::BodyDelivery Delivery;
        std::string RetryAfter;
    };

    void Handle(const httplib::Request& request, httplib::Response& response);
    Answer Dispatch(const httplib::Request& request);
    Answer Login(const httplib::Request& request);
    Answer Create(const httplib::Request& request, const RemoteResource& resource);
    Answer Update(const httplib::Request& request, const RemoteResource& resource, std::string_view id);
    bool Authorised(const httplib::Request& request);

    const StandinOptions options;

    mutable std::mutex mutex;  // guards everything below up to `connections`
    TokenRegistry tokens;
    RecordStore store;
    FaultPlan faults;
    std::vector<RecordedRequest> requests;
    int logins = 0;
    bool rejectData = false;
    bool failLogins = false;
    std::string alias;

    std::atomic<std::size_t> connections{0};
    std::atomic<int> answerDelayMs{0};
    AnswerGate gate;
    // Requests being served: counted until the answer is ready to go out, so that a client that
    // waits for its answers never has fewer requests out than this.
    std::atomic<int> serving{0};

    // Only Start and Stop touch these; they are not meant to race each other.
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    std::atomic<bool> listenerEnded{false};
    std::atomic<int> boundPort{0};
};

}  // namespace quorvel::standin
