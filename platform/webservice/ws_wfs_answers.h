// The answers of a WFS server as the client reads them, apart from the exchanges that bring
// them: the capabilities, a feature type's description and a transaction's result. Each is
// outside input: a damaged answer stores a clear error (code, the address, what is wrong)
// and gives the failure value, having handed on nothing it could not read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/webservice/web_service_abi.h"

namespace cvws {

// The capabilities: the feature types to `fn` (when given) and the flags
// (CV_WFS_TRANSACTIONAL); -1 when the answer is no capabilities document.
int32_t ReadWfsCapabilitiesAnswer(const std::string &url, const std::string &body, CvWfsTypeFn fn, void *user);
// A DescribeFeatureType answer: each property's name, type and declared length to `fn`;
// 0 when the answer is refused or `fn` stops.
int32_t ReadWfsDescribeAnswer(const std::string &url, const std::string &body, CvWfsPropertyFn fn, void *user);
// A transaction's answer (its HTTP status beside it) to a transaction that asked
// asked[0] inserts, asked[1] updates and asked[2] deletes: 1 when the server says it made
// all of them, the new features' handles and ids then to `fn`; 0, the server's words
// stored, otherwise.
int32_t ReadWfsTransactionAnswer(const std::string &address, const std::string &answer, long status,
                                 const long asked[3], CvWfsInsertedFn fn, void *user);

}  // namespace cvws
