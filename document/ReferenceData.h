#pragma once
// The reference data: the internal lists built into the program merged with the key-data
// file next to the executable. Every code list of the program is read from here.

#include "document/Messages.h"
#include "document/xml/Xml.h"

#include <QHash>
#include <QString>

#include <memory>

struct SubKeyIndex;

struct KeyDataInfoValues
{
    QString sVersion;
    QString sDBInstance;
    QString sDatum;
};

class CReferenceData
{
public:
    CReferenceData();
    ~CReferenceData();

    // Builds the reference document from the internal data and the key-data file at
    // `keyDataPath` (empty: the executable's path with the extension ".dat").
    // Failure gives messages 218, 224 or 217, or an XML-services error.
    Outcome LoadReferenceData(const QString &keyDataPath = QString());
    // The key-data path of the running executable: KeyDataPathFor its folder and its name
    // with the extension ".dat".
    static QString DefaultKeyDataPath();
    // The key-data file of a program in `programDir`: the administrator's file named
    // `fileName` when it exists (AdministratorKeyDataPath), else `fileName` in `programDir`.
    static QString KeyDataPathFor(const QString &programDir, const QString &fileName);
    // Where an administrator keeps the key data of an installed program, so that package
    // updates leave them alone: for a program in PREFIX/lib/tivor-qualitativ the file
    // `fileName` in the prefix's configuration folder, /etc/tivor-qualitativ for the prefix
    // /usr and PREFIX/etc/tivor-qualitativ for any other. Empty for a program elsewhere (a
    // build tree), which reads only the file beside it.
    static QString AdministratorKeyDataPath(const QString &programDir, const QString &fileName);
    // The built-in reference data text.
    static QByteArray InternalReferenceData();

    xml::Document &document() { return m_Doc; }
    const xml::Document &document() const { return m_Doc; }
    xml::Element root() const { return m_Doc.documentElement(); }

    // The first child of the root with that name, or null.
    xml::Element ReferenceList(const QString &name) const;
    // The entries of that list in document order (empty when the list is missing).
    QList<xml::Element> ReferenceEntries(const QString &name) const;
    // First entry of the list whose Code equals `code` exactly, or null.
    xml::Element ReferenceEntry(const QString &list, const QString &code) const;
    // The entry's Text (or "code: Text" with bShowCode) when found, else the code unchanged.
    QString ReferenceDisplayText(const QString &list, const QString &code, bool bShowCode) const;
    // The text a combo box shows for an entry; " " when it would be empty.
    static QString ReferenceComboText(const xml::Element &entry, bool bShowCode);
    // The FileExt entry that names the object kind in one of its OA children, or null.
    xml::Element FileExtForObjectKind(const QString &kind) const;
    KeyDataInfoValues KeyDataInfo() const;

    // Forgets the lookup indexes (call after changing the reference document directly).
    void invalidateIndexes();

    // The sub-key catalogue's index of this object (built and read by document/SubKeyCatalogue);
    // null until first used. It is dropped with the other indexes.
    std::shared_ptr<SubKeyIndex> &subKeyIndex() const { return m_pSubKeyIndex; }

private:
    struct ListIndex
    {
        xml::Element list;
        QHash<QString, xml::Element> byCode;
        QList<xml::Element> entries;
    };
    const ListIndex &index(const QString &name) const;

    xml::Document m_Doc;
    mutable QHash<QString, ListIndex> m_Indexes;
    mutable std::shared_ptr<SubKeyIndex> m_pSubKeyIndex;
};
