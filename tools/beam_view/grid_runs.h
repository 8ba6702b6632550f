// Runs of neighbouring grid points alike, row by row: how the picture draws a map of
// thousands of points as a few rectangles per row.
#pragma once

namespace tolix::beam_view {

// For a square grid of `count` x `count` points visited in steps of `step` along rows and
// columns, calls emit(row, first, last, category) for every run of visited points in a row
// that share a category, `last` being the last point visited in the run. Category 0 is
// nothing to draw and ends a run.
template <class CategoryOf, class Emit>
void for_each_run(int count, int step, CategoryOf category_of, Emit emit) {
    for (int row = 0; row < count; row += step) {
        int first = -1;
        int category = 0;
        int previous = 0;
        for (int column = 0; column < count; column += step) {
            const int c = category_of(row, column);
            if (first >= 0 && c != category) {
                emit(row, first, previous, category);
                first = -1;
            }
            if (first < 0 && c != 0) {
                first = column;
                category = c;
            }
            previous = column;
        }
        if (first >= 0) {
            emit(row, first, previous, category);
        }
    }
}

}  // namespace tolix::beam_view
