/*
 * The local checker makes two passes over the same bytes: one for encoding and control characters,
 * then a left-to-right scan of the markup that keeps a stack of open element names. The xmllint
 * route instead writes the text to a temporary file, runs the tool through the shell and hands
 * back what it printed. Both report through a string where empty means nothing was found, so a
 * test compares with "" and shows the message on failure.
 */
#pragma once
// Well-formedness checks of XML text for the P&ID tests: a small checker of
// our own (always run) and, when the machine has it, libxml2's xmllint.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace PIDXmlCheck {

// Checks the subset of XML 1.0 the SVG writer can produce and everything that
// would make it ill-formed: valid UTF-8 without forbidden control characters,
// one root element, properly nested and matching tags, quoted attributes
// without "<", every "&" starting a known entity or a character reference,
// no "<" or bare "&" in text. Returns the empty text when well-formed, else
// the first problem with its byte offset.
inline std::string problem(std::string_view s) {
    // Encoding first.
    for (std::size_t i = 0; i < s.size();) {
        // Plain char may be signed. Without the cast, bytes from 0x80 up could be negative and
        // pass the ASCII test below.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return "control character at " + std::to_string(i);
            ++i;
            continue;
        }
        // The high bits of the lead byte give the sequence length: 0xE2 & 0xF0 is 0xE0, so three
        // bytes. A stray continuation byte such as 0x82 matches no pattern and gets 0. The length
        // test that follows must come before the loop, which reads s[i + k].
        std::size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return "bad UTF-8 at " + std::to_string(i);
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return "bad UTF-8 at " + std::to_string(i);
        i += len;
    }

    auto isNameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == ':' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
    };
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // Only looks ahead and leaves i alone, so the caller then steps over the reference as ordinary
    // characters. The search for ';' may run far past the reference; the distance limit leaves at
    // most 11 characters between '&' and ';'.
    auto checkReference = [&](std::size_t at) -> bool { // s[at] == '&'
        const std::size_t semi = s.find(';', at);
        if (semi == std::string_view::npos || semi - at > 12) return false;
        const std::string_view name = s.substr(at + 1, semi - at - 1);
        if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") return true;
        if (name.size() >= 2 && name[0] == '#') {
            // Only a lower-case x starts a hexadecimal reference. For "&#x41;" the name is "#x41"
            // and the digits are "41"; "&#x;" leaves no digits, which is why the empty case is
            // tested before the loop.
            const bool hexRef = name[1] == 'x';
            const std::string_view digits = name.substr(hexRef ? 2 : 1);
            if (digits.empty()) return false;
            for (char c : digits)
                if (!((c >= '0' && c <= '9') || (hexRef && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))))
                    return false;
            return true;
        }
        return false;
    };

    std::size_t i = 0;
    // The declaration is accepted only at offset 0. Anywhere else "<?" reaches the tag code, finds
    // no name character and is reported as a bad tag.
    if (s.substr(0, 5) == "<?xml") {
        const std::size_t end = s.find("?>");
        if (end == std::string_view::npos) return "unterminated declaration";
        i = end + 2;
    }
    // Innermost element last. The entries are views into s, so nothing is copied.
    std::vector<std::string_view> open;
    bool rootSeen = false;
    while (i < s.size()) {
        if (s[i] != '<') {
            if (open.empty() && !isSpace(s[i])) return "text outside the root at " + std::to_string(i);
            if (s[i] == '&' && !checkReference(i)) return "bad reference at " + std::to_string(i);
            // The bound on i keeps i - 2 from wrapping around, as the offset is unsigned.
            if (s[i] == '>' && i >= 2 && s.substr(i - 2, 3) == "]]>") return "]]> in text";
            ++i;
            continue;
        }
        const std::size_t tagStart = i;
        ++i;
        // Comments are skipped before the root checks and touch neither the stack nor rootSeen, so
        // they may stand before, inside or after the root.
        if (s.substr(i, 3) == "!--") {
            const std::size_t end = s.find("-->", i);
            if (end == std::string_view::npos) return "unterminated comment";
            i = end + 3;
            continue;
        }
        const bool closing = i < s.size() && s[i] == '/';
        if (closing) ++i;
        const std::size_t nameStart = i;
        while (i < s.size() && isNameChar(s[i])) ++i;
        const std::string_view name = s.substr(nameStart, i - nameStart);
        if (name.empty()) return "bad tag at " + std::to_string(tagStart);
        if (closing) {
            while (i < s.size() && isSpace(s[i])) ++i;
            if (i >= s.size() || s[i] != '>') return "bad end tag at " + std::to_string(tagStart);
            // Comparing with the innermost name alone catches crossed nesting: in
            // "<svg><a></svg></a>" the top is "a" when "</svg>" arrives.
            if (open.empty() || open.back() != name)
                return "end tag </" + std::string(name) + "> does not match at " + std::to_string(tagStart);
            open.pop_back();
            ++i;
            continue;
        }
        // An element met with an empty stack is a root. In "<svg/><svg/>" the first one is never
        // pushed, so the second also finds the stack empty and rootSeen gives it away.
        if (open.empty()) {
            if (rootSeen) return "second root element at " + std::to_string(tagStart);
            rootSeen = true;
        }
        std::vector<std::string_view> attributeNames;
        for (;;) {
            // Remembers where the round began. In x="1"y="2" the second round starts right at y,
            // no blank moves i, and the test further down reports it. The two tag endings are
            // tested earlier because they need no blank.
            const std::size_t before = i;
            while (i < s.size() && isSpace(s[i])) ++i;
            if (i >= s.size()) return "unterminated tag at " + std::to_string(tagStart);
            if (s[i] == '>') {
                open.push_back(name);
                ++i;
                break;
            }
            if (s.substr(i, 2) == "/>") {
                i += 2;
                break;
            }
            if (i == before) return "missing blank before attribute at " + std::to_string(i);
            const std::size_t an = i;
            while (i < s.size() && isNameChar(s[i])) ++i;
            const std::string_view attribute = s.substr(an, i - an);
            if (attribute.empty() || i >= s.size() || s[i] != '=')
                return "bad attribute at " + std::to_string(an);
            for (auto seen : attributeNames)
                if (seen == attribute) return "repeated attribute at " + std::to_string(an);
            attributeNames.push_back(attribute);
            ++i;
            if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return "unquoted value at " + std::to_string(i);
            // Only the same quote character ends the value, so the other kind may appear inside
            // it.
            const char quote = s[i++];
            for (; i < s.size() && s[i] != quote; ++i) {
                if (s[i] == '<') return "'<' in attribute at " + std::to_string(i);
                if (s[i] == '&' && !checkReference(i)) return "bad reference at " + std::to_string(i);
            }
            if (i >= s.size()) return "unterminated value";
            ++i;
        }
    }
    if (!rootSeen) return "no root element";
    if (!open.empty()) return "unclosed <" + std::string(open.back()) + ">";
    return "";
}

// xmllint's verdict: empty when well-formed or when xmllint is missing
// (`ran` says which), else its complaint.
inline std::string xmllintProblem(const std::string& text, bool& ran) {
    // Cleared first so that each early return reads as skipped, not as passed.
    ran = false;
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return "";
    char path[] = "/tmp/kelvara-pid-XXXXXX";
    // mkstemp creates the file and overwrites the X's in place, hence the writable array. Its
    // descriptor is closed because the stream below reopens the file by name.
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    close(fd);
    {
        // The inner block destroys the stream, which flushes and closes the file before xmllint
        // reads it.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    const std::string command = std::string("xmllint --noout ") + path + " 2>&1";
    std::string output;
    // Stays -1 when popen fails; with no output either, the result is then "xmllint failed".
    int status = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, pipe)) output += buf;
        status = pclose(pipe);
    }
    std::remove(path);
    ran = true;
    if (status == 0) return "";
    return output.empty() ? "xmllint failed" : output;
}

} // namespace PIDXmlCheck
