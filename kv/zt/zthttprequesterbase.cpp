#include "zthttprequesterbase.h"

#include "kvexception.h"
#include "ztlog_p.h"
#include "ztresponder.h"

#include <QByteArrayView>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;
using Level = Kv::Logger::Level;

namespace Zt {

namespace {

constexpr int category = 17;
const QString exchangeWhere = u"HTTPRequesterBase::I::processRequest()"_s;

// A chunk-size line is a handful of hex digits; anything much longer is not one.
constexpr qsizetype maxChunkSizeLine = 256;

void trace(Level level, std::function<QString()> text)
{
    logEntry(category, level, std::move(text));
}

[[noreturn]] void fail(const QString& message)
{
    throw Kv::Exception(exchangeWhere, message);
}

bool sameName(const QString& a, QLatin1StringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// tchar of HTTP: the characters a header name may hold.
bool isToken(const QString& name)
{
    if (name.isEmpty())
        return false;
    static constexpr QLatin1StringView punctuation{"!#$%&'*+-.^_`|~"};
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.unicode() < 128 && (c.isLetterOrNumber() || punctuation.contains(c));
    });
}

bool isSafeValue(const QString& value)
{
    return !value.contains(u'\r') && !value.contains(u'\n') && !value.contains(QChar(0));
}

bool isSecretHeader(const QString& name)
{
    return sameName(name, "Authorization"_L1) || sameName(name, "Proxy-Authorization"_L1) ||
           sameName(name, "Cookie"_L1);
}

// A URL as it may be logged: without its user part (which may hold a password).
QString withoutUserPart(QString url)
{
    static const QRegularExpression userPart(u"(https?://)[^/?#]*@"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    return url.replace(userPart, u"\\1"_s);
}

bool isDottedQuad(const QString& text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    return std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        bool ok = false;
        return part.size() >= 1 && part.size() <= 3 && part.toInt(&ok) <= 255 && ok;
    });
}

// A host name, an IPv4 address or a bracketed IPv6 address, with an optional port.
bool isValidHost(const QString& host)
{
    static const QRegularExpression shape(
        uR"(^(?:([A-Za-z0-9_.-]+)|\[([0-9A-Fa-f:.]+)\])(?::([0-9]{1,5}))?$)"_s);
    static const QRegularExpression label(
        uR"(^[A-Za-z0-9_](?:[A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?$)"_s);
    static const QRegularExpression digitsAndDots(uR"(^[0-9.]+$)"_s);

    const QRegularExpressionMatch m = shape.match(host);
    if (!m.hasMatch())
        return false;
    if (m.hasCaptured(3)) {
        const int port = m.captured(3).toInt();
        if (port < 1 || port > 65535)
            return false;
    }
    if (m.hasCaptured(2))
        return QHostAddress(m.captured(2)).protocol() == QAbstractSocket::IPv6Protocol;

    QString name = m.captured(1);
    if (digitsAndDots.match(name).hasMatch())
        return isDottedQuad(name);
    if (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty() || name.size() > 253)
        return false;
    const QStringList labels = name.split(u'.');
    return std::all_of(labels.cbegin(), labels.cend(),
                       [](const QString& l) { return label.match(l).hasMatch(); });
}

// The size of a chunk from its size line: hex digits, blanks around them allowed. -1 when the
// line is no size or the size cannot be held (it and its line end must fit an int).
qint64 chunkSize(QByteArrayView line)
{
    line = line.trimmed();
    if (line.isEmpty())
        return -1;
    qint64 size = 0;
    for (const char c : line) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        size = size * 16 + digit;
        if (size > INT_MAX - 2)
            return -1;
    }
    return size;
}

} // namespace

class HTTPRequesterBase::I final
{
public:
    I(HTTPRequesterBase& owner, qint64 maxPayload)
        : owner(owner)
        , maxPayload(maxPayload)
    {
        trace(Level::Info, [] { return u"HTTPRequesterBase::I::I()"_s; });
    }

    void buildRequestHead();
    void exchange();
    // Reads until the head is complete; returns its length in responseBuffer.
    qsizetype readHead();
    void parseHead(qsizetype headLength);
    void readLengthBody(QByteArray rest, quint64 length);
    void readChunkedBody(QByteArray rest);
    // The next block from the responder; fails as truncated when there is none.
    BlockRef nextBlock();
    void pass(const char* data, qint64 size);

    HTTP::Verb verb = HTTP::Verb::Get;
    bool https = false;
    QString host;
    QString path;
    HTTPRequesterBase& owner;
    Responder* responder = nullptr; // not owned
    QByteArray requestHead;
    QByteArray responseBuffer;
    Headers requestHeaders;
    int responseCode = 0;
    Headers responseHeaders;
    qint64 maxPayload;

    // Framing found in the response head.
    bool hasLength = false;
    quint64 contentLength = 0;
    bool chunked = false;
};

void HTTPRequesterBase::I::buildRequestHead()
{
    std::erase_if(requestHeaders, [](const auto& h) {
        return sameName(h.first, "Host"_L1) || sameName(h.first, "Content-Length"_L1);
    });
    if (std::none_of(requestHeaders.cbegin(), requestHeaders.cend(),
                     [](const auto& h) { return sameName(h.first, "Accept"_L1); }))
        requestHeaders[u"Accept"_s] = u"*/*"_s;
    requestHeaders[u"Content-Length"_s] = QString::number(owner.requestPayloadSize());

    // Sorted, so that the same request always goes out as the same bytes.
    std::vector<const Headers::value_type*> sorted;
    sorted.reserve(requestHeaders.size());
    for (const auto& h : requestHeaders)
        sorted.push_back(&h);
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
        const int c = a->first.compare(b->first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a->first < b->first;
    });

    QString text =
        HTTP::verbString(verb) + u' ' + path + u" HTTP/1.1\r\nHost: "_s + host + u"\r\n"_s;
    for (const auto* h : sorted)
        text += h->first + u": "_s + h->second + u"\r\n"_s;
    text += u"\r\n"_s;
    requestHead = text.toUtf8();
}

BlockRef HTTPRequesterBase::I::nextBlock()
{
    const BlockRef block = responder->readResponse();
    if (block.size <= 0 || !block.data)
        fail(u"Error: Truncated data reading response"_s);
    return block;
}

void HTTPRequesterBase::I::pass(const char* data, qint64 size)
{
    if (size > 0 && !owner.writeResponsePayload({data, size}))
        fail(u"Error: Response body refused"_s);
}

qsizetype HTTPRequesterBase::I::readHead()
{
    const auto tooLarge = [] {
        fail(u"Error: Response header too large"_s);
    };
    qsizetype scanned = 0;
    int lineEnds = 0;
    for (;;) {
        // Only the bytes not yet looked at are scanned, so a head that trickles in stays linear.
        const char* bytes = responseBuffer.constData();
        for (; scanned < responseBuffer.size(); ++scanned) {
            if (bytes[scanned] != '\n')
                continue;
            ++lineEnds;
            const bool endOfHead = scanned >= 3 && bytes[scanned - 3] == '\r' &&
                                   bytes[scanned - 2] == '\n' && bytes[scanned - 1] == '\r';
            // The first line end closes the status line, the one of the end the empty line.
            const int headerLines = lineEnds - (endOfHead ? 2 : 1);
            if (headerLines > maxResponseHeaderLines || scanned + 1 > maxResponseHead)
                tooLarge();
            if (endOfHead)
                return scanned + 1;
        }
        if (responseBuffer.size() >= maxResponseHead)
            tooLarge();
        const BlockRef block = nextBlock();
        responseBuffer.append(block.data, block.size);
    }
}

void HTTPRequesterBase::I::parseHead(qsizetype headLength)
{
    static const QRegularExpression statusLine(uR"(^([^ ]*)\s([0-9]+)\s(.*)$)"_s);
    static const QRegularExpression headerLine(u"^([^:]*):(.*)$"_s);
    static const QRegularExpression digits(u"^[0-9]+$"_s);

    const QList<QByteArray> lines = responseBuffer.left(headLength).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray bytes = lines[i];
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        if (bytes.isEmpty())
            break;
        const QString line = QString::fromUtf8(bytes);
        if (i == 0) {
            // Only the first line is the status line: a header such as "Warning: 199 ..."
            // must not pass for one.
            const QRegularExpressionMatch m = statusLine.match(line);
            if (m.hasMatch()) {
                bool ok = false;
                const int code = m.captured(2).toInt(&ok);
                responseCode = ok ? code : 0;
            }
            continue;
        }
        const QRegularExpressionMatch m = headerLine.match(line);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1).trimmed();
        const QString value = m.captured(2).trimmed();
        responseHeaders[name] = value;
        if (sameName(name, "Content-Length"_L1)) {
            bool ok = false;
            const quint64 length = value.toULongLong(&ok);
            if (ok && digits.match(value).hasMatch()) {
                hasLength = true;
                contentLength = length;
            }
        } else if (sameName(name, "Transfer-Encoding"_L1)) {
            chunked = sameName(value.section(u',', -1).trimmed(), "chunked"_L1);
        }
    }
}

void HTTPRequesterBase::I::readLengthBody(QByteArray rest, quint64 length)
{
    trace(Level::Detail,
          [length] { return u"HTTPRequesterBase::I::processRequest() length: %1"_s.arg(length); });
    quint64 counted = 0;
    // Bytes past the length are not part of this response.
    const auto take = [&](const char* data, qint64 size) {
        const qint64 n = qint64(std::min<quint64>(quint64(size), length - counted));
        pass(data, n);
        counted += quint64(n);
    };
    take(rest.constData(), rest.size());
    while (counted < length) {
        const BlockRef block = nextBlock();
        take(block.data, block.size);
    }
}

void HTTPRequesterBase::I::readChunkedBody(QByteArray rest)
{
    const auto malformed = [] {
        fail(u"Error: Malformed chunk encoding reading response"_s);
    };
    // rest holds the bytes received and not yet used, from pos on; used bytes are dropped only
    // when more must be appended, so many small chunks in one block cost no copying.
    qsizetype pos = 0;
    const auto more = [&] {
        const BlockRef block = nextBlock();
        rest.remove(0, pos);
        pos = 0;
        rest.append(block.data, block.size);
    };
    qint64 total = 0;
    for (;;) {
        qsizetype lineEnd;
        while ((lineEnd = rest.indexOf("\r\n", pos)) < 0) {
            if (rest.size() - pos > maxChunkSizeLine)
                malformed();
            more();
        }
        const qint64 size = chunkSize(QByteArrayView(rest).sliced(pos, lineEnd - pos));
        if (size < 0)
            malformed();
        trace(Level::Detail, [size] {
            return u"HTTPRequesterBase::I::processRequest() chunk size: %1"_s.arg(size);
        });
        // The last chunk ends the body; trailers are not read.
        if (size == 0)
            return;
        if (size > maxPayload - total)
            malformed();
        pos = lineEnd + 2;
        while (rest.size() - pos < size + 2)
            more();
        if (rest.at(pos + size) != '\r' || rest.at(pos + size + 1) != '\n')
            malformed();
        pass(rest.constData() + pos, size);
        total += size;
        pos += size + 2;
    }
}

void HTTPRequesterBase::I::exchange()
{
    if (!responder)
        fail(u"Error: No responder"_s);
    if (https && !responder->info().value(Responder::infoUseTls).toBool())
        fail(u"Error: https URL over a connection without TLS"_s);
    for (const auto& [name, value] : requestHeaders) {
        if (!isToken(name) || !isSafeValue(value))
            fail(u"Error: Bad request header"_s);
    }
    if (!responder->beginRequest(owner))
        fail(u"Error: Couldn't begin request"_s);

    const qsizetype headLength = readHead();
    QByteArray rest = responseBuffer.mid(headLength);
    responseBuffer.truncate(headLength);
    parseHead(headLength);

    const bool noBody = verb == HTTP::Verb::Head || (responseCode >= 100 && responseCode < 200) ||
                        responseCode == 204 || responseCode == 304;
    if (noBody)
        return;
    if (chunked)
        readChunkedBody(std::move(rest));
    else if (hasLength && contentLength > 0)
        readLengthBody(std::move(rest), contentLength);
}

HTTPRequesterBase::HTTPRequesterBase(qint64 maxResponsePayload)
    : m_i(std::make_unique<I>(*this, maxResponsePayload))
{
}

HTTPRequesterBase::~HTTPRequesterBase() = default;

bool HTTPRequesterBase::setURL(HTTP::Verb verb, const QString& url)
{
    trace(Level::Info, [verb, url] {
        return u"HTTPRequesterBase::I::setURL() %1 %2"_s.arg(HTTP::verbString(verb),
                                                             withoutUserPart(url));
    });
    static const QRegularExpression shape(u"(https?)://([^/?#]*)(.*)"_s,
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(url);
    if (!m.hasMatch() || !isValidHost(m.captured(2)))
        return false;

    QString path = QString::fromLatin1(QUrl(m.captured(3), QUrl::TolerantMode)
                                           .toEncoded(QUrl::FullyEncoded | QUrl::RemoveFragment));
    if (!path.startsWith(u'/'))
        path.prepend(u'/');

    m_i->verb = verb;
    m_i->https = m.captured(1).compare("https"_L1, Qt::CaseInsensitive) == 0;
    m_i->host = m.captured(2);
    m_i->path = path;
    return true;
}

void HTTPRequesterBase::addRequestHeader(const QString& name, const QString& value)
{
    trace(Level::Detail, [name, value] {
        return u"HTTPRequesterBase::I::addRequestHeader() %1:%2"_s.arg(
            name, isSecretHeader(name) ? u"<redacted>"_s : value);
    });
    m_i->requestHeaders[name] = value;
}

void HTTPRequesterBase::setResponder(Responder& responder)
{
    m_i->responder = &responder;
}

BlockRef HTTPRequesterBase::readRequest()
{
    trace(Level::Info, [] { return u"HTTPRequesterBase::I::readRequest()"_s; });
    if (!m_i->requestHead.isEmpty())
        return readRequestPayload();
    m_i->buildRequestHead();
    return {m_i->requestHead.constData(), m_i->requestHead.size()};
}

bool HTTPRequesterBase::processRequest()
{
    trace(Level::Info, [] { return u"HTTPRequesterBase::I::processRequest()"_s; });
    bool ok = false;
    try {
        m_i->exchange();
        ok = true;
    } catch (const Kv::Exception&) {
        // Logged when it was made.
    } catch (...) {
        trace(Level::Error, [] { return exchangeWhere + u" Error: Unexpected failure"_s; });
    }
    if (m_i->responder) {
        try {
            m_i->responder->completeRequest();
        } catch (...) {
            ok = false;
        }
    }
    return ok;
}

int HTTPRequesterBase::responseCode() const
{
    return m_i->responseCode;
}

const HTTPRequesterBase::Headers& HTTPRequesterBase::responseHeaders() const
{
    return m_i->responseHeaders;
}

QString HTTPRequesterBase::responseHeader(const QString& name) const
{
    const auto it = m_i->responseHeaders.find(name);
    return it == m_i->responseHeaders.end() ? u""_s : it->second;
}

qint64 HTTPRequesterBase::maxResponsePayload() const
{
    return m_i->maxPayload;
}

} // namespace Zt
