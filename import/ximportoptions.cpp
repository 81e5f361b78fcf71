/*
 * Moves import options between the record and the data-file settings, and turns some of their
 * texts into the numbers and the date the import works with. Two tables pair settings keys with
 * members; load() and store() walk both, so one new row covers loading and storing another text or
 * yes/no option.
 */
#include "ximportoptions.h"

#include "settings.h"

using namespace Qt::StringLiterals;

namespace {

struct TextOption
{
    QLatin1StringView key;
    QString XImportOptions::*member;
};

struct BoolOption
{
    QLatin1StringView key;
    bool XImportOptions::*member;
};

// The stored options, in the order they are stored.
constexpr TextOption textOptions[] = {
    {"editThreshold"_L1, &XImportOptions::threshold},
    {"editTypePlus"_L1, &XImportOptions::typePlus},
    {"editTypeMinus"_L1, &XImportOptions::typeMinus},
    {"editMaxCheckNo"_L1, &XImportOptions::maxCheckNo},
    {"editPayToFilter"_L1, &XImportOptions::payToFilter},
    {"editMemoFilter"_L1, &XImportOptions::memoFilter},
    {"editEnvThreshold"_L1, &XImportOptions::envThreshold},
    {"editEnvCutoff"_L1, &XImportOptions::envCutoff},
};

// The keys are what data files hold: under a changed key the saved value is no longer found and
// the default is loaded.
constexpr BoolOption boolOptions[] = {
    {"checkboxUnclear"_L1, &XImportOptions::unclear},
    {"groupboxAutomatic"_L1, &XImportOptions::automatic},
    {"checkboxUniqueChecks"_L1, &XImportOptions::uniqueChecks},
    {"checkboxSwapPaytoMemo"_L1, &XImportOptions::swapPaytoMemo},
    {"checkboxSwapPaymentDeposit"_L1, &XImportOptions::swapPaymentDeposit},
    {"checkboxDeleteFile"_L1, &XImportOptions::deleteFile},
    {"checkboxWatchFile"_L1, &XImportOptions::watchFile},
    {"checkboxSetEnvelopes"_L1, &XImportOptions::setEnvelopes},
    {"checkboxReverseDates"_L1, &XImportOptions::reverseDates},
};

constexpr QLatin1StringView envelopeKey = "comboEnv"_L1;
// Written by store() but not read by load(), as the path is no part of the record.
constexpr QLatin1StringView watchKey = "importWatchFile"_L1;

// The whole text must be a number: "5" gives 5, while "5 days", an empty text and "3000000000",
// beyond 32 bits, give 0.
int intOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QString XImportOptions::keyPrefix(int accountId)
{
    return u"XImportDialog.%1."_s.arg(accountId);
}

XImportOptions XImportOptions::load(const BrelvoSettings& settings, int accountId)
{
    constexpr auto bin = BrelvoSettingsBin::Data;
    const QString prefix = keyPrefix(accountId);
    XImportOptions options;
    // Each member still holds its initial value when passed as the default, so the defaults stand
    // in one place, the struct.
    for (const TextOption& o : textOptions)
        options.*o.member = settings.getSetting(bin, prefix + o.key, options.*o.member).toString();
    for (const BoolOption& o : boolOptions)
        options.*o.member = settings.getSetting(bin, prefix + o.key, options.*o.member).toBool();
    options.envelopeId = settings.getSetting(bin, prefix + envelopeKey, options.envelopeId).toInt();
    return options;
}

void XImportOptions::store(BrelvoSettings& settings, int accountId, const QString& watchPath) const
{
    constexpr auto bin = BrelvoSettingsBin::Data;
    const QString prefix = keyPrefix(accountId);
    for (const TextOption& o : textOptions)
        settings.setSetting(bin, prefix + o.key, this->*o.member);
    for (const BoolOption& o : boolOptions)
        settings.setSetting(bin, prefix + o.key, this->*o.member);
    settings.setSetting(bin, prefix + envelopeKey, envelopeId);
    // The empty text replaces a path stored by an earlier import, which would otherwise stay in
    // the settings.
    settings.setSetting(bin, prefix + watchKey, watchFile ? watchPath : QString());
}

int XImportOptions::matchingDays() const
{
    return intOrZero(threshold);
}

// With "9999", ScoreFunctor::checkNumber() still takes 9999 as a check number but turns 10000 into
// 0, the same as no number.
qint64 XImportOptions::maxValidCheckNo() const
{
    bool ok = false;
    const qint64 value = maxCheckNo.toLongLong(&ok);
    return ok ? value : 0;
}

int XImportOptions::guessThreshold() const
{
    return intOrZero(envThreshold);
}

QDate XImportOptions::guessSince(const QDate& today) const
{
    bool ok = false;
    const int days = envCutoff.toInt(&ok);
    // With "90" and 31 March 2024 as today this gives 1 January 2024. Widening comes before the
    // minus sign, as negating the smallest int would overflow.
    return ok ? today.addDays(-qint64(days)) : today;
}
