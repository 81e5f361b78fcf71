#pragma once

#include "ximportitem.h"
#include "xstatementtext.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>

#include <vector>

// Reads an OFX or QFX bank statement without parsing it as SGML or XML: the text is cut into
// the transaction blocks between "<STMTTRN>" and "</STMTTRN>", and inside each block the text
// after a handful of tags, up to the next "<", is taken. That reads the SGML form (no closing
// tags, a tag a line) and the XML form alike. Tags are found in any letter case ("<stmttrn>",
// "<Name>"); a value written as a CDATA section ("<![CDATA[...]]>") gives the section's text.
class XOFXReader final
{
public:
    // The lines of every transaction block with a readable posting date and amount, in file
    // order, from the statements of all accounts in the file. A block without "<TRNAMT>", or
    // with an empty one, is left out (an amount of 0 must be written as such). A positive
    // amount of a block whose type holds "DEBIT" (any letter case) is made negative. leftOut, when
    // given, receives how many blocks were left out and why. Never throws: a file that is not
    // a regular file of at most maxBytes, or cannot be read, gives the empty list.
    static std::vector<XImportItem> parse(const QString& path,
                                          const QDate& today = QDate::currentDate(),
                                          XLeftOut* leftOut = nullptr,
                                          qint64 maxBytes = XStatementText::MaxFileBytes);
    // The same on the file's bytes.
    static std::vector<XImportItem> parseBytes(QByteArray bytes,
                                               const QDate& today = QDate::currentDate(),
                                               XLeftOut* leftOut = nullptr);

    // The next transaction block from position on: the text from "<STMTTRN>" up to
    // "</STMTTRN>" (either in any letter case) without its line breaks and with XML entities
    // resolved; position moves past the closing tag. Empty when there is no further block: no
    // closing tag, or none with an opening tag before it.
    static QString captureX(QStringView text, qsizetype& position);
    // The text after the first occurrence of tag (upper-case ASCII, found in any letter case)
    // in the block, up to the next "<" or the end; empty when the tag is missing. The text of
    // a CDATA section there is part of the value, whatever it holds, and the value goes on
    // after the section up to the next "<".
    static QString captureValue(QStringView block, QStringView tag);

    // The encoding the file declares, when it has no byte-order mark: an OFX 1 header's
    // ENCODING (UTF-8) or CHARSET ("1252" is Windows-1252), or an XML declaration's encoding;
    // empty when it declares none (or "NONE"). XStatementText::decode reads valid UTF-8 as
    // UTF-8 whatever is declared.
    static QByteArray declaredEncoding(QByteArrayView bytes);
};
