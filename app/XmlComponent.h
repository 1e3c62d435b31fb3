#pragma once
// The check that the XML component can be used, and its installation when it cannot.
// The installer interface stands for the platform services the installation needs, so the
// flow runs the same with the linked XML library and with a test's fake.

#include <QString>

class IMessageService;

class IXmlComponentInstaller
{
public:
    struct Result
    {
        bool bOk = false;
        int nError = 0; // system error code when bOk is false; 0: nothing needed doing
    };

    virtual ~IXmlComponentInstaller() = default;

    // Tries to create an XML document and releases it again.
    virtual bool CanCreateDocument() = 0;
    // The directory the component files are shipped in (the program's own directory).
    virtual QString SourceDirectory() const = 0;
    // The directory the component files are installed into.
    virtual QString TargetDirectory() const = 0;
    // Copies one file (absolute source path) into the target directory, only when the source
    // is newer than a file already there.
    virtual Result CopyFileIfNewer(const QString &sourcePath, const QString &targetDirectory) = 0;
    // Loads the library and calls its registration entry when it has one. bOk is false when
    // the library cannot be loaded.
    virtual Result RegisterLibrary(const QString &libraryPath) = 0;
    // Lets a freshly registered component settle.
    virtual void Wait(int milliseconds) = 0;
    // The system's text for an error code.
    virtual QString SystemErrorText(int code) const = 0;
};

// The files of the component, in the order they are installed.
extern const char *const g_aXmlComponentFiles[3];

// Makes sure the component is usable: asks before installing (201), installs, and reports
// the result (212 or 211). Returns false when the program cannot go on.
bool CheckXmlComponent(IXmlComponentInstaller &installer, IMessageService &messages);

// The installer of this platform: the XML library is linked into the program, so a document
// can always be created and there is never anything to copy or register.
class CLinkedXmlComponent : public IXmlComponentInstaller
{
public:
    bool CanCreateDocument() override;
    QString SourceDirectory() const override;
    QString TargetDirectory() const override;
    Result CopyFileIfNewer(const QString &sourcePath, const QString &targetDirectory) override;
    Result RegisterLibrary(const QString &libraryPath) override;
    void Wait(int milliseconds) override;
    QString SystemErrorText(int code) const override;
};
