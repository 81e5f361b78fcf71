#pragma once

#include "kvlogger.h"

#include <QString>

namespace Kv {

// The foundation library's exception, thrown by value. Making one writes a log entry
// "<where> <what>" through the process-wide logger (when one is set), before it is thrown.
class Exception final
{
public:
    // where: the throwing function, class-qualified, with "()" appended; what: the message.
    // Logged at category 5, level 1.
    Exception(const QString& where, const QString& what);
    // The same, logged at the given category and level.
    Exception(const QString& where, const QString& what, int category, Logger::Level level);

    const QString& where() const { return m_where; }
    const QString& what() const { return m_what; }

private:
    QString m_where;
    QString m_what;
};

} // namespace Kv
