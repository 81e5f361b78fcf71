#pragma once

#include <QDate>
#include <QString>

class BrelvoSettings;

// The options of one import, as the import dialog shows them: the account and default envelope
// by name, the texts of its fields and the states of its boxes. The dialog hands them over as
// this plain record once it has been accepted; everything after that reads the record.
//
// Each account keeps its own options in the data-file settings (bin Data) under
// "XImportDialog.<account id>.<control>", so a file's accounts keep their banks' ways.
struct XImportOptions
{
    QString account;    // the account imported into
    QString envelope;   // the default envelope for new lines
    int envelopeId = 0; // the stored default envelope ("comboEnv"), the root at first

    QString threshold = QStringLiteral("5");     // editThreshold: matching days
    QString typePlus = QStringLiteral("credit"); // editTypePlus: code of a new deposit
    QString typeMinus = QStringLiteral("debit"); // editTypeMinus: code of a new payment
    QString maxCheckNo = QStringLiteral("none"); // editMaxCheckNo
    QString payToFilter;                         // editPayToFilter
    QString memoFilter;                          // editMemoFilter
    QString envThreshold = QStringLiteral("50"); // editEnvThreshold: guess score
    QString envCutoff = QStringLiteral("90");    // editEnvCutoff: guess look-back days
    bool unclear = true;                         // checkboxUnclear
    bool automatic = true;                       // groupboxAutomatic: Smart Import
    bool uniqueChecks = true;                    // checkboxUniqueChecks
    bool swapPaytoMemo = false;                  // checkboxSwapPaytoMemo
    bool swapPaymentDeposit = false;             // checkboxSwapPaymentDeposit
    bool deleteFile = false;                     // checkboxDeleteFile
    bool watchFile = false;                      // checkboxWatchFile
    bool setEnvelopes = true;                    // checkboxSetEnvelopes: guess envelopes
    bool reverseDates = false;                   // checkboxReverseDates: day-first dates

    // "XImportDialog.<accountId>."
    static QString keyPrefix(int accountId);

    // The account's stored options (every one that was never stored at its default); account
    // and envelope names are left empty.
    static XImportOptions load(const BrelvoSettings& settings, int accountId);
    // Stores every option under the account's prefix, the envelope as envelopeId, and
    // "importWatchFile": watchPath when watchFile is set, else the empty text. Values equal
    // to the stored ones change nothing.
    void store(BrelvoSettings& settings, int accountId, const QString& watchPath) const;

    // The numbers the import takes from the texts.
    // The matching threshold in days: threshold as a 32-bit int, 0 when it is none.
    int matchingDays() const;
    // The largest check number taken as one: maxCheckNo as a 64-bit int, 0 (no limit) for
    // "none" or any other text that is no number.
    qint64 maxValidCheckNo() const;
    // The guess's score threshold: envThreshold as a 32-bit int, 0 when it is none.
    int guessThreshold() const;
    // The guess's first day: today less envCutoff days, or today when that is no 32-bit int.
    QDate guessSince(const QDate& today) const;
};
