/*
 * Splits text lines into bare words and key=value parameters and checks archive entry names.
 * read_lines numbers the lines from 1, passes each to tokenize and puts the file and line number
 * before its reason on failure.
 */
#include "datakit/tool/script_lines.h"

#include <fstream>

bool tokenize(const std::string& text, int number, Line& out, std::string& error) {
    out = Line{};
    out.number = number;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
        if (i >= text.size() || text[i] == '#') break;
        std::string tok;
        bool quoted = false;
        // Quotes may open and close anywhere in a token and are dropped, so text="a b" gives the
        // value a b. A '#' starts a comment only where a token would begin; inside one it is kept.
        while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t' && text[i] != '\r'))) {
            if (text[i] == '"')
                quoted = !quoted;
            else
                tok.push_back(text[i]);
            ++i;
        }
        if (quoted) {
            error = "unclosed quote";
            return false;
        }
        size_t eq = tok.find('=');
        if (tok == "loop")
            out.params["loop"] = ""; // a bare flag: the piece wraps around
        else if (eq == std::string::npos)
            out.words.push_back(tok);
        else
            out.params[tok.substr(0, eq)] = tok.substr(eq + 1);
    }
    return true;
}

// Stops at the first bad line, with the lines before it already in out.
bool read_lines(const std::string& path, std::vector<Line>& out, std::string& error) {
    std::ifstream f(path);
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    out.clear();
    std::string text;
    for (int n = 1; std::getline(f, text); ++n) {
        Line l;
        std::string why;
        if (!tokenize(text, n, l, why)) {
            error = path + ":" + std::to_string(n) + ": " + why;
            return false;
        }
        // A line with parameters or "loop" but no bare word is dropped as well.
        if (!l.words.empty()) out.push_back(l);
    }
    return true;
}

// The length left from the dot on includes the dot, so 4 allows a three-letter extension:
// TERRAIN1.PCX passes with its dot at 8, and a ninth letter before the dot fails.
bool valid_entry_name(const std::string& n) {
    if (n.empty() || n.size() > 12) return false;
    size_t dot = n.find('.');
    if ((dot == std::string::npos && n.size() > 8) ||
        (dot != std::string::npos && (dot > 8 || n.size() - dot > 4)))
        return false;
    for (char c : n)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.')) return false;
    return true;
}
