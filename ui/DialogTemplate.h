#pragma once
// Dialog templates as data. Every dialog of the program is described by a template table in
// resources/dialogs/<id>.json (compiled in as ":/dialogs/<id>.json"): caption, font, size in
// dialog units, window styles and one row per control with id, kind, text, rectangle in dialog
// units and styles. CTemplateDialog builds the Qt widgets of such a table and lets code find
// them by id, so that a dialog class only has to write behaviour.
//
// Dialog units are mapped to pixels from the dialog font: one horizontal unit is a quarter of
// the average character width, one vertical unit an eighth of the character height.
//
// Template file format:
//   { "id": 102, "caption": "...", "font": { "face": "MS Sans Serif", "size": 8 },
//     "size": [w, h], "styles": [...],
//     "controls": [ { "id": 1007, "kind": "edit", "text": "", "rect": [x, y, w, h],
//                     "styles": [...], "limit": 10, "dropWidth": 350 }, ... ] }
//   Optional accessibility fields: "label" (id of the static that labels the control where the
//   static just before it in the tab order is not the right one; 0 when none labels it),
//   "name" (the accessible name of a control that no static labels and whose own text does not
//   say what it does) and "describedBy" (id of a static whose text describes the control).
//   id -1 marks a control without id (labels, frames). "limit" is the text limit of an edit
//   or of the edit field of a combo box; "dropWidth" the width of a combo box's open list
//   in pixels. For combo boxes the height includes the open list (it sets how many entries
//   the list shows); the closed box takes the height its style needs.
//
// Kinds and the widgets built for them:
//   ltext, rtext, ctext       QLabel, left / right / centred, word-wrapped
//   edit                      QLineEdit; with style "multiline" a QPlainTextEdit
//   droplist                  QComboBox without edit field (drop-down list)
//   dropdown                  QComboBox with edit field
//   listbox                   QListWidget
//   pushbutton, defpushbutton QPushButton; the second is the dialog's default button
//   ownerdraw                 CBitmapButton (a QToolButton showing one image per state)
//   groupbox                  QGroupBox (a frame only; the controls inside are its siblings)
//   checkbox, radiobutton     QCheckBox, QRadioButton (style "group" starts a new group)
//   icon                      QLabel with the program icon (text "128")
//   hline                     QFrame, horizontal line (style "sunken")
//   listview                  QTableWidget as placeholder in report view; grids replace it
//   browser                   QFrame as placeholder of the embedded browser
//
// Control styles: autohscroll, autovscroll, hscroll, vscroll, multiline, wantreturn, readonly,
// hidden, disabled, group, notify, nointegralheight, sort, report, singlesel, showselalways,
// gridlines, sunken. Dialog styles: popup, visible, caption, sysmenu, thickframe, modalframe,
// minimizebox, maximizebox. Unknown kinds and styles are refused when a template is read.

#include <QDialog>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QAbstractItemView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class CBitmapButton;

// One row of a template table.
struct DialogControlTemplate
{
    int nId = -1;              // -1: no id
    QString sKind;             // see the list above
    QString sText;
    QRect rcUnits;             // x, y, width, height in dialog units
    QStringList styles;
    int nLimit = 0;            // text limit; 0 = none
    int nDropWidth = 0;        // width of a combo box's open list in pixels; 0 = the box's width
    int nLabelId = -1;         // id of the static that labels the control; -1: the static just
                               // before it in the tab order; 0: no static labels it
    QString sName;             // accessible name where no static labels the control
    int nDescribedBy = 0;      // id of a static that describes the control (a hint); 0: none

    bool hasStyle(const QString &style) const { return styles.contains(style); }
};

// A whole template table.
struct DialogTemplate
{
    int nId = 0;
    QString sCaption;
    QString sFontFace;
    int nFontSize = 8;         // points
    QSize sizeUnits;           // client area in dialog units
    QStringList styles;
    QList<DialogControlTemplate> controls;

    bool hasStyle(const QString &style) const { return styles.contains(style); }
    // The row with that id, or null.
    const DialogControlTemplate *control(int id) const;

    // Reads a template from its JSON text. On failure returns false and says why in *error.
    static bool fromJson(const QByteArray &json, DialogTemplate *out, QString *error);
    // Reads ":/dialogs/<id>.json". On failure returns false and says why in *error.
    static bool load(int id, DialogTemplate *out, QString *error = nullptr);

    static const QStringList &knownKinds();
    static const QStringList &knownControlStyles();
    static const QStringList &knownDialogStyles();
};

// The font of a template: its face (with stand-ins of similar metrics where the face is not
// installed) at its point size.
QFont DialogFont(const QString &face, int pointSize);
// Dialog base units of a font: average width of the 52 Latin letters (rounded) and the
// character height, in pixels.
QSize DialogBaseUnits(const QFont &font);
// Dialog units to pixels with those base units (rounded like the platform's MulDiv).
QRect MapDialogRect(const QRect &units, const QSize &baseUnits);
QSize MapDialogSize(const QSize &units, const QSize &baseUnits);
// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c);

// A modal dialog built from a template table. Derived dialogs pass their template id and add
// behaviour; controls are found by id.
class CTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CTemplateDialog(int nTemplateId, QWidget *parent = nullptr);
    ~CTemplateDialog() override;

    int templateId() const { return m_Template.nId; }
    const DialogTemplate &dialogTemplate() const { return m_Template; }
    // False when the template could not be read (the dialog is then empty).
    bool isTemplateValid() const { return m_bTemplateValid; }
    QString templateError() const { return m_sTemplateError; }

    // Base units of the dialog font and the mapping of dialog units to pixels.
    QSize baseUnits() const { return m_BaseUnits; }
    QRect mapDialogRect(const QRect &units) const { return MapDialogRect(units, m_BaseUnits); }

    // The control with that id, or null (also for -1).
    QWidget *control(int id) const;
    template <class T>
    T *controlAs(int id) const
    {
        return qobject_cast<T *>(control(id));
    }
    QLabel *label(int id) const;
    QLineEdit *edit(int id) const;              // single-line edit (also the edit field of a combo box)
    QPlainTextEdit *multiLineEdit(int id) const;
    QComboBox *comboBox(int id) const;
    QListWidget *listBox(int id) const;
    QAbstractButton *button(int id) const;      // every kind of button
    QPushButton *pushButton(int id) const;
    CBitmapButton *bitmapButton(int id) const;
    QCheckBox *checkBox(int id) const;
    QRadioButton *radioButton(int id) const;
    QGroupBox *groupBox(int id) const;
    QTableWidget *listView(int id) const;       // the placeholder, while it has not been replaced
    QAbstractItemView *itemView(int id) const;  // placeholder or the grid that replaced it
    // Ids of the controls that have one, in template order.
    QList<int> controlIds() const;
    // Every control built from the template (with and without id), in template order.
    QList<QWidget *> allControls() const { return m_AllControls; }
    // The template row a control was built from (also after it was replaced), or null.
    const DialogControlTemplate *controlTemplate(int id) const { return m_Template.control(id); }

    // The id a widget was registered under, -1 when none.
    static int controlId(const QWidget *w);

    // Puts `replacement` in the place of control `id`: same parent, geometry, visibility,
    // enabled state and tab position; the old widget is deleted. Returns the replacement, or
    // null (and leaves everything as it was) when there is no such control.
    QWidget *replaceControl(int id, QWidget *replacement);

    // Window text of a control: label, edit, combo box (its shown text), button, group box.
    QString controlText(int id) const;
    // Sets it; for a drop-down list without edit field, selects the entry with that text.
    void setControlText(int id, const QString &text);

    // The dialog's default push button (defpushbutton), or null.
    QPushButton *defaultButton() const;

protected:
    // Runs once, when the dialog is first shown (exec() or show()), before it appears: the
    // place for what needs the dialog's data, which a caller hands over after construction.
    virtual void OnInitDialog() {}
    // Whether OnInitDialog has run.
    bool IsInitDone() const { return m_bInitDone; }
    void showEvent(QShowEvent *event) override;

    DialogTemplate m_Template;

private:
    void buildControls();
    QWidget *createControl(const DialogControlTemplate &row, QButtonGroup *&radioGroup);
    void applyDialogStyles();
    void applyAccessibleNames();

    bool m_bInitDone = false;
    bool m_bTemplateValid = false;
    QString m_sTemplateError;
    QSize m_BaseUnits;
    QHash<int, QWidget *> m_Controls;
    QList<QWidget *> m_AllControls;
};
