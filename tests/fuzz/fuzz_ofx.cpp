// Reading arbitrary bytes as an OFX or QFX statement.

#include "statementfuzz.h"
#include "xofxreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    statementfuzz::setUp();
    statementfuzz::check(
        XOFXReader::parseBytes(statementfuzz::bytes(data, size), statementfuzz::today), "ofx");
    return 0;
}
