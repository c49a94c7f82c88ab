/*
 * Collects table cells as strings and lays them out when printed, because a column's width depends
 * on its title and on the rows together. Columns have to be added before rows, since a row is cut
 * or filled to the columns known at that moment. Numbers reach the table as text, for which
 * formatFixed gives a spelling with fixed decimals.
 */
#include "TextTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace ovra {
namespace tool {

void TextTable::addColumn(const std::string& title, Align align) { columns_.push_back({title, align}); }

void TextTable::addRow(std::vector<std::string> cells) {
    cells.resize(columns_.size());
    rows_.push_back(std::move(cells));
}

void TextTable::print(std::ostream& out, std::size_t indent) const {
    std::vector<std::size_t> widths;
    for (const Column& column : columns_) widths.push_back(column.title.size());
    for (const auto& row : rows_) {
        // A row has no more cells than there are columns, because addRow resized it, so widths[i]
        // exists.
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    const auto printLine = [&](const std::vector<std::string>& cells) {
        std::string line(indent, ' ');
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // The width is the maximum over the column, so this subtraction cannot wrap below
            // zero: width 6 and cell "abc" give three blanks, put before the text when
            // right-aligned and after it otherwise.
            const std::string padding(widths[i] - cells[i].size(), ' ');
            if (i > 0) line += "  ";
            line += columns_[i].align == Align::Right ? padding + cells[i] : cells[i] + padding;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << '\n';
    };
    std::vector<std::string> titles;
    for (const Column& column : columns_) titles.push_back(column.title);
    printLine(titles);
    std::vector<std::string> rules;
    for (std::size_t width : widths) rules.push_back(std::string(width, '-'));
    printLine(rules);
    for (const auto& row : rows_) printLine(row);
}

std::string formatFixed(double value, int decimals) {
    // Non-finite values are spelled here because the C library may print them differently, such as
    // "-nan".
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    // A value that rounds to zero prints without a minus sign.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

}  // namespace tool
}  // namespace ovra
