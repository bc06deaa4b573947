#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QScrollArea>
#include <QString>

class QLabel;
class QVBoxLayout;

namespace vexmo {

class Figure;
struct GeneratedDesign;

// The design's pictures beside its listing: the same figures the design report draws
// (the heat map of positions, the carry-over of balanced orders, the square's coloured
// grid, the group sizes), each fitted to the view's width with its caption under it.
// They are drawn when the view is shown and again when its width changes; a view with no
// design, or one whose pictures cannot be drawn, says so in words.
class PictureView : public QScrollArea
{
    Q_OBJECT

public:
    // One figure as shown: the image at `scale` pixels per point of the figure.
    struct Picture
    {
        std::shared_ptr<const Figure> figure;
        QImage image;
        double scale = 1.0;
        QString caption;
    };

    explicit PictureView(QWidget* parent = nullptr);
    ~PictureView() override;

    // Null: no pictures, and the words that say why.
    void setDesign(std::shared_ptr<const GeneratedDesign> design);
    // What is shown now; empty until the view has been shown with a design.
    const std::vector<Picture>& pictures() const { return m_pictures; }
    // The words shown instead of pictures; empty while pictures are shown.
    QString fallbackText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void drawPictures();
    void showFallback(const QString& text);
    void clearContent();

    std::shared_ptr<const GeneratedDesign> m_design;
    std::vector<Picture> m_pictures;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_fallback = nullptr;
    // The width the pictures were fitted to; -1 when they are to be drawn again.
    int m_drawnWidth = -1;
};

} // namespace vexmo
