#include "table/TableLayout.h"

#include "HaughError.h"

#include <limits>

namespace {

// Positions are 32-bit; a product beyond that wraps rather than being
// undefined, and only draws outside the page.
int position(std::int64_t value)
{
    return static_cast<std::int32_t>(value);
}

std::int64_t truncateToInt64(Extended value)
{
    if (!(value >= -0x1p63L && value < 0x1p63L))
        throw EHaughError::invalidOperation();
    return static_cast<std::int64_t>(value);
}

// A reversed range has no cells and costs nothing, so only a count above
// the limit, or one that a 32-bit count cannot hold, is refused.
int checkedCount(std::int64_t count)
{
    if (count > MaxTableCount || count < std::numeric_limits<std::int32_t>::min())
        throw EHaughError::tableTooLarge();
    return static_cast<int>(count);
}

int divide(int dividend, int divisor)
{
    if (divisor == 0)
        throw EHaughError::divByZero();
    return dividend / divisor; // truncates toward zero
}

} // namespace

int TablePageLayout::ScaleX(std::int64_t a) const noexcept
{
    return position(a * PageWidth / 100000);
}

int TablePageLayout::ScaleY(std::int64_t a) const noexcept
{
    return position(a * PageHeight / 100000);
}

std::int64_t TablePageLayout::CellCount() const noexcept
{
    if (ColCount < 0 || RowCount < 0)
        return 0;
    return (std::int64_t(ColCount) + 1) * (std::int64_t(RowCount) + 1);
}

Extended WeightAt(const TableRange &range, int j)
{
    return j + range.WeightFrom;
}

Extended HeightAt(const TableRange &range, int i)
{
    const Extended step = i * 0.1L;
    return step + range.HeightFrom;
}

TablePageLayout LayOutTablePage(int PageWidth, int PageHeight, const TableRange &Range)
{
    TablePageLayout layout;
    layout.PageWidth = PageWidth;
    layout.PageHeight = PageHeight;

    const Extended weightSpan = Range.WeightTo - Range.WeightFrom;
    layout.ColCount = checkedCount(truncateToInt64(weightSpan));
    const Extended heightSpan = Range.HeightTo - Range.HeightFrom;
    const Extended heightSteps = heightSpan * 10;
    layout.RowCount = checkedCount(truncateToInt64(heightSteps));

    layout.ColWidth = layout.ScaleX(divide(90000, layout.ColCount)) - 1;
    layout.RowHeight = layout.ScaleY(divide(80000, layout.RowCount)) - 1;

    layout.FontHeight = layout.RowHeight;
    if (2 * std::int64_t(layout.RowHeight) > layout.ColWidth)
        layout.FontHeight = layout.ColWidth / 2;
    return layout;
}
