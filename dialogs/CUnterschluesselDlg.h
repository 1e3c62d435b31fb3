#pragma once
// CUnterschluesselDlg: composes the sub-key of a parameter (dialog 150). The user either types
// the code characters into the edit or chooses, position by position, from lists that show the
// wording of every option of the sub-key catalogue. Lists and edit follow each other both ways.
// OK accepts only a sub-key that the catalogue's rule accepts; otherwise message 1205 is shown
// and the dialog stays open. The dialog reads the catalogue only and never touches the data set.
//
// Use from the find command of the values grid:
//
//     QString sSubKey = messwertEditor->text();
//     if (CUnterschluesselDlg::EditSubKey(code, parameterCellText, &sSubKey, this))
//         ... put sSubKey into the Messwert editor ...
//
// or step by step: construct with parameter number, label text and current value, DoModal(),
// and after IDOK read SubKey(). An empty parameter number shows nothing and gives IDCANCEL.

#include "ui/DialogTemplate.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

class CUnterschluesselDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    enum { IDD = 150 };
    enum {
        IDC_US_LABEL = 1053, // "Unterschlüssel", replaced by the label text
        IDC_US_EDIT = 1050,  // the sub-key
    };
    // Positions that have a label and a list in the template.
    static constexpr int kMaxPositions = 10;

    explicit CUnterschluesselDlg(QWidget *parent = nullptr);
    CUnterschluesselDlg(const QString &parameter, const QString &labelText, const QString &subKey,
                        QWidget *parent = nullptr);

    // The PmtNr of the catalogue rows to use (set before DoModal).
    void SetParameter(const QString &parameter) { m_strParameter = parameter; }
    QString Parameter() const { return m_strParameter; }
    // Shown in place of "Unterschlüssel" when not empty (the caller passes the parameter cell's
    // text, so the dialog names the parameter).
    void SetLabelText(const QString &labelText) { m_strLabelText = labelText; }
    QString LabelText() const { return m_strLabelText; }
    // In: the current value. Out, after IDOK: the accepted sub-key (trimmed, not padded).
    void SetSubKey(const QString &subKey) { m_strSubKey = subKey; }
    QString SubKey() const { return m_strSubKey; }
    // The highest Pos among the parameter's catalogue rows; 0 before the dialog opened.
    int PositionCount() const { return m_nPositionCount; }

    // Trims the parameter number; when it is empty the dialog is not shown and the result is
    // IDCANCEL. Otherwise shows the dialog modally and returns IDOK or IDCANCEL.
    virtual int DoModal();

    // The whole round for a caller: true when the user confirmed, *subKey then holds the
    // accepted sub-key; false (and *subKey unchanged) on Abbrechen or an empty parameter.
    static bool EditSubKey(const QString &parameter, const QString &labelText, QString *subKey,
                           QWidget *parent = nullptr);

    // Controls of a position (1 to kMaxPositions), null outside.
    QComboBox *PositionList(int position) const;
    QLabel *PositionLabel(int position) const;
    QLineEdit *SubKeyEdit() const;

protected:
    // Label text, position lists and labels from the catalogue, the prepared edit text.
    void OnInitDialog() override;
    // Validates the trimmed edit text; closes with OK only when it is a valid sub-key.
    virtual void OnOK();

    // Every way of accepting (OK button, Enter) goes through OnOK.
    void accept() override { OnOK(); }

private slots:
    // The edit's text changed, typed or set by the dialog: fixed positions and list selections.
    void OnChangeSubKey();
    // The user chose an option in one of the position lists.
    void OnSelChangePosition(int index);

private:
    // Text trimmed, padded on the right with '0' up to the position count and cut to it.
    QString PaddedSubKey(const QString &text) const;
    // Puts text into the edit; synchronises the lists also when the text is already there.
    void SetSubKeyText(const QString &text);
    void SynchroniseLists();
    void ShowXmlError(const QString &description);

    QString m_strParameter;
    QString m_strLabelText;
    QString m_strSubKey;
    int m_nPositionCount = 0;
};
