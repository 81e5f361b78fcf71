#pragma once

#include "zthttprequesterbase.h"

#include <QByteArray>

#include <memory>

namespace Zt {

// An HTTP requester whose request body and response body are held in memory.
class SimpleHTTPRequester final : public HTTPRequesterBase
{
public:
    // maxResponsePayload: the largest response body taken in (64 MiB by default); a block
    // that would carry the body past it is refused, which fails the exchange.
    explicit SimpleHTTPRequester(qint64 maxResponsePayload = defaultMaxResponsePayload);
    ~SimpleHTTPRequester() override;

    // The body to send; the next readRequestPayload hands it out again.
    void setRequestPayload(const QByteArray& payload);
    qint64 requestPayloadSize() const override;
    // The whole body on the first call after setRequestPayload, then a null block.
    BlockRef readRequestPayload() override;
    // Appends the block to the response body; false when that would pass the maximum.
    bool writeResponsePayload(BlockRef block) override;
    // The response body received so far.
    QByteArray responsePayload() const;

private:
    class I;
    std::unique_ptr<I> m_i; // owned private state
};

} // namespace Zt
