#pragma once

#include "kvlogger.h"
#include "startup.h"

#include <QTemporaryDir>

// The process-wide logger for the life of a test, writing to a file at the level main starts
// the program's logger with, so a test sees exactly what a user's log would hold.
class CapturedLog final
{
public:
    CapturedLog()
    {
        m_logger.init(QStringLiteral("captured"), m_dir.path(), 1, Startup::logLevel);
        Kv::Logger::setSLogger(&m_logger);
    }
    ~CapturedLog() { Kv::Logger::setSLogger(nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Everything written so far.
    QString text() { return m_logger.getLog(); }

private:
    QTemporaryDir m_dir;
    Kv::Logger m_logger;
};
