#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "report/Figure.h"

namespace vexmo {

// One piece of a report, in reading order.
struct ReportBlock
{
    enum class Kind
    {
        Heading,
        Paragraph,
        Fields,  // name and value pairs
        List,    // one item a line
        Command, // a shell command line, as its (already quoted) words
        Figure,
    };

    Kind kind = Kind::Paragraph;
    std::string text;                                        // heading, paragraph, caption
    std::vector<std::pair<std::string, std::string>> fields; // fields
    std::vector<std::string> items;                          // list items, command words
    std::shared_ptr<const Figure> figure;
};

// A design report as data: the HTML and the PDF are two layouts of it.
class ReportDocument
{
public:
    explicit ReportDocument(std::string title) : m_title(std::move(title)) {}

    const std::string& title() const { return m_title; }
    const std::vector<ReportBlock>& blocks() const { return m_blocks; }

    void addHeading(std::string text);
    void addParagraph(std::string text);
    void addFields(std::vector<std::pair<std::string, std::string>> fields);
    void addList(std::vector<std::string> items);
    void addCommand(std::vector<std::string> words);
    void addFigure(std::shared_ptr<const Figure> figure, std::string caption);

private:
    std::string m_title;
    std::vector<ReportBlock> m_blocks;
};

} // namespace vexmo
