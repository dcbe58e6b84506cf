// EKSReportError: the report core's error (a page that cannot be built, a
// damaged prepared page, a page list that names no page).
#pragma once

#include "platform/error.h"

class EKSReportError : public platform::Error {
public:
    using platform::Error::Error;
};
