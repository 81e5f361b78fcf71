#pragma once

#include <QString>

#include <functional>

// The bank-file import. Until the readers and the import dialog exist, an import only logs
// that it cannot run yet.
class XImport final
{
public:
    XImport() = delete;

    // Imports a bank statement file into an account of the open document and reports
    // everything itself; the caller relies only on its having finished (imported, refused or
    // cancelled) when it returns. An empty path asks for a file first.
    static void import(const QString& path);

    // Replaces what import() does, for tests that only need to see which files the shell hands
    // over; an empty function restores the real import. Returns the previous one.
    using Runner = std::function<void(const QString& path)>;
    static Runner setRunner(Runner runner);
};
