#pragma once

#include "ztblockref.h"

#include <QVariantMap>

namespace Zt {

// The side of an exchange that writes the request and interprets the response. A Responder
// pulls the request from it block by block.
class Requester
{
public:
    Requester() = default;
    virtual ~Requester();
    Requester(const Requester&) = delete;
    Requester& operator=(const Requester&) = delete;

    // The next block of the request; a block of size 0 when the request is complete. The bytes
    // stay valid until the next call or until the requester is destroyed.
    virtual BlockRef readRequest() = 0;
    // Facts about the requester: none, an empty map.
    virtual QVariantMap info() const;
};

} // namespace Zt
