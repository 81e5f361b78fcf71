#pragma once

// The real document, on no platform settings store, with short names for the transaction store
// and both trees: the base of the model tests' budget fixtures, with what their tests share.
// Its members are connected by the document itself, so the tests check the program's wiring.

#include "accountlist.h"
#include "brelvodata.h"
#include "envelopelist.h"
#include "xmanager.h"
#include "xtemplatelist.h"

#include <QString>

struct WiredBudget
{
    BrelvoData document{BrelvoSettings::memoryOnly()};
    XManager& store = document.xManager;
    EnvelopeList& envelopes = document.envelopeList;
    AccountList& accounts = document.accountList;
    XTemplateList& templates = document.templateList;

    WiredBudget() = default;
    WiredBudget(const WiredBudget&) = delete;
    WiredBudget& operator=(const WiredBudget&) = delete;
};

// The message of a QString thrown by f, or an empty text when nothing was thrown.
template <typename F>
QString thrownBy(F&& f)
{
    try {
        f();
    } catch (const QString& message) {
        return message;
    }
    return {};
}
