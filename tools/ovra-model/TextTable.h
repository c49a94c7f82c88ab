#pragma once
// A plain-text table with a header row, columns padded to their widest cell.
#include <iosfwd>
#include <string>
#include <vector>

namespace ovra {
namespace tool {

class TextTable {
public:
    enum class Align { Left, Right };

    // Adds a column; cells are aligned as given.
    void addColumn(const std::string& title, Align align = Align::Left);
    // Adds a row; missing cells are blank, extra cells are dropped.
    void addRow(std::vector<std::string> cells);
    bool empty() const { return rows_.empty(); }

    // Writes the header, a rule and the rows, each line indented by `indent` blanks.
    void print(std::ostream& out, std::size_t indent = 0) const;

private:
    struct Column {
        std::string title;
        Align align;
    };
    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> rows_;
};

// Formats a number with a fixed number of decimals ("-0.000" is written "0.000").
std::string formatFixed(double value, int decimals);

}  // namespace tool
}  // namespace ovra
