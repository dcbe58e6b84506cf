// TKSSheetLayout: grouping the boxes' lefts into columns over all pages and
// their tops into rows page by page.
#include "export/sheetlayout.h"

#include <algorithm>
#include <iterator>
#include <numeric>

std::size_t TKSSheetLayout::Add(const TKSSheetBox& box)
{
    boxes_.push_back(box);
    return boxes_.size() - 1;
}

std::vector<int> TKSSheetLayout::groups(std::vector<int> values) const
{
    std::sort(values.begin(), values.end());
    std::vector<int> starts;
    for (int value : values)
        if (starts.empty() || value - starts.back() > tolerance_)
            starts.push_back(value);
    return starts;
}

// Index of the last start at or below the value (values below the first start
// do not occur: every value was grouped).
int TKSSheetLayout::groupOf(const std::vector<int>& starts, int value)
{
    const auto it = std::upper_bound(starts.begin(), starts.end(), value);
    return static_cast<int>(std::max<std::ptrdiff_t>(0, std::distance(starts.begin(), it) - 1));
}

// Size of each group: up to the next group's start, the last one as far as
// its boxes reach (never below one micrometre).
std::vector<int> TKSSheetLayout::extents(const std::vector<int>& starts, const std::vector<int>& groupOfBox,
                                         const std::vector<int>& ends, const std::vector<std::size_t>& boxes) const
{
    std::vector<int> sizes(starts.size(), 1);
    for (std::size_t g = 0; g + 1 < starts.size(); ++g)
        sizes[g] = starts[g + 1] - starts[g];
    if (!starts.empty()) {
        const std::size_t last = starts.size() - 1;
        for (std::size_t box : boxes)
            if (groupOfBox[box] == static_cast<int>(last))
                sizes[last] = std::max(sizes[last], ends[box] - starts[last]);
    }
    return sizes;
}

void TKSSheetLayout::Arrange()
{
    const std::size_t n = boxes_.size();
    rows_.assign(n, 0);
    columns_.assign(n, 0);
    rowHeights_.clear();

    std::vector<int> lefts(n), rights(n), bottoms(n);
    for (std::size_t i = 0; i < n; ++i) {
        lefts[i] = boxes_[i].Left;
        rights[i] = boxes_[i].Right;
        bottoms[i] = boxes_[i].Bottom;
    }
    const std::vector<int> columnStarts = groups(lefts);
    for (std::size_t i = 0; i < n; ++i)
        columns_[i] = groupOf(columnStarts, lefts[i]);
    std::vector<std::size_t> all(n);
    std::iota(all.begin(), all.end(), std::size_t(0));
    columnWidths_ = extents(columnStarts, columns_, rights, all);

    // Rows page by page: boxes of one page are consecutive.
    std::vector<int> local(n, 0);  // row within its page
    for (std::size_t first = 0; first < n;) {
        std::size_t end = first;
        while (end < n && boxes_[end].Page == boxes_[first].Page)
            ++end;
        std::vector<std::size_t> page(end - first);
        std::iota(page.begin(), page.end(), first);
        std::vector<int> tops;
        for (std::size_t i : page)
            tops.push_back(boxes_[i].Top);
        const std::vector<int> rowStarts = groups(tops);
        for (std::size_t i : page)
            local[i] = groupOf(rowStarts, boxes_[i].Top);
        const std::vector<int> heights = extents(rowStarts, local, bottoms, page);
        const int firstRow = static_cast<int>(rowHeights_.size());
        for (std::size_t i : page)
            rows_[i] = firstRow + local[i];
        rowHeights_.insert(rowHeights_.end(), heights.begin(), heights.end());
        first = end;
    }
}
