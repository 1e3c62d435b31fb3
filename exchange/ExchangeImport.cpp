#include "exchange/ExchangeImport.h"

#include "document/DataSchema.h"
#include "document/ExchangeDocument.h"
#include "document/Messages.h"
#include "exchange/CodePage.h"
#include "exchange/ExchangeReader.h"

#include <QFile>
#include <QFileInfo>

namespace ExchangeImport {

namespace {

// The file-error text of the platform: what went wrong with which file, then the system's text.
QString FileErrorText(const QString &path, const QFile &file)
{
    QString text;
    const QFileInfo info(path);
    if (!info.exists())
        text = FormatMessage(9640, {path});
    else if (info.isDir())
        text = FormatMessage(9641, {path});
    else if (file.error() == QFileDevice::ReadError)
        text = FormatMessage(9642, {path});
    else if (!info.isReadable())
        text = FormatMessage(9643, {path});
    else
        text = FormatMessage(9644, {path});
    const QString sys = file.errorString();
    if (!sys.isEmpty())
        text += QStringLiteral("\n\n") + sys;
    return text;
}

// Makes the document the new empty data set again after a failure; an error of the XML
// services while doing so is the outcome then.
Outcome Reset(xml::Document &doc, const Outcome &o)
{
    try {
        ExchangeDocument::NewDataSet(doc);
    } catch (const xml::Error &e) {
        if (o.ok())
            return Outcome::error(e.description());
    }
    return o;
}

} // namespace

Outcome ImportExchangeText(xml::Document &doc, const QString &fileText)
{
    try {
        // Step 3: a new data set.
        ExchangeDocument::NewDataSet(doc);

        // Step 2's end at the first NUL, then step 4: an empty text stops without a message.
        // The reader gets the whole text, so that a NUL further on is named with its line.
        const qsizetype nul = fileText.indexOf(QChar(0));
        if (nul == 0 || fileText.isEmpty())
            return Outcome::success();

        QString xmlText;
        const Outcome read = ExchangeReader::Read(fileText, xmlText);
        if (!read.ok())
            return read;

        // Step 5: load; the root must be Datenaustausch.
        const bool bLoaded = doc.loadXML(xmlText);
        xml::Element root = doc.documentElement();
        if (!bLoaded || root.isNull() || root.tagName() != QLatin1String("Datenaustausch"))
            return Reset(doc, Outcome::message(202));
        // The built text declares ISO-8859-1; a text parsed from Unicode forgets the declared
        // encoding, so restore it: the data set is saved in ISO-8859-1 like every other.
        doc.appendChild(doc.createProcessingInstruction(
            QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='iso-8859-1'")));

        // Step 6: the program that made the data set.
        root.setAttribute(QStringLiteral("AppInfo"), ProgramTitle());
        root.setAttribute(QStringLiteral("AppVersion"), ProgramVersion());

        // Step 7: the measurement network is "Meßnetz" in the file, "Messnetz" in the document.
        const QString sKind = Schema::Name(Schema::Kopf::Objektart);
        for (xml::Element kopf : root.childElements()) {
            if (kopf.tagName() != QLatin1String("Kopf") || !kopf.hasAttribute(sKind))
                continue;
            QString value = kopf.getAttribute(sKind);
            if (value.contains(QStringLiteral("Me\u00DFnetz"))) {
                value.replace(QStringLiteral("Me\u00DFnetz"), QStringLiteral("Messnetz"));
                kopf.setAttribute(sKind, value);
            }
        }

        // Step 8.
        ExchangeDocument::IdentifyAndNormalize(doc);
        return Outcome::success();
    } catch (const xml::Error &e) {
        return Reset(doc, Outcome::error(e.description()));
    }
}

Outcome ImportExchangeBytes(xml::Document &doc, const QByteArray &bytes)
{
    return ImportExchangeText(doc, CodePage::FromWindows1252(bytes));
}

Outcome ImportExchangeFile(xml::Document &doc, const QString &path)
{
    QFile file(path);
    QByteArray bytes;
    bool bRead = file.open(QIODevice::ReadOnly);
    if (bRead) {
        bytes = file.readAll();
        bRead = file.error() == QFileDevice::NoError;
    }
    if (!bRead) {
        // The platform's file-error message; the command goes on with an empty text, which
        // leaves the new empty data set.
        const Outcome fileError = Outcome::error(FileErrorText(path, file));
        const Outcome o = ImportExchangeText(doc, QString());
        return o.ok() ? fileError : o;
    }
    return ImportExchangeBytes(doc, bytes);
}

} // namespace ExchangeImport
