#pragma once
// The members of a JSON object's text, or the elements of a list's, found without reading
// their values, so that a large file can be read a value at a time. Only plain JSON is
// split: anything else (comments, a value cut short, text after the end) gives nothing,
// and the caller then reads the text whole, which says what is wrong with it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tob {

struct JsonSpan {
    std::size_t from = 0, to = 0;  // [from, to) in the text
};

struct JsonMember {
    std::string key;  // as written: quotes and escapes included
    JsonSpan value;
};

namespace jsonsplit {

inline void skipSpace(std::string_view t, std::size_t& i, std::size_t end) {
    while (i < end && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
}

// Past the string that starts at i; false when it does not end before `end`.
inline bool skipString(std::string_view t, std::size_t& i, std::size_t end) {
    for (++i; i < end; ++i) {
        if (t[i] == '\\') {
            ++i;
        } else if (t[i] == '"') {
            ++i;
            return true;
        }
    }
    return false;
}

// The value that starts at i, up to the comma or closing bracket after it (spaces kept).
inline std::optional<JsonSpan> value(std::string_view t, std::size_t& i, std::size_t end) {
    JsonSpan v{i, i};
    int depth = 0;
    while (i < end) {
        const char c = t[i];
        if (c == '"') {
            if (!skipString(t, i, end)) return std::nullopt;
            continue;
        }
        if (c == '/') return std::nullopt;  // a comment
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') {
            if (depth == 0) break;
            --depth;
        }
        if (c == ',' && depth == 0) break;
        ++i;
    }
    if (i >= end || depth != 0 || i == v.from) return std::nullopt;
    v.to = i;
    return v;
}

// The items between `open` at the start of `whole` and its closing bracket at the end;
// item(i) reads one from i. Nothing but spaces may stand around them.
template <typename Item>
bool items(std::string_view t, JsonSpan whole, char open, char close, Item item) {
    std::size_t i = whole.from;
    skipSpace(t, i, whole.to);
    if (i >= whole.to || t[i] != open) return false;
    ++i;
    skipSpace(t, i, whole.to);
    if (i < whole.to && t[i] == close) {
        ++i;
    } else {
        while (true) {
            skipSpace(t, i, whole.to);
            if (!item(i)) return false;
            if (i >= whole.to) return false;
            if (t[i] == close) {
                ++i;
                break;
            }
            if (t[i] != ',') return false;
            ++i;
        }
    }
    skipSpace(t, i, whole.to);
    return i == whole.to;
}

}  // namespace jsonsplit

inline std::optional<std::vector<JsonMember>> jsonObjectMembers(std::string_view t, JsonSpan whole) {
    std::vector<JsonMember> members;
    const bool ok = jsonsplit::items(t, whole, '{', '}', [&](std::size_t& i) {
        if (i >= whole.to || t[i] != '"') return false;
        const std::size_t keyFrom = i;
        if (!jsonsplit::skipString(t, i, whole.to)) return false;
        JsonMember m;
        m.key = std::string(t.substr(keyFrom, i - keyFrom));
        jsonsplit::skipSpace(t, i, whole.to);
        if (i >= whole.to || t[i] != ':') return false;
        ++i;
        jsonsplit::skipSpace(t, i, whole.to);
        const std::optional<JsonSpan> v = jsonsplit::value(t, i, whole.to);
        if (!v) return false;
        m.value = *v;
        members.push_back(std::move(m));
        return true;
    });
    if (!ok) return std::nullopt;
    return members;
}

inline std::optional<std::vector<JsonSpan>> jsonArrayElements(std::string_view t, JsonSpan whole) {
    std::vector<JsonSpan> elements;
    const bool ok = jsonsplit::items(t, whole, '[', ']', [&](std::size_t& i) {
        const std::optional<JsonSpan> v = jsonsplit::value(t, i, whole.to);
        if (!v) return false;
        elements.push_back(*v);
        return true;
    });
    if (!ok) return std::nullopt;
    return elements;
}

}  // namespace tob
