#pragma once

#include <QtGlobal>

namespace Zt {

// A borrowed byte range, copied by value. It owns nothing: whoever hands one out says how long
// its bytes stay valid. A size of 0 (or less) means that there is no block.
struct BlockRef
{
    const char* data = nullptr;
    qint64 size = 0;
};

} // namespace Zt
