/*
 * Logs an exception as it is constructed: the short constructor delegates to the long one, so the
 * body runs once, and copies log nothing.
 */
#include "kvexception.h"

using namespace Qt::StringLiterals;

namespace Kv {

Exception::Exception(const QString& where, const QString& what)
    : Exception(where, what, 5, Logger::Level::Error)
{
}

Exception::Exception(const QString& where, const QString& what, int category, Logger::Level level)
    : m_where(where)
    , m_what(what)
{
    if (Logger* logger = Logger::getSLogger())
        logger->log(category, level, [this] { return u"%1 %2"_s.arg(m_where, m_what); });
}

} // namespace Kv
