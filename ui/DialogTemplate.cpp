/*
 * Turns a dialog description stored as JSON into a window with live child widgets.
 * DialogTemplate::load reads and checks the resource, the CTemplateDialog constructor passes the
 * result on to buildControls, and createControl makes the widget for each row, placed by dialog
 * units that scale with the dialog font. Two containers tie widgets to rows: m_Controls finds a
 * widget by id, m_AllControls keeps the template order, and replaceControl updates both.
 * OnInitDialog runs at the first show, when the controls already exist. The text functions look a
 * control up by id; an unknown id gives an empty text or has no effect.
 */
#include "ui/DialogTemplate.h"

#include "ui/Accessibility.h"

#include "ui/BitmapButton.h"
#include "ui/Icons.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableWidget>

#include <cstdlib>

namespace {

// Keys of the dynamic properties that buildControls puts on each widget. controlId reads the id
// back from the widget, and replaceControl hands both values on to the new one.
const char *const kIdProperty = "tivorControlId";
const char *const kKindProperty = "tivorControlKind";

// Reads [x, y, width, height] in dialog units. Anything that is not an array counts as an empty
// one and fails the size check. A negative position or a zero size is accepted, a negative size is
// not; on failure *out stays as it was.
bool readRect(const QJsonValue &v, QRect *out)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        return false;
    for (const QJsonValue &x : a)
        if (!x.isDouble())
            return false;
    const int w = a.at(2).toInt(), h = a.at(3).toInt();
    if (w < 0 || h < 0)
        return false;
    *out = QRect(a.at(0).toInt(), a.at(1).toInt(), w, h);
    return true;
}

// Copies a list of style names after checking each against the known ones. A missing list is fine
// and means no styles. An entry that is not a string reads as an empty name, which no list of
// known styles contains, so it is refused too.
bool readStyles(const QJsonValue &v, const QStringList &known, QStringList *out, QString *bad)
{
    out->clear();
    if (v.isUndefined())
        return true;
    if (!v.isArray())
        return false;
    for (const QJsonValue &s : v.toArray()) {
        const QString style = s.toString();
        if (!known.contains(style)) {
            *bad = style;
            return false;
        }
        out->append(style);
    }
    return true;
}

// Stand-ins for the classic dialog faces: same or similar metrics where installed.
QStringList fontStandIns(const QString &face)
{
    // Face names are compared in lower case, so the spelling in a template may use capitals
    // freely.
    const QString f = face.toLower();
    if (f == QLatin1String("ms sans serif") || f == QLatin1String("ms shell dlg")
        || f == QLatin1String("ms shell dlg 2") || f == QLatin1String("tahoma")) {
        return {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                QStringLiteral("Nimbus Sans"), QStringLiteral("Nimbus Sans L"), QStringLiteral("Helvetica"),
                QStringLiteral("DejaVu Sans")};
    }
    return {};
}

// A static text of a template. Template rectangles were sized for the classic dialog face;
// a stand-in face can be a pixel or two wider, and word wrapping would then push the last
// word of a one-line label (often the " *" of a mandatory field) onto a line that is cut off.
// Labels of one line, and labels whose lines are broken by "\n" as written, therefore draw
// their lines unwrapped, all at the dialog's font size; a line a little too wide for its
// rectangle closes up its letters instead of shrinking. Text after a tab starts in a common
// column, so that values after "Version:", "DB:" and "Datum:" line up. A label with a buddy
// shows its mnemonic underlined.
class CTemplateLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QRect r = contentsRect();
        const QString shown = text();
        const QStringList lines = shown.split(QLatin1Char('\n'));
        QFont f = font();
        // A longer one-line text in a taller rectangle is meant to wrap and keeps wrapping.
        if (lines.size() == 1 && !shown.contains(QLatin1Char('\t'))
            && QFontMetrics(f).lineSpacing() * 2 <= r.height()) {
            // With a line spacing of 14, a rectangle 28 or more high has room for two lines and
            // goes to QLabel; one 27 high is drawn below, unwrapped.
            QLabel::paintEvent(event);
            return;
        }
        const bool mnemonic = buddy() != nullptr;
        // With a buddy the "&" is drawn as an underline and takes no room, so it must not be
        // measured. Without a buddy it is drawn as a character and counts.
        auto measured = [mnemonic](QString part) {
            if (mnemonic)
                part.remove(QLatin1Char('&'));
            return part;
        };
        // The column is the widest text before a first tab plus two average characters. With "DB:"
        // 20 wide, "Version:" 45 and an average of 6, the values start at 45 + 12 = 57. It is 0
        // when no line has text before a tab.
        auto tabColumn = [&](const QFont &font) {
            const QFontMetricsF fm(font);
            qreal before = 0;
            for (const QString &line : lines)
                if (line.contains(QLatin1Char('\t')))
                    before = qMax(before, fm.horizontalAdvance(measured(line.section(QLatin1Char('\t'), 0, 0))));
            return before > 0 ? before + 2 * fm.averageCharWidth() : 0.0;
        };
        // Must measure a line just as the drawing loop paints it: only the first tab leads to the
        // column, and further tabs count as spaces.
        auto lineWidth = [&](const QFont &font, const QString &line, qreal tab) {
            const QFontMetricsF fm(font);
            if (!line.contains(QLatin1Char('\t')))
                return fm.horizontalAdvance(measured(line));
            return tab + fm.horizontalAdvance(measured(line.section(QLatin1Char('\t'), 1)).replace(QLatin1Char('\t'), QLatin1Char(' ')));
        };
        // The column is worked out again for each font tried, because closer letters also narrow
        // the text in front of the tab.
        auto widest = [&](const QFont &font) {
            const qreal tab = tabColumn(font);
            qreal w = 0;
            for (const QString &line : lines)
                w = qMax(w, lineWidth(font, line, tab));
            return w;
        };
        qreal spacing = 0;
        // Takes a tenth of a pixel from each letter gap until the widest line fits with one pixel
        // to spare, or until the gaps have lost about 0.6. A line of 20 letters can so give up
        // some 12 pixels. The bound ends the loop for text that cannot fit; such a line is then
        // drawn at its remaining width.
        while (widest(f) > r.width() - 1 && spacing > -0.6) {
            spacing -= 0.1;
            f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        }
        QPainter p(this);
        p.setFont(f);
        // The pen is chosen here because this path bypasses QLabel, which would otherwise grey the
        // text of a disabled label.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        const QFontMetricsF fm(f);
        const qreal tab = tabColumn(f);
        // Goes together with the measuring above: the flag that turns "&" into an underline is set
        // exactly when "&" was left out of the width.
        const int flags = Qt::TextSingleLine | (mnemonic ? Qt::TextShowMnemonic : 0);
        const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
        // Lines start at the top of the rectangle, which agrees with the top alignment
        // createControl gives these labels.
        qreal y = r.top();
        for (const QString &line : lines) {
            const qreal w = lineWidth(f, line, tab);
            qreal x = r.left();
            if (h & Qt::AlignRight)
                x = r.right() + 1 - w;
            else if (h & Qt::AlignHCenter)
                x = r.left() + (r.width() - w) / 2;
            if (line.contains(QLatin1Char('\t'))) {
                p.drawText(QRectF(x, y, tab, fm.height()), flags | Qt::AlignLeft, line.section(QLatin1Char('\t'), 0, 0));
                // The second part starts at the common column, however short the first part is.
                // Its box is one pixel wider than measured, so rounding does not clip the last
                // letter.
                p.drawText(QRectF(x + tab, y, qMax<qreal>(0, w - tab) + 1, fm.height()), flags | Qt::AlignLeft,
                           line.section(QLatin1Char('\t'), 1).replace(QLatin1Char('\t'), QLatin1Char(' ')));
            } else {
                p.drawText(QRectF(x, y, w + 1, fm.height()), flags | Qt::AlignLeft, line);
            }
            y += fm.lineSpacing();
        }
    }
};

} // namespace

// --- template table ------------------------------------------------------------------------

const DialogControlTemplate *DialogTemplate::control(int id) const
{
    // The id -1 marks a control without an id of its own. Several rows may carry it, so it cannot
    // name one of them and is never found. A pointer returned below leads into the controls list
    // and is good only while that list is unchanged.
    if (id == -1)
        return nullptr;
    for (const DialogControlTemplate &c : controls)
        if (c.nId == id)
            return &c;
    return nullptr;
}

// The kinds fromJson accepts. Each needs a branch in createControl: a kind listed here without one
// would load, but buildControls would skip its row, and the pairing by index in
// applyAccessibleNames would be off by one from there on.
const QStringList &DialogTemplate::knownKinds()
{
    static const QStringList kinds = {
        QStringLiteral("ltext"),      QStringLiteral("rtext"),         QStringLiteral("ctext"),
        QStringLiteral("edit"),       QStringLiteral("droplist"),      QStringLiteral("dropdown"),
        QStringLiteral("listbox"),    QStringLiteral("pushbutton"),    QStringLiteral("defpushbutton"),
        QStringLiteral("ownerdraw"),  QStringLiteral("groupbox"),      QStringLiteral("checkbox"),
        QStringLiteral("radiobutton"), QStringLiteral("icon"),         QStringLiteral("hline"),
        QStringLiteral("listview"),   QStringLiteral("browser")};
    return kinds;
}

// The control styles fromJson accepts; a name outside this list makes the whole template fail to
// load. A new style therefore has to be added here before a template can use it.
const QStringList &DialogTemplate::knownControlStyles()
{
    static const QStringList styles = {
        QStringLiteral("autohscroll"), QStringLiteral("autovscroll"), QStringLiteral("hscroll"),
        QStringLiteral("vscroll"),     QStringLiteral("multiline"),   QStringLiteral("wantreturn"),
        QStringLiteral("readonly"),    QStringLiteral("hidden"),      QStringLiteral("disabled"),
        QStringLiteral("group"),       QStringLiteral("notify"),      QStringLiteral("nointegralheight"),
        QStringLiteral("sort"),        QStringLiteral("report"),      QStringLiteral("singlesel"),
        QStringLiteral("showselalways"), QStringLiteral("gridlines"), QStringLiteral("sunken")};
    return styles;
}

// The same check for the styles of the dialog itself. applyDialogStyles turns some of these names
// into window flags and decides by "thickframe" whether the window can be resized.
const QStringList &DialogTemplate::knownDialogStyles()
{
    static const QStringList styles = {
        QStringLiteral("popup"),      QStringLiteral("visible"),     QStringLiteral("caption"),
        QStringLiteral("sysmenu"),    QStringLiteral("thickframe"),  QStringLiteral("modalframe"),
        QStringLiteral("minimizebox"), QStringLiteral("maximizebox")};
    return styles;
}

// Fills a local template and copies it to *out only after the last check, so a failed parse leaves
// *out untouched. The first problem found ends the parse and is the one reported.
bool DialogTemplate::fromJson(const QByteArray &json, DialogTemplate *out, QString *error)
{
    QString dummy;
    // The caller may pass no error string; the messages then go to the dummy, and the checks below
    // need no test for null.
    QString &err = error ? *error : dummy;
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull()) {
        err = QStringLiteral("JSON: %1 at offset %2").arg(pe.errorString()).arg(pe.offset);
        return false;
    }
    if (!doc.isObject()) {
        err = QStringLiteral("a template is a JSON object");
        return false;
    }
    const QJsonObject o = doc.object();
    DialogTemplate t;
    if (!o.value(QStringLiteral("id")).isDouble()) {
        err = QStringLiteral("\"id\" missing");
        return false;
    }
    t.nId = o.value(QStringLiteral("id")).toInt();
    t.sCaption = o.value(QStringLiteral("caption")).toString();
    const QJsonObject font = o.value(QStringLiteral("font")).toObject();
    t.sFontFace = font.value(QStringLiteral("face")).toString();
    // A missing or unreadable size becomes 0 and is refused by the check for a positive size just
    // below.
    t.nFontSize = font.value(QStringLiteral("size")).toInt(0);
    if (t.sFontFace.isEmpty() || t.nFontSize <= 0) {
        err = QStringLiteral("\"font\" needs a face and a positive size");
        return false;
    }
    const QJsonArray size = o.value(QStringLiteral("size")).toArray();
    // The default of -1 makes an entry that is no number fail in the same way as a negative one.
    if (size.size() != 2 || size.at(0).toInt(-1) <= 0 || size.at(1).toInt(-1) <= 0) {
        err = QStringLiteral("\"size\" needs a positive width and height");
        return false;
    }
    t.sizeUnits = QSize(size.at(0).toInt(), size.at(1).toInt());
    QString bad;
    if (!readStyles(o.value(QStringLiteral("styles")), knownDialogStyles(), &t.styles, &bad)) {
        err = QStringLiteral("unknown dialog style \"%1\"").arg(bad);
        return false;
    }
    const QJsonValue controls = o.value(QStringLiteral("controls"));
    if (!controls.isArray()) {
        err = QStringLiteral("\"controls\" missing");
        return false;
    }
    // Ids seen so far. They must be unique because the dialog keeps its widgets in a map by id,
    // where a second control with the same id would push out the first.
    QSet<int> ids;
    int index = 0;
    for (const QJsonValue &cv : controls.toArray()) {
        const QJsonObject c = cv.toObject();
        DialogControlTemplate row;
        // The position counts from 0 and is taken before any check of the row, so a message can
        // point to a row whose id is the very thing that is missing.
        const QString where = QStringLiteral("control %1: ").arg(index++);
        if (!c.value(QStringLiteral("id")).isDouble()) {
            err = where + QStringLiteral("\"id\" missing");
            return false;
        }
        row.nId = c.value(QStringLiteral("id")).toInt();
        // The id 0 is allowed, and -1 may occur any number of times; it skips the check for
        // duplicates below.
        if (row.nId != -1 && row.nId < 0) {
            err = where + QStringLiteral("negative id");
            return false;
        }
        if (row.nId != -1) {
            if (ids.contains(row.nId)) {
                err = where + QStringLiteral("id %1 used twice").arg(row.nId);
                return false;
            }
            ids.insert(row.nId);
        }
        row.sKind = c.value(QStringLiteral("kind")).toString();
        if (!knownKinds().contains(row.sKind)) {
            err = where + QStringLiteral("unknown kind \"%1\"").arg(row.sKind);
            return false;
        }
        row.sText = c.value(QStringLiteral("text")).toString();
        if (!readRect(c.value(QStringLiteral("rect")), &row.rcUnits)) {
            err = where + QStringLiteral("\"rect\" needs x, y, width, height");
            return false;
        }
        if (!readStyles(c.value(QStringLiteral("styles")), knownControlStyles(), &row.styles, &bad)) {
            err = where + QStringLiteral("unknown style \"%1\"").arg(bad);
            return false;
        }
        // The defaults carry meaning. A limit or drop width of 0 sets nothing. A label of -1 lets
        // applyAccessibleNames take a preceding static, a positive one names the static, and 0
        // turns labelling by a static off. A describedBy of 0 means no description.
        row.nLimit = c.value(QStringLiteral("limit")).toInt(0);
        row.nDropWidth = c.value(QStringLiteral("dropWidth")).toInt(0);
        row.nLabelId = c.value(QStringLiteral("label")).toInt(-1);
        row.sName = c.value(QStringLiteral("name")).toString();
        row.nDescribedBy = c.value(QStringLiteral("describedBy")).toInt(0);
        if (row.nLimit < 0 || row.nDropWidth < 0) {
            err = where + QStringLiteral("negative limit or drop width");
            return false;
        }
        t.controls.append(row);
    }
    // A named label or description must be a static of the same template.
    for (const DialogControlTemplate &row : std::as_const(t.controls)) {
        // Runs after the whole table is read, so a control may refer to a static that stands later
        // in the template. Values of 0 and below are no references and are passed over.
        for (const int ref : {row.nLabelId, row.nDescribedBy}) {
            if (ref <= 0)
                continue;
            const DialogControlTemplate *target = t.control(ref);
            // The three static kinds, "ltext", "rtext" and "ctext", are the only known kinds that
            // end in "text".
            if (!target || !target->sKind.endsWith(QLatin1String("text"))) {
                err = QStringLiteral("control %1: \"label\" or \"describedBy\" %2 is no static").arg(row.nId).arg(ref);
                return false;
            }
        }
    }
    *out = t;
    return true;
}

// Reads the template from the program's resources: id 7 comes from ":/dialogs/7.json". Errors from
// fromJson are passed on with the id in front, so that the message tells which template is meant.
bool DialogTemplate::load(int id, DialogTemplate *out, QString *error)
{
    QFile f(QStringLiteral(":/dialogs/%1.json").arg(id));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("dialog template %1 not found").arg(id);
        return false;
    }
    QString err;
    if (!fromJson(f.readAll(), out, &err)) {
        if (error)
            *error = QStringLiteral("dialog template %1: %2").arg(id).arg(err);
        return false;
    }
    // The id in the file has to agree with the file's name. At this point fromJson has already
    // filled *out, so after a false result a caller must not use it; the CTemplateDialog
    // constructor resets its copy.
    if (out->nId != id) {
        if (error)
            *error = QStringLiteral("dialog template %1 carries the id %2").arg(id).arg(out->nId);
        return false;
    }
    return true;
}

// --- dialog units --------------------------------------------------------------------------

QFont DialogFont(const QString &face, int pointSize)
{
    QFont font(face);
    QStringList families{face};
    families += fontStandIns(face);
    font.setFamilies(families);
    font.setPointSize(pointSize);
    return font;
}

// The units dialog rectangles are scaled by: the average letter width and the height of the font.
// With 340 pixels for the 52 letters, 340 / 26 is 13 and (13 + 1) / 2 is 7, the rounded value of
// 6.54. Neither unit falls below 1, so a font without usable metrics does not shrink all controls
// to nothing.
QSize DialogBaseUnits(const QFont &font)
{
    const QFontMetrics fm(font);
    const int letters =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average over 52 letters, rounded to whole pixels.
    const int cx = (letters / 26 + 1) / 2;
    return QSize(qMax(1, cx), qMax(1, fm.height()));
}

// Computes a * b / c rounded to the nearest whole number, with halves going away from zero.
// MulDiv(5, 6, 4) is 7.5 and gives (30 + 2) / 4 = 8; MulDiv(-5, 6, 4) gives -8. A divisor of 0
// gives -1.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in 64 bits, since two int values can multiply to more than an int
    // holds.
    const long long p = static_cast<long long>(a) * b;
    // Widened before the sign is turned, because the smallest int has no positive counterpart
    // among the ints.
    const long long d = c < 0 ? -static_cast<long long>(c) : c;
    const bool negative = (p < 0) != (c < 0);
    // Division works on the absolute values, as adding half the divisor rounds correctly only for
    // positive numbers; the sign is put back afterwards.
    const long long q = (std::llabs(p) + d / 2) / d;
    return static_cast<int>(negative ? -q : q);
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// As each value is rounded by itself, edges can differ from a mapping of the edges: with base
// width 6, x 1 and width 1 become 2 and 2, so the control ends at 4, while 2 units alone map to 3.
QRect MapDialogRect(const QRect &units, const QSize &baseUnits)
{
    // Position and size are mapped one by one, as the dialog manager creates controls.
    return QRect(MulDiv(units.x(), baseUnits.width(), 4), MulDiv(units.y(), baseUnits.height(), 8),
                 MulDiv(units.width(), baseUnits.width(), 4), MulDiv(units.height(), baseUnits.height(), 8));
}

// The same scaling for a size without a position: 200 by 100 units with base units of 7 by 16
// become 350 by 200 pixels.
QSize MapDialogSize(const QSize &units, const QSize &baseUnits)
{
    return QSize(MulDiv(units.width(), baseUnits.width(), 4), MulDiv(units.height(), baseUnits.height(), 8));
}

// --- the dialog ----------------------------------------------------------------------------

CTemplateDialog::CTemplateDialog(int nTemplateId, QWidget *parent) : QDialog(parent)
{
    m_bTemplateValid = DialogTemplate::load(nTemplateId, &m_Template, &m_sTemplateError);
    if (!m_bTemplateValid) {
        // The message is passed as an argument and not as the format, so a percent sign in it is
        // printed as it stands.
        qWarning("%s", qPrintable(m_sTemplateError));
        // load may have filled m_Template before it noticed a wrong id, so it is emptied here and
        // keeps only the id asked for. The dialog then has no controls, and its base units come
        // from the widget's own font so that they are still valid numbers.
        m_Template = DialogTemplate();
        m_Template.nId = nTemplateId;
        m_BaseUnits = DialogBaseUnits(font());
        return;
    }
    buildControls();
}

CTemplateDialog::~CTemplateDialog() = default;

void CTemplateDialog::showEvent(QShowEvent *event)
{
    if (!m_bInitDone) {
        // Set before the call, so that a further show event arriving while OnInitDialog runs does
        // not start it again. OnInitDialog also runs when the template failed to load, and lookups
        // by id then return null.
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CTemplateDialog::buildControls()
{
    const QFont font = DialogFont(m_Template.sFontFace, m_Template.nFontSize);
    // The font comes before the controls: they inherit it as children, and createControl measures
    // text with font() to size lists and rows.
    setFont(font);
    m_BaseUnits = DialogBaseUnits(font);
    setWindowTitle(m_Template.sCaption);

    // The radio group still open. createControl receives it by reference and opens or closes it as
    // the rows go by, so the rows must be handled in template order.
    QButtonGroup *radioGroup = nullptr;
    for (const DialogControlTemplate &row : m_Template.controls) {
        QWidget *w = createControl(row, radioGroup);
        if (!w)
            continue;
        // Controls with the id -1 get the properties as well, but they are not entered in
        // m_Controls and so cannot be found by id.
        w->setProperty(kIdProperty, row.nId);
        w->setProperty(kKindProperty, row.sKind);
        if (row.nId != -1) {
            w->setObjectName(QStringLiteral("c%1").arg(row.nId));
            m_Controls.insert(row.nId, w);
        }
        if (row.hasStyle(QStringLiteral("disabled")))
            w->setEnabled(false);
        if (row.hasStyle(QStringLiteral("hidden")))
            w->hide();
        // Appended in template order; applyAccessibleNames matches this list with the rows by
        // index.
        m_AllControls.append(w);
    }
    // Group boxes are frames behind the controls they enclose.
    for (QWidget *w : std::as_const(m_AllControls))
        if (qobject_cast<QGroupBox *>(w))
            w->lower();
    applyDialogStyles();
    // Needs all controls in place, since a row may name a static that is created after it.
    applyAccessibleNames();
    EnableLeavingListsByKeyboard(this);
}

// Every control that takes the focus gets an accessible name: the text of the static that
// labels it (the static just before it in the tab order, which is the template order, or the
// one the template names), or the template's name for it; buttons, check boxes and radio
// buttons carry their own text. The labelling static becomes the control's buddy.
void CTemplateDialog::applyAccessibleNames()
{
    InstallComboBoxAccessibility(); // a combo box is named by its label, its text is its value
    static const QStringList kLabelled = {QStringLiteral("edit"), QStringLiteral("droplist"),
                                          QStringLiteral("dropdown"), QStringLiteral("listbox"),
                                          QStringLiteral("listview"), QStringLiteral("browser")};
    QLabel *pending = nullptr; // the last static before the current control, not yet used
    for (int i = 0; i < m_Template.controls.size() && i < m_AllControls.size(); ++i) {
        const DialogControlTemplate &row = m_Template.controls.at(i);
        QWidget *w = m_AllControls.at(i);
        if (row.sKind.endsWith(QLatin1String("text"))) {
            // A later static replaces an unused earlier one. Buttons and other kinds in between
            // leave it waiting, so in the order static, push button, edit field the static still
            // labels the edit field.
            pending = qobject_cast<QLabel *>(w);
            continue;
        }
        QLabel *labelledBy = nullptr;
        // A label named by the template works for a control of any kind; the automatic choice
        // below is limited to the kinds in kLabelled.
        if (row.nLabelId > 0)
            labelledBy = label(row.nLabelId);
        else if (row.nLabelId < 0 && kLabelled.contains(row.sKind))
            labelledBy = pending;
        if (labelledBy) {
            LabelControl(labelledBy, w);
            // A static is used up by the first control it labels. Of two edit fields after one
            // static, only the first takes its name from it; the second needs a label or a name in
            // the template.
            if (labelledBy == pending)
                pending = nullptr;
        } else if (!row.sName.isEmpty()) {
            w->setAccessibleName(row.sName);
        } else if (row.sKind == QLatin1String("listview")) {
            w->setAccessibleName(QString()); // "List1" is no name
        }
        if (row.nDescribedBy > 0)
            if (QLabel *hint = label(row.nDescribedBy))
                w->setAccessibleDescription(SpokenLabelText(hint->text()));
    }
}

// Makes the child widget for one row and places it, or returns null for a kind without a branch.
// The id, the hidden and disabled styles and the entry in the containers are left to
// buildControls. radioGroup is both input and output: it carries the open group from one row to
// the next.
QWidget *CTemplateDialog::createControl(const DialogControlTemplate &row, QButtonGroup *&radioGroup)
{
    const QString &k = row.sKind;
    const QRect rc = mapDialogRect(row.rcUnits);
    QWidget *w = nullptr;

    // Any other control with the "group" style ends the radio group, and the next radio button
    // opens a new one. A radio button with that style is handled in its own branch, which starts a
    // group with it.
    if (row.hasStyle(QStringLiteral("group")) && k != QLatin1String("radiobutton"))
        radioGroup = nullptr;

    if (k == QLatin1String("ltext") || k == QLatin1String("rtext") || k == QLatin1String("ctext")) {
        auto *l = new CTemplateLabel(this);
        // Without this, QLabel would guess the format and could read template text with angle
        // brackets as rich text.
        l->setTextFormat(Qt::PlainText);
        l->setText(row.sText);
        // Takes effect in painting only where CTemplateLabel::paintEvent leaves the text to
        // QLabel.
        l->setWordWrap(true);
        Qt::Alignment h = Qt::AlignLeft;
        if (k == QLatin1String("rtext"))
            h = Qt::AlignRight;
        else if (k == QLatin1String("ctext"))
            h = Qt::AlignHCenter;
        l->setAlignment(h | Qt::AlignTop);
        w = l;
    } else if (k == QLatin1String("edit")) {
        if (row.hasStyle(QStringLiteral("multiline"))) {
            auto *e = new QPlainTextEdit(this);
            // Either horizontal style keeps long lines unwrapped, but only "hscroll" also allows a
            // scroll bar; with "autohscroll" alone the text moves with the cursor.
            const bool noWrap = row.hasStyle(QStringLiteral("autohscroll")) || row.hasStyle(QStringLiteral("hscroll"));
            e->setLineWrapMode(noWrap ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            e->setHorizontalScrollBarPolicy(row.hasStyle(QStringLiteral("hscroll")) ? Qt::ScrollBarAsNeeded
                                                                                    : Qt::ScrollBarAlwaysOff);
            e->setVerticalScrollBarPolicy(row.hasStyle(QStringLiteral("vscroll")) ? Qt::ScrollBarAsNeeded
                                                                                  : Qt::ScrollBarAlwaysOff);
            // Tab moves on to the next control, as in the single-line fields, instead of entering
            // a tab character.
            e->setTabChangesFocus(true);
            e->setReadOnly(row.hasStyle(QStringLiteral("readonly")));
            e->setPlainText(row.sText);
            w = e;
        } else {
            auto *e = new QLineEdit(this);
            // The limit is set ahead of the text, so it also cuts a template text that is too
            // long.
            if (row.nLimit > 0)
                e->setMaxLength(row.nLimit);
            e->setReadOnly(row.hasStyle(QStringLiteral("readonly")));
            e->setText(row.sText);
            w = e;
        }
    } else if (k == QLatin1String("droplist") || k == QLatin1String("dropdown")) {
        auto *c = new QComboBox(this);
        if (k == QLatin1String("dropdown")) {
            // Comes first, because a combo box has no line edit until it is editable, and the
            // completer and the limit below both belong to that line edit.
            c->setEditable(true);
            // The edit field takes what is typed; the list only offers suggestions.
            c->setInsertPolicy(QComboBox::NoInsert);
            c->setCompleter(nullptr);
            if (row.nLimit > 0)
                c->lineEdit()->setMaxLength(row.nLimit);
        }
        if (row.nDropWidth > 0)
            c->view()->setMinimumWidth(row.nDropWidth);
        // The template height includes the open list: the closed box takes what it needs and
        // the rest decides how many entries the open list shows.
        const int closed = qMin(c->sizeHint().height(), rc.height());
        const int itemHeight = QFontMetrics(font()).height() + 2;
        // For a rectangle 100 high, a closed box of 24 and entries of 18, the remaining 76 give 4
        // visible entries. A rectangle no higher than the closed box still shows one.
        c->setMaxVisibleItems(qMax(1, (rc.height() - closed) / itemHeight));
        c->setGeometry(rc.x(), rc.y(), rc.width(), closed);
        w = c;
    } else if (k == QLatin1String("listbox")) {
        auto *l = new QListWidget(this);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setSortingEnabled(row.hasStyle(QStringLiteral("sort")));
        l->setHorizontalScrollBarPolicy(row.hasStyle(QStringLiteral("hscroll")) ? Qt::ScrollBarAsNeeded
                                                                                : Qt::ScrollBarAlwaysOff);
        KeepSelectionVisibleWhenInactive(l);
        w = l;
    } else if (k == QLatin1String("pushbutton") || k == QLatin1String("defpushbutton")) {
        auto *b = new QPushButton(row.sText, this);
        if (k == QLatin1String("defpushbutton"))
            b->setDefault(true);
        w = b;
    } else if (k == QLatin1String("ownerdraw")) {
        auto *b = new CBitmapButton(this);
        // The text is the caption from which CBitmapButton::AutoLoad derives the image names. No
        // image is loaded here; until that happens the button paints as a plain tool button.
        b->setText(row.sText);
        w = b;
    } else if (k == QLatin1String("groupbox")) {
        w = new QGroupBox(row.sText, this);
    } else if (k == QLatin1String("checkbox")) {
        w = new QCheckBox(row.sText, this);
    } else if (k == QLatin1String("radiobutton")) {
        auto *r = new QRadioButton(row.sText, this);
        // A radio button opens a group when none is open or when it has the "group" style. With
        // the style on the first and third of four buttons, the first two exclude each other and
        // so do the last two. The dialog is the parent of the group and deletes it.
        if (!radioGroup || row.hasStyle(QStringLiteral("group"))) {
            radioGroup = new QButtonGroup(this);
            radioGroup->setExclusive(true);
        }
        // The group uses the control id as button id, so checkedId() gives the id of the chosen
        // control. For -1 Qt assigns a negative id of its own.
        radioGroup->addButton(r, row.nId);
        w = r;
    } else if (k == QLatin1String("icon")) {
        auto *l = new QLabel(this);
        l->setPixmap(ProgramIcon().pixmap(32, 32));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = l;
    } else if (k == QLatin1String("hline")) {
        auto *f = new QFrame(this);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(row.hasStyle(QStringLiteral("sunken")) ? QFrame::Sunken : QFrame::Plain);
        w = f;
    } else if (k == QLatin1String("listview")) {
        auto *t = new QTableWidget(this);
        // Only a first value: applyAccessibleNames clears it again when the template gives the
        // list neither a label nor a name.
        t->setAccessibleName(row.sText);
        t->verticalHeader()->hide();
        t->horizontalHeader()->setVisible(row.hasStyle(QStringLiteral("report")));
        t->horizontalHeader()->setHighlightSections(false);
        t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(row.hasStyle(QStringLiteral("singlesel")) ? QAbstractItemView::SingleSelection
                                                                     : QAbstractItemView::ExtendedSelection);
        t->setShowGrid(row.hasStyle(QStringLiteral("gridlines")));
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setWordWrap(false);
        // Rows as high as a line of text, as in a list view.
        t->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
        KeepSelectionVisibleWhenInactive(t);
        w = t;
    } else if (k == QLatin1String("browser")) {
        // An empty frame that holds the place in the layout; replaceControl can put another widget
        // there under the same id.
        auto *f = new QFrame(this);
        f->setFrameShape(QFrame::StyledPanel);
        f->setFrameShadow(QFrame::Sunken);
        w = f;
    }
    if (!w)
        return nullptr;
    // Combo boxes have already set their geometry with the closed height. The full rectangle would
    // stretch the box over the room meant for its open list.
    if (k != QLatin1String("droplist") && k != QLatin1String("dropdown"))
        w->setGeometry(rc);
    if (k == QLatin1String("checkbox") || k == QLatin1String("radiobutton")) {
        // As with labels: the stand-in face may be wider than the one the rectangle was made
        // for; a slightly smaller font keeps the whole caption visible.
        QFont f = w->font();
        // Qt reports -1 as the point size of a font that was set in pixels; 8 points then serve as
        // the starting size.
        const qreal original = f.pointSizeF() > 0 ? f.pointSizeF() : 8.0;
        qreal size = original;
        // Shrinks in quarter points until the caption fits or the size is down to four fifths.
        // From 8 points the limit is 6.4: the step at 6.5 is still above it, so 6.25 is the
        // smallest size reached.
        while (w->sizeHint().width() > rc.width() && size > original * 0.8) {
            size -= 0.25;
            f.setPointSizeF(size);
            w->setFont(f);
        }
    }
    return w;
}

// Builds the window flags from the styles alone. Qt::CustomizeWindowHint switches off the default
// title bar hints, so a dialog without "caption" or "sysmenu" does not get them from Qt. The
// template size is that of the area inside the window frame, which is also what resize and
// setFixedSize expect.
void CTemplateDialog::applyDialogStyles()
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (m_Template.hasStyle(QStringLiteral("caption")))
        flags |= Qt::WindowTitleHint;
    if (m_Template.hasStyle(QStringLiteral("sysmenu")))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_Template.hasStyle(QStringLiteral("minimizebox")))
        flags |= Qt::WindowMinimizeButtonHint;
    if (m_Template.hasStyle(QStringLiteral("maximizebox")))
        flags |= Qt::WindowMaximizeButtonHint;
    // Changing the flags hides a window that is already visible. This runs from the constructor,
    // before the first show, where that has no effect.
    setWindowFlags(flags);

    const QSize client = MapDialogSize(m_Template.sizeUnits, m_BaseUnits);
    if (m_Template.hasStyle(QStringLiteral("thickframe")))
        resize(client);
    else
        setFixedSize(client);
}

QWidget *CTemplateDialog::control(int id) const
{
    // Controls without an id are not in m_Controls, so -1 is answered without a search.
    if (id == -1)
        return nullptr;
    return m_Controls.value(id, nullptr);
}

QLabel *CTemplateDialog::label(int id) const { return controlAs<QLabel>(id); }

// Gives the line edit of a single-line field or of an editable combo box. A "droplist" has no line
// edit and yields null, and so does a multi-line field, which multiLineEdit returns.
QLineEdit *CTemplateDialog::edit(int id) const
{
    if (auto *e = controlAs<QLineEdit>(id))
        return e;
    if (auto *c = controlAs<QComboBox>(id))
        return c->lineEdit();
    return nullptr;
}

QPlainTextEdit *CTemplateDialog::multiLineEdit(int id) const { return controlAs<QPlainTextEdit>(id); }
QComboBox *CTemplateDialog::comboBox(int id) const { return controlAs<QComboBox>(id); }
QListWidget *CTemplateDialog::listBox(int id) const { return controlAs<QListWidget>(id); }
// Matches push buttons, bitmap buttons, check boxes and radio buttons alike, since all of them
// derive from QAbstractButton.
QAbstractButton *CTemplateDialog::button(int id) const { return controlAs<QAbstractButton>(id); }
QPushButton *CTemplateDialog::pushButton(int id) const { return controlAs<QPushButton>(id); }
CBitmapButton *CTemplateDialog::bitmapButton(int id) const { return controlAs<CBitmapButton>(id); }
QCheckBox *CTemplateDialog::checkBox(int id) const { return controlAs<QCheckBox>(id); }
QRadioButton *CTemplateDialog::radioButton(int id) const { return controlAs<QRadioButton>(id); }
QGroupBox *CTemplateDialog::groupBox(int id) const { return controlAs<QGroupBox>(id); }
QTableWidget *CTemplateDialog::listView(int id) const { return controlAs<QTableWidget>(id); }
// Serves list boxes and list views through their common base class.
QAbstractItemView *CTemplateDialog::itemView(int id) const { return controlAs<QAbstractItemView>(id); }

// Lists the ids in template order, which is also the order the controls were created in, and
// leaves out controls without an id.
QList<int> CTemplateDialog::controlIds() const
{
    QList<int> ids;
    for (const DialogControlTemplate &row : m_Template.controls)
        if (row.nId != -1 && m_Controls.contains(row.nId))
            ids.append(row.nId);
    return ids;
}

// Gives -1 for null, for a control without an id and for a widget that never got the property. The
// latter includes inner parts of a control, such as the line edit inside a combo box, which do not
// inherit it.
int CTemplateDialog::controlId(const QWidget *w)
{
    if (!w)
        return -1;
    const QVariant v = w->property(kIdProperty);
    return v.isValid() ? v.toInt() : -1;
}

// Puts another widget in the place of a control under the same id. The dialog takes over the
// replacement and deletes the old widget, so pointers to the old one must not be used afterwards.
// An unknown id or a null replacement gives null and changes nothing; a widget that already holds
// the place is returned as it is.
QWidget *CTemplateDialog::replaceControl(int id, QWidget *replacement)
{
    QWidget *old = control(id);
    if (!old || !replacement || old == replacement)
        return old == replacement ? replacement : nullptr;
    QWidget *parent = old->parentWidget();
    // Comes before the geometry, stacking and tab order, which relate to the new parent. Changing
    // the parent also hides the widget, which is why its visibility is set further down.
    replacement->setParent(parent);
    replacement->setGeometry(old->geometry());
    replacement->setEnabled(old->isEnabled());
    replacement->setProperty(kIdProperty, id);
    replacement->setProperty(kKindProperty, old->property(kKindProperty));
    if (replacement->objectName().isEmpty())
        replacement->setObjectName(old->objectName());
    // Stacking works only between widgets with the same parent. The replacement goes right after
    // the old widget in the tab order and moves up into its position once that is deleted.
    replacement->stackUnder(old);
    QWidget::setTabOrder(old, replacement);
    // The replacement speaks as the placeholder did and keeps its label.
    if (replacement->accessibleName().isEmpty())
        replacement->setAccessibleName(old->accessibleName());
    if (replacement->accessibleDescription().isEmpty())
        replacement->setAccessibleDescription(old->accessibleDescription());
    // The buddy is moved while the old widget still exists, because its label is found through it.
    if (QLabel *l = LabelOf(old))
        l->setBuddy(replacement);
    // Asks isHidden and not isVisible: before the dialog is shown, no child is visible, and the
    // replacement would otherwise stay hidden for good.
    replacement->setVisible(!old->isHidden());
    m_Controls.insert(id, replacement);
    // Keeps the position in the list, so the index still matches the row in the template.
    const int i = m_AllControls.indexOf(old);
    if (i >= 0)
        m_AllControls[i] = replacement;
    // Deleted last, since the steps above read its geometry, state, names and label.
    delete old;
    return replacement;
}

// Tries the widget types in turn; a null control fails every cast. An empty result can mean an
// empty text, an unknown id or a control without a text, such as a list. Button captions come back
// with their "&" for the mnemonic.
QString CTemplateDialog::controlText(int id) const
{
    QWidget *w = control(id);
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        return e->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    return QString();
}

void CTemplateDialog::setControlText(int id, const QString &text)
{
    QWidget *w = control(id);
    if (auto *l = qobject_cast<QLabel *>(w))
        SetLabelText(l, text);
    else if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        e->setPlainText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // An editable box takes any text. A fixed list can only select an entry that is already
        // there, so it must be filled first; without an exact match the index becomes -1 and
        // nothing is selected.
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentIndex(c->findText(text, Qt::MatchExactly));
    } else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        g->setTitle(text);
}

// Looks first for a button the template declares as default, even if another button has become the
// default since.
QPushButton *CTemplateDialog::defaultButton() const
{
    for (const DialogControlTemplate &row : m_Template.controls) {
        if (row.sKind != QLatin1String("defpushbutton"))
            continue;
        if (auto *b = qobject_cast<QPushButton *>(row.nId == -1 ? nullptr : control(row.nId)))
            return b;
    }
    // Reached when no such row leads to a push button by id. It finds the push button that is the
    // default at this moment, including one whose id is -1.
    for (QWidget *w : m_AllControls)
        if (auto *b = qobject_cast<QPushButton *>(w); b && b->isDefault())
            return b;
    return nullptr;
}
