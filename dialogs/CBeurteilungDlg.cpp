#include "dialogs/CBeurteilungDlg.h"
#include "document/TextRules.h"

#include "document/Messages.h"
#include "document/xml/Xml.h"
#include "ui/ResourceIds.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

using namespace ids;

using namespace TextRules;

namespace {

} // namespace

CBeurteilungDlg::CBeurteilungDlg(QWidget *parent) : CTemplateDialog(IDD, parent)
{
    if (QAbstractButton *ok = button(IDOK))
        connect(ok, &QAbstractButton::clicked, this, &CBeurteilungDlg::accept);
    if (QAbstractButton *cancel = button(IDCANCEL))
        connect(cancel, &QAbstractButton::clicked, this, &CBeurteilungDlg::reject);
}

void CBeurteilungDlg::OnInitDialog()
{
    if (QPlainTextEdit *edit = multiLineEdit(IDC_TEXT)) {
        // No line break after the last line: the edit shows exactly the stored lines.
        edit->setPlainText(m_Lines.join(QStringLiteral("\r\n")));
        edit->setFocus();
    }
}

void CBeurteilungDlg::OnOK()
{
    m_Lines.clear();
    if (QPlainTextEdit *edit = multiLineEdit(IDC_TEXT)) {
        // Every line the edit counts, empty ones included; an empty edit still has one line,
        // and a final line break gives an empty last line.
        const QTextDocument *text = edit->document();
        for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
            m_Lines.append(CutTo(block.text(), kMaxLineLength));
    }
    QDialog::accept();
}

QStringList CBeurteilungDlg::ReadAssessment(const xml::Document &doc)
{
    QStringList lines;
    const xml::Element beurteilung = doc.selectSingleNode(QStringLiteral("*/Beurteilung"));
    if (beurteilung.isNull())
        return lines;
    for (const xml::Element &z : beurteilung.childElements())
        lines.append(z.getAttribute(QStringLiteral("Text")));
    return lines;
}

void CBeurteilungDlg::WriteAssessment(xml::Document &doc, const QStringList &lines)
{
    xml::Element root = doc.documentElement();
    if (root.isNull())
        throw xml::Error(LoadString(9603));
    // The new element is complete before the old one goes, so a failure while building it
    // leaves the old assessment in place.
    xml::Element beurteilung = doc.createElement(QStringLiteral("Beurteilung"));
    for (const QString &line : lines) {
        xml::Element z = doc.createElement(QStringLiteral("Z"));
        beurteilung.appendChild(z);
        z.setAttribute(QStringLiteral("Text"), TextRules::XmlSafe(line));
    }
    const xml::Element old = root.firstChildElement(QStringLiteral("Beurteilung"));
    if (!old.isNull())
        root.removeChild(old);
    root.appendChild(beurteilung);
}

bool CBeurteilungDlg::EditAssessment(xml::Document &doc, QWidget *parent)
{
    CBeurteilungDlg dlg(parent);
    try {
        // Without a data set there is nothing to edit: said, not passed over in silence.
        if (doc.documentElement().isNull())
            throw xml::Error(LoadString(9603));
        dlg.m_Lines = ReadAssessment(doc);
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
        return false;
    }
    if (dlg.exec() != QDialog::Accepted)
        return false;
    try {
        WriteAssessment(doc, dlg.m_Lines);
    } catch (const xml::Error &e) {
        Messages().showError(e.description());
        return false;
    }
    return true;
}
