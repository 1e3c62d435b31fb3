#pragma once
// CParameterSucheDlg: finds parameters by a piece of their name (dialog 149). The user types a
// fragment, "Suchen" lists every entry of the reference list `Parameter` whose Text contains it
// (letter case ignored, umlauts included), the user picks one and confirms with OK, Enter or a
// double-click. The result is the chosen parameter's code.
//
// Enter starts a search while the list has no selected item and accepts the selection
// otherwise: the default button follows the list's selection.
//
// Use from the find command of the values grid:
//
//     QString sCode;
//     if (CParameterSucheDlg::FindParameter(&sCode, this))
//         ... select the first entry of the Parameter editor that begins with sCode ...
//
// or: construct, DoModal(), and after IDOK read Result() (never empty then).

#include "ui/DialogTemplate.h"

#include <QString>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class CParameterSucheDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    enum { IDD = 149 };
    enum {
        IDC_SUCHEN = 1045,    // "Suchen"
        IDC_ERGEBNIS = 1046,  // list box of the parameters found
        IDC_SUCHTEXT = 1047,  // the search text
    };

    explicit CParameterSucheDlg(QWidget *parent = nullptr);

    // Shows the dialog modally; IDOK or IDCANCEL.
    virtual int DoModal();
    // After IDOK: the code of the chosen parameter (the part of its entry before ": ", trimmed).
    QString Result() const { return m_strResult; }

    // The whole round for a caller: true when a parameter was chosen, *code then holds its code.
    static bool FindParameter(QString *code, QWidget *parent = nullptr);

    // The button Enter presses: "Suchen" while the list has no selected item, OK otherwise.
    int GetDefaultButtonId() const;

    // Upper case as the search compares: character by character, umlauts included; every
    // character keeps its place (ß stays ß).
    static QString UpperCase(const QString &text);

    QLineEdit *SearchEdit() const { return mc_Suchtext; }
    QListWidget *ResultList() const { return mc_Ergebnis; }

protected:
    // Binds the search edit and the result list to their members.
    virtual void DoDataExchange();
    // Takes the selected entry's code; closes with OK when there is one.
    virtual void OnOK();
    void accept() override { OnOK(); }
    // Enter goes to the button GetDefaultButtonId names (a focused push button takes it itself).
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    // "Suchen": fills the list with the parameters whose name contains the search text.
    void OnSuchen();
    void OnDblclkErgebnis(QListWidgetItem *item);
    // Gives the default-button look to the button Enter presses.
    void UpdateDefaultButton();

private:
    QLineEdit *mc_Suchtext = nullptr;
    QListWidget *mc_Ergebnis = nullptr;
    QString m_strResult;
};
