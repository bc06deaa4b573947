#include "output/FixedLineWrap.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace vexmo {

namespace {

// QPlainTextEdit lays its lines out at the width its document layout holds, and only
// QPlainTextEdit itself may set that width (to its viewport's). Its setter is exported
// but private; an explicit template instantiation may name private members (the
// language exempts it from access checking), which reaches the setter without
// patching Qt or subclassing the box.
template <typename Tag, typename Tag::type Member> struct PrivateMember
{
    friend constexpr typename Tag::type privateMember(Tag) { return Member; }
};

struct SetTextWidth
{
    using type = void (QPlainTextDocumentLayout::*)(qreal);
    friend constexpr type privateMember(SetTextWidth);
};

struct TextWidth
{
    using type = qreal (QPlainTextDocumentLayout::*)() const;
    friend constexpr type privateMember(TextWidth);
};

template struct PrivateMember<SetTextWidth, &QPlainTextDocumentLayout::setTextWidth>;
template struct PrivateMember<TextWidth, &QPlainTextDocumentLayout::textWidth>;

QPlainTextDocumentLayout* plainLayoutOf(const QPlainTextEdit& box)
{
    return qobject_cast<QPlainTextDocumentLayout*>(box.document()->documentLayout());
}

} // namespace

FixedLineWrap::FixedLineWrap(QPlainTextEdit& box) : QObject(&box), m_box(box)
{
    setObjectName(QStringLiteral("FixedLineWrap"));
}

void FixedLineWrap::apply(QPlainTextEdit& box, int lineWidth)
{
    auto* wrap = box.findChild<FixedLineWrap*>(QString(), Qt::FindDirectChildrenOnly);
    if (!wrap)
        wrap = new FixedLineWrap(box);
    wrap->m_lineWidth = lineWidth;

    // A word longer than the line is broken too, so no line runs past the width.
    box.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    wrap->connectLayout();
    wrap->enforce();
    // Lets the box size its scroll bars for lines wider than its viewport.
    if (auto* layout = plainLayoutOf(box))
        emit layout->documentSizeChanged(layout->documentSize());
    box.viewport()->update();
}

int FixedLineWrap::lineWidthOf(const QPlainTextEdit& box)
{
    const auto* wrap = box.findChild<FixedLineWrap*>(QString(), Qt::FindDirectChildrenOnly);
    return wrap ? wrap->m_lineWidth : 0;
}

void FixedLineWrap::connectLayout()
{
    auto* layout = plainLayoutOf(m_box);
    if (layout == m_connectedLayout)
        return;
    disconnect(m_layoutConnection);
    m_connectedLayout = layout;
    if (layout) {
        // Every relayout of the box ends in this signal, right after the box has set its
        // own width, so the fixed width is back before anything is drawn.
        m_layoutConnection = connect(layout, &QAbstractTextDocumentLayout::update, this,
                                     &FixedLineWrap::enforce, Qt::DirectConnection);
    }
}

void FixedLineWrap::enforce()
{
    auto* layout = plainLayoutOf(m_box);
    if (!layout || m_lineWidth <= 0)
        return;
    if (layout != m_connectedLayout)
        connectLayout();
    // The box's layout gives its lines the text width less a document margin each side.
    const qreal textWidth = m_lineWidth + 2 * m_box.document()->documentMargin();
    if ((layout->*privateMember(TextWidth{}))() != textWidth)
        (layout->*privateMember(SetTextWidth{}))(textWidth);
}

} // namespace vexmo
