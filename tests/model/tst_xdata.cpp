/*
 * Checks that a record keeps its meaning in memory and in a file: its fixed-size UTF-16 texts, its
 * clearing, its dates and the byte layout that save() writes and load() reads. The file tests fill
 * a byte array through a QDataStream, with save() or by hand, and then load it or compare its
 * bytes. Writer and reader must set the same stream version, because that version decides how many
 * bytes a QDate takes. The test functions share no state that changes, so their order doesn't
 * matter.
 */
#include "xdata.h"

#include <QBuffer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A face that lies outside the basic plane: two UTF-16 units.
const QString wide = QString::fromUtf8("\xF0\x9F\x98\x80");

enum class Text
{
    Code,
    Memo,
    Payee,
    Signature
};

// Has to pair each name with the same field as getText(), or textsAreCut() would read back a field
// it never wrote.
void setText(XData& r, Text field, const QString& text)
{
    switch (field) {
    case Text::Code:
        r.setCode(text);
        break;
    case Text::Memo:
        r.setMemo(text);
        break;
    case Text::Payee:
        r.setPayee(text);
        break;
    case Text::Signature:
        r.setImportSignature(text);
        break;
    }
}

QString getText(const XData& r, Text field)
{
    switch (field) {
    case Text::Code:
        return r.getCode();
    case Text::Memo:
        return r.getMemo();
    case Text::Payee:
        return r.getPayee();
    case Text::Signature:
        return r.getImportSignature();
    }
    // Gives a value for a number outside the enum; the four names have returned by here.
    return {};
}

// Leaves postDate and the two flags as XData's constructor sets them; the round trip counts on
// postDate being invalid.
XData sample()
{
    XData r;
    r.xid = 7;
    r.kind = XDataType::Simple;
    r.account = 3;
    r.envelope = -1;
    r.parentXid = -1;
    r.partnerXid = 12;
    r.date = QDate(2024, 3, 5);
    r.accountStatus = 2;
    r.envelopeStatus = 1;
    r.amount = KvDecimal::fromCount(-12345);
    r.setCode(u"1042"_s);
    r.setMemo(u"memo"_s);
    r.setPayee(u"payee"_s);
    r.setImportSignature(u"sig"_s);
    return r;
}

} // namespace

// The macro specialises a Qt template, so it must stand at global scope and after the enum is
// complete.
Q_DECLARE_METATYPE(Text)

class TestXData : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls the slot ending in _data first and then runs its partner once for each row, so
    // the two names must stay matched.
    void textsAreCut_data();
    void textsAreCut();
    void shorterTextLeavesNoTail();
    void zeroKeepsOnlyTheXid();
    void recordRoundTrip();
    void olderRecordVersions_data();
    void olderRecordVersions();
    void datesKeepTheFilesDayNumber_data();
    void datesKeepTheFilesDayNumber();
    void datesOrderAsQDate();
    void wideFileValuesKeepTheirMeaning_data();
    void wideFileValuesKeepTheirMeaning();
};

void TestXData::textsAreCut_data()
{
    QTest::addColumn<Text>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("code of 20 keeps 15")
        << Text::Code << u"A"_s.repeated(20) << u"A"_s.repeated(15);
    QTest::newRow("memo of 70 keeps 63")
        << Text::Memo << u"m"_s.repeated(70) << u"m"_s.repeated(63);
    QTest::newRow("payee of 63 kept whole")
        << Text::Payee << u"p"_s.repeated(63) << u"p"_s.repeated(63);
    QTest::newRow("signature of 64 keeps 63")
        << Text::Signature << u"s"_s.repeated(64) << u"s"_s.repeated(63);
    // The pair would take units 14 and 15, but the limit is 15 units. A plain cut would leave half
    // a pair at unit 14, so only the 14 letters remain.
    QTest::newRow("code: pair across the cut is dropped whole")
        << Text::Code << u"a"_s.repeated(14) + wide << u"a"_s.repeated(14);
    // Here the pair takes units 13 and 14, which makes exactly 15 with the letters, and just the b
    // is lost.
    QTest::newRow("code: pair ending at the cut is kept")
        << Text::Code << u"a"_s.repeated(13) + wide + u"b"_s << u"a"_s.repeated(13) + wide;
    QTest::newRow("memo: pair across the cut is dropped whole")
        << Text::Memo << u"a"_s.repeated(62) + wide + wide << u"a"_s.repeated(62);
    QTest::newRow("payee: pair across the cut is dropped whole")
        << Text::Payee << u"a"_s.repeated(62) + wide << u"a"_s.repeated(62);
    QTest::newRow("signature: pair across the cut is dropped whole")
        << Text::Signature << u"a"_s.repeated(62) + wide << u"a"_s.repeated(62);
    QTest::newRow("empty") << Text::Memo << QString() << QString();
}

void TestXData::textsAreCut()
{
    QFETCH(Text, field);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    XData r;
    setText(r, field, text);
    QCOMPARE(getText(r, field), expected);
}

void TestXData::shorterTextLeavesNoTail()
{
    XData r;
    r.setMemo(u"a long memo text"_s);
    r.setMemo(u"short"_s);
    QCOMPARE(r.getMemo(), u"short"_s);
    // Units 6 and 10 held a space and an o of the longer text. getMemo() can't show them, as it
    // ends at the zero after five units.
    QCOMPARE(r.memo[6], char16_t(0));
    QCOMPARE(r.memo[10], char16_t(0));
}

void TestXData::zeroKeepsOnlyTheXid()
{
    XData r = sample();
    r.deleting = true;
    r.importing = true;
    r.zero();
    QCOMPARE(r.xid, 7);
    QCOMPARE(r.kind, XDataType::Free);
    QVERIFY(!r.deleting);
    QVERIFY(!r.importing);
    QCOMPARE(r.account, 0);
    QCOMPARE(r.partnerXid, 0);
    QVERIFY(!r.date.isValid());
    QVERIFY(!r.postDate.isValid());
    QCOMPARE(r.amount, KvDecimal());
    QVERIFY(r.getCode().isEmpty());
    QVERIFY(r.getImportSignature().isEmpty());
}

void TestXData::recordRoundTrip()
{
    const XData r = sample();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        r.save(out);
    }
    // The size doesn't depend on the texts' lengths: the kind and four ids take 20 bytes, two
    // dates 8, two statuses 8, the amount 8, and 16 + 3 * 64 text units of two bytes each 416.
    QCOMPARE(bytes.size(), 460);
    // The kind leads, big-endian.
    QCOMPARE(bytes.left(4), QByteArray::fromHex("00000002"));

    XData back;
    // The record on file holds neither value: load() must leave the caller's xid alone and clear
    // the importing flag.
    back.xid = 99;
    back.importing = true;
    QDataStream in(bytes);
    in.setVersion(12);
    // The 6 is the record version, which sets the length of the signature; it is separate from the
    // stream version 12.
    back.load(in, 6);
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    QCOMPARE(back.xid, 99);
    QVERIFY(!back.importing);
    QCOMPARE(back.kind, r.kind);
    QCOMPARE(back.account, 3);
    QCOMPARE(back.envelope, -1);
    QCOMPARE(back.partnerXid, 12);
    QCOMPARE(back.date, r.date);
    QVERIFY(!back.postDate.isValid());
    // Pending is stored as cleared.
    QCOMPARE(back.accountStatus, 3);
    QCOMPARE(back.envelopeStatus, 1);
    QCOMPARE(back.amount, r.amount);
    QCOMPARE(back.getCode(), u"1042"_s);
    QCOMPARE(back.getMemo(), u"memo"_s);
    QCOMPARE(back.getPayee(), u"payee"_s);
    QCOMPARE(back.getImportSignature(), u"sig"_s);
}

void TestXData::olderRecordVersions_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("signatureUnits");
    QTest::addColumn<bool>("extraInt");

    // Against the 460 bytes of version 6, a signature of 40 units saves 48 bytes and the extra int
    // adds 4. So versions 2 and 3 take 416 bytes a record and version 5 takes 412.
    QTest::newRow("version 2: short signature and a dropped int") << 2 << 40 << true;
    QTest::newRow("version 3: short signature and a dropped int") << 3 << 40 << true;
    QTest::newRow("version 5: short signature") << 5 << 40 << false;
    QTest::newRow("version 6") << 6 << 64 << false;
}

void TestXData::olderRecordVersions()
{
    QFETCH(int, version);
    QFETCH(int, signatureUnits);
    QFETCH(bool, extraInt);

    // Two records back to back, written the way the older program wrote them.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        // If load() took too few or too many bytes for the first record, the second would start in
        // the wrong place and its account, date and amount would come out wrong. One record alone
        // would show less.
        for (int n = 1; n <= 2; ++n) {
            out << qint32(2) << qint32(n) << qint32(4) << qint32(-1) << qint32(-1)
                << QDate(2020, 1, n) << QDate() << qint32(1) << qint32(3) << qint64(n * 100);
            for (int i = 0; i < 16 + 64 + 64; ++i)
                out << quint16(0);
            for (int i = 0; i < signatureUnits; ++i)
                out << quint16(i < 3 ? u'X' : 0);
            if (extraInt)
                out << qint32(777);
        }
    }
    QDataStream in(bytes);
    in.setVersion(12);
    XData first;
    XData second;
    first.load(in, version);
    second.load(in, version);
    QVERIFY(in.atEnd());
    QCOMPARE(first.account, 1);
    QCOMPARE(second.account, 2);
    QCOMPARE(second.amount, KvDecimal::fromCount(200));
    QCOMPARE(second.date, QDate(2020, 1, 2));
    QCOMPARE(second.getImportSignature(), u"XXX"_s);
}

void TestXData::datesKeepTheFilesDayNumber_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<quint32>("stored"); // 0: no date
    QTest::addColumn<QDate>("readBack");

    QTest::newRow("a day") << QDate(2024, 3, 5) << quint32(2460375) << QDate(2024, 3, 5);
    QTest::newRow("no date") << QDate() << quint32(0) << QDate();
    QTest::newRow("Julian day 1") << QDate::fromJulianDay(1) << quint32(1)
                                  << QDate::fromJulianDay(1);
    // QDate takes Julian day 0 for a valid day, but a stored 0 already means no date, so this day
    // can't be kept.
    QTest::newRow("Julian day 0 is no date") << QDate::fromJulianDay(0) << quint32(0) << QDate();
    // A negative day number, like one above 32 bits, has no place in the stored number and must
    // become no date, not some other day.
    QTest::newRow("before the Julian days") << QDate(-5000, 1, 1) << quint32(0) << QDate();
    QTest::newRow("beyond 32 bits")
        << QDate::fromJulianDay(qint64(1) << 33) << quint32(0) << QDate();
}

void TestXData::datesKeepTheFilesDayNumber()
{
    QFETCH(QDate, date);
    QFETCH(quint32, stored);
    QFETCH(QDate, readBack);
    XData r;
    r.date = date;
    QCOMPARE(r.date.storedDay(), stored);
    QCOMPARE(r.date.isValid(), stored != 0);
    QCOMPARE(r.date.toDate(), readBack);
    // For no date, both sides must give the special day number that QDate uses for an invalid
    // date.
    QCOMPARE(r.date.toJulianDay(), readBack.toJulianDay());

    // On file it is the same number as a QDate's in a version-12 stream.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(12);
        r.save(out);
    }
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        out.setVersion(12);
        out << readBack;
    }
    // The date follows the kind and four ids, five values of four bytes. At stream version 12 a
    // QDate is a 32-bit day number.
    QCOMPARE(bytes.mid(20, 4), expected);
}

void TestXData::datesOrderAsQDate()
{
    const QList<QDate> dates{QDate(), QDate(2001, 1, 1), QDate(2024, 2, 29), QDate(2024, 3, 1)};
    for (const QDate& a : dates) {
        for (const QDate& b : dates) {
            const XDate x = a;
            const XDate y = b;
            QCOMPARE(x == y, a == b);
            QCOMPARE(x < y, a < b);
            QCOMPARE(x > y, a > b);
            QCOMPARE(x == b, a == b);
            QCOMPARE(x < b, a < b);
            QCOMPARE(b < x, b < a);
        }
    }
}

void TestXData::wideFileValuesKeepTheirMeaning_data()
{
    QTest::addColumn<int>("streamVersion");

    QTest::newRow("fixed-size record") << 12;
    // At this stream version a QDate takes 8 bytes instead of 4, so the record is 468 bytes long
    // and can't be read with the offsets of the 460-byte one.
    QTest::newRow("field by field") << int(QDataStream::Qt_6_0);
}

void TestXData::wideFileValuesKeepTheirMeaning()
{
    QFETCH(int, streamVersion);
    // A damaged file: a kind whose low byte is a real kind, statuses beyond 8 bits whose low
    // byte would read as uncleared.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(streamVersion);
        // 0x103 ends in the byte 3, 0x101 in 1, and -255 is 0xffffff01, which also ends in 1.
        // Narrowing before the range check would let all three pass as ordinary values.
        out << qint32(0x103) << qint32(1) << qint32(4) << qint32(-1) << qint32(-1)
            << QDate(2020, 1, 1) << QDate() << qint32(0x101) << qint32(-255) << qint64(100);
        for (int i = 0; i < 16 + 3 * 64; ++i)
            out << quint16(0);
    }
    QDataStream in(bytes);
    in.setVersion(streamVersion);
    XData r;
    r.load(in, 6);
    QCOMPARE(in.status(), QDataStream::Ok);
    QVERIFY(in.atEnd());
    // An unknown kind must stay above the known ones and not turn into kind 3, while both statuses
    // fall back to 3, cleared.
    QVERIFY(r.kind > XDataType::EnvMultKidXfer);
    QCOMPARE(r.accountStatus, qint8(3));
    QCOMPARE(r.envelopeStatus, qint8(3));
    QCOMPARE(r.date, QDate(2020, 1, 1));
}

QTEST_GUILESS_MAIN(TestXData)
#include "tst_xdata.moc"
