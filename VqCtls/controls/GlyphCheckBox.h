#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace vq {

// Which of the three picture sets of the yes/no controls: view mode, edit mode, changed.
enum class CheckPicture { Output, Input, Change };

// The pictures of the yes/no controls, drawn by the kit: a strip of two square glyphs side by
// side (unchecked, checked), glyphSize pixels each (24 for the large control, 15 for the one
// with its caption in the box).
QPixmap CheckPictureStrip(CheckPicture kind, int glyphSize);

// A check box that shows its state by a two-glyph picture strip, with an optional caption
// beside the glyph. Read-only, it refuses mouse and keyboard toggles but can still be set from
// code.
class GlyphCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit GlyphCheckBox(QWidget* parent = nullptr);
    void SetPictures(const QPixmap& strip);
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool b) { m_bReadOnly = b; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPixmap m_Unchecked, m_Checked;
    bool m_bReadOnly = false;
};

}  // namespace vq
