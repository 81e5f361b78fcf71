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

// A chunk-size line is a handful of hex digits and at most a short extension; anything much
// longer is not one.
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

// A URL as it may be logged: without its user part (which may hold a password) and without
// its query and fragment (which may hold tokens). Also a text that is no URL is cut this way.
QString loggableUrl(const QString& url)
{
    static const QRegularExpression queryOrFragment(u"[?#]"_s);
    static const QRegularExpression userPart(u"^([^/]*//)?[^/]*@"_s);
    return url.left(url.indexOf(queryOrFragment)).replace(userPart, u"\\1"_s);
}

// Whether a line of a head, its line end taken off, still holds a CR or a NUL. Whatever else
// reads the response may take such a byte for a line end and so see other lines than we do.
bool hasStrayControl(QByteArrayView line)
{
    return line.contains('\r') || line.contains('\0');
}

// The status code of a status line "HTTP/1.x nnn reason" (the reason may be missing); -1 when
// the line is no such line or the code lies outside 100..599.
int statusCode(QByteArrayView line)
{
    const auto digit = [&line](qsizetype i) {
        return line.at(i) >= '0' && line.at(i) <= '9';
    };
    if (hasStrayControl(line) || line.size() < 12 || !line.startsWith("HTTP/1.") || !digit(7) ||
        line.at(8) != ' ' || !digit(9) || !digit(10) || !digit(11) ||
        (line.size() > 12 && line.at(12) != ' '))
        return -1;
    const int code = (line.at(9) - '0') * 100 + (line.at(10) - '0') * 10 + (line.at(11) - '0');
    return code >= 100 && code <= 599 ? code : -1;
}

// A Content-Length value: decimal digits and nothing else (no sign, no blank inside); -1 when
// it is no such number or does not fit 63 bits.
qint64 decimalLength(const QString& text)
{
    if (text.isEmpty() ||
        !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return -1;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : -1;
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

// The size of a chunk from its size line: hex digits from the line's start, then optional
// blanks, then the end or a ";" that starts the chunk's extensions, which are skipped (they
// may hold quoted text, but never a line end). -1 when the line is no size, an extension holds
// a control character, or the size cannot be held (it and its line end must fit an int).
qint64 chunkSize(QByteArrayView line)
{
    const auto isBlank = [](char c) {
        return c == ' ' || c == '\t';
    };
    qint64 size = 0;
    qsizetype i = 0;
    for (; i < line.size(); ++i) {
        const char c = line.at(i);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        size = size * 16 + digit;
        if (size > INT_MAX - 2)
            return -1;
    }
    if (i == 0)
        return -1;
    while (i < line.size() && isBlank(line.at(i)))
        ++i;
    if (i == line.size())
        return size;
    if (line.at(i) != ';')
        return -1;
    const QByteArrayView extensions = line.sliced(i);
    const bool control = std::any_of(extensions.cbegin(), extensions.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7f;
    });
    return control ? -1 : size;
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
    // Reads heads until the final one, passing over interim (1xx) responses; sets responseCode
    // and the response headers and returns the final head's length at the start of
    // responseBuffer.
    qsizetype readFinalHead();
    // Reads until the head at the start of responseBuffer is complete, at most budget bytes;
    // returns its length.
    qsizetype readHead(qsizetype budget);
    // Checks the header lines of the head at the start of responseBuffer; keeps them, and the
    // framing they give, for the final head only.
    void parseHeaders(qsizetype headLength, bool isFinal);
    void noteContentLength(const QString& value);
    void readBody(QByteArray rest);
    void readLengthBody(QByteArray rest, qint64 length);
    void readChunkedBody(QByteArray rest);
    void readBodyToClose(QByteArray rest);
    // The next block from the responder; fails as truncated when there is none.
    BlockRef nextBlock();
    // Fails when more bytes would carry a body of taken bytes past maxPayload.
    void checkBound(qint64 taken, qint64 more) const;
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

    // Framing found in the response head. A length that is not plain decimal, or that
    // differs between fields, makes the length invalid rather than absent.
    bool hasLength = false;
    bool lengthValid = true;
    qint64 contentLength = 0;
    bool transferEncoded = false;
    QStringList transferCodings; // in the order applied, names in lower case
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

void HTTPRequesterBase::I::checkBound(qint64 taken, qint64 more) const
{
    if (more > maxPayload - taken)
        fail(u"Error: Response body too large"_s);
}

void HTTPRequesterBase::I::pass(const char* data, qint64 size)
{
    if (size > 0 && !owner.writeResponsePayload({data, size}))
        fail(u"Error: Response body refused"_s);
}

qsizetype HTTPRequesterBase::I::readFinalHead()
{
    qsizetype budget = maxResponseHead;
    for (;;) {
        const qsizetype headLength = readHead(budget);
        QByteArrayView statusLine(responseBuffer.constData(), responseBuffer.indexOf('\n'));
        if (statusLine.endsWith('\r'))
            statusLine.chop(1);
        const int code = statusCode(statusLine);
        if (code < 0)
            fail(u"Error: Malformed status line reading response"_s);
        // 100 Continue and 103 Early Hints come before the response itself; 101 is final, as
        // the connection then speaks another protocol.
        const bool isFinal = code >= 200 || code == 101;
        if (isFinal)
            responseCode = code;
        parseHeaders(headLength, isFinal);
        if (isFinal)
            return headLength;
        responseBuffer.remove(0, headLength);
        budget -= headLength;
    }
}

qsizetype HTTPRequesterBase::I::readHead(qsizetype budget)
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
            if (headerLines > maxResponseHeaderLines || scanned + 1 > budget)
                tooLarge();
            if (endOfHead)
                return scanned + 1;
        }
        if (responseBuffer.size() >= budget)
            tooLarge();
        const BlockRef block = nextBlock();
        responseBuffer.append(block.data, block.size);
    }
}

void HTTPRequesterBase::I::parseHeaders(qsizetype headLength, bool isFinal)
{
    // The first line is the status line, already read.
    const QList<QByteArray> lines = responseBuffer.left(headLength).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArrayView bytes = lines[i];
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        if (bytes.isEmpty())
            break;
        // A line that is no "name: value" (a folded line, a blank before the colon) may be read
        // as another header by whatever else reads the response, so none of it is read here.
        const qsizetype colon = bytes.indexOf(':');
        const QString name = colon < 0 ? QString() : QString::fromLatin1(bytes.first(colon));
        if (hasStrayControl(bytes) || !isToken(name))
            fail(u"Error: Malformed header reading response"_s);
        if (!isFinal)
            continue;
        const QString value = QString::fromUtf8(bytes.sliced(colon + 1)).trimmed();
        responseHeaders[name] = value;
        if (sameName(name, "Content-Length"_L1)) {
            noteContentLength(value);
        } else if (sameName(name, "Transfer-Encoding"_L1)) {
            // Fields of the same name add to one list.
            transferEncoded = true;
            for (const QString& coding : value.split(u',', Qt::SkipEmptyParts)) {
                const QString codingName = coding.section(u';', 0, 0).trimmed().toLower();
                if (!codingName.isEmpty())
                    transferCodings.append(codingName);
            }
        }
    }
}

void HTTPRequesterBase::I::noteContentLength(const QString& value)
{
    // The same length given twice, in two fields or as a list in one, is still one length.
    for (const QString& item : value.split(u',')) {
        const qint64 length = decimalLength(item.trimmed());
        if (length < 0 || (hasLength && length != contentLength))
            lengthValid = false;
        hasLength = true;
        contentLength = length;
    }
}

void HTTPRequesterBase::I::readBody(QByteArray rest)
{
    // Also where chunked framing would win: a response that gives a broken length besides may
    // be read one way here and another way by whatever stands between.
    if (!lengthValid)
        fail(u"Error: Malformed content length reading response"_s);
    if (transferEncoded) {
        // Only chunked marks where the body ends; a coding applied after it would hide that end.
        const QString chunked = u"chunked"_s;
        if (transferCodings.isEmpty() || transferCodings.last() != chunked ||
            transferCodings.count(chunked) != 1)
            fail(u"Error: Unsupported transfer coding reading response"_s);
        readChunkedBody(std::move(rest));
    } else if (hasLength) {
        if (contentLength > 0)
            readLengthBody(std::move(rest), contentLength);
    } else {
        readBodyToClose(std::move(rest));
    }
}

void HTTPRequesterBase::I::readLengthBody(QByteArray rest, qint64 length)
{
    trace(Level::Detail,
          [length] { return u"HTTPRequesterBase::I::processRequest() length: %1"_s.arg(length); });
    // Refused before a byte of it is read: the server has said it will not fit.
    checkBound(0, length);
    qint64 counted = 0;
    // Bytes past the length are not part of this response.
    const auto take = [&](const char* data, qint64 size) {
        const qint64 n = std::min(size, length - counted);
        pass(data, n);
        counted += n;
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
        checkBound(total, size);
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

void HTTPRequesterBase::I::readBodyToClose(QByteArray rest)
{
    checkBound(0, rest.size());
    pass(rest.constData(), rest.size());
    qint64 total = rest.size();
    for (;;) {
        const BlockRef block = responder->readResponse();
        if (block.size <= 0 || !block.data) {
            // Only an orderly close ends the body; a time-out or a failed read may have cut it.
            if (responder->info().value(Responder::infoPeerClosed).toBool())
                return;
            fail(u"Error: Truncated data reading response"_s);
        }
        checkBound(total, block.size);
        pass(block.data, block.size);
        total += block.size;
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

    const qsizetype headLength = readFinalHead();
    QByteArray rest = responseBuffer.mid(headLength);
    responseBuffer.truncate(headLength);

    // A server switches protocols only when asked to; an unasked switch leaves the rest of the
    // connection in a protocol nobody here speaks.
    if (responseCode == 101 &&
        std::none_of(requestHeaders.cbegin(), requestHeaders.cend(),
                     [](const auto& h) { return sameName(h.first, "Upgrade"_L1); }))
        fail(u"Error: Unrequested protocol switch reading response"_s);

    // These have no body whatever their framing says, so a bad framing does not matter here.
    const bool noBody = verb == HTTP::Verb::Head || responseCode < 200 || responseCode == 204 ||
                        responseCode == 304;
    if (!noBody)
        readBody(std::move(rest));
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
                                                             loggableUrl(url));
    });
    static const QRegularExpression shape(u"(https?)://([^/?#]*)(.*)"_s,
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(url);
    if (!m.hasMatch() || !isValidHost(m.captured(2)))
        return false;

    // A path that does not parse would otherwise go out as "/", asking for another resource.
    const QUrl target(m.captured(3), QUrl::TolerantMode);
    if (!target.isEmpty() && !target.isValid())
        return false;
    QString path = QString::fromLatin1(target.toEncoded(QUrl::FullyEncoded | QUrl::RemoveFragment));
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
    // Values stay out of the log: any header may carry a token, not only the well-known ones.
    trace(Level::Detail,
          [name] { return u"HTTPRequesterBase::I::addRequestHeader() %1"_s.arg(name); });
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
