#pragma once

#include "kvlogger.h"

#include <QString>

#include <functional>
#include <utility>

namespace Zt {

// Logs through the process-wide logger when one is installed; text is built only when the
// entry passes.
inline void logEntry(int category, Kv::Logger::Level level, std::function<QString()> text)
{
    if (Kv::Logger* logger = Kv::Logger::getSLogger())
        logger->log(category, level, std::move(text));
}

} // namespace Zt
