/*
 * Builds the about box in its constructor: the template supplies the controls, OK is wired to
 * close it, and the texts are filled in before anyone shows it.
 */
#include "mainform/CInfoDlg.h"

#include "document/Documents.h"
#include "document/Messages.h"
#include "document/ReferenceData.h"
#include "document/xml/Xml.h"
#include "ui/ResourceIds.h"

#include <QAbstractButton>

using namespace ids;

CInfoDlg::CInfoDlg(QWidget *parent) : CTemplateDialog(IDD, parent)
{
    if (QAbstractButton *ok = button(IDOK))
        connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    FillTexts();
}

void CInfoDlg::FillTexts()
{
    setWindowTitle(LoadString(101));
    setControlText(IDC_INFO_TITLE, ProgramTitle());
    try {
        // The template text of 1056 is the pattern for the three values.
        const KeyDataInfoValues v = ReferenceData().KeyDataInfo();
        // The pattern is read from the control it then overwrites, so this works once per dialog.
        setControlText(IDC_INFO_KEYDATA,
                       FormatPattern(controlText(IDC_INFO_KEYDATA), {v.sVersion, v.sDBInstance, v.sDatum}));
    } catch (const xml::Error &e) {
        // The titles are already set, and the box still opens with the unfilled pattern.
        Messages().showError(e.description());
    }
}
