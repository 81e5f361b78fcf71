#pragma once

#include <QString>

namespace Zt::HTTP {

// The method of a request.
enum class Verb : int
{
    Get = 0,
    Post = 1,
    Put = 2,
    Delete = 3,
    Head = 4,
    Options = 5,
};

// The method text: "GET", "POST", "PUT", "DELETE", "HEAD", "OPTIONS"; "UNKNOWN" for any other
// value.
QString verbString(Verb verb);

} // namespace Zt::HTTP
