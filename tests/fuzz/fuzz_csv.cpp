// Reading arbitrary bytes as a CSV statement, with month-first and with day-first dates.

#include "statementfuzz.h"
#include "xcsvreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    statementfuzz::setUp();
    const QByteArray input = statementfuzz::bytes(data, size);
    for (const bool dayFirst : {false, true})
        statementfuzz::check(XCSVReader().parseBytes(input, dayFirst, statementfuzz::today), "csv");
    return 0;
}
