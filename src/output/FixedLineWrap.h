#pragma once

#include <QMetaObject>
#include <QObject>

class QPlainTextEdit;

namespace vexmo {

// Makes a QPlainTextEdit break its lines at a fixed width, whatever the widget's own
// width. QPlainTextEdit wraps only at its viewport's width and sets that width again on
// every resize, font or mode change, so this object puts the fixed width back each
// time the layout is redone. It is a child of the box and lasts as long as the box,
// so later listings loaded into the box break at the same width.
class FixedLineWrap : public QObject
{
    Q_OBJECT

public:
    // From now on the lines of `box` break at `lineWidth` logical pixels: the width the
    // text itself may take, between the document's margins. Replaces an earlier width.
    static void apply(QPlainTextEdit& box, int lineWidth);

    // The width set by apply, or 0 while the box wraps at its own width.
    static int lineWidthOf(const QPlainTextEdit& box);

private:
    explicit FixedLineWrap(QPlainTextEdit& box);
    void connectLayout();
    void enforce();

    QPlainTextEdit& m_box;
    int m_lineWidth = 0;
    QMetaObject::Connection m_layoutConnection;
    QObject* m_connectedLayout = nullptr;
};

} // namespace vexmo
