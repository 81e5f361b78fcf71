#pragma once

#include <QString>

// Failures of the data model that a caller must tell apart from the others without reading
// their text. Each is a QString holding the untranslated message, so whoever catches a QString
// sees it like any other refusal, and the kind of failure travels in the type.

// A part of the data file written by a newer program ("Transaction version too big", "Envelope
// version too big", "Account version too big").
class NewerPartError final : public QString
{
public:
    explicit NewerPartError(const QString& message)
        : QString(message)
    {
    }
};

// A transaction record that fails its own consistency test ("The transfer is invalid.",
// "An envelope line of the account split is invalid.", ...).
class InvalidRecordError final : public QString
{
public:
    explicit InvalidRecordError(const QString& message)
        : QString(message)
    {
    }
};
