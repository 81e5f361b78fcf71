/*
 * Lets a test read back what was logged. The logger hands each formatted line to Recorder::accept,
 * which splits it into an Entry, stores it and returns false to refuse the line. Storing, texts
 * and clear share one list under one mutex.
 */
#pragma once

#include "kvlogger.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

// Installs a process-wide logger for its lifetime and records every entry it is given, from
// any thread; nothing is written anywhere.
class LogCapture final
{
public:
    struct Entry
    {
        // Both numbers stay -1 for a line of another shape, whose text is then the whole line.
        int category = -1;
        int level = -1;
        QString text;
    };

    LogCapture()
    {
        // The filter is set before the logger is installed, so no line gets past it.
        m_logger.setLogFilter(std::make_unique<Recorder>(*this));
        Kv::Logger::setSLogger(&m_logger);
    }
    ~LogCapture() { Kv::Logger::setSLogger(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The texts of the entries of one category at one level, in the order they came.
    QStringList texts(int category, int level) const
    {
        std::lock_guard lock(m_mutex);
        QStringList out;
        for (const Entry& e : m_entries) {
            if (e.category == category && e.level == level)
                out.append(e.text);
        }
        return out;
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
    }

private:
    class Recorder final : public Kv::Logger::Filter
    {
    public:
        explicit Recorder(LogCapture& owner)
            : m_owner(owner)
        {
        }
        bool accept(const QString& line) override
        {
            // For example, "x 5ms tid:7 sys:3 lvl:2 hi" gives category 3, level 2 and text "hi".
            // The dot also matches line breaks, which keeps longer texts whole.
            static const QRegularExpression shape(
                QStringLiteral(R"(^\S+ \d+ms tid:\d+ sys:(\d+) lvl:(\d) (.*)$)"),
                QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch m = shape.match(line);
            std::lock_guard lock(m_owner.m_mutex);
            if (m.hasMatch())
                m_owner.m_entries.append(
                    {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3)});
            else
                m_owner.m_entries.append({-1, -1, line});
            return false;
        }

    private:
        LogCapture& m_owner;
    };

    mutable std::mutex m_mutex;
    QList<Entry> m_entries;
    // Declared last and so destroyed first, while the list and mutex that its Recorder uses still
    // exist.
    Kv::Logger m_logger;
};
