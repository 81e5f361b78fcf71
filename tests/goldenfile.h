#pragma once

// Golden files beside a test: readable dumps of what a format or an output holds, compared as
// text. With BRELVO_UPDATE_GOLDEN set, the golden file is written anew from the actual text.

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

// The golden text at path (empty when there is none), after writing actual there when
// BRELVO_UPDATE_GOLDEN is set. When the two differ, actual is written beside it in scratchDir
// and a unified diff goes to the test's log; the caller compares the two.
inline QString goldenText(const QString& path, const QString& actual, const QString& scratchDir)
{
    if (qEnvironmentVariableIsSet("BRELVO_UPDATE_GOLDEN")) {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(actual.toUtf8());
    }
    QFile golden(path);
    const QString expected =
        golden.open(QIODevice::ReadOnly) ? QString::fromUtf8(golden.readAll()) : QString();
    if (actual != expected) {
        const QString actualPath =
            QDir(scratchDir).filePath(QFileInfo(path).fileName() + QStringLiteral(".actual"));
        QFile out(actualPath);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(actual.toUtf8());
            out.close();
            QProcess diff;
            diff.start(QStringLiteral("diff"), {QStringLiteral("-u"), path, actualPath});
            diff.waitForFinished();
            qWarning().noquote() << diff.readAllStandardOutput();
        }
    }
    return expected;
}
