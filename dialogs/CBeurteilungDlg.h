#pragma once
// CBeurteilungDlg: the assessment of the overall findings (dialog 148), a free text of any
// number of lines edited as a whole. In the data set it is the element `Beurteilung` under the
// root with one `Z` per line whose `Text` holds the line.
//
// The main form's command "Beurteilung" calls EditAssessment(DataDocument(), this). The dialog
// can also be used on its own: fill m_Lines, exec(), and after OK read m_Lines back.

#include "ui/DialogTemplate.h"

#include <QStringList>

namespace xml {
class Document;
}

class CBeurteilungDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    enum { IDD = 148 };
    enum { IDC_TEXT = 1032 };
    // A longer line is cut to this many characters when it is taken over.
    static constexpr int kMaxLineLength = 9997;

    explicit CBeurteilungDlg(QWidget *parent = nullptr);

    // The assessment, one string per line: filled before the dialog opens, read after OK.
    QStringList m_Lines;

    // The whole command on a data set: reads the lines of the first `Beurteilung` of the root,
    // shows the dialog and, on OK, replaces that element by a new `Beurteilung` appended as the
    // root's last child, with one `Z` per line. Abbrechen leaves the document untouched.
    // Returns true when the document was changed. An error of the XML services is shown through
    // Messages() and ends the command; a document without root opens no dialog.
    static bool EditAssessment(xml::Document &doc, QWidget *parent = nullptr);

    // The lines of the document's assessment (the `Text` of each child element of the first
    // `Beurteilung` under the root); empty when there is none. Throws xml::Error.
    static QStringList ReadAssessment(const xml::Document &doc);
    // Builds the new `Beurteilung` with one `Z` per line, then removes the old one (if any) and
    // appends the new one as the root's last child. Throws xml::Error.
    static void WriteAssessment(xml::Document &doc, const QStringList &lines);

    // OK (also Enter outside the edit) runs OnOK.
    void accept() override { OnOK(); }

protected:
    // The edit receives the lines joined with CR LF.
    void OnInitDialog() override;
    // Reads the edit's lines into m_Lines (each cut to kMaxLineLength) and closes with OK.
    virtual void OnOK();
};
