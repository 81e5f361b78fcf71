/*
 * Gives responders a default info() that reports neither TLS nor a peer close.
 */
#include "ztresponder.h"

namespace Zt {

Responder::~Responder() = default;

QVariantMap Responder::info() const
{
    return {};
}

} // namespace Zt
