/*
 * Sends one byte array as the request body and gathers the response body into another. The
 * payloadSent flag makes the request body a single block followed by a null one.
 */
#include "ztsimplehttprequester.h"

namespace Zt {

class SimpleHTTPRequester::I final
{
public:
    bool payloadSent = false;
    QByteArray requestPayload;
    QByteArray responsePayload;
};

SimpleHTTPRequester::SimpleHTTPRequester(qint64 maxResponsePayload)
    : HTTPRequesterBase(maxResponsePayload)
    , m_i(std::make_unique<I>())
{
}

SimpleHTTPRequester::~SimpleHTTPRequester() = default;

void SimpleHTTPRequester::setRequestPayload(const QByteArray& payload)
{
    m_i->requestPayload = payload;
    m_i->payloadSent = false;
}

qint64 SimpleHTTPRequester::requestPayloadSize() const
{
    return m_i->requestPayload.size();
}

BlockRef SimpleHTTPRequester::readRequestPayload()
{
    if (m_i->payloadSent)
        return {};
    m_i->payloadSent = true;
    return {m_i->requestPayload.constData(), m_i->requestPayload.size()};
}

bool SimpleHTTPRequester::writeResponsePayload(BlockRef block)
{
    if (block.size <= 0)
        return true;
    // Subtracting avoids an overflowing sum: with a maximum of 100 and 90 bytes held, a block of
    // 10 is appended and one of 11 is refused whole.
    if (block.size > maxResponsePayload() - m_i->responsePayload.size())
        return false;
    m_i->responsePayload.append(block.data, block.size);
    return true;
}

QByteArray SimpleHTTPRequester::responsePayload() const
{
    return m_i->responsePayload;
}

} // namespace Zt
