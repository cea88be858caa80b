/*
 * Builds the messages of the two exchange errors: the size limit is written in megabytes when
 * exact, and the proxy's address is left out when empty.
 */
#include "rest/exchange_errors.h"

namespace quorvel::rest {
namespace {

std::string LimitText(std::size_t answerBytes) {
    constexpr std::size_t Megabyte = std::size_t{1} << 20;
    // 33554432 gives "32 MB" and 1000 gives "1000 bytes"; the zero test makes a zero limit read "0
    // bytes" rather than "0 MB".
    if (answerBytes > 0 && answerBytes % Megabyte == 0) return std::to_string(answerBytes / Megabyte) + " MB";
    return std::to_string(answerBytes) + " bytes";
}

}  // namespace

EHTTPAnswerTooLarge::EHTTPAnswerTooLarge(std::size_t answerBytes)
    : common::Exception("The server's answer is larger than " + LimitText(answerBytes) +
                        "; the exchange was abandoned") {}

EHTTPProxyError::EHTTPProxyError(const std::string& proxyAddress, int statusCode)
    : common::Exception("The proxy server " + (proxyAddress.empty() ? std::string() : proxyAddress + " ") +
                        "refused the connection with status " + std::to_string(statusCode)),
      StatusCode(statusCode) {}

}  // namespace quorvel::rest
