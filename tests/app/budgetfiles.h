#pragma once

#include "brelvodata.h"

#include <QString>

// Gives the document an account of that name and returns its id. A document with an account
// is not replaced by the idle tick's new one, and the name tells versions of a file apart.
inline int addAccount(BrelvoData& data, const QString& name)
{
    const int id = data.accountList.insertAccount(0, AccountType::Checking, 0);
    data.accountList.getAccountById(id)->setName(name);
    return id;
}

// Saves, at path, a budget holding one account of that name. Throws what BrelvoData::save
// throws.
inline void writeDataFile(const QString& path, const QString& accountName)
{
    BrelvoData data;
    data.clear();
    addAccount(data, accountName);
    data.save(path);
}
