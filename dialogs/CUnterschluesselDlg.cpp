#include "dialogs/CUnterschluesselDlg.h"
#include "document/TextRules.h"

#include "document/Messages.h"
#include "document/SubKeyCatalogue.h"
#include "document/xml/Xml.h"
#include "ui/Accessibility.h"
#include "ui/ResourceIds.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <climits>

using namespace TextRules;

namespace {

// Control ids of the position rows: label and list of positions 1 to 10.
constexpr int kLabelIds[CUnterschluesselDlg::kMaxPositions] = {1052, 1054, 1056, 1058, 1060,
                                                               1062, 1064, 1066, 1068, 1070};
constexpr int kListIds[CUnterschluesselDlg::kMaxPositions] = {1051, 1055, 1057, 1059, 1061,
                                                              1063, 1065, 1067, 1069, 1071};

// Message: "Der Unterschlüssel <%s> ist ungültig."
constexpr int kMsgSubKeyInvalid = 1205;

// A line edit holds at most this many characters; a catalogue with absurd positions must not
// make the dialog pad the sub-key beyond it.
constexpr int kMaxEditLength = 32767;

const QString kAttrText = QStringLiteral("Text");
const QString kAttrCode = QStringLiteral("Code");
const QString kAttrPos = QStringLiteral("Pos");

// The character an option row puts at its position: the first character of its Code, or '0'
// when the row is missing or its Code is empty.
QChar OptionCharacter(const xml::Element &row)
{
    if (row.isNull())
        return QLatin1Char('0');
    const QString code = row.getAttribute(kAttrCode);
    return code.isEmpty() ? QLatin1Char('0') : code.at(0);
}

} // namespace

CUnterschluesselDlg::CUnterschluesselDlg(QWidget *parent)
    : CUnterschluesselDlg(QString(), QString(), QString(), parent)
{
}

CUnterschluesselDlg::CUnterschluesselDlg(const QString &parameter, const QString &labelText,
                                         const QString &subKey, QWidget *parent)
    : CTemplateDialog(IDD, parent), m_strParameter(parameter), m_strLabelText(labelText), m_strSubKey(subKey)
{
    if (QAbstractButton *ok = button(ids::IDOK))
        connect(ok, &QAbstractButton::clicked, this, &CUnterschluesselDlg::OnOK);
    if (QAbstractButton *cancel = button(ids::IDCANCEL))
        connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    if (QLineEdit *e = SubKeyEdit())
        connect(e, &QLineEdit::textChanged, this, &CUnterschluesselDlg::OnChangeSubKey);
    // activated: only the user's choice, not the selections the dialog makes itself.
    for (int p = 1; p <= kMaxPositions; ++p)
        if (QComboBox *list = PositionList(p))
            connect(list, &QComboBox::activated, this, &CUnterschluesselDlg::OnSelChangePosition);
}

QComboBox *CUnterschluesselDlg::PositionList(int position) const
{
    if (position < 1 || position > kMaxPositions)
        return nullptr;
    return comboBox(kListIds[position - 1]);
}

QLabel *CUnterschluesselDlg::PositionLabel(int position) const
{
    if (position < 1 || position > kMaxPositions)
        return nullptr;
    return label(kLabelIds[position - 1]);
}

QLineEdit *CUnterschluesselDlg::SubKeyEdit() const
{
    return edit(IDC_US_EDIT);
}

int CUnterschluesselDlg::DoModal()
{
    m_strParameter = m_strParameter.trimmed();
    if (m_strParameter.isEmpty())
        return ids::IDCANCEL;
    return exec() == QDialog::Accepted ? ids::IDOK : ids::IDCANCEL;
}

bool CUnterschluesselDlg::EditSubKey(const QString &parameter, const QString &labelText, QString *subKey,
                                     QWidget *parent)
{
    CUnterschluesselDlg dlg(parameter, labelText, subKey ? *subKey : QString(), parent);
    if (dlg.DoModal() != ids::IDOK)
        return false;
    if (subKey)
        *subKey = dlg.SubKey();
    return true;
}

void CUnterschluesselDlg::ShowXmlError(const QString &description)
{
    Messages().showError(description);
}

void CUnterschluesselDlg::OnInitDialog()
{
    m_strParameter = m_strParameter.trimmed();
    const QString labelText = m_strLabelText.trimmed();
    if (!labelText.isEmpty())
        setControlText(IDC_US_LABEL, labelText);

    // Positions: one list per position with options, one label per position with a label row.
    m_nPositionCount = 0;
    for (int p = 1; p <= kMaxPositions; ++p) {
        if (QComboBox *list = PositionList(p)) {
            const QSignalBlocker block(list);
            list->clear();
            list->hide();
        }
        if (QLabel *l = PositionLabel(p))
            l->hide();
    }
    try {
        const QList<xml::Element> rows = SubKeyRows(m_strParameter);
        for (const xml::Element &row : rows) {
            const QString text = row.getAttribute(kAttrText);
            const QString code = row.getAttribute(kAttrCode);
            const int pos = ReadDecimal(row.getAttribute(kAttrPos));
            m_nPositionCount = qMax(m_nPositionCount, pos);
            if (pos != 0) {
                // An option row: its wording goes into the list of its position.
                if (QComboBox *list = PositionList(pos)) {
                    const QSignalBlocker block(list);
                    list->addItem(text, pos);
                    list->setCurrentIndex(-1);
                    list->show();
                }
            } else if (QLabel *l = PositionLabel(ReadDecimal(code))) {
                // A label row: Code names the position it labels.
                ::SetLabelText(l, text);
                l->show();
            }
        }
    } catch (const xml::Error &e) {
        ShowXmlError(e.description());
    }
    m_nPositionCount = qMin(m_nPositionCount, kMaxEditLength);

    // The edit: the current value brought to the length of the sub-key.
    if (QLineEdit *e = SubKeyEdit()) {
        const QSignalBlocker block(e);
        e->setMaxLength(m_nPositionCount);
        e->setText(PaddedSubKey(m_strSubKey));
    }
    SynchroniseLists();
}

QString CUnterschluesselDlg::PaddedSubKey(const QString &text) const
{
    QString s = text.trimmed();
    if (s.size() < m_nPositionCount)
        s += QString(m_nPositionCount - s.size(), QLatin1Char('0'));
    s.truncate(m_nPositionCount);
    return s;
}

void CUnterschluesselDlg::SetSubKeyText(const QString &text)
{
    QLineEdit *e = SubKeyEdit();
    if (!e)
        return;
    if (e->text() == text)
        SynchroniseLists(); // setText would not report an unchanged text
    else
        e->setText(text);   // textChanged synchronises
}

void CUnterschluesselDlg::OnChangeSubKey()
{
    SynchroniseLists();
}

void CUnterschluesselDlg::SynchroniseLists()
{
    QLineEdit *e = SubKeyEdit();
    if (!e)
        return;
    try {
        // Fixed positions: for the parameters with built-in patterns a first character 0 or 1
        // leaves no choice for the later positions; they take their first option.
        if (HasBuiltInSubKeyRule(m_strParameter)) {
            const QString padded = PaddedSubKey(e->text());
            const bool bFixed = !padded.isEmpty() && (padded.at(0) == u'0' || padded.at(0) == u'1');
            if (bFixed) {
                QString fixed = padded;
                for (int p = 2; p <= m_nPositionCount; ++p) {
                    QComboBox *list = PositionList(p);
                    if (list && list->count() > 0) {
                        list->setEnabled(false);
                        list->setCurrentIndex(0);
                    }
                    const QList<xml::Element> options = SubKeyOptions(m_strParameter, p);
                    fixed[p - 1] = OptionCharacter(options.isEmpty() ? xml::Element() : options.first());
                }
                if (fixed != padded) {
                    e->setText(fixed); // synchronises again with the fixed text
                    return;
                }
            } else {
                for (int p = 2; p <= qMin(m_nPositionCount, int(kMaxPositions)); ++p)
                    if (QComboBox *list = PositionList(p); list && list->count() > 0)
                        list->setEnabled(true);
            }
        }

        // Every list shows the option whose code stands at its position, or nothing.
        const QString padded = PaddedSubKey(e->text());
        for (int p = 1; p <= qMin(m_nPositionCount, int(kMaxPositions)); ++p) {
            QComboBox *list = PositionList(p);
            if (!list || list->count() == 0)
                continue;
            int index = -1;
            const xml::Element row = FindSubKeyOption(m_strParameter, p, padded.at(p - 1));
            if (!row.isNull()) {
                const QString text = row.getAttribute(kAttrText);
                for (int i = 0; i < list->count(); ++i) {
                    if (list->itemText(i) == text) {
                        index = i;
                        break;
                    }
                }
            }
            list->setCurrentIndex(index);
        }
    } catch (const xml::Error &ex) {
        ShowXmlError(ex.description());
    }
}

void CUnterschluesselDlg::OnSelChangePosition(int index)
{
    auto *list = qobject_cast<QComboBox *>(sender());
    QLineEdit *e = SubKeyEdit();
    if (!list || !e || index < 0 || index >= list->count())
        return;
    const int position = list->itemData(index).toInt();
    try {
        // Items were appended in the order of the position's option rows.
        QChar code = QLatin1Char('0');
        const QList<xml::Element> options = SubKeyOptions(m_strParameter, position);
        if (options.size() > index)
            code = OptionCharacter(options.at(index));
        QString text = PaddedSubKey(e->text());
        if (position >= 1 && position <= text.size())
            text[position - 1] = code;
        SetSubKeyText(text);
    } catch (const xml::Error &ex) {
        ShowXmlError(ex.description());
    }
}

void CUnterschluesselDlg::OnOK()
{
    QLineEdit *e = SubKeyEdit();
    m_strSubKey = e ? e->text().trimmed() : QString();
    bool bValid = false;
    try {
        bValid = ValidateSubKey(m_strParameter, m_strSubKey);
    } catch (const xml::Error &ex) {
        ShowXmlError(ex.description());
        return;
    }
    if (bValid) {
        QDialog::accept();
        return;
    }
    if (e)
        e->setFocus();
    Messages().message(kMsgSubKeyInvalid, {m_strSubKey});
}
