// The single-SELECT rule: a small scanner that steps over quoted texts and
// comments and looks at the words outside them. Forms that databases read in
// different ways (a backslash before a quote, nested block comments, "#"
// comments, MySQL's executable comments) are refused rather than guessed at.
#include "data/sqlstatement.h"

#include <vector>

namespace data {

namespace {

// Bytes at 0x80 and above count as word bytes, so a multi-byte character in an unquoted name stays
// inside one word instead of splitting it.
bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
        || static_cast<unsigned char>(c) >= 0x80;
}

// Only ASCII a to z are raised; every other byte passes through, so keyword comparisons are exact
// ASCII matches.
std::string upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

struct Word {
    std::string text;  // upper-cased
    int depth;         // parentheses around it
};

// The words outside quotes and comments, or the reason the text is refused.
class Scanner {
public:
    explicit Scanner(std::string_view sql) : sql_(sql) {}

    // Reads left to right and dispatches on each byte. Blanks and other punctuation are stepped
    // over one at a time, and the loop stops at the first problem, so words gathered before it are
    // incomplete; callers act on the returned reason first.
    std::string run()
    {
        while (i_ < sql_.size() && problem_.empty()) {
            const char c = sql_[i_];
            const char next = i_ + 1 < sql_.size() ? sql_[i_ + 1] : '\0';
            if (c == '-' && next == '-') {
                skipLine();
            } else if (c == '/' && next == '*') {
                skipBlockComment();
            } else if (c == '\'' || c == '"' || c == '`') {
                skipQuoted(c);
            } else if (c == '#') {
                problem_ = "\"#\" outside quotes (a comment to some databases, an operator to others)";
            } else if (c == ';') {
                endStatement();
            } else if (c == '(') {
                ++depth_;
                ++i_;
            } else if (c == ')') {
                --depth_;
                ++i_;
            } else if (isWordByte(c)) {
                readWord();
            } else {
                ++i_;
            }
        }
        return problem_;
    }

    const std::vector<Word>& words() const { return words_; }

private:
    void skipLine()
    {
        while (i_ < sql_.size() && sql_[i_] != '\n')
            ++i_;
    }

    void skipBlockComment()
    {
        if (i_ + 2 < sql_.size() && sql_[i_ + 2] == '!') {
            problem_ = "a \"/*!\" comment (MySQL runs its text)";
            return;
        }
        const std::size_t end = sql_.find("*/", i_ + 2);
        if (end == std::string_view::npos) {
            problem_ = "a comment that is not closed";
            return;
        }
        if (sql_.substr(i_ + 2, end - i_ - 2).find("/*") != std::string_view::npos) {
            problem_ = "a comment inside a comment";
            return;
        }
        i_ = end + 2;
    }

    void skipQuoted(char quote)
    {
        std::size_t k = i_ + 1;
        while (k < sql_.size()) {
            // The backslash test comes before the quote test, so a backslash followed by either
            // kind of quote is refused inside any quoted form.
            if (sql_[k] == '\\' && k + 1 < sql_.size() && (sql_[k + 1] == '\'' || sql_[k + 1] == '"')) {
                problem_ = "a backslash before a quote (read differently by different databases)";
                return;
            }
            if (sql_[k] == quote) {
                // Example: in 'it''s' the inner quote is followed by another one, so both are
                // stepped over and the text ends at the final quote; the same doubling works for
                // "..." and `...`.
                if (k + 1 < sql_.size() && sql_[k + 1] == quote) {
                    k += 2;
                    continue;
                }
                i_ = k + 1;
                return;
            }
            ++k;
        }
        problem_ = std::string("a ") + (quote == '\'' ? "text" : "name") + " whose quote is not closed";
    }

    // Only blanks and comments may follow the one statement's ";".
    void endStatement()
    {
        // "SELECT 1;;  -- done" passes, while "SELECT 1; SELECT 2" is refused once the S is
        // reached.
        ++i_;
        while (i_ < sql_.size() && problem_.empty()) {
            const char c = sql_[i_];
            const char next = i_ + 1 < sql_.size() ? sql_[i_ + 1] : '\0';
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';')
                ++i_;
            else if (c == '-' && next == '-')
                skipLine();
            else if (c == '/' && next == '*')
                skipBlockComment();
            else
                problem_ = "more than one statement";
        }
    }

    void readWord()
    {
        const std::size_t start = i_;
        while (i_ < sql_.size() && isWordByte(sql_[i_]))
            ++i_;
        // Each word records the parenthesis depth at which it starts.
        words_.push_back({upper(sql_.substr(start, i_ - start)), depth_});
    }

    std::string_view sql_;
    std::size_t i_ = 0;
    int depth_ = 0;
    std::string problem_;
    std::vector<Word> words_;
};

bool isStatementWord(const std::string& word)
{
    // These words are used only under WITH: the first one at depth 0 decides which statement the
    // WITH runs.
    for (const char* w : {"SELECT", "INSERT", "UPDATE", "DELETE", "REPLACE", "MERGE", "VALUES", "UPSERT"})
        if (word == w)
            return true;
    return false;
}

// Words that change data or make files wherever they stand: a data-changing
// WITH part, SELECT ... INTO (a new table, or a file on the server).
bool isWritingWord(const std::string& word)
{
    // These words are searched at every depth, so INTO inside a subquery, or an unquoted column
    // named Update, refuses the text too; once quoted, the scanner skips them.
    for (const char* w : {"INSERT", "UPDATE", "DELETE", "MERGE", "INTO"})
        if (word == w)
            return true;
    return false;
}

std::string quotedPart(std::string_view part, char quote)
{
    // Each quote in the part is doubled: a"b with '"' gives "a""b".
    std::string out(1, quote);
    for (char c : part) {
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

} // namespace

std::string refusedStatement(std::string_view sql)
{
    Scanner scanner(sql);
    if (std::string problem = scanner.run(); !problem.empty())
        return problem;
    const std::vector<Word>& words = scanner.words();
    if (words.empty())
        return "no statement";
    const std::string& first = words.front().text;
    // A leading "(" puts the first word at depth 1, so "(SELECT 1)" is refused with "(" as the
    // reason.
    if (words.front().depth != 0 || (first != "SELECT" && first != "WITH"))
        return "it starts with " + (words.front().depth != 0 ? "\"(\"" : first) + ", not SELECT";
    for (const Word& word : words)
        if (isWritingWord(word.text))
            return "it contains " + word.text;
    // In "WITH t AS (SELECT 1) SELECT * FROM t" the inner SELECT is at depth 1 and is skipped, and
    // the outer one at depth 0 is accepted. INSERT, UPDATE, DELETE and MERGE were already refused
    // above, so the other answers here name REPLACE, VALUES or UPSERT.
    if (first == "WITH") {
        for (std::size_t k = 1; k < words.size(); ++k)
            if (words[k].depth == 0 && isStatementWord(words[k].text))
                return words[k].text == "SELECT" ? std::string() : "its WITH ends in " + words[k].text + ", not SELECT";
        return "its WITH has no SELECT";
    }
    return {};
}

std::string selectAllFrom(std::string_view driver, std::string_view table)
{
    // Only the driver name "QMYSQL" gives backticks; every other driver gets double quotes.
    const char quote = driver == "QMYSQL" ? '`' : '"';
    std::string sql = "SELECT * FROM ";
    std::size_t start = 0;
    // "sales.orders" gives SELECT * FROM "sales"."orders": each dot ends a part, the last part
    // runs to the end, and the dots stay outside the quotes.
    while (true) {
        const std::size_t dot = table.find('.', start);
        sql += quotedPart(table.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start),
                          quote);
        if (dot == std::string_view::npos)
            break;
        sql += '.';
        start = dot + 1;
    }
    return sql;
}

} // namespace data
