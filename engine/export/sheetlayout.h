// Rows and columns of a spreadsheet derived from where boxes stand on prepared
// pages: boxes whose lefts lie within a tolerance of each other share a
// column, those whose tops do share a row, and each page's rows follow the
// rows of the pages before it.
#pragma once

#include <cstddef>
#include <vector>

struct TKSSheetBox {
    int Page = 0;  // pages are numbered in the order they are added, from 0
    int Left = 0, Top = 0, Right = 0, Bottom = 0;  // micrometres within the page
};

class TKSSheetLayout {
public:
    static constexpr int kDefaultTolerance = 529;  // two screen pixels

    explicit TKSSheetLayout(int tolerance = kDefaultTolerance) : tolerance_(tolerance) {}

    // Boxes of a page must come after those of earlier pages; returns its index.
    std::size_t Add(const TKSSheetBox& box);
    // Derives the grid from every box added so far.
    void Arrange();

    int Row(std::size_t box) const { return rows_[box]; }
    int Column(std::size_t box) const { return columns_[box]; }
    int RowCount() const { return static_cast<int>(rowHeights_.size()); }
    int ColumnCount() const { return static_cast<int>(columnWidths_.size()); }
    // Micrometres: the distance to the next row or column, or for the last one
    // (and the last row of a page) how far its boxes reach.
    int RowHeight(int row) const { return rowHeights_[static_cast<std::size_t>(row)]; }
    int ColumnWidth(int column) const { return columnWidths_[static_cast<std::size_t>(column)]; }

private:
    // Starts of the groups of values lying within the tolerance of a group's first value.
    std::vector<int> groups(std::vector<int> values) const;
    static int groupOf(const std::vector<int>& starts, int value);
    std::vector<int> extents(const std::vector<int>& starts, const std::vector<int>& groupOfBox,
                             const std::vector<int>& ends, const std::vector<std::size_t>& boxes) const;

    int tolerance_;
    std::vector<TKSSheetBox> boxes_;
    std::vector<int> rows_, columns_;
    std::vector<int> rowHeights_, columnWidths_;
};
