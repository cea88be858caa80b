#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rest/json/json_exceptions.h"
#include "rest/json/json_value.h"

namespace quorvel::rest {

// Reads JSON values from a text, one character at a time. The index is the 1-based position
// of the next character; the position just past the text yields the end marker 0.
class JSONTokener : public TZAbstractObject {
public:
    // Objects and arrays may nest this deep; deeper input is refused before it can exhaust the stack.
    static constexpr int MaxNesting = 512;

    explicit JSONTokener(std::string source) : source_(std::move(source)) {}

    std::size_t Index() const { return index_; }

    // The character at the index (0 at the end), advancing. Past the end: 0, index unchanged.
    char NextChar();
    // Moves back one character, never before the first.
    void StepBack();
    // The next n characters, advancing; "Substring bounds error" when fewer remain.
    std::string NextChars(std::size_t n);
    // The next character that is not blank, control or inside a comment ("#...", "//...", "/*...*/").
    char NextSignificant();
    // The rest of a string whose opening quote was just read, with escapes resolved; "\u" code
    // units become Windows-1252 bytes.
    std::string ReadString(char quote);
    // The next value: a string, object, array, the shared true/false/null, a number, or a bare word.
    ValuePtr ReadValue();

    // A ParseException with the fault's text and the current position.
    ParseException SyntaxError(std::string_view what) const;

    // Marks one level of object or array nesting for as long as it lives.
    class NestingLevel {
    public:
        explicit NestingLevel(JSONTokener& tokener);
        ~NestingLevel() { --tokener_.depth_; }
        NestingLevel(const NestingLevel&) = delete;
        NestingLevel& operator=(const NestingLevel&) = delete;

    private:
        JSONTokener& tokener_;
    };

    // " at character <index> of <source>".
    std::string AsText() const override;

private:
    std::string source_;
    std::size_t index_ = 1;
    int depth_ = 0;
};

}  // namespace quorvel::rest
