/*
 * Builds the report by appending one block per call, so call order is reading order. The braced
 * values follow the member order of ReportBlock; members a kind doesn't use stay empty.
 */
#include "report/ReportDocument.h"

namespace vexmo {

void ReportDocument::addHeading(std::string text)
{
    m_blocks.push_back({ReportBlock::Kind::Heading, std::move(text), {}, {}, {}});
}

void ReportDocument::addParagraph(std::string text)
{
    m_blocks.push_back({ReportBlock::Kind::Paragraph, std::move(text), {}, {}, {}});
}

void ReportDocument::addFields(std::vector<std::pair<std::string, std::string>> fields)
{
    m_blocks.push_back({ReportBlock::Kind::Fields, {}, std::move(fields), {}, {}});
}

void ReportDocument::addList(std::vector<std::string> items)
{
    m_blocks.push_back({ReportBlock::Kind::List, {}, {}, std::move(items), {}});
}

void ReportDocument::addCommand(std::vector<std::string> words)
{
    m_blocks.push_back({ReportBlock::Kind::Command, {}, {}, std::move(words), {}});
}

// The caption goes into the block's text, and the figure stays shared with whoever else holds it.
void ReportDocument::addFigure(std::shared_ptr<const Figure> figure, std::string caption)
{
    m_blocks.push_back({ReportBlock::Kind::Figure, std::move(caption), {}, {}, std::move(figure)});
}

} // namespace vexmo
