/*
 * Turns one traced ray into one line of comma-separated text in a buffer the caller owns. csv_line
 * decides which fields apply, and a cursor class appends them one after another, so each call
 * starts afresh. The order of the appends is the column order of csv_header, and the two must
 * change together.
 */
#include "tools/beam_view/ray_csv.h"

#include <charconv>
#include <cstdint>

#include "tools/kit/number_text.h"

namespace tolix::beam_view {

namespace {

class Line {
public:
    // One byte is held back from the number writers to leave room for the line break.
    explicit Line(char* out) : cursor_(out), end_(out + csv_line_bytes - 1) {}
    void field(double v) {
        separator();
        cursor_ = number_text::shortest(cursor_, end_, v);
    }
    void field(std::int64_t v) {
        separator();
        cursor_ = std::to_chars(cursor_, end_, v).ptr;
    }
    void field(Vec3 v) {
        field(v.x);
        field(v.y);
        field(v.z);
    }
    // An empty field is only its separator: three of them after a filled field add three commas.
    void empty(int count) {
        for (int i = 0; i < count; ++i) {
            separator();
        }
    }
    char* end() {
        *cursor_++ = '\n';
        return cursor_;
    }

private:
    void separator() {
        if (!first_) {
            *cursor_++ = ',';
        }
        first_ = false;
    }
    char* cursor_;
    char* end_;
    bool first_ = true;
};

}  // namespace

const char csv_header[] =
    "ray,row,column,start_x,start_y,start_z,result,facet,retried,hit_x,hit_y,hit_z,"
    "normal_x,normal_y,normal_z,path_length,dir_x,dir_y,dir_z,screen_x,screen_y,screen_z\n";

char* csv_line(char* out, const TracedRay& ray) {
    Line line(out);
    line.field(ray.ray);
    line.field(static_cast<std::int64_t>(ray.row));
    line.field(static_cast<std::int64_t>(ray.column));
    line.field(ray.start);
    line.field(static_cast<std::int64_t>(ray.answer->result));
    line.field(static_cast<std::int64_t>(ray.facet));
    line.field(static_cast<std::int64_t>(ray.retried ? 1 : 0));
    // A miss leaves out position, normal, path length and direction, 3 + 3 + 1 + 3 = 10 fields, so
    // the screen columns keep their place.
    if (ray.facet == 0) {
        line.empty(10);
    } else {
        line.field(ray.answer->position);
        line.field(ray.answer->normal);
        line.field(ray.answer->path_length);
        line.field(ray.answer->direction);
    }
    if (ray.screen_point) {
        line.field(*ray.screen_point);
    } else {
        line.empty(3);
    }
    return line.end();
}

}  // namespace tolix::beam_view
