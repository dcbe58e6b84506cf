// Tests of the script lexer: token splitting, classification, literal values,
// comments and malformed input.
#include "script/error.h"
#include "script/lexer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Reads tokens one at a time with the incremental reader. readToken returns an empty string at the
// end of input, so the loop stops there.
std::vector<std::string> lexAll(const std::string& source)
{
    TKSInterpreterParser parser;
    parser.setSource(source);
    std::vector<std::string> out;
    for (std::string t = parser.readToken(); !t.empty(); t = parser.readToken())
        out.push_back(t);
    return out;
}

// Produces the same split through the batch tokenizer. The EndOfText sentinel token is dropped so
// both lists can be compared as they stand.
std::vector<std::string> tokenTexts(const std::string& source)
{
    auto stream = TKSInterpreterParser::tokenize(source);
    std::vector<std::string> out;
    for (const TKSToken& t : stream->tokens)
        if (t.code != tok::EndOfText)
            out.push_back(t.text);
    return out;
}

struct SplitCase {
    const char* source;
    std::vector<std::string> tokens;
};

// Both readers must agree on every row. `:=` comes out as two tokens. `1e5` is an integer followed
// by an identifier, since no exponent is read. `1.2.3` stays one token. A doubled quote inside a
// string collapses to one. A `#` code turns into a quoted one-character string, and `#321` gives
// the same 'A' as `#65` (321 − 256 = 65). A `$` or `#` without digits stands alone. All three
// comment forms vanish, and an unterminated string is kept as a single token.
TEST(ScriptLexer, SplitsTokensTheSameWayInBothModes)
{
    const SplitCase cases[] = {
        {"a:=1", {"a", ":", "=", "1"}},
        {"x[1..5]", {"x", "[", "1", "..", "5", "]"}},
        {"1.5 1.2.3", {"1.5", "1.2.3"}},
        {"1e5", {"1", "e5"}},
        {"a<>b<=c>=d<e>f", {"a", "<>", "b", "<=", "c", ">=", "d", "<", "e", ">", "f"}},
        {"'it''s'", {"'it's'"}},
        {"''''", {"'''"}},
        {"''", {"''"}},
        {"#65#321", {"'A'", "'A'"}},
        {"'a'#13#10", {"'a'", "'\r'", "'\n'"}},
        {"$1F $ #x", {"$1F", "$", "#", "x"}},
        {"a { c } b (* d *) c // e\r\nf", {"a", "b", "c", "f"}},
        {"\xB5\xD8x", {"\xB5", "\xD8", "x"}},              // 地: its lead byte alone, as always
        {"\x95\x34\xB2\x35" "1", {"\x95\x34\xB2\x35", "1"}},  // 𠮷: its digit bytes are no number
        {"'\x95\x34\xB2\x35'{\x95\x34\xB2\x35}x", {"'\x95\x34\xB2\x35'", "x"}},  // in a string and a comment
        {"\xB5", {"\xB5"}},                                  // a lone lead byte at the end
        {"'open", {"'open"}},
    };
    for (const SplitCase& c : cases) {
        std::string source = c.source;
        EXPECT_EQ(lexAll(source), c.tokens) << c.source;
        EXPECT_EQ(tokenTexts(source), c.tokens) << c.source;
    }
    // The string is built with an explicit length of 3, because a literal would stop at the zero
    // byte. The tokenizer treats that zero as the end of the text, so `b` is never read.
    std::string withZero("a\0b", 3);
    EXPECT_EQ(tokenTexts(withZero), std::vector<std::string>{"a"});
}

// classify looks only at a token's text. Keywords match without regard to case, but only as whole
// words: `beginx` is an identifier. Pascal words such as xor, nil and with are plain identifiers
// here. Malformed numbers, unterminated strings, `@` and stray high bytes come out as Invalid.
TEST(ScriptLexer, ClassifiesTokenTexts)
{
    const std::pair<const char*, int> cases[] = {
        {"", tok::EndOfText},     {"abc_1", tok::Identifier}, {"_", tok::Identifier},
        {"7", tok::IntegerLit},   {"$fF", tok::IntegerLit},   {"12.5", tok::FloatLit},
        {"1.2.3", tok::Invalid},  {"'x'", tok::StringLit},    {"'open", tok::Invalid},
        {"Begin", tok::Begin},    {"BEGIN", tok::Begin},      {"beginx", tok::Identifier},
        {"implementation", tok::Implementation},              {"DownTo", tok::Downto},
        {"xor", tok::Identifier}, {"nil", tok::Identifier},   {"with", tok::Identifier},
        {"..", tok::DotDot},      {"\"", tok::DoubleQuote},   {"@", tok::Invalid},
        {"\xB5", tok::Invalid},   {"True", tok::True},        {"false", tok::False},
        {"\xB5\xD8", tok::Invalid}, {"\x95\x34\xB2\x35", tok::Invalid},
        {"div", tok::Div},        {"mod", tok::Mod},          {"<>", tok::NotEqual},
    };
    for (auto [text, code] : cases)
        EXPECT_EQ(TKSInterpreterParser::classify(text), code) << text;
}

// keywordCode returns 0 for anything that is not a keyword. Appending "x" to each keyword proves
// the match is exact, not a prefix test. The second list covers truncations, extensions and Pascal
// words this language lacks.
TEST(ScriptLexer, AllKeywordsAreFoundAndNothingElse)
{
    const char* words[] = {"true", "false", "or", "and", "not", "div", "mod", "begin", "end", "if", "then",
                           "else", "while", "do", "repeat", "until", "procedure", "function", "for", "to",
                           "break", "continue", "var", "try", "finally", "except", "on", "raise", "external",
                           "unit", "uses", "const", "public", "private", "protected", "published", "property",
                           "class", "type", "interface", "implementation", "exit", "array", "of", "case",
                           "program", "in", "record", "downto"};
    for (const char* w : words) {
        EXPECT_NE(keywordCode(w), 0) << w;
        EXPECT_EQ(keywordCode(std::string(w) + "x"), 0) << w;
    }
    for (const char* w : {"a", "ends", "procedur", "goto", "shl", "xx", "implementations"})
        EXPECT_EQ(keywordCode(w), 0) << w;
}

// The tokens t[0]..t[9] follow the literals in source order. `$FFFFFFFF` wraps to -1 in 32 bits.
// 2147483647, the largest 32-bit int, stays an integer. 3000000000 overflows, so it is flagged
// bigInteger and carried as a double. TRUE is a Boolean literal with intValue 1. start and end are
// byte offsets with end exclusive: the string 'it''s' spans 0..7.
TEST(ScriptLexer, DecodesLiteralValues)
{
    auto stream = TKSInterpreterParser::tokenize("'it''s' '''' '' #65 $FF $FFFFFFFF 2147483647 3000000000 2.5 TRUE");
    const auto& t = stream->tokens;
    EXPECT_EQ(t[0].stringValue, "it's");
    EXPECT_EQ(t[1].stringValue, "'");
    EXPECT_EQ(t[2].stringValue, "");
    EXPECT_EQ(t[3].stringValue, "A");
    EXPECT_EQ(t[4].intValue, 255);
    EXPECT_EQ(t[5].intValue, -1);
    EXPECT_EQ(t[6].intValue, 2147483647);
    EXPECT_TRUE(t[7].bigInteger);
    EXPECT_DOUBLE_EQ(t[7].floatValue, 3000000000.0);
    EXPECT_DOUBLE_EQ(t[8].floatValue, 2.5);
    EXPECT_EQ(t[9].kind, TKSLiteralKind::Boolean);
    EXPECT_EQ(t[9].intValue, 1);
    EXPECT_EQ(t[0].start, 0);
    EXPECT_EQ(t[0].end, 7);
}

// The expected position is where the broken comment opens, or where the stray closer sits: "a {
// open" fails at 2 and "ab } c" at 3. The first readToken consumes the leading identifier, so the
// second one meets the comment.
TEST(ScriptLexer, BrokenCommentsRaiseErrorInRemarkAtTheirStart)
{
    const std::pair<const char*, int> cases[] = {
        {"a { open", 2}, {"a (* open *", 2}, {"ab } c", 3}, {"x *) y", 2},
    };
    for (auto [source, position] : cases) {
        TKSInterpreterParser parser;
        parser.setSource(source);
        parser.readToken();
        try {
            parser.readToken();
            ADD_FAILURE() << source;
        } catch (const EKSInterpreterError& e) {
            EXPECT_EQ(e.code, kserr::Remark) << source;
            EXPECT_EQ(e.position, position) << source;
            EXPECT_EQ(e.message, "Error in remark");
        }
        // The token array keeps the error as a token that raises when it is read.
        auto stream = TKSInterpreterParser::tokenize(source);
        // tokenize does not throw for these inputs. The error sits at index 1, after the leading
        // identifier, with the same code and position the incremental reader raised.
        ASSERT_GE(stream->tokens.size(), 2u);
        EXPECT_EQ(stream->tokens[1].errorCode, kserr::Remark) << source;
        EXPECT_EQ(stream->tokens[1].errorPosition, position) << source;
    }
}

// The position saved after `while` leads back to the text before ` x`. tokenStart gives 6, the
// offset of x itself rather than of the space before it. A position past the end of the text is
// accepted, and every read from there returns the empty end marker.
TEST(ScriptLexer, PositionsCanBeSavedAndRestored)
{
    TKSInterpreterParser parser;
    parser.setSource("while x do y");
    parser.readToken();
    const int saved = parser.position();
    EXPECT_EQ(parser.readToken(), "x");
    EXPECT_EQ(parser.tokenStart(), 6);
    parser.readToken();
    parser.setPosition(saved);
    EXPECT_EQ(parser.readToken(), "x");
    parser.setPosition(1000);
    EXPECT_EQ(parser.readToken(), "");
    EXPECT_EQ(parser.readToken(), "");
}

TEST(ScriptLexer, ArbitraryBytesNeverCrashTheLexer)
{
    // The fixed seed makes the 2000 random byte strings, each 0..39 bytes long, identical on every
    // run.
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; ++round) {
        std::string source(random() % 40, '\0');
        for (char& c : source)
            c = char(random() % 256);
        try {
            auto stream = TKSInterpreterParser::tokenize(source);
            ASSERT_FALSE(stream->tokens.empty());
            // A token list from tokenize ends with the EndOfText sentinel. The only exception let
            // through is an Internal interpreter error; any other exception escapes and fails the
            // test.
            EXPECT_EQ(stream->tokens.back().code, tok::EndOfText);
        } catch (const EKSInterpreterError& e) {
            EXPECT_EQ(e.code, kserr::Internal);
        }
    }
}

} // namespace
