/*
 * Runs a cpp-httplib server whose handler for every registered method is Handle, which, under one
 * mutex, has Dispatch choose and compute an answer and logs the request, then applies the delay
 * and the answer gate outside the lock before writing the response. Dispatch checks injected
 * faults first, then the login path, the resource table, the method and the bearer token. The
 * token registry, record store, fault plan, log and counters live in this object, not in the
 * server, so they carry over a Stop and Start. Start binds and launches the listener thread; Stop
 * releases held answers, stops the server, shuts its connections and joins the thread.
 */
#include "tools/balcora-standin/balcora_standin.h"

#include <charconv>
#include <stdexcept>

#include <httplib.h>

#include "tools/balcora-standin/counting_task_queue.h"
#include "tools/balcora-standin/json_body.h"
#include "tools/balcora-standin/live_connections.h"
#include "tools/balcora-standin/text_case.h"

namespace quorvel::standin {

namespace {

// A kept-alive connection holds its worker until the client leaves or idles out, so there are
// enough workers for the handful of clients a test or a demo keeps open at once.
constexpr std::size_t WorkerThreads = 32;
// Far more requests than any pass sends; the server's default closes a connection after five.
constexpr std::size_t RequestsPerConnection = 1'000'000'000;

// Error texts are the service's own, in UTF-8 as everything it sends.
const std::string NotFound = ErrorBody("recurso n\xC3\xA3o encontrado");
const std::string RecordNotFound = ErrorBody("registro n\xC3\xA3o encontrado");
const std::string MethodNotAllowed = ErrorBody("m\xC3\xA9todo n\xC3\xA3o permitido");
const std::string NotAnObject = ErrorBody("o corpo n\xC3\xA3o \xC3\xA9 um objeto JSON em UTF-8");
const std::string TokenRefused = ErrorBody("token ausente, inv\xC3\xA1lido ou expirado");
const std::string LoginRefused = ErrorBody("e-mail ou senha inv\xC3\xA1lidos");
const std::string LoginIncomplete = ErrorBody("informe email e password como textos");
const std::string IdsExhausted = ErrorBody("identificadores esgotados");

// "/moedas/12" -> {"moedas", "12"}. Slashes are taken literally: "//moedas" names no resource.
std::vector<std::string_view> Segments(std::string_view path) {
    std::vector<std::string_view> segments;
    // A path without a leading slash gives no segments, and Dispatch answers it with 404. Example:
    // "/moedas/" gives {"moedas", ""}, a two-segment path whose empty identifier Update answers
    // with 404.
    if (path.empty() || path.front() != '/') return segments;
    path.remove_prefix(1);
    for (std::size_t slash; (slash = path.find('/')) != std::string_view::npos; path.remove_prefix(slash + 1))
        segments.push_back(path.substr(0, slash));
    segments.push_back(path);
    return segments;
}

// A login, under the service's own path or its alias ("/v2/sessions").
bool IsLogin(std::string_view path) {
    const std::vector<std::string_view> segments = Segments(path);
    // Any single segment before "sessions" counts, not only the alias, so "/x/sessions" is a login
    // here; this only decides whether the gate may hold the answer.
    return !segments.empty() && segments.back() == "sessions" && segments.size() <= 2;
}

// The server adds the peer's addresses to the request's headers; they did not come over the wire.
bool IsServerAddedHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

const RemoteResource& KnownResource(const std::string& name) {
    // The name is resolved before the mutex is taken, so an unknown name throws without locking.
    const RemoteResource* resource = FindRemoteResource(name);
    if (!resource) throw std::invalid_argument("the service has no resource \"" + name + "\"");
    return *resource;
}

}  // namespace

BalcoraStandin::BalcoraStandin(StandinOptions standinOptions)
    : options(std::move(standinOptions)), tokens(options.TokenLifetime), store(options.IdBase) {
    // Both files or neither: one without the other would give an HTTPS server with no key, or a
    // key never used.
    if (options.CertFile.empty() != options.KeyFile.empty())
        throw std::invalid_argument("a certificate file and a key file go together");
}

BalcoraStandin::~BalcoraStandin() {
    try {
        Stop();
    } catch (...) {
        // A destructor must not throw; the threads are gone or unjoinable either way.
    }
}

void BalcoraStandin::Start() {
    // Stop resets `server`, so Start may run again after a Stop but not twice in a row.
    if (server) throw std::logic_error("the stand-in service is already running");
    std::unique_ptr<httplib::Server> created;
    if (options.CertFile.empty())
        created = std::make_unique<httplib::Server>();
    else
        created = std::make_unique<httplib::SSLServer>(options.CertFile.c_str(), options.KeyFile.c_str());
    // An SSLServer whose certificate or key cannot be loaded reports itself invalid here rather
    // than failing later at bind.
    if (!created->is_valid())
        throw std::runtime_error("cannot load certificate \"" + options.CertFile + "\" with key \"" +
                                 options.KeyFile + "\"");

    // Without nodelay a kept-alive connection stalls on every answer (Nagle against delayed ACK).
    created->set_tcp_nodelay(true);
    created->set_keep_alive_max_count(RequestsPerConnection);
    // The server builds its task queue through this factory; each queue adds accepted connections
    // to `connections`, which belongs to this object and so keeps counting across servers.
    created->new_task_queue = [this] { return new CountingTaskQueue(WorkerThreads, connections); };
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    };
    // The ".*" patterns match every path, so all routing, 404 and 405 included, is done by
    // Dispatch.
    created->Get(".*", handler);
    created->Post(".*", handler);
    created->Put(".*", handler);
    created->Patch(".*", handler);
    created->Delete(".*", handler);
    created->Options(".*", handler);

    // Port 0 lets the system choose; a failed fixed bind becomes -1, and the check below treats
    // any port <= 0 as a failure to listen.
    const int port = options.Port == 0 ? created->bind_to_any_port("127.0.0.1")
                     : created->bind_to_port("127.0.0.1", options.Port) ? options.Port
                                                                        : -1;
    if (port <= 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(options.Port));

    // The server is kept only after a successful bind, so a failed Start leaves nothing running
    // and Stop stays a no-op.
    server = std::move(created);
    boundPort = port;
    listenerEnded = false;
    // `listenerEnded` lets the wait below finish when listen_after_bind returns without ever
    // running, instead of looping forever.
    listener = std::thread([this, running = server.get()] {
        running->listen_after_bind();
        listenerEnded = true;
    });
    // The server ignores stop() until its accept loop runs, so Start returns only then.
    while (!server->is_running() && !listenerEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void BalcoraStandin::Stop() {
    if (!server) return;
    // A held answer would keep its worker, and so the listener, from ever ending.
    gate.Open();
    server->stop();
    // Idle kept-alive connections would hold their worker threads until the keep-alive timeout.
    ShutDownConnectionsTo(boundPort);
    // Joining before reset keeps the server object alive while the listener thread may still use
    // it.
    listener.join();
    server.reset();
    // Once stopped, Port returns 0 and BaseUrl names port 0.
    boundPort = 0;
}

int BalcoraStandin::Port() const {
    return boundPort;
}

std::string BalcoraStandin::BaseUrl() const {
    return (options.CertFile.empty() ? "http://127.0.0.1:" : "https://127.0.0.1:") +
           std::to_string(boundPort);
}

std::map<int, nlohmann::json> BalcoraStandin::Records(const std::string& resource) const {
    const RemoteResource& known = KnownResource(resource);
    std::lock_guard lock(mutex);
    return store.Records(known);
}

ResourceCounts BalcoraStandin::Counts(const std::string& resource) const {
    const RemoteResource& known = KnownResource(resource);
    std::lock_guard lock(mutex);
    return store.Counts(known);
}

std::vector<RecordedRequest> BalcoraStandin::Requests() const {
    std::lock_guard lock(mutex);
    return requests;
}

void BalcoraStandin::ClearLog() {
    std::lock_guard lock(mutex);
    requests.clear();
}

std::size_t BalcoraStandin::ConnectionCount() const {
    // Read from the atomic without the mutex, since worker threads raise it outside any lock.
    return connections;
}

int BalcoraStandin::LoginCount() const {
    std::lock_guard lock(mutex);
    return logins;
}

void BalcoraStandin::InjectStatus(InjectedFault fault) {
    std::lock_guard lock(mutex);
    // Add throws std::invalid_argument for a fault with Times below 1, a negative Skip or a status
    // outside 100 to 599.
    faults.Add(std::move(fault));
}

void BalcoraStandin::ExpireTokensAfter(int dataRequests) {
    if (dataRequests < 0) throw std::invalid_argument("a token cannot authorise fewer than 0 requests");
    std::lock_guard lock(mutex);
    tokens.LimitUses(dataRequests);
}

void BalcoraStandin::RejectAllData(bool reject) {
    std::lock_guard lock(mutex);
    rejectData = reject;
}

void BalcoraStandin::FailLogins(bool fail) {
    std::lock_guard lock(mutex);
    failLogins = fail;
}

void BalcoraStandin::ResetFaults() {
    std::lock_guard lock(mutex);
    faults.Clear();
    // A limit of 0 means no limit, the same as ExpireTokensAfter(0).
    tokens.LimitUses(0);
    rejectData = false;
    failLogins = false;
}

void BalcoraStandin::ServeAlsoUnder(std::string segment) {
    std::lock_guard lock(mutex);
    alias = std::move(segment);
}

void BalcoraStandin::Handle(const httplib::Request& request, httplib::Response& response) {
    // `serving` counts this request until the Served guard is destroyed at the end of Handle, on
    // every path out; `inFlight`, the count including this request, is logged with it.
    const int inFlight = ++serving;
    struct Served {
        std::atomic<int>& serving;
        ~Served() { --serving; }
    } served{serving};
    Answer answer;
    {
        // One lock over answering and logging keeps the log in the order the answers were made.
        std::lock_guard lock(mutex);
        answer = Dispatch(request);
        // The headers are left empty here and filled below without the peer addresses the server
        // adds.
        RecordedRequest recorded{request.method,
                                 request.path,
                                 {},
                                 request.body,
                                 answer.Status,
                                 inFlight,
                                 std::chrono::steady_clock::now()};
        for (const auto& [name, value] : request.headers)
            if (!IsServerAddedHeader(name)) recorded.Headers.emplace_back(name, value);
        requests.push_back(std::move(recorded));
    }
    // The delay is read once, so a DelayAnswers call from another thread during the wait does not
    // change this answer.
    if (const int delay = answerDelayMs; delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    // The wait happens after the lock is released, so other requests keep being answered and
    // logged while this one is held; logins are never held, so a client can still get a token.
    if (!IsLogin(request.path)) gate.PassThrough(request.path);
    response.status = answer.Status;
    if (!answer.Location.empty()) response.set_header("Location", answer.Location);
    if (!answer.RetryAfter.empty()) response.set_header("Retry-After", answer.RetryAfter);
    switch (answer.Delivery) {
        case InjectedFault::BodyDelivery::Whole:
            response.set_content(answer.Body, "application/json; charset=utf-8");
            break;
        case InjectedFault::BodyDelivery::Trickle:
            // Sends one byte per call after a pause, cycling through the body by offset: for "{}"
            // offsets 0, 1, 2, 3 send '{', '}', '{', '}'. It never signals the end, so it keeps
            // writing until a write fails; an empty body sends spaces.
            response.set_chunked_content_provider(
                "application/json; charset=utf-8",
                [body = answer.Body](std::size_t offset, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(TricklePause);
                    const char next = body.empty() ? ' ' : body[offset % body.size()];
                    return sink.write(&next, 1);
                });
            break;
        case InjectedFault::BodyDelivery::Endless:
            // Writes 64 KiB blocks of spaces with no end until a write fails.
            response.set_chunked_content_provider("application/json; charset=utf-8",
                                                  [](std::size_t, httplib::DataSink& sink) {
                                                      static const std::string block(64 * 1024, ' ');
                                                      return sink.write(block.data(), block.size());
                                                  });
            break;
    }
}

BalcoraStandin::Answer BalcoraStandin::Dispatch(const httplib::Request& request) {
    std::vector<std::string_view> segments = Segments(request.path);
    // The alias is dropped only when more segments follow, so "/v2" alone is still looked up as
    // the resource "v2".
    if (segments.size() > 1 && !alias.empty() && segments.front() == alias) segments.erase(segments.begin());
    const std::string first = segments.empty() ? std::string() : std::string(segments.front());
    // Faults are matched on the method and the first segment after the alias, before the login
    // check, so a fault for "sessions" answers logins too.
    if (auto fault = faults.Answer(request.method, first)) {
        std::string location = fault->Location;
        // Only the first "{path}" (6 characters) is replaced, with the full request path including
        // any alias: "{path}/9" on POST /moedas becomes "/moedas/9".
        if (const std::size_t at = location.find("{path}"); at != std::string::npos)
            location.replace(at, 6, request.path);
        return {fault->Status, fault->Body, location, fault->Delivery, fault->RetryAfter};
    }

    // Only a one-segment path is a login here; "/v2/sessions" reaches this check only when "v2" is
    // the alias, and otherwise falls to the resource lookup.
    if (segments.size() == 1 && first == "sessions")
        return request.method == "POST" ? Login(request) : Answer{405, MethodNotAllowed};

    // More than two segments never name a resource, so "/moedas/12/x" is 404.
    const RemoteResource* resource = segments.size() <= 2 ? FindRemoteResource(first) : nullptr;
    if (!resource) return {404, NotFound};
    const bool create = segments.size() == 1;
    // The method is checked before the token, so a wrong method answers 405 even without a token
    // and never reaches the token registry.
    if (request.method != (create ? "POST" : "PUT")) return {405, MethodNotAllowed};
    // `rejectData` short-circuits before Authorised, so refused requests do not reach the token
    // registry.
    if (rejectData || !Authorised(request)) return {401, TokenRefused};
    return create ? Create(request, *resource) : Update(request, *resource, segments[1]);
}

BalcoraStandin::Answer BalcoraStandin::Login(const httplib::Request& request) {
    if (failLogins) return {401, LoginRefused};
    const auto body = ParseObjectBody(request.body);
    if (!body) return {400, NotAnObject};
    const auto email = body->find("email");
    const auto password = body->find("password");
    if (email == body->end() || password == body->end() || !email->is_string() || !password->is_string())
        return {400, LoginIncomplete};
    // Accounts are compared exactly, email and password both, and the first match wins; only a
    // successful login raises `logins`.
    for (const Account& account : options.Accounts) {
        if (account.Email == email->get<std::string>() && account.Password == password->get<std::string>()) {
            ++logins;
            return {200, nlohmann::json{{"token", tokens.Issue(TokenRegistry::Clock::now())}}.dump()};
        }
    }
    return {401, LoginRefused};
}

bool BalcoraStandin::Authorised(const httplib::Request& request) {
    static constexpr std::string_view Scheme = "Bearer ";
    const std::string authorization = request.get_header_value("Authorization");
    // A missing header comes back empty and fails the size check; the scheme is matched ignoring
    // case and needs at least one character after it, so "bearer abc" is checked as token "abc".
    if (authorization.size() <= Scheme.size() ||
        !EqualsIgnoringCase(std::string_view(authorization).substr(0, Scheme.size()), Scheme))
        return false;
    return tokens.Use(authorization.substr(Scheme.size()), TokenRegistry::Clock::now());
}

BalcoraStandin::Answer BalcoraStandin::Create(const httplib::Request& request,
                                              const RemoteResource& resource) {
    auto record = ParseObjectBody(request.body);
    if (!record) return {400, NotAnObject};
    const auto stored = store.Create(resource, std::move(*record));
    // An empty result means the resource has no identifier left to hand out, which is answered
    // with 507.
    if (!stored) return {507, IdsExhausted};
    return {201, stored->dump()};
}

BalcoraStandin::Answer BalcoraStandin::Update(const httplib::Request& request, const RemoteResource& resource,
                                              std::string_view id) {
    int number = 0;
    // The whole identifier must parse as an int: "12" gives 12, while "12a", "+12", an empty text
    // or a number overflowing int all answer 404.
    const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
    if (id.empty() || error != std::errc() || end != id.data() + id.size()) return {404, RecordNotFound};
    auto record = ParseObjectBody(request.body);
    if (!record) return {400, NotAnObject};
    const auto stored = store.Replace(resource, number, std::move(*record));
    // An empty result means no record with this number exists, which is answered with 404.
    if (!stored) return {404, RecordNotFound};
    return {200, stored->dump()};
}

}  // namespace quorvel::standin
