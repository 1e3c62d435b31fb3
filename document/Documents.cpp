/*
 * Owns the process-wide documents and identifier counter, and loads XML files in one shared step.
 * Each document is a function-local static, built at its first call and returned by reference
 * afterwards. ReadXmlFile gathers the raw bytes, parses them into the caller's document and only
 * then inspects its declarations, so a refusal has to clear a document already filled.
 */
#include "document/Documents.h"

#include "document/Messages.h"
#include "document/ReferenceData.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

// ExchangeDocument increments this directly too, so both draw from one sequence.
unsigned int g_nNextElementID = 1;

xml::Document &DataDocument()
{
    static xml::Document doc;
    return doc;
}

CReferenceData &ReferenceData()
{
    static CReferenceData ref;
    return ref;
}

QString NextElementID()
{
    return QString::number(g_nNextElementID++);
}

Outcome ReadXmlFile(xml::Document &doc, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const auto refused = [&](const QString &reason) {
        doc.clear();
        return Outcome::message(224, {shown}, QStringLiteral("\n\n") + reason);
    };
    // The file is opened and read by the system's calls, so that a failure names its own
    // reason; an empty path is a missing file.
    const QByteArray native = QFile::encodeName(path);
    const int fd = path.isEmpty() ? -1 : ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return refused(QString::fromLocal8Bit(std::strerror(path.isEmpty() ? ENOENT : errno)));
    QByteArray bytes;
    // A read may return less than asked, so only 0 ends the loop: 100000 bytes can arrive as
    // 65536, 34464, then 0.
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // close() may overwrite errno, so the read's error is saved first.
            const int err = errno;
            ::close(fd);
            return refused(QString::fromLocal8Bit(std::strerror(err)));
        }
        if (n == 0)
            break;
        bytes.append(buf, n);
    }
    ::close(fd);
    if (!doc.loadBytes(bytes, path)) {
        doc.clear();
        return Outcome::message(224, {shown});
    }
    if (doc.declaresEntities())
        return refused(LoadString(9633));
    if (doc.declaresAttributes())
        return refused(LoadString(9634));
    return Outcome::success();
}
