#include "ximport.h"

#include <QLoggingCategory>

#include <utility>

namespace {

XImport::Runner& runner()
{
    static XImport::Runner r;
    return r;
}

} // namespace

void XImport::import(const QString& path)
{
    if (const Runner& r = runner()) {
        r(path);
        return;
    }
    qWarning("Bank-file import is not available in this build: %s", qUtf8Printable(path));
}

XImport::Runner XImport::setRunner(Runner r)
{
    return std::exchange(runner(), std::move(r));
}
