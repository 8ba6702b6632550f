// JSON text: the page's replies from the WebAssembly module, and what tolix-preview writes
// with --json. Every number through the one number policy (number_text.h).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/kit/number_text.h"

namespace tolix::kit {

class Json {
public:
    Json& raw(const std::string& s) {
        text_ += s;
        return *this;
    }
    Json& string(const std::string& s) {
        text_ += '"';
        text_.reserve(text_.size() + s.size() + s.size() / 16 + 2);
        for (const char c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && c != '"' && c != '\\') {
                text_ += c;
            } else if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += c;
            } else if (c == '\n') {
                text_ += "\\n";
            } else {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
                text_ += buffer;
            }
        }
        text_ += '"';
        return *this;
    }
    // The shortest form that reads back to the same double; null for NaN and infinities.
    Json& number(double v) {
        if (!(v - v == 0.0)) {
            return raw("null");
        }
        char buffer[32];
        return raw(std::string(buffer, number_text::shortest(buffer, buffer + sizeof buffer, v)));
    }
    Json& boolean(bool v) { return raw(v ? "true" : "false"); }
    Json& key(const char* k) {
        comma();
        return string(k).raw(":");
    }
    // Starts an element of an array.
    Json& item() {
        comma();
        return *this;
    }
    Json& strings(const std::vector<std::string>& list) {
        raw("[");
        for (const std::string& s : list) {
            item().string(s);
        }
        return raw("]");
    }
    std::string& text() { return text_; }

private:
    void comma() {
        if (!text_.empty() && text_.back() != '{' && text_.back() != '[' && text_.back() != ':') {
            text_ += ',';
        }
    }
    std::string text_;
};

}  // namespace tolix::kit
