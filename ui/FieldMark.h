#pragma once
// CFieldMark: the fault mark of a form field (an edit box or a drop-down list). A red frame
// around the field and a red corner with a white "!", drawn over the field without taking its
// clicks; the field's description for screen readers carries the fault ("Fehler: ...") for as
// long as the mark stays, after its own description.

#include <QPointer>
#include <QWidget>

class CFieldMark : public QWidget
{
    Q_OBJECT
public:
    // Marks `field` with `message`, or changes the message of its mark.
    static void Set(QWidget *field, const QString &message);
    // Takes the mark off (nothing happens when the field has none).
    static void Clear(QWidget *field);
    // The field's mark, or null.
    static CFieldMark *Of(const QWidget *field);

    QString Message() const { return m_sMessage; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit CFieldMark(QWidget *field);
    void SetMessage(const QString &message);

    QPointer<QWidget> m_pField;
    QString m_sMessage;
    QString m_sOwnDescription; // the field's description before it was marked
};
