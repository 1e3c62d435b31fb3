// The code page of the exchange files: every byte stands for one character that Windows-1252
// writes as the same byte again, so any bytes read and written come back unchanged.
#include "FuzzSupport.h"

#include "exchange/CodePage.h"

#include <QStringDecoder>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = CodePage::FromWindows1252(bytes);
    fuzz::Require(text.size() == bytes.size(), "one character per byte");
    fuzz::Require(CodePage::FirstUnmappable(text) == 0, "every character read has its byte");
    int nLost = -1;
    fuzz::Require(CodePage::ToWindows1252(text, &nLost) == bytes, "the round trip is the identity");
    fuzz::Require(nLost == 0, "nothing written as \"?\"");

    // The same bytes read as UTF-16 (pairs of bytes): what Windows-1252 cannot hold is named
    // by FirstUnmappable and written as "?" exactly then.
    QString wide(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(wide.data(), data, (size / 2) * sizeof(char16_t));
    const QByteArray written = CodePage::ToWindows1252(wide, &nLost);
    fuzz::Require((CodePage::FirstUnmappable(wide) == 0) == (nLost == 0), "unmappable exactly when something is lost");
    if (nLost == 0)
        fuzz::Require(CodePage::FromWindows1252(written) == wide, "a mappable text comes back");

    // The whole bytes as UTF-8 written as Windows-1252 without a QString: for UTF-8, the bytes
    // and the count of "?" that the way through the decoded text gives.
    if (QByteArrayView(bytes).isValidUtf8()) {
        int nLostUtf8 = -1;
        const QString whole = QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom)(bytes);
        const QByteArray viaText = CodePage::ToWindows1252(whole, &nLost);
        fuzz::Require(CodePage::Utf8ToWindows1252(bytes, &nLostUtf8) == viaText, "the same bytes without a text");
        fuzz::Require(nLostUtf8 == nLost, "the same count of \"?\"");
    } else {
        int nLostUtf8 = -1;
        const QByteArray out = CodePage::Utf8ToWindows1252(bytes, &nLostUtf8);
        fuzz::Require(nLostUtf8 > 0 && out.size() <= bytes.size(), "bytes that are not UTF-8 are written as \"?\"");
    }
    return 0;
}
