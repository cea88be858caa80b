#pragma once

#include "rest/curl_transfer.h"

namespace quorvel::rest {

// The ways an exchange can fail that the connections tell apart. Each recognised kind carries the
// error number the connections report for it (the numbering of the Windows HTTP services).
enum class TransportFailure {
    None,
    Timeout,            // 12002
    NameNotResolved,    // 12007
    CannotConnect,      // 12029
    ConnectionAborted,  // 12030: the server closed or reset the connection mid-exchange
    CertificateDate,    // 12037: expired or not yet valid
    CertificateName,    // 12038: host name does not match
    UnknownAuthority,   // 12045
    RevocationCheck,    // 12057: revocation status could not be obtained
    Cancelled,          // aborted by our own progress callback
    Other,              // anything else; only libcurl's code and text describe it
};

TransportFailure ClassifyFailure(const CurlResult& result);

// The error number of a recognised kind; 0 for None, Cancelled and Other.
int FailureNumber(TransportFailure failure);

}  // namespace quorvel::rest
