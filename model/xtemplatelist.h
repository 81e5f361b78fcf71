#pragma once

#include "xtemplate.h"

#include <QDataStream>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class AccountList;
class EnvelopeList;

// The user's memorised transactions under unique names, in QString order (case-sensitive).
// Every stored template has had clearParticulars() applied. Templates handed out are copies;
// the list changes only through its own operations. Nothing here throws.
class XTemplateList final : public QObject
{
    Q_OBJECT

public:
    XTemplateList();
    ~XTemplateList() override;

    int size() const;
    bool exists(const QString& name) const;
    // A copy of the template stored under name, or an empty template (type None, empty name).
    XTemplate getTemplate(const QString& name) const;
    // The names in key order; with planOnly only those of templates in the Allocation Plan.
    QList<QString> getTemplates(bool planOnly) const;

    // Stores a copy of t under a free name and returns that name. A trailing counter such as
    // " (3)" is stripped from t's name first; when the stripped name is taken, " (2)", " (3)",
    // ... is appended until it is free. Sends changed().
    QString create(const XTemplate& t);
    // When t's name is oldName: replaces the template stored under oldName (or stores it) and
    // sends changed(). Otherwise removes oldName and stores t through create(), so renaming onto
    // a name in use gives a numbered name.
    void update(const QString& oldName, const XTemplate& t);
    // Removes the template (nothing when there is none); sends changed() in both cases.
    void remove(const QString& name);
    // Removes every template; sends changed().
    void clear();

    // True when every stored template passes XTemplate::isValid.
    bool isValid(const AccountList& accounts, const EnvelopeList& envelopes) const;

    // The template part of the data file. load() replaces the content by every template of the
    // file (a later one of a name replacing an earlier one) and sends changed(). An account or
    // envelope id that names no node of the trees given (read just before), on either side or
    // in any line, reads as -1, as a deletion leaves it; the template is kept, valid or not. A
    // count beyond the data left, a damaged template, or amounts too large to add up set the
    // stream's status to ReadCorruptData.
    void save(QDataStream& out) const;
    void load(QDataStream& in, const AccountList& accounts, const EnvelopeList& envelopes);

    static constexpr qint32 PartVersion = 4;

signals:
    // The set of templates, or a template's content, changed.
    void changed();

public slots:
    // An account is being deleted: sides naming it lose their account, and split lines moving
    // money to it are removed (the split's amount shrinks by theirs). changed() once when any
    // template changed.
    void accountDeleted(int id);
    // An envelope is being deleted, its transactions going to newId: every envelope id equal
    // to id, in sides and lines, becomes newId. changed() once when any template changed.
    void envelopeDeleted(int id, int newId);

private:
    QMap<QString, XTemplate> m_templates;
};
