#pragma once
// CBitmapButton: a button that shows one image per state instead of its text, like the small
// buttons beside the grids of the main form. The four images are normal, pressed, focused and
// disabled; the button takes the size of its images. Its caption stays as the text (for
// accessibility) and names the images (AutoLoad).

#include <QPixmap>
#include <QToolButton>

class CBitmapButton : public QToolButton
{
    Q_OBJECT
public:
    enum ImageState { Normal, Pressed, Focused, Disabled };

    explicit CBitmapButton(QWidget *parent = nullptr);

    // Loads the four images from resource paths. An empty or missing pressed, focused or
    // disabled image falls back to the normal one. False when the normal image is missing.
    bool LoadBitmaps(const QString &normal, const QString &pressed, const QString &focused,
                     const QString &disabled);
    // Loads the images named after the caption (ButtonImagePath) and sizes the button to them.
    bool AutoLoad();
    // Resizes the button to its normal image (keeps the top-left corner).
    void SizeToContent();

    bool hasImages() const { return !m_Images[Normal].isNull(); }
    QPixmap image(ImageState state) const { return m_Images[state]; }
    // The state whose image the button shows now: disabled, else pressed, else focused, else normal.
    ImageState currentState() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_Images[4];
};
