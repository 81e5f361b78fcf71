/*
 * Keeps the requester interface's destructor and its empty default info() out of line.
 */
#include "ztrequester.h"

namespace Zt {

Requester::~Requester() = default;

QVariantMap Requester::info() const
{
    return {};
}

} // namespace Zt
