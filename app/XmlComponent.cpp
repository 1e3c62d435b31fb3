/*
 * Tests whether an XML document can be created and, if not, asks the user and then runs copy,
 * registration and a second test through the installer interface. With CLinkedXmlComponent the
 * copy step reports that nothing was needed, so registration is skipped and the second test alone
 * decides.
 */
#include "app/XmlComponent.h"

#include "ui/Platform.h"
#include "document/Messages.h"
#include "document/xml/Xml.h"
#include "ui/WaitCursor.h"

#include <QCoreApplication>
#include <QThread>

// The first name is special: it is the library that CheckXmlComponent() registers after copying.
const char *const g_aXmlComponentFiles[3] = {"msxml3.dll", "msxml3a.dll", "msxml3r.dll"};

bool CheckXmlComponent(IXmlComponentInstaller &installer, IMessageService &messages)
{
    if (installer.CanCreateDocument())
        return true;

    // Declining ends the check without message 211, as nothing was attempted.
    if (messages.message(201, {}, MsgButtons::OkCancel) != MsgAnswer::Ok)
        return false;

    CWaitCursor waitCursor;
    const QString source = installer.SourceDirectory();
    const QString target = installer.TargetDirectory();
    bool bAllCopied = true;
    for (const char *name : g_aXmlComponentFiles) {
        const QString sourcePath = source + QLatin1Char('/') + QString::fromLatin1(name);
        const IXmlComponentInstaller::Result copied = installer.CopyFileIfNewer(sourcePath, target);
        if (copied.bOk)
            continue;
        // A nonzero code is a real failure: its text is shown and the check ends without the
        // second test.
        if (copied.nError != 0) {
            messages.show(installer.SystemErrorText(copied.nError));
            return false;
        }
        // The copy was unnecessary: the remaining files are neither copied nor registered.
        bAllCopied = false;
        break;
    }

    // A failed registration is shown but does not end the check; the test below has the last word.
    if (bAllCopied) {
        const QString library = target + QLatin1Char('/') + QString::fromLatin1(g_aXmlComponentFiles[0]);
        const IXmlComponentInstaller::Result registered = installer.RegisterLibrary(library);
        if (registered.bOk)
            installer.Wait(1000);
        else
            messages.show(QStringLiteral("regsvr32.exe\n\n") + installer.SystemErrorText(registered.nError));
    }

    if (installer.CanCreateDocument()) {
        messages.message(212);
        return true;
    }
    messages.message(211);
    return false;
}

bool CLinkedXmlComponent::CanCreateDocument()
{
    try {
        // Parsing a one-element text exercises the parser as well as the creation of the document.
        xml::Document doc;
        return doc.loadXML(QStringLiteral("<Datenaustausch/>"));
    } catch (const xml::Error &) {
        return false;
    }
}

QString CLinkedXmlComponent::SourceDirectory() const
{
    return QCoreApplication::applicationDirPath();
}

QString CLinkedXmlComponent::TargetDirectory() const
{
    return Platform::WindowsDirectory() + QStringLiteral("/lib");
}

// The pair false and 0 makes CheckXmlComponent() leave its copy loop at the first file without an
// error message.
IXmlComponentInstaller::Result CLinkedXmlComponent::CopyFileIfNewer(const QString &, const QString &)
{
    // Nothing is shipped beside the program: copying is never necessary.
    return {false, 0};
}

IXmlComponentInstaller::Result CLinkedXmlComponent::RegisterLibrary(const QString &)
{
    // The library is linked, there is nothing to register.
    return {true, 0};
}

void CLinkedXmlComponent::Wait(int milliseconds)
{
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

QString CLinkedXmlComponent::SystemErrorText(int code) const
{
    return Platform::SystemErrorText(code);
}
