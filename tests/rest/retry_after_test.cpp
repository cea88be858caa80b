/*
 * Checks how a Retry-After header value turns into a wait in seconds, and that the client's HTTP
 * error carries the header's text. The first test calls RetryAfterDelay directly against a fixed
 * clock. The second runs a loaded client against a raw server and inspects the thrown EHTTPError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "rest/rest_client.h"
#include "rest/retry_after.h"
#include "rest_test_support.h"
#include "tests/support/raw_http_server.h"

namespace quorvel::rest {
namespace {

using std::chrono::seconds;
using test_support::HttpResponse;
using test_support::RawHttpServer;
using test_support::RawRequest;

TEST(RetryAfterDelay, SecondsOrAnHttpDateWithinItsBounds) {
    // Sun, 06 Nov 1994 08:49:37 GMT
    const auto now = std::chrono::system_clock::from_time_t(784111777);
    // Every value is read with a 2-second fallback and a 60-second cap. A date 30 seconds ahead
    // gives 30, and one an hour ahead is capped at 60. A past date gives 0. Empty, unreadable,
    // negative or fractional text gets the fallback.
    const struct {
        const char* value;
        long long expected;
    } cases[] = {
        {"7", 7},
        {" 0 ", 0},
        {"60", 60},
        {"61", 60},
        {"99999999999999999999999", 60},
        {"Sun, 06 Nov 1994 08:50:07 GMT", 30},
        {"Sunday, 06-Nov-94 08:50:07 GMT", 30},
        {"Sun Nov  6 08:50:07 1994", 30},
        {"Sun, 06 Nov 1994 09:49:37 GMT", 60},
        {"Sun, 06 Nov 1994 08:00:00 GMT", 0},  // gone by
        {"", 2},                               // absent
        {"amanh\xE3", 2},                      // unreadable
        {"-5", 2},
        {"1.5", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RetryAfterDelay(c.value, now, seconds(2), seconds(60)).count(), c.expected);
    }
    // The fallback is capped too: a fallback of 90 with a cap of 60 gives 60.
    EXPECT_EQ(RetryAfterDelay("", now, seconds(90), seconds(60)).count(), 60);
}

TEST(RetryAfterDelay, TheRefusedRequestsErrorCarriesTheHeader) {
    RawHttpServer server([](const RawRequest& r) {
        // The prefix check sends the 429 with Retry-After only to POST /ocupado; every other
        // request gets a 503 without the header.
        return r.RequestLine().rfind("POST /ocupado", 0) == 0
                   ? HttpResponse(429, "devagar", "Retry-After: 12\r\n")
                   : HttpResponse(503, "fora");
    });
    auto client = LoadedClient();
    try {
        client->CreateResource(server.Url("/ocupado")).PostContent("{}");
        ADD_FAILURE() << "a 429 was taken for an answer";
    } catch (const EHTTPError& e) {
        EXPECT_EQ(e.StatusCode, 429);
        EXPECT_EQ(e.RetryAfter, "12");
    }
    try {
        client->CreateResource(server.Url("/outro")).PostContent("{}");
        ADD_FAILURE() << "a 503 was taken for an answer";
    } catch (const EHTTPError& e) {
        EXPECT_EQ(e.StatusCode, 503);
        // Without the header the error's RetryAfter is empty text.
        EXPECT_EQ(e.RetryAfter, "");
    }
}

}  // namespace
}  // namespace quorvel::rest
