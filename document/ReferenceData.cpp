/*
 * Merges the lists of the key-data file with those built into the program in one document, m_Doc,
 * and answers lookups by list name and code from it. LoadReferenceData fills the document; before
 * that the lookups find nothing. Lookups by list name go through an index that is built on the
 * first request for that name and kept in m_Indexes. Code that changes the document directly must
 * call invalidateIndexes, or the lookups go on using the old entries.
 */
#include "document/ReferenceData.h"

#include "document/Documents.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

CReferenceData::CReferenceData() = default;
CReferenceData::~CReferenceData() = default;

QString CReferenceData::DefaultKeyDataPath()
{
    QFileInfo exe(QCoreApplication::applicationFilePath());
    if (exe.fileName().isEmpty())
        return QString();
    // The executable's path with its extension replaced by "dat" (Linux executables have none).
    const QString base = exe.suffix().isEmpty() ? exe.fileName() : exe.completeBaseName();
    // Only the last extension is replaced: "tool.exe" and "tool" both give "tool.dat", and
    // "tool.v2.exe" gives "tool.v2.dat".
    return KeyDataPathFor(exe.absolutePath(), base + QStringLiteral(".dat"));
}

QString CReferenceData::KeyDataPathFor(const QString &programDir, const QString &fileName)
{
    const QString administrators = AdministratorKeyDataPath(programDir, fileName);
    // AdministratorKeyDataPath only composes a path and does not look at the disk, so existence is
    // tested here. Without that file the one beside the program is used.
    if (!administrators.isEmpty() && QFileInfo::exists(administrators))
        return administrators;
    return QDir::cleanPath(programDir) + QLatin1Char('/') + fileName;
}

QString CReferenceData::AdministratorKeyDataPath(const QString &programDir, const QString &fileName)
{
    const QString package = QStringLiteral(TIVOR_PACKAGE_NAME);
    // Cleaning removes a trailing slash and ".." parts, which would otherwise defeat the
    // comparison with the end of the path below.
    const QString dir = QDir::cleanPath(programDir);
    const QString installed = QStringLiteral("/lib/") + package;
    if (!dir.endsWith(installed))
        return QString();
    const QString prefix = dir.left(dir.size() - installed.size());
    // The configuration folder of the prefix /usr is /etc (also below another root).
    QString etc;
    // The last four characters, "/usr", are cut off: "/usr" becomes "/etc" and "/srv/root/usr"
    // becomes "/srv/root/etc", while "/opt/x" keeps its prefix and becomes "/opt/x/etc".
    if (prefix == QLatin1String("/usr") || prefix.endsWith(QLatin1String("/usr")))
        etc = prefix.left(prefix.size() - 4) + QStringLiteral("/etc");
    else
        etc = prefix + QStringLiteral("/etc");
    return etc + QLatin1Char('/') + package + QLatin1Char('/') + fileName;
}

QByteArray CReferenceData::InternalReferenceData()
{
    QFile f(QStringLiteral(":/initdaten.xml"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

Outcome CReferenceData::LoadReferenceData(const QString &keyDataPath)
{
    // The indexes hold elements of the old document, so they go together with it. A load that
    // fails does not bring the previous data back.
    invalidateIndexes();
    m_Doc.clear();
    const QString path = keyDataPath.isEmpty() ? DefaultKeyDataPath() : keyDataPath;
    try {
        const QByteArray internalText = InternalReferenceData();
        if (internalText.isEmpty())
            return Outcome::silentFailure(); // built-in text not obtainable: no message
        xml::Document internal;
        internal.loadBytes(internalText);
        const xml::Element internalRoot = internal.documentElement();
        if (internalRoot.isNull() || internalRoot.hasAttribute(QStringLiteral("Version")))
            return Outcome::message(218);

        const Outcome read = ReadXmlFile(m_Doc, path);
        if (!read.ok())
            return read;
        xml::Element root = m_Doc.documentElement();
        if (root.isNull())
            return Outcome::message(217, {QDir::toNativeSeparators(path)});

        // The internal lists go after everything the key-data file holds, so that a list of
        // the same name in the file is found first.
        const QList<xml::Element> lists = internal.selectNodes(QStringLiteral("*/*")).elements();
        // A node belongs to the document it was created in, so each list is imported into m_Doc
        // before it is appended.
        for (const xml::Element &list : lists)
            root.appendChild(m_Doc.importNode(list));
    } catch (const xml::Error &e) {
        // An error in the middle of the merge could leave only some of the lists, so the document
        // is emptied rather than kept half filled.
        m_Doc.clear();
        return Outcome::error(e.description());
    }
    return Outcome::success();
}

void CReferenceData::invalidateIndexes()
{
    m_Indexes.clear();
    m_pSubKeyIndex.reset();
}

// Use the returned reference at once: a later call with a new name inserts into the hash and may
// move the stored values.
const CReferenceData::ListIndex &CReferenceData::index(const QString &name) const
{
    auto it = m_Indexes.constFind(name);
    if (it != m_Indexes.constEnd())
        return *it;
    ListIndex idx;
    const xml::Element root = m_Doc.documentElement();
    // Only the first list of the name is indexed. A list in the key-data file therefore hides the
    // built-in one entirely; their entries are not combined.
    if (!root.isNull())
        idx.list = root.firstChildElement(name);
    if (!idx.list.isNull()) {
        idx.entries = idx.list.childElements();
        idx.byCode.reserve(idx.entries.size());
        for (const xml::Element &z : idx.entries) {
            const QString code = z.getAttribute(QStringLiteral("Code"));
            // With duplicate codes the first entry in document order stays in byCode; entries
            // still holds them all.
            if (!idx.byCode.contains(code))
                idx.byCode.insert(code, z);
        }
    }
    // A missing list is stored too, as an empty index, so a list added later stays unseen until
    // invalidateIndexes is called.
    return *m_Indexes.insert(name, idx);
}

xml::Element CReferenceData::ReferenceList(const QString &name) const
{
    return index(name).list;
}

QList<xml::Element> CReferenceData::ReferenceEntries(const QString &name) const
{
    return index(name).entries;
}

xml::Element CReferenceData::ReferenceEntry(const QString &list, const QString &code) const
{
    return index(list).byCode.value(code);
}

QString CReferenceData::ReferenceDisplayText(const QString &list, const QString &code, bool bShowCode) const
{
    if (code.isEmpty())
        return code;
    const xml::Element entry = ReferenceEntry(list, code);
    if (entry.isNull())
        return code;
    const QString text = entry.getAttribute(QStringLiteral("Text"));
    return bShowCode ? code + QStringLiteral(": ") + text : text;
}

static QString trimLeft(const QString &s)
{
    int i = 0;
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return s.mid(i);
}

QString CReferenceData::ReferenceComboText(const xml::Element &entry, bool bShowCode)
{
    if (entry.isNull())
        return QStringLiteral(" ");
    QString text = trimLeft(entry.getAttribute(QStringLiteral("Text")));
    if (bShowCode) {
        // Leading blanks are dropped from both parts, so code " 2" with text " abc" shows "2:
        // abc". An entry without a code shows its text alone, with no ": " before it.
        const QString code = trimLeft(entry.getAttribute(QStringLiteral("Code")));
        if (!code.isEmpty())
            text = code + QStringLiteral(": ") + text;
    }
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

xml::Element CReferenceData::FileExtForObjectKind(const QString &kind) const
{
    const xml::Element root = m_Doc.documentElement();
    if (root.isNull())
        return {};
    // Every FileExt list counts, in document order; the first matching OA decides.
    for (const xml::Element &list : root.childElements()) {
        if (list.tagName() != QLatin1String("FileExt"))
            continue;
        // The search goes list, entry, OA, and compares the kind exactly. It reads the document
        // itself, not the index, which would give only the first FileExt list.
        for (const xml::Element &entry : list.childElements())
            for (const xml::Element &oa : entry.childElements())
                if (oa.tagName() == QLatin1String("OA") && oa.getAttribute(QStringLiteral("Text")) == kind)
                    return entry;
    }
    return {};
}

KeyDataInfoValues CReferenceData::KeyDataInfo() const
{
    KeyDataInfoValues v;
    const xml::Element root = m_Doc.documentElement();
    if (!root.isNull()) {
        // The root element comes from the key-data file, and the merge only adds children to it,
        // so these values describe that file. Without a document they stay empty.
        v.sVersion = root.getAttribute(QStringLiteral("Version"));
        v.sDBInstance = root.getAttribute(QStringLiteral("DB_Instance"));
        v.sDatum = root.getAttribute(QStringLiteral("Datum"));
    }
    return v;
}
