#pragma once
// CInfoDlg: the about box (dialog 100) with the program title and the key data of the
// reference data (version, database instance and date of the key-data file).

#include "ui/DialogTemplate.h"

class CInfoDlg : public CTemplateDialog
{
    Q_OBJECT
public:
    enum { IDD = 100 };

    explicit CInfoDlg(QWidget *parent = nullptr);

private:
    // Title, program title and key data; filled when the box is created, so they can be read
    // before it is shown.
    void FillTexts();
};
