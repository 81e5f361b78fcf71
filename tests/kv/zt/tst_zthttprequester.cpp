// The HTTP requester against a scripted responder: no sockets.
#include "logcapture.h"
#include "zthttprequesterbase.h"
#include "ztresponder.h"
#include "ztsimplehttprequester.h"

#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;
using Verb = Zt::HTTP::Verb;
using HeaderList = QList<QPair<QString, QString>>;
using HeaderMap = QMap<QString, QString>;

Q_DECLARE_METATYPE(Verb)

namespace {

constexpr int exceptionCategory = 5;
constexpr int requesterCategory = 17;
constexpr int errorLevel = 1;
const QString where = u"HTTPRequesterBase::I::processRequest() "_s;

// Hands out the given blocks in order, then null blocks, as a peer that closes after its last
// block (or, without closes, one that stops sending); takes the whole request in beginRequest
// and records what the requester made of the exchange.
class ScriptedResponder final : public Zt::Responder
{
public:
    QList<QByteArray> blocks;
    bool tls = false;
    bool beginResult = true;
    bool closes = true;

    QByteArray sent;
    int beginCalls = 0;
    int completeCalls = 0;
    qsizetype next = 0;

    bool beginRequest(Zt::Requester& requester) override
    {
        ++beginCalls;
        // Bounded, so that a requester that never ends its request cannot hang the test.
        for (int i = 0; i < 1000; ++i) {
            const Zt::BlockRef block = requester.readRequest();
            if (block.size <= 0)
                break;
            sent.append(block.data, block.size);
        }
        return beginResult;
    }
    void completeRequest() override { ++completeCalls; }
    Zt::BlockRef readResponse() override
    {
        if (next >= blocks.size())
            return {};
        m_current = blocks[next++];
        return {m_current.constData(), m_current.size()};
    }
    QVariantMap info() const override
    {
        return {{QString(infoUseTls), tls},
                {QString(infoPeerClosed), closes && next >= blocks.size()}};
    }

private:
    QByteArray m_current;
};

// Keeps each body block as it was passed on; refuses past its maximum as SimpleHTTPRequester
// does, so that both can run the same script, or past accepting when that is less.
class RecordingRequester final : public Zt::HTTPRequesterBase
{
public:
    using HTTPRequesterBase::HTTPRequesterBase;
    QList<QByteArray> blocks;
    qint64 accepting = std::numeric_limits<qint64>::max();

    qint64 requestPayloadSize() const override { return 0; }
    Zt::BlockRef readRequestPayload() override { return {}; }
    bool writeResponsePayload(Zt::BlockRef block) override
    {
        if (m_total + block.size > std::min(accepting, maxResponsePayload()))
            return false;
        m_total += block.size;
        blocks.append(QByteArray(block.data, block.size));
        return true;
    }

private:
    qint64 m_total = 0;
};

HeaderMap headerMap(const Zt::HTTPRequesterBase& requester)
{
    HeaderMap out;
    for (const auto& [name, value] : requester.responseHeaders())
        out.insert(name, value);
    return out;
}

QByteArray manyHeaderLines(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "X-Line-" + QByteArray::number(i) + ": v\r\n";
    return out;
}

HeaderMap manyHeaders(int count)
{
    HeaderMap out;
    for (int i = 0; i < count; ++i)
        out.insert(u"X-Line-%1"_s.arg(i), u"v"_s);
    return out;
}

// A head of exactly size bytes, ending in the empty line, and its one header.
const QByteArray padHeadStart = "HTTP/1.1 200 OK\r\nX-Pad: ";
QByteArray headOfSize(qsizetype size)
{
    return padHeadStart + QByteArray(size - padHeadStart.size() - 4, 'p') + "\r\n\r\n";
}
HeaderMap padHeader(qsizetype size)
{
    return {{u"X-Pad"_s, QString(size - padHeadStart.size() - 4, u'p')}};
}

constexpr qint64 defaultMax = Zt::HTTPRequesterBase::defaultMaxResponsePayload;
const QByteArray okLength5 = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
const QByteArray okChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
const QString unaskedSwitch = u"Error: Unrequested protocol switch reading response"_s;

} // namespace

class TestZtHttpRequester : public QObject
{
    Q_OBJECT

private:
    // Runs requester against responder for one exchange at "https://h.example/".
    bool run(Zt::HTTPRequesterBase& requester, ScriptedResponder& responder, Verb verb)
    {
        responder.tls = true;
        if (!requester.setURL(verb, u"https://h.example/"_s))
            return false;
        requester.setResponder(responder);
        return requester.processRequest();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void response_data()
    {
        QTest::addColumn<Verb>("verb");
        QTest::addColumn<qint64>("maxBody");
        QTest::addColumn<QList<QByteArray>>("blocks");
        QTest::addColumn<QString>("message"); // "" for success
        QTest::addColumn<int>("code");
        QTest::addColumn<HeaderMap>("headers");
        QTest::addColumn<QList<QByteArray>>("payload");
        QTest::addColumn<int>("unread"); // blocks the requester must leave alone

        const HeaderMap length5{{u"Content-Length"_s, u"5"_s}};
        const HeaderMap chunked{{u"Transfer-Encoding"_s, u"chunked"_s}};
        const QString truncated = u"Error: Truncated data reading response"_s;
        const QString malformed = u"Error: Malformed chunk encoding reading response"_s;
        const QString tooLarge = u"Error: Response header too large"_s;
        const QString bodyTooLarge = u"Error: Response body too large"_s;
        const QString badLength = u"Error: Malformed content length reading response"_s;
        const QString badCoding = u"Error: Unsupported transfer coding reading response"_s;
        const QString badHeader = u"Error: Malformed header reading response"_s;
        using L = QList<QByteArray>;

        QTest::newRow("length, all in one block")
            << Verb::Get << defaultMax << L{okLength5 + "hello"} << u""_s << 200 << length5
            << L{"hello"} << 0;
        QTest::newRow("length, head alone, body in two blocks")
            << Verb::Get << defaultMax << L{okLength5, "he", "llo"} << u""_s << 200 << length5
            << L{"he", "llo"} << 0;
        QTest::newRow("length, head split across blocks")
            << Verb::Get << defaultMax
            << L{"HTTP/1.1 20", "0 OK\r\nContent-Len", "gth: 5\r\n\r", "\nhel", "lo"} << u""_s
            << 200 << length5 << L{"hel", "lo"} << 0;
        QTest::newRow("length, bytes past it are not passed on")
            << Verb::Get << defaultMax << L{okLength5 + "helloEXTRA", "more"} << u""_s << 200
            << length5 << L{"hello"} << 1;
        QTest::newRow("length, name in lower case without a blank")
            << Verb::Get << defaultMax << L{"HTTP/1.1 200 OK\r\ncontent-length:5\r\n\r\nhello"}
            << u""_s << 200 << HeaderMap{{u"content-length"_s, u"5"_s}} << L{"hello"} << 0;
        QTest::newRow("length 0") << Verb::Get << defaultMax
                                  << L{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "x"} << u""_s
                                  << 200 << HeaderMap{{u"Content-Length"_s, u"0"_s}} << L{} << 1;
        QTest::newRow("only the first line is the status line")
            << Verb::Get << defaultMax
            << L{"HTTP/1.1 200 OK\r\nWarning: 199 Miscellaneous warning\r\n"
                 "Content-Length: 0\r\n\r\n"}
            << u""_s << 200
            << HeaderMap{{u"Warning"_s, u"199 Miscellaneous warning"_s},
                         {u"Content-Length"_s, u"0"_s}}
            << L{} << 0;
        QTest::newRow("a redirect is not followed")
            << Verb::Get << defaultMax
            << L{"HTTP/1.1 301 Moved\r\nLocation: https://elsewhere.example/\r\n"
                 "Content-Length: 0\r\n\r\n"}
            << u""_s << 301
            << HeaderMap{{u"Location"_s, u"https://elsewhere.example/"_s},
                         {u"Content-Length"_s, u"0"_s}}
            << L{} << 0;
        QTest::newRow("length past the bound, refused before reading on")
            << Verb::Get << qint64(4) << L{okLength5, "he", "llo"} << bodyTooLarge << 200 << length5
            << L{} << 2;
        QTest::newRow("length at the bound") << Verb::Get << qint64(5) << L{okLength5, "he", "llo"}
                                             << u""_s << 200 << length5 << L{"he", "llo"} << 0;
        QTest::newRow("length of 63 bits, refused before reading on")
            << Verb::Get << defaultMax
            << L{"HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\n", "hello"}
            << bodyTooLarge << 200 << HeaderMap{{u"Content-Length"_s, u"9223372036854775807"_s}}
            << L{} << 1;

        // A length that is not one fails however much of a body follows.
        const auto badLengthRow = [&](const char* name, const QByteArray& fields,
                                      const HeaderMap& headers) {
            QTest::newRow(name) << Verb::Get << defaultMax
                                << L{"HTTP/1.1 200 OK\r\n" + fields + "\r\nhello", "more"}
                                << badLength << 200 << headers << L{} << 1;
        };
        const auto lengthOf = [](const QString& value) {
            return HeaderMap{{u"Content-Length"_s, value}};
        };
        badLengthRow("length not a number", "Content-Length: abc\r\n", lengthOf(u"abc"_s));
        badLengthRow("length with a minus sign", "Content-Length: -5\r\n", lengthOf(u"-5"_s));
        badLengthRow("length with a plus sign", "Content-Length: +5\r\n", lengthOf(u"+5"_s));
        badLengthRow("length in hex", "Content-Length: 0x5\r\n", lengthOf(u"0x5"_s));
        badLengthRow("length with a blank inside", "Content-Length: 5 5\r\n", lengthOf(u"5 5"_s));
        badLengthRow("length empty", "Content-Length:\r\n", lengthOf(u""_s));
        badLengthRow("length past 63 bits", "Content-Length: 9223372036854775808\r\n",
                     lengthOf(u"9223372036854775808"_s));
        badLengthRow("length past 64 bits", "Content-Length: 99999999999999999999\r\n",
                     lengthOf(u"99999999999999999999"_s));
        badLengthRow("two different lengths", "Content-Length: 5\r\nContent-Length: 3\r\n",
                     lengthOf(u"3"_s));
        badLengthRow("two different lengths in one field", "Content-Length: 5, 3\r\n",
                     lengthOf(u"5, 3"_s));
        badLengthRow(
            "a bad length besides chunked", "Transfer-Encoding: chunked\r\nContent-Length: abc\r\n",
            HeaderMap{{u"Transfer-Encoding"_s, u"chunked"_s}, {u"Content-Length"_s, u"abc"_s}});
        QTest::newRow("the same length twice")
            << Verb::Get << defaultMax
            << L{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\ncontent-length: 5\r\n\r\nhello"} << u""_s
            << 200 << HeaderMap{{u"Content-Length"_s, u"5"_s}, {u"content-length"_s, u"5"_s}}
            << L{"hello"} << 0;
        QTest::newRow("the same length twice in one field")
            << Verb::Get << defaultMax << L{"HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\nhello"}
            << u""_s << 200 << lengthOf(u"5, 5"_s) << L{"hello"} << 0;
        QTest::newRow("a bad length does not matter without a body")
            << Verb::Get << defaultMax
            << L{"HTTP/1.1 304 Not Modified\r\nContent-Length: abc\r\n\r\n", "more"} << u""_s << 304
            << lengthOf(u"abc"_s) << L{} << 1;

        QTest::newRow("no framing: body up to the close")
            << Verb::Get << defaultMax << L{"HTTP/1.1 200 OK\r\n\r\nstray", "more"} << u""_s << 200
            << HeaderMap{} << L{"stray", "more"} << 0;
        QTest::newRow("no framing: head alone, then the close")
            << Verb::Get << defaultMax << L{"HTTP/1.0 200 OK\r\nServer: old\r\n\r\n"} << u""_s
            << 200 << HeaderMap{{u"Server"_s, u"old"_s}} << L{} << 0;
        QTest::newRow("no framing: body at the bound")
            << Verb::Get << qint64(9) << L{"HTTP/1.1 200 OK\r\n\r\nstray", "more"} << u""_s << 200
            << HeaderMap{} << L{"stray", "more"} << 0;
        QTest::newRow("no framing: a block past the bound")
            << Verb::Get << qint64(8) << L{"HTTP/1.1 200 OK\r\n\r\nstray", "more", "again"}
            << bodyTooLarge << 200 << HeaderMap{} << L{"stray"} << 1;
        QTest::newRow("no framing: the head's block past the bound")
            << Verb::Get << qint64(4) << L{"HTTP/1.1 200 OK\r\n\r\nstray", "more"} << bodyTooLarge
            << 200 << HeaderMap{} << L{} << 1;
        QTest::newRow("HEAD has no body despite its length")
            << Verb::Head << defaultMax << L{okLength5, "hello"} << u""_s << 200 << length5 << L{}
            << 1;
        QTest::newRow("304 has no body despite its length")
            << Verb::Get << defaultMax
            << L{"HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\n", "hello"} << u""_s << 304
            << length5 << L{} << 1;

        QTest::newRow("chunked, one chunk")
            << Verb::Get << defaultMax << L{okChunked + "5\r\nhello\r\n0\r\n\r\n"} << u""_s << 200
            << chunked << L{"hello"} << 0;
        QTest::newRow("chunked, chunks across blocks")
            << Verb::Get << defaultMax
            << L{okChunked + "5\r\nhel", "lo\r\nA", "\r\n0123456789\r", "\n0\r\n\r\n"} << u""_s
            << 200 << chunked << L{"hello", "0123456789"} << 0;
        QTest::newRow("chunked, many chunks in one block")
            << Verb::Get << defaultMax << L{okChunked + "1\r\na\r\n1\r\nb\r\n2\r\ncd\r\n0\r\n\r\n"}
            << u""_s << 200 << chunked << L{"a", "b", "cd"} << 0;
        QTest::newRow("chunked, lower case, last of two codings")
            << Verb::Get << defaultMax
            << L{"HTTP/1.1 200 OK\r\ntransfer-encoding:gzip, chunked\r\n\r\n5\r\nhello\r\n0\r\n"}
            << u""_s << 200 << HeaderMap{{u"transfer-encoding"_s, u"gzip, chunked"_s}} << L{"hello"}
            << 0;
        QTest::newRow("chunked, codings over two fields")
            << Verb::Get << defaultMax
            << L{"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: Chunked\r\n\r\n"
                 "5\r\nhello\r\n0\r\n"}
            << u""_s << 200 << HeaderMap{{u"Transfer-Encoding"_s, u"Chunked"_s}} << L{"hello"} << 0;

        // Whatever comes after chunked, or in place of it, leaves no way to find the end.
        const auto badCodingRow = [&](const char* name, const QByteArray& fields,
                                      const QString& value) {
            QTest::newRow(name) << Verb::Get << defaultMax
                                << L{"HTTP/1.1 200 OK\r\n" + fields + "\r\n5\r\nhello\r\n0\r\n\r\n"}
                                << badCoding << 200 << HeaderMap{{u"Transfer-Encoding"_s, value}}
                                << L{} << 0;
        };
        badCodingRow("coding after chunked", "Transfer-Encoding: chunked, gzip\r\n",
                     u"chunked, gzip"_s);
        badCodingRow("coding after chunked, in a later field",
                     "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n", u"gzip"_s);
        badCodingRow("a coding without chunked", "Transfer-Encoding: gzip\r\n", u"gzip"_s);
        badCodingRow("chunked twice", "Transfer-Encoding: chunked, chunked\r\n",
                     u"chunked, chunked"_s);
        badCodingRow("empty coding list", "Transfer-Encoding:\r\n", u""_s);
        QTest::newRow("chunked wins over a length")
            << Verb::Get << defaultMax
            << L{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "5\r\nhello\r\n0\r\n\r\n"}
            << u""_s << 200
            << HeaderMap{{u"Content-Length"_s, u"3"_s}, {u"Transfer-Encoding"_s, u"chunked"_s}}
            << L{"hello"} << 0;
        QTest::newRow("chunk size not hex")
            << Verb::Get << defaultMax << L{okChunked + "zz\r\nhello\r\n0\r\n\r\n"} << malformed
            << 200 << chunked << L{} << 0;
        QTest::newRow("chunk size negative")
            << Verb::Get << defaultMax << L{okChunked + "-5\r\nhello\r\n0\r\n\r\n"} << malformed
            << 200 << chunked << L{} << 0;
        QTest::newRow("chunk size plus line end past an int")
            << Verb::Get << defaultMax << L{okChunked + "7fffffff\r\nhello\r\n0\r\n\r\n", "x"}
            << malformed << 200 << chunked << L{} << 1;
        QTest::newRow("chunk size past 64 bits")
            << Verb::Get << defaultMax << L{okChunked + "100000000000000005\r\nhello\r\n"}
            << malformed << 200 << chunked << L{} << 0;
        QTest::newRow("chunk past the body bound")
            << Verb::Get << qint64(16) << L{okChunked + "A\r\n0123456789\r\n7\r\n", "abcdefg\r\n"}
            << bodyTooLarge << 200 << chunked << L{"0123456789"} << 1;
        QTest::newRow("chunk data not followed by a line end")
            << Verb::Get << defaultMax << L{okChunked + "5\r\nhelloXX0\r\n\r\n"} << malformed << 200
            << chunked << L{} << 0;
        QTest::newRow("chunk size line without end")
            << Verb::Get << defaultMax << L{okChunked + QByteArray(300, '0'), "\r\n"} << malformed
            << 200 << chunked << L{} << 1;

        // A chunk extension is meta-data for the chunk alone: the size before it is what counts.
        const auto chunkRow = [&](const char* name, const L& chunks, const QString& message,
                                  const L& payload) {
            L blocks = chunks;
            blocks.first().prepend(okChunked);
            QTest::newRow(name) << Verb::Get << defaultMax << blocks << message << 200 << chunked
                                << payload << 0;
        };
        chunkRow("chunk extension", L{"5;name=val\r\nhello\r\n0\r\n\r\n"}, u""_s, L{"hello"});
        chunkRow("chunk extension after blanks", L{"5 \t; x = y\r\nhello\r\n0\r\n\r\n"}, u""_s,
                 L{"hello"});
        chunkRow("chunk extension with a quoted value", L{"5;name=\"a;b\"\r\nhello\r\n0\r\n\r\n"},
                 u""_s, L{"hello"});
        chunkRow("chunk extensions on every chunk, across blocks",
                 L{"5;a=1;b=\"x y\";c", "\r\nhel", "lo\r\n3;d=4\r\nabc\r\n0;end=\"", "\"\r\n\r\n"},
                 u""_s, L{"hello", "abc"});
        chunkRow("blank after the size", L{"5 \r\nhello\r\n0\r\n\r\n"}, u""_s, L{"hello"});
        chunkRow("blank before the size", L{" 5\r\nhello\r\n0\r\n\r\n"}, malformed, L{});
        chunkRow("tab before the size", L{"\t5\r\nhello\r\n0\r\n\r\n"}, malformed, L{});
        chunkRow("blank inside the size", L{"5 5\r\nhello\r\n0\r\n\r\n"}, malformed, L{});
        chunkRow("extension without a size", L{";x=y\r\nhello\r\n0\r\n\r\n"}, malformed, L{});
        chunkRow("extension holding a bare line feed", L{"5;x\ny\r\nhello\r\n0\r\n\r\n"}, malformed,
                 L{});
        chunkRow("extension holding a control character", L{"5;x=\"\x01\"\r\nhello\r\n0\r\n\r\n"},
                 malformed, L{});

        QTest::newRow("truncated: nothing at all")
            << Verb::Get << defaultMax << L{} << truncated << 0 << HeaderMap{} << L{} << 0;
        QTest::newRow("truncated: mid status line") << Verb::Get << defaultMax << L{"HTTP/1.1 2"}
                                                    << truncated << 0 << HeaderMap{} << L{} << 0;
        QTest::newRow("truncated: mid head")
            << Verb::Get << defaultMax << L{"HTTP/1.1 200 OK\r\nContent-Len"} << truncated << 0
            << HeaderMap{} << L{} << 0;
        QTest::newRow("truncated: an empty block")
            << Verb::Get << defaultMax << L{"HTTP/1.1 200 OK\r\n", "", "\r\n"} << truncated << 0
            << HeaderMap{} << L{} << 1;
        QTest::newRow("truncated: mid body") << Verb::Get << defaultMax << L{okLength5 + "hel"}
                                             << truncated << 200 << length5 << L{"hel"} << 0;
        QTest::newRow("truncated: mid chunk size") << Verb::Get << defaultMax << L{okChunked + "5"}
                                                   << truncated << 200 << chunked << L{} << 0;
        QTest::newRow("truncated: mid chunk")
            << Verb::Get << defaultMax << L{okChunked + "5\r\nhel"} << truncated << 200 << chunked
            << L{} << 0;
        QTest::newRow("truncated: before the last chunk")
            << Verb::Get << defaultMax << L{okChunked + "5\r\nhello\r\n"} << truncated << 200
            << chunked << L{"hello"} << 0;

        const QByteArray status = "HTTP/1.1 200 OK\r\n";
        QTest::newRow("100 header lines")
            << Verb::Get << defaultMax << L{status + manyHeaderLines(100), "\r\n"} << u""_s << 200
            << manyHeaders(100) << L{} << 0;
        QTest::newRow("101 header lines, refused without reading on")
            << Verb::Get << defaultMax << L{status + manyHeaderLines(101), "\r\n"} << tooLarge << 0
            << HeaderMap{} << L{} << 1;
        QTest::newRow("head of 64 KiB") << Verb::Get << defaultMax << L{headOfSize(64 * 1024)}
                                        << u""_s << 200 << padHeader(64 * 1024) << L{} << 0;
        QTest::newRow("head one byte past 64 KiB")
            << Verb::Get << defaultMax << L{headOfSize(64 * 1024 + 1)} << tooLarge << 0
            << HeaderMap{} << L{} << 0;
        QTest::newRow("head past 64 KiB, refused without reading on")
            << Verb::Get << defaultMax
            << L{headOfSize(70000).left(64 * 1024), headOfSize(70000).mid(64 * 1024)} << tooLarge
            << 0 << HeaderMap{} << L{} << 1;

        // Interim responses come before the response itself and carry nothing of it.
        const QByteArray continueHead = "HTTP/1.1 100 Continue\r\n\r\n";
        const QByteArray hintsHead =
            "HTTP/1.1 103 Early Hints\r\nLink: </s.css>; rel=preload\r\n\r\n";
        QTest::newRow("100 Continue before the response")
            << Verb::Get << defaultMax << L{continueHead + okLength5 + "hello"} << u""_s << 200
            << length5 << L{"hello"} << 0;
        QTest::newRow("103 Early Hints in a block of its own")
            << Verb::Get << defaultMax << L{hintsHead, okLength5, "hello"} << u""_s << 200
            << length5 << L{"hello"} << 0;
        QTest::newRow("two interim heads, split across blocks")
            << Verb::Get << defaultMax
            << L{continueHead + hintsHead.left(20), hintsHead.mid(20) + okChunked,
                 "5\r\nhello\r\n0\r\n\r\n"}
            << u""_s << 200 << chunked << L{"hello"} << 0;
        QTest::newRow("interim head alone, then nothing")
            << Verb::Get << defaultMax << L{continueHead} << truncated << 0 << HeaderMap{} << L{}
            << 0;
        // No request here asks for an upgrade (that case has a test of its own).
        QTest::newRow("101 without an upgrade asked for")
            << Verb::Get << defaultMax
            << L{"HTTP/1.1 101 Switching Protocols\r\nUpgrade: other\r\n\r\nframes", "more"}
            << unaskedSwitch << 101 << HeaderMap{{u"Upgrade"_s, u"other"_s}} << L{} << 1;
        const QByteArray longInterim =
            "HTTP/1.1 103 Early Hints\r\nLink: " + QByteArray(40000, 'l') + "\r\n\r\n";
        QTest::newRow("interim heads count against the head bound")
            << Verb::Get << defaultMax << L{longInterim + headOfSize(30000)} << tooLarge << 0
            << HeaderMap{} << L{} << 0;

        // A line that is no header line may be read as another header, or as the end of the
        // head, by whatever stands between; so the response is not read at all.
        const auto badHeaderRow = [&](const char* name, const QByteArray& fields,
                                      const HeaderMap& before) {
            QTest::newRow(name) << Verb::Get << defaultMax
                                << L{"HTTP/1.1 200 OK\r\n" + fields + "\r\nabcdef", "more"}
                                << badHeader << 200 << before << L{} << 1;
        };
        badHeaderRow("blank between a name and its colon", "Content-Length : 3\r\n", {});
        badHeaderRow("tab between a name and its colon", "Content-Length\t: 3\r\n", {});
        badHeaderRow("a line without a colon", "X-Foo\r\nContent-Length: 3\r\n", {});
        badHeaderRow("a folded line", "X-A: b\r\n continued\r\nContent-Length: 3\r\n",
                     HeaderMap{{u"X-A"_s, u"b"_s}});
        badHeaderRow("a header in a folded line", "X-A: b\r\n Content-Length: 3\r\n",
                     HeaderMap{{u"X-A"_s, u"b"_s}});
        badHeaderRow("an empty name", ": 3\r\nContent-Length: 3\r\n", {});
        badHeaderRow("NUL in a value", "Content-Length: 3\r\nX-A: b\0c\r\n"_ba,
                     HeaderMap{{u"Content-Length"_s, u"3"_s}});
        badHeaderRow("bare CR in a value", "Content-Length: 3\r\nX-A: b\rc\r\n",
                     HeaderMap{{u"Content-Length"_s, u"3"_s}});
        badHeaderRow("bare CR in a name", "X\rContent-Length: 3\r\n", {});
        QTest::newRow("bare CR in an interim head")
            << Verb::Get << defaultMax
            << L{"HTTP/1.1 103 Early Hints\r\nX-A: b\rc\r\n\r\n" + okLength5 + "hello"} << badHeader
            << 0 << HeaderMap{} << L{} << 0;
        QTest::newRow("a line without a colon in an interim head")
            << Verb::Get << defaultMax << L{"HTTP/1.1 100 Continue\r\nX-Foo\r\n\r\n", okLength5}
            << badHeader << 0 << HeaderMap{} << L{} << 1;
    }

    void response()
    {
        QFETCH(Verb, verb);
        QFETCH(qint64, maxBody);
        QFETCH(QList<QByteArray>, blocks);
        QFETCH(QString, message);
        QFETCH(int, code);
        QFETCH(HeaderMap, headers);
        QFETCH(QList<QByteArray>, payload);
        QFETCH(int, unread);

        LogCapture log;
        ScriptedResponder responder;
        responder.blocks = blocks;
        RecordingRequester requester(maxBody);
        QCOMPARE(run(requester, responder, verb), message.isEmpty());

        QCOMPARE(requester.responseCode(), code);
        QCOMPARE(headerMap(requester), headers);
        QCOMPARE(requester.blocks, payload);
        QCOMPARE(responder.blocks.size() - responder.next, qsizetype(unread));
        QCOMPARE(responder.completeCalls, 1);
        const QStringList errors = log.texts(exceptionCategory, errorLevel);
        QCOMPARE(errors, message.isEmpty() ? QStringList() : QStringList{where + message});

        // The in-memory requester takes the same script to the same end.
        ScriptedResponder again;
        again.blocks = blocks;
        Zt::SimpleHTTPRequester simple(maxBody);
        QCOMPARE(run(simple, again, verb), message.isEmpty());
        QCOMPARE(simple.responsePayload(), payload.join());
        QCOMPARE(again.completeCalls, 1);
    }

    void statusLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("code"); // 0: refused

        QTest::newRow("HTTP/1.1") << QByteArray("HTTP/1.1 200 OK") << 200;
        QTest::newRow("HTTP/1.0") << QByteArray("HTTP/1.0 404 Not Found") << 404;
        QTest::newRow("reason with blanks") << QByteArray("HTTP/1.1 500 Oh no, not now") << 500;
        QTest::newRow("empty reason") << QByteArray("HTTP/1.1 204 ") << 204;
        QTest::newRow("no reason") << QByteArray("HTTP/1.1 302") << 302;
        QTest::newRow("lowest code") << QByteArray("HTTP/1.1 101 Switching") << 101;
        QTest::newRow("highest code") << QByteArray("HTTP/1.1 599 Custom") << 599;

        QTest::newRow("code past an int") << QByteArray("HTTP/1.1 99999999999 Big") << 0;
        QTest::newRow("code of two digits") << QByteArray("HTTP/1.1 20 OK") << 0;
        QTest::newRow("code of four digits") << QByteArray("HTTP/1.1 2000 OK") << 0;
        QTest::newRow("code below 100") << QByteArray("HTTP/1.1 099 Low") << 0;
        QTest::newRow("code past 599") << QByteArray("HTTP/1.1 600 High") << 0;
        QTest::newRow("no code") << QByteArray("HTTP/1.1 OK") << 0;
        QTest::newRow("code with a sign") << QByteArray("HTTP/1.1 +20 OK") << 0;
        QTest::newRow("two blanks before the code") << QByteArray("HTTP/1.1  200 OK") << 0;
        QTest::newRow("tab before the code") << QByteArray("HTTP/1.1\t200 OK") << 0;
        QTest::newRow("code run into the reason") << QByteArray("HTTP/1.1 200OK") << 0;
        QTest::newRow("HTTP/2") << QByteArray("HTTP/2 200 OK") << 0;
        QTest::newRow("HTTP/1.x without its minor") << QByteArray("HTTP/1. 200 OK") << 0;
        QTest::newRow("protocol in lower case") << QByteArray("http/1.1 200 OK") << 0;
        QTest::newRow("another protocol") << QByteArray("ICY 200 OK") << 0;
        QTest::newRow("blank before the protocol") << QByteArray(" HTTP/1.1 200 OK") << 0;
        QTest::newRow("a header where the status should be")
            << QByteArray("Warning: 199 Miscellaneous warning") << 0;
        QTest::newRow("empty") << QByteArray("") << 0;
        QTest::newRow("bare CR in the reason") << QByteArray("HTTP/1.1 200 O\rK") << 0;
        QTest::newRow("NUL in the reason") << "HTTP/1.1 200 O\0K"_ba << 0;
    }

    void statusLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, code);

        LogCapture log;
        ScriptedResponder responder;
        responder.blocks = {line + "\r\nContent-Length: 2\r\n\r\nok"};
        Zt::SimpleHTTPRequester requester;
        // So that 101, the lowest code that ends the exchange, comes as an answer.
        requester.addRequestHeader(u"Upgrade"_s, u"other"_s);
        QCOMPARE(run(requester, responder, Verb::Get), code != 0);
        QCOMPARE(requester.responseCode(), code);
        if (code == 0) {
            QCOMPARE(log.texts(exceptionCategory, errorLevel),
                     QStringList{where + u"Error: Malformed status line reading response"_s});
            QVERIFY(requester.responseHeaders().empty());
            QCOMPARE(requester.responsePayload(), QByteArray());
        }
    }

    // 101 answers a request that asked for another protocol; the connection then speaks that
    // protocol, so nothing after the head is read as a body.
    void upgrade_data()
    {
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("payload");

        const QByteArray switching =
            "HTTP/1.1 101 Switching Protocols\r\nConnection: upgrade\r\nUpgrade: other\r\n"
            "Content-Length: 5\r\n\r\nframes";
        const HeaderList asked{{u"Connection"_s, u"upgrade"_s}, {u"Upgrade"_s, u"other"_s}};

        QTest::newRow("101 to a request for an upgrade, with no body")
            << asked << switching << true << 101 << QByteArray();
        QTest::newRow("upgrade asked for in lower case")
            << HeaderList{{u"upgrade"_s, u"other"_s}} << switching << true << 101 << QByteArray();
        QTest::newRow("an upgrade refused with a 200")
            << asked << okLength5 + "hello" << true << 200 << QByteArray("hello");
        QTest::newRow("101 to a request without Upgrade")
            << HeaderList{} << switching << false << 101 << QByteArray();
        QTest::newRow("Connection: upgrade alone asks for none")
            << HeaderList{{u"Connection"_s, u"upgrade"_s}} << switching << false << 101
            << QByteArray();
        QTest::newRow("101 after an interim head, to a request without Upgrade")
            << HeaderList{} << "HTTP/1.1 100 Continue\r\n\r\n" + switching << false << 101
            << QByteArray();
    }

    void upgrade()
    {
        QFETCH(HeaderList, headers);
        QFETCH(QByteArray, response);
        QFETCH(bool, ok);
        QFETCH(int, code);
        QFETCH(QByteArray, payload);

        LogCapture log;
        ScriptedResponder responder;
        responder.blocks = {response, "more"};
        Zt::SimpleHTTPRequester requester;
        for (const auto& [name, value] : headers)
            requester.addRequestHeader(name, value);
        QCOMPARE(run(requester, responder, Verb::Get), ok);
        QCOMPARE(requester.responseCode(), code);
        QCOMPARE(requester.responsePayload(), payload);
        // Nothing past the head of a 101 is read, asked for or not; the 200 ends in its block.
        QCOMPARE(responder.next, qsizetype(1));
        QCOMPARE(log.texts(exceptionCategory, errorLevel),
                 ok ? QStringList() : QStringList{where + unaskedSwitch});
    }

    // A peer that stops sending (a time-out or a broken connection) has not ended a body that
    // only its close could end.
    void bodyWithoutCloseIsTruncated()
    {
        LogCapture log;
        ScriptedResponder responder;
        responder.blocks = {"HTTP/1.1 200 OK\r\n\r\nstray", "more"};
        responder.closes = false;
        Zt::SimpleHTTPRequester requester;
        QVERIFY(!run(requester, responder, Verb::Get));
        QCOMPARE(log.texts(exceptionCategory, errorLevel),
                 QStringList{where + u"Error: Truncated data reading response"_s});
        QCOMPARE(requester.responsePayload(), QByteArray("straymore"));
        QCOMPARE(responder.completeCalls, 1);
    }

    void refusedBodyBlockEndsTheExchange()
    {
        LogCapture log;
        ScriptedResponder responder;
        responder.blocks = {okLength5, "he", "llo"};
        RecordingRequester requester;
        requester.accepting = 4;
        QVERIFY(!run(requester, responder, Verb::Get));
        QCOMPARE(requester.blocks, QList<QByteArray>{"he"});
        QCOMPARE(log.texts(exceptionCategory, errorLevel),
                 QStringList{where + u"Error: Response body refused"_s});
    }

    void requestBytes_data()
    {
        QTest::addColumn<Verb>("verb");
        QTest::addColumn<QString>("url");
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray tail = "Accept: */*\r\nContent-Length: 0\r\n\r\n";
        QTest::newRow("host without a path")
            << Verb::Get << u"https://h.example"_s << HeaderList{} << QByteArray()
            << "GET / HTTP/1.1\r\nHost: h.example\r\n" + tail;
        QTest::newRow("query without a path stays out of Host")
            << Verb::Get << u"https://h.example?x=1"_s << HeaderList{} << QByteArray()
            << "GET /?x=1 HTTP/1.1\r\nHost: h.example\r\n" + tail;
        QTest::newRow("fragment is never sent")
            << Verb::Get << u"https://h.example/a/b?q=1#part"_s << HeaderList{} << QByteArray()
            << "GET /a/b?q=1 HTTP/1.1\r\nHost: h.example\r\n" + tail;
        QTest::newRow("CR LF in the path is encoded")
            << Verb::Get << u"http://h.example/a\r\nX-Injected: 1"_s << HeaderList{} << QByteArray()
            << "GET /a%0D%0AX-Injected:%201 HTTP/1.1\r\nHost: h.example\r\n" + tail;
        QTest::newRow("blank and non-ASCII in the path are encoded")
            << Verb::Get << u"http://h.example/a b/\u00e9"_s << HeaderList{} << QByteArray()
            << "GET /a%20b/%C3%A9 HTTP/1.1\r\nHost: h.example\r\n" + tail;
        QTest::newRow("text before the scheme is passed over")
            << Verb::Get << u"  https://h.example/x"_s << HeaderList{} << QByteArray()
            << "GET /x HTTP/1.1\r\nHost: h.example\r\n" + tail;
        QTest::newRow("scheme in capitals, host as written")
            << Verb::Options << u"HTTPS://H.Example/P"_s << HeaderList{} << QByteArray()
            << "OPTIONS /P HTTP/1.1\r\nHost: H.Example\r\n" + tail;
        QTest::newRow("IPv4 address with a port")
            << Verb::Delete << u"http://127.0.0.1:8080/item/7"_s << HeaderList{} << QByteArray()
            << "DELETE /item/7 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n" + tail;
        QTest::newRow("bracketed IPv6 address with a port")
            << Verb::Get << u"https://[::1]:8443/"_s << HeaderList{} << QByteArray()
            << "GET / HTTP/1.1\r\nHost: [::1]:8443\r\n" + tail;
        QTest::newRow("caller's Accept replaces the default, in any case")
            << Verb::Get << u"https://h.example/"_s << HeaderList{{u"accept"_s, u"text/xml"_s}}
            << QByteArray()
            << QByteArray("GET / HTTP/1.1\r\nHost: h.example\r\naccept: text/xml\r\n"
                          "Content-Length: 0\r\n\r\n");
        QTest::newRow("caller's Host and Content-Length are replaced, in any case")
            << Verb::Get << u"https://h.example/"_s
            << HeaderList{{u"host"_s, u"evil.example"_s},
                          {u"CONTENT-LENGTH"_s, u"99"_s},
                          {u"Content-Length"_s, u"98"_s}}
            << QByteArray() << "GET / HTTP/1.1\r\nHost: h.example\r\n" + tail;
        QTest::newRow("later value of a header replaces the earlier")
            << Verb::Get << u"https://h.example/"_s
            << HeaderList{{u"X-Mode"_s, u"a"_s}, {u"X-Mode"_s, u"b"_s}} << QByteArray()
            << "GET / HTTP/1.1\r\nHost: h.example\r\n" + tail.chopped(2) + "X-Mode: b\r\n\r\n";
        QTest::newRow("POST with a body, headers sorted by name")
            << Verb::Post << u"https://h.example/submit"_s
            << HeaderList{{u"X-Trace"_s, u"\u00e9t\u00e9"_s}, {u"Content-Type"_s, u"text/plain"_s}}
            << QByteArray("hello")
            << QByteArray("POST /submit HTTP/1.1\r\nHost: h.example\r\nAccept: */*\r\n"
                          "Content-Length: 5\r\nContent-Type: text/plain\r\n"
                          "X-Trace: \xc3\xa9t\xc3\xa9\r\n\r\nhello");
    }

    void requestBytes()
    {
        QFETCH(Verb, verb);
        QFETCH(QString, url);
        QFETCH(HeaderList, headers);
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, expected);

        Zt::SimpleHTTPRequester requester;
        QVERIFY(requester.setURL(verb, url));
        for (const auto& [name, value] : headers)
            requester.addRequestHeader(name, value);
        requester.setRequestPayload(payload);
        ScriptedResponder responder;
        responder.tls = true;
        responder.blocks = {"HTTP/1.1 204 No Content\r\n\r\n"};
        requester.setResponder(responder);
        QVERIFY(requester.processRequest());
        QCOMPARE(responder.sent, expected);
    }

    void refusedUrl_data()
    {
        QTest::addColumn<QString>("url");

        QTest::newRow("no scheme") << u"h.example/x"_s;
        QTest::newRow("another scheme") << u"ftp://h.example/"_s;
        QTest::newRow("user part") << u"https://user:secret@h.example/"_s;
        QTest::newRow("CR LF in the host") << u"http://h.example\r\nX-Injected: 1/"_s;
        QTest::newRow("blank in the host") << u"http://h example/"_s;
        QTest::newRow("control character in the host") << u"http://h\u0001.example/"_s;
        QTest::newRow("empty host") << u"https:///x"_s;
        QTest::newRow("empty label") << u"https://h..example/"_s;
        QTest::newRow("label starting with a hyphen") << u"https://-h.example/"_s;
        QTest::newRow("label of 64 characters") << u"https://"_s + QString(64, u'a') + u"/"_s;
        QTest::newRow("empty port") << u"http://h.example:/"_s;
        QTest::newRow("port 0") << u"http://h.example:0/"_s;
        QTest::newRow("port past 65535") << u"http://h.example:65536/"_s;
        QTest::newRow("IPv4 part past 255") << u"http://256.1.1.1/"_s;
        QTest::newRow("IPv4 of three parts") << u"http://1.2.3/"_s;
        QTest::newRow("IPv6 without brackets") << u"http://::1/"_s;
        QTest::newRow("IPv6 that is not one") << u"http://[::g]/"_s;
        QTest::newRow("IPv6 with a zone") << u"http://[fe80::1%25eth0]/"_s;
        QTest::newRow("path that reads as a broken host") << u"http://h.example//[::1/x"_s;
        QTest::newRow("path that reads as a bad port") << u"https://h.example//h:port/x"_s;
    }

    void refusedUrl()
    {
        QFETCH(QString, url);

        Zt::SimpleHTTPRequester requester;
        QVERIFY(requester.setURL(Verb::Get, u"https://first.example/start"_s));
        QVERIFY(!requester.setURL(Verb::Post, url));

        // The earlier request stands unchanged.
        ScriptedResponder responder;
        responder.tls = true;
        responder.blocks = {"HTTP/1.1 204 No Content\r\n\r\n"};
        requester.setResponder(responder);
        QVERIFY(requester.processRequest());
        QVERIFY2(responder.sent.startsWith("GET /start HTTP/1.1\r\nHost: first.example\r\n"),
                 responder.sent.constData());
    }

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<bool>("beginResult");
        QTest::addColumn<QString>("message"); // "" for success
        QTest::addColumn<int>("beginCalls");

        const QString https = u"https://h.example/"_s;
        const QString badHeader = u"Error: Bad request header"_s;
        const HeaderList none;

        QTest::newRow("https over TLS") << https << true << none << true << u""_s << 1;
        QTest::newRow("http over TLS")
            << u"http://h.example/"_s << true << none << true << u""_s << 1;
        QTest::newRow("http without TLS")
            << u"http://h.example/"_s << false << none << true << u""_s << 1;
        QTest::newRow("https without TLS")
            << https << false << none << true << u"Error: https URL over a connection without TLS"_s
            << 0;
        QTest::newRow("connection fails")
            << https << true << none << false << u"Error: Couldn't begin request"_s << 1;
        QTest::newRow("name with a blank")
            << https << true << HeaderList{{u"X Bad"_s, u"v"_s}} << true << badHeader << 0;
        QTest::newRow("name with a colon")
            << https << true << HeaderList{{u"X:Bad"_s, u"v"_s}} << true << badHeader << 0;
        QTest::newRow("name with CR LF")
            << https << true << HeaderList{{u"X\r\nBad"_s, u"v"_s}} << true << badHeader << 0;
        QTest::newRow("non-ASCII name")
            << https << true << HeaderList{{u"X-\u00e9"_s, u"v"_s}} << true << badHeader << 0;
        QTest::newRow("empty name")
            << https << true << HeaderList{{u""_s, u"v"_s}} << true << badHeader << 0;
        QTest::newRow("value with CR LF")
            << https << true << HeaderList{{u"X-Ok"_s, u"v\r\nX-Injected: 1"_s}} << true
            << badHeader << 0;
        QTest::newRow("value with LF")
            << https << true << HeaderList{{u"X-Ok"_s, u"v\nw"_s}} << true << badHeader << 0;
        QTest::newRow("value with NUL")
            << https << true << HeaderList{{u"X-Ok"_s, QString(u"v\0w"_s)}} << true << badHeader
            << 0;
        QTest::newRow("Host value with CR LF, though replaced")
            << https << true << HeaderList{{u"Host"_s, u"h\r\nX: 1"_s}} << true << badHeader << 0;
        QTest::newRow("token punctuation is a name")
            << https << true << HeaderList{{u"X-A_b.c!#$%&'*+^`|~9"_s, u"v"_s}} << true << u""_s
            << 1;
    }

    void refusedBeforeSending()
    {
        QFETCH(QString, url);
        QFETCH(bool, tls);
        QFETCH(HeaderList, headers);
        QFETCH(bool, beginResult);
        QFETCH(QString, message);
        QFETCH(int, beginCalls);

        LogCapture log;
        Zt::SimpleHTTPRequester requester;
        QVERIFY(requester.setURL(Verb::Get, url));
        for (const auto& [name, value] : headers)
            requester.addRequestHeader(name, value);
        ScriptedResponder responder;
        responder.tls = tls;
        responder.beginResult = beginResult;
        responder.blocks = {"HTTP/1.1 204 No Content\r\n\r\n"};
        requester.setResponder(responder);

        QCOMPARE(requester.processRequest(), message.isEmpty());
        QCOMPARE(responder.beginCalls, beginCalls);
        if (beginCalls == 0)
            QVERIFY(responder.sent.isEmpty());
        QCOMPARE(responder.completeCalls, 1);
        QCOMPARE(log.texts(exceptionCategory, errorLevel),
                 message.isEmpty() ? QStringList() : QStringList{where + message});
    }

    void withoutResponder()
    {
        Zt::SimpleHTTPRequester requester;
        QVERIFY(requester.setURL(Verb::Get, u"http://h.example/"_s));
        QVERIFY(!requester.processRequest());
    }

    void headerValuesStayOutOfTheLog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");

        QTest::newRow("Authorization") << u"Authorization"_s << u"Bearer s3cret"_s;
        QTest::newRow("Cookie") << u"Cookie"_s << u"session=s3cret"_s;
        QTest::newRow("a token in a header of its own") << u"X-Api-Key"_s << u"s3cret"_s;
        QTest::newRow("a harmless header") << u"Accept"_s << u"text/xml"_s;
    }

    void headerValuesStayOutOfTheLog()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);

        LogCapture log;
        Zt::SimpleHTTPRequester requester;
        requester.addRequestHeader(name, value);
        QCOMPARE(log.texts(requesterCategory, 5),
                 QStringList{u"HTTPRequesterBase::I::addRequestHeader() "_s + name});

        // The value itself still goes out, and appears in no entry of the exchange.
        ScriptedResponder responder;
        responder.blocks = {"HTTP/1.1 204 No Content\r\n\r\n"};
        QVERIFY(run(requester, responder, Verb::Get));
        QVERIFY(responder.sent.contains((name + u": "_s + value).toUtf8()));
        for (int level = 1; level <= 5; ++level) {
            const QString entries = log.texts(requesterCategory, level).join(u'\n');
            QVERIFY2(!entries.contains(value), qPrintable(entries));
        }
    }

    void urlLogLeavesOutSecrets_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("logged");

        QTest::newRow("user and password")
            << u"https://user:s3cret@h.example/p"_s << u"https://h.example/p"_s;
        QTest::newRow("at sign in the password")
            << u"HTTP://us:s3@cret@h.example"_s << u"HTTP://h.example"_s;
        QTest::newRow("at sign in the path is kept")
            << u"https://h.example/a@b"_s << u"https://h.example/a@b"_s;
        QTest::newRow("token in the query") << u"https://h.example/api/v1?access_token=s3cret&x=1"_s
                                            << u"https://h.example/api/v1"_s;
        QTest::newRow("query without a path")
            << u"https://h.example?access_token=s3cret"_s << u"https://h.example"_s;
        QTest::newRow("token in the fragment")
            << u"https://h.example/cb#access_token=s3cret"_s << u"https://h.example/cb"_s;
        QTest::newRow("everything at once")
            << u"https://u:s3cret@h.example:8443/a/b?key=s3cret#s3cret"_s
            << u"https://h.example:8443/a/b"_s;
        QTest::newRow("refused text without a scheme")
            << u"u:s3cret@h.example/x?key=s3cret"_s << u"h.example/x"_s;
    }

    void urlLogLeavesOutSecrets()
    {
        QFETCH(QString, url);
        QFETCH(QString, logged);

        LogCapture log;
        Zt::SimpleHTTPRequester requester;
        requester.setURL(Verb::Get, url);
        QCOMPARE(log.texts(requesterCategory, 4).last(),
                 u"HTTPRequesterBase::I::setURL() GET "_s + logged);
    }

    void exchangeTrace()
    {
        LogCapture log;
        ScriptedResponder responder;
        responder.blocks = {okChunked + "5\r\nhello\r\n", "0\r\n\r\n"};
        Zt::SimpleHTTPRequester requester;
        QVERIFY(run(requester, responder, Verb::Get));
        QCOMPARE(log.texts(requesterCategory, 5),
                 (QStringList{u"HTTPRequesterBase::I::processRequest() chunk size: 5"_s,
                              u"HTTPRequesterBase::I::processRequest() chunk size: 0"_s}));
        QCOMPARE(log.texts(requesterCategory, 4),
                 (QStringList{u"HTTPRequesterBase::I::I()"_s,
                              u"HTTPRequesterBase::I::setURL() GET https://h.example/"_s,
                              u"HTTPRequesterBase::I::processRequest()"_s,
                              u"HTTPRequesterBase::I::readRequest()"_s,
                              u"HTTPRequesterBase::I::readRequest()"_s}));
    }
};

QTEST_GUILESS_MAIN(TestZtHttpRequester)
#include "tst_zthttprequester.moc"
