#pragma once

#include "kvdecimal.h"
#include "xdate.h"

#include <QDataStream>
#include <QDate>
#include <QMetaType>
#include <QString>

// The kind of a transaction record. The values are stored in the data file (in 32 bits); a
// record keeps them in 8.
enum class XDataType : quint8
{
    Free = 0,           // a free slot: deleted or never used; its xid may be given out again
    Xfer = 1,           // one side of a transfer between two accounts or two envelopes
    Simple = 2,         // one account and one envelope
    ActMultMom = 3,     // account split: one account line divided among envelopes and accounts
    EnvMultMom = 4,     // envelope split: money of one envelope moved to several envelopes
    ActMultKid = 5,     // account-split line putting part of the amount on an envelope
    ActMultKidXfer = 6, // account-split line moving part of the amount to another account
    EnvMultKidXfer = 7, // envelope-split line moving part of the amount to another envelope
};

// The transaction fields shared by the register's columns, the comparators and search and
// replace. The values are part of the register's stored column settings.
enum class XDataField : qint32
{
    None = 0,
    Kind = 1,           // a translated one-letter text
    Account = 2,        // int
    Envelope = 3,       // int
    Date = 4,           // QDate
    AccountStatus = 5,  // int: 1 uncleared, 2 pending, 3 cleared
    EnvelopeStatus = 6, // int, same values
    Amount = 7,         // double, cents / 100
    Payment = 8,        // double: 0 for a positive amount, else -amount
    Deposit = 9,        // double: 0 for a negative amount, else amount
    Code = 10,          // QString
    Memo = 11,          // QString
    Payee = 12,         // QString
    Balance = 13,       // never held by a record: the register computes running balances
    Details = 14,       // never held by a record: the register makes the text itself
};

// One transaction record. The store owns every record in a chunked vector and never moves
// one; everything else refers to records by xid. A free record has every field zero, both
// dates invalid, and keeps its xid.
//
// Texts are zero-terminated and zero-padded UTF-16: a text is read up to its first zero
// unit. Writing a text zeroes the whole field first and copies at most 15 (code) or 63 units
// (the others); a longer text is cut, never inside a surrogate pair.
//
// A budget holds a record per transaction line for decades, so the record is packed: widest
// fields first, the kind, the statuses and the flags in one word, no padding. The data file
// keeps its own wider layout (save, load).
struct XData
{
    static constexpr int CodeSize = 16;
    static constexpr int TextSize = 64;

    KvDecimal amount; // positive: money coming in; negative: money going out
    qint32 xid = 0;
    qint32 account = 0;    // account id, -1 for none
    qint32 envelope = 0;   // envelope id, -1 for none
    qint32 parentXid = 0;  // a split line's split, -1 for none
    qint32 partnerXid = 0; // a transfer side's other side, -1 for none
    XDate date;
    XDate postDate; // the matched bank statement line's date; invalid when none
    XDataType kind = XDataType::Free;
    qint8 accountStatus = 0; // 1 uncleared, 2 pending, 3 cleared
    qint8 envelopeStatus = 0;
    bool deleting : 1 = false;  // up while XManager::deleteXItem dismantles the record; never saved
    bool importing : 1 = false; // made by the bank-file import just now; never saved
    char16_t code[CodeSize] = {};
    char16_t memo[TextSize] = {};
    char16_t payee[TextSize] = {};
    char16_t importSignature[TextSize] = {};

    QString getCode() const { return readText(code, CodeSize); }
    QString getMemo() const { return readText(memo, TextSize); }
    QString getPayee() const { return readText(payee, TextSize); }
    QString getImportSignature() const { return readText(importSignature, TextSize); }

    void setCode(const QString& text) { writeText(code, CodeSize, text); }
    void setMemo(const QString& text) { writeText(memo, TextSize, text); }
    void setPayee(const QString& text) { writeText(payee, TextSize, text); }
    void setImportSignature(const QString& text) { writeText(importSignature, TextSize, text); }

    // Frees the record: every field zero, both dates invalid, the xid kept.
    void zero();

    // The record of the data file's transaction store part (the xid and the two flags are not
    // stored; a status other than 1 is written as 3). load() reads a record written with the
    // given part version: before version 6 the import signature has 40 units, and versions 2
    // and 3 carry one more int32, which is dropped. The flags are cleared; the xid stays.
    void save(QDataStream& out) const;
    void load(QDataStream& in, qint32 partVersion);
    // The bytes one record takes on file in a part of that version (460 in version 6).
    static qint64 fileSize(qint32 partVersion);

    // A clearing state as a record keeps it. The file knows only uncleared (1) and cleared
    // (anything else), so a value beyond 8 bits is taken as cleared (3).
    static qint8 narrowStatus(qint32 status);

    // The text before the first zero unit of a field of size units.
    static QString readText(const char16_t* field, int size);
    // Zeroes the field and copies at most size - 1 units of text, ending on a code-point
    // boundary.
    static void writeText(char16_t* field, int size, const QString& text);
};

static_assert(sizeof(XData) == 8 + 7 * 4 + 4 + 2 * (XData::CodeSize + 3 * XData::TextSize),
              "a transaction record carries no padding");

Q_DECLARE_METATYPE(XData)
