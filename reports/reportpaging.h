#pragma once

// How the report rows of a page form are spread over its tables. Every table of the form has
// `rows` rows, the first of them holding the column titles when `header` is set, and the tables
// of a page are filled in the order of their numbers (1, 2, ...): page p begins with report row
// (p - 1) x rowsPerPage(). An empty report still has one page.
struct ReportPaging
{
    int rows = 65;
    bool header = true;
    int tables = 1;

    // Report rows one table holds; at least 1, so a malformed paging still pages.
    int rowsPerTable() const;
    // Report rows one page holds.
    int rowsPerPage() const { return rowsPerTable() * tables; }
    // ceil(max(n, 1) / rowsPerPage()).
    int pageCount(int n) const;
    // The report row (from 0) that row `row` (from 1) of table `table` (from 1) shows on page
    // `page` (from 1); -1 for the header row. The caller compares the result with its row count.
    int rowIndex(int page, int table, int row) const;

    // The single table of the letter form: 65 rows, the first the titles, 64 report rows a page.
    static constexpr ReportPaging letter() { return ReportPaging{65, true, 1}; }
};
