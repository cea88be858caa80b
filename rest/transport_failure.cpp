/*
 * Sorts a libcurl result into TransportFailure kinds and maps each kind to a number. Plain
 * transport codes map directly. A failed peer verification is refined by the OpenSSL verify result
 * and, failing that, by libcurl's error text. FailureNumber gives the numbers ExplicarFalhaDeLogin
 * switches on, so a timeout becomes 12002 and an unknown authority 12045.
 */
#include "rest/transport_failure.h"

#include <openssl/x509_vfy.h>

namespace quorvel::rest {

TransportFailure ClassifyFailure(const CurlResult& result) {
    switch (result.code) {
        case CURLE_OK: return TransportFailure::None;
        case CURLE_OPERATION_TIMEDOUT: return TransportFailure::Timeout;
        case CURLE_COULDNT_RESOLVE_HOST: return TransportFailure::NameNotResolved;
        case CURLE_COULDNT_CONNECT: return TransportFailure::CannotConnect;
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: return TransportFailure::ConnectionAborted;
        case CURLE_ABORTED_BY_CALLBACK: return TransportFailure::Cancelled;
        // Only a verification failure goes on to the certificate checks below; every other code
        // has already returned.
        case CURLE_PEER_FAILED_VERIFICATION: break;
        default: return TransportFailure::Other;
    }
    switch (result.verifyResult) {
        case X509_V_ERR_CERT_NOT_YET_VALID:
        case X509_V_ERR_CERT_HAS_EXPIRED: return TransportFailure::CertificateDate;
        case X509_V_ERR_UNABLE_TO_GET_CRL: return TransportFailure::RevocationCheck;
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE: return TransportFailure::UnknownAuthority;
        default: break;
    }
    // The chain was accepted, then libcurl's own host-name check refused the certificate.
    if (result.errorText.find("subject name") != std::string::npos ||
        result.errorText.find("does not match target host name") != std::string::npos) {
        return TransportFailure::CertificateName;
    }
    return TransportFailure::Other;
}

int FailureNumber(TransportFailure failure) {
    switch (failure) {
        case TransportFailure::Timeout: return 12002;
        case TransportFailure::NameNotResolved: return 12007;
        case TransportFailure::CannotConnect: return 12029;
        case TransportFailure::ConnectionAborted: return 12030;
        case TransportFailure::CertificateDate: return 12037;
        case TransportFailure::CertificateName: return 12038;
        case TransportFailure::UnknownAuthority: return 12045;
        case TransportFailure::RevocationCheck: return 12057;
        // These kinds have no number of their own and give 0.
        case TransportFailure::None:
        case TransportFailure::Cancelled:
        case TransportFailure::Other: return 0;
    }
    // Reached only for a value outside the listed enumerators.
    return 0;
}

}  // namespace quorvel::rest
