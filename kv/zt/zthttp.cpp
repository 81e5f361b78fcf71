/*
 * Maps each request method to the upper-case word that opens the HTTP request line.
 */
#include "zthttp.h"

using namespace Qt::StringLiterals;

namespace Zt::HTTP {

QString verbString(Verb verb)
{
    switch (verb) {
    case Verb::Get:
        return u"GET"_s;
    case Verb::Post:
        return u"POST"_s;
    case Verb::Put:
        return u"PUT"_s;
    case Verb::Delete:
        return u"DELETE"_s;
    case Verb::Head:
        return u"HEAD"_s;
    case Verb::Options:
        return u"OPTIONS"_s;
    }
    // Reached only by a value cast from outside the enumerators, such as 6.
    return u"UNKNOWN"_s;
}

} // namespace Zt::HTTP
