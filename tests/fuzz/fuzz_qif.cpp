// Reading arbitrary bytes as a QIF statement, with month-first and with day-first dates.

#include "statementfuzz.h"
#include "xqifreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    statementfuzz::setUp();
    const QByteArray input = statementfuzz::bytes(data, size);
    for (const bool dayFirst : {false, true})
        statementfuzz::check(XQIFReader::parseBytes(input, dayFirst, statementfuzz::today), "qif");
    return 0;
}
