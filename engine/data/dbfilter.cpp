// The filter text parser: a small recursive-descent parser into a tree of
// conditions evaluated on the dataset's current row.
#include "data/dbfilter.h"

#include "platform/gbk.h"
#include "values/variant_format.h"

#include <memory>
#include <vector>

namespace data {

namespace {

// Either a field read from the current row when the test runs, or a value fixed while parsing;
// prefix is set only by the quoted-text reader.
struct Operand {
    enum Kind { FieldName, Literal } kind = Literal;
    std::string name;
    values::Variant value;
    bool prefix = false;  // a quoted text that ended in "*"
};

// The kind decides which members count. And and Or use children (two or more, since chain builds
// them only when the keyword repeats), Not uses exactly one child, Compare uses left, op and
// right, and IsNull uses left and negated.
struct Node {
    enum Kind { And, Or, Not, Compare, IsNull } kind = Compare;
    std::vector<std::unique_ptr<Node>> children;
    Operand left, right;
    values::VarCompare op = values::VarCompare::Equal;
    bool negated = false;  // is not null
};

// The parser keeps a view of the text, so the text must outlive parse(). Precedence runs from
// lowest to highest: or, and, not/parentheses, comparison. For example, "a = 1 or b = 2 and c = 3"
// parses as Or(a = 1, And(b = 2, c = 3)).
class FilterParser {
public:
    FilterParser(std::string_view text, std::uint32_t options) : text_(text), options_(options) {}

    std::unique_ptr<Node> parse()
    {
        auto node = parseOr();
        // Anything left after a complete expression is an error. For example, "a = 1 b" fails at
        // "b" instead of ignoring it.
        skipBlanks();
        if (pos_ < text_.size())
            fail("unexpected " + std::string(text_.substr(pos_, 10)));
        return node;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw DataSetError("Filter expression " + std::string(text_) + ": " + what);
    }

    void skipBlanks()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' ||
                                       text_[pos_] == '\n'))
            ++pos_;
    }

    // Bytes of 0x80 and above count as word characters, so the bytes of a non-ASCII name stay
    // inside one word.
    static bool isWordChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    }

    // The next word if it is `word` (case-insensitive), consumed.
    bool keyword(std::string_view word)
    {
        skipBlanks();
        // The whole word run is measured before comparing. At "orders = 1", keyword("or") sees a
        // 6-character word, not the 2 it wants, and consumes nothing.
        std::size_t end = pos_;
        while (end < text_.size() && isWordChar(text_[end]))
            ++end;
        if (end - pos_ != word.size() || platform::compareTextIgnoreCase(text_.substr(pos_, end - pos_), word) != 0)
            return false;
        pos_ = end;
        return true;
    }

    bool symbol(char c)
    {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // A run of "or" (or "and") operands as one node, so that long chains do
    // not nest.
    std::unique_ptr<Node> chain(Node::Kind kind, std::string_view word, std::unique_ptr<Node> (FilterParser::*operand)())
    {
        // Flattens a chain: "a=1 or b=2 or c=3" becomes one Or node with three children, not
        // nested pairs. One operand without the keyword is returned unwrapped.
        auto first = (this->*operand)();
        if (!keyword(word))
            return first;
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->children.push_back(std::move(first));
        do
            node->children.push_back((this->*operand)());
        while (keyword(word));
        return node;
    }

    std::unique_ptr<Node> parseOr() { return chain(Node::Or, "or", &FilterParser::parseAnd); }
    std::unique_ptr<Node> parseAnd() { return chain(Node::And, "and", &FilterParser::parseNot); }

    std::unique_ptr<Node> parseNot()
    {
        // Every level of "not" or "(" passes through here, so depth_ bounds the recursion. Past
        // 200 levels the parse fails instead of exhausting the stack.
        if (++depth_ > 200)
            fail("nested too deeply");
        std::unique_ptr<Node> node;
        if (keyword("not")) {
            node = std::make_unique<Node>();
            node->kind = Node::Not;
            node->children.push_back(parseNot());
        } else if (symbol('(')) {
            node = parseOr();
            if (!symbol(')'))
                fail("\")\" expected");
        } else {
            node = parseComparison();
        }
        --depth_;
        return node;
    }

    std::unique_ptr<Node> parseComparison()
    {
        auto node = std::make_unique<Node>();
        node->left = parseOperand();
        // "x is null" and "x is not null" take no right operand; negated records the "not".
        if (keyword("is")) {
            node->kind = Node::IsNull;
            node->negated = keyword("not");
            if (!keyword("null"))
                fail("\"null\" expected");
            return node;
        }
        node->op = parseOperator();
        node->right = parseOperand();
        return node;
    }

    values::VarCompare parseOperator()
    {
        skipBlanks();
        const std::string_view rest = text_.substr(pos_);
        // Two-character operators are tried first, so that "<=" or "<>" is not read as "<"
        // followed by a stray character.
        static const std::pair<std::string_view, values::VarCompare> ops[] = {
            {"<>", values::VarCompare::NotEqual}, {"<=", values::VarCompare::LessEqual}, {">=", values::VarCompare::GreaterEqual},
            {"=", values::VarCompare::Equal},     {"<", values::VarCompare::Less},       {">", values::VarCompare::Greater}};
        for (const auto& [text, op] : ops) {
            if (rest.starts_with(text)) {
                pos_ += text.size();
                return op;
            }
        }
        fail("comparison operator expected");
    }

    Operand parseOperand()
    {
        skipBlanks();
        if (pos_ >= text_.size())
            fail("operand expected");
        Operand operand;
        const char c = text_[pos_];
        if (c == '\'' || c == '"')
            return quoted(c);
        // A bracketed name is taken verbatim up to the first "]", so it may contain blanks or
        // operator characters, as in [unit price].
        if (c == '[') {
            const std::size_t end = text_.find(']', pos_);
            if (end == std::string_view::npos)
                fail("\"]\" expected");
            operand.kind = Operand::FieldName;
            operand.name = std::string(text_.substr(pos_ + 1, end - pos_ - 1));
            pos_ = end + 1;
            return operand;
        }
        std::size_t end = pos_;
        // A leading sign belongs to the word, so "-5" is one operand. Dots are allowed so that
        // "1.5" stays whole.
        if (c == '-' || c == '+')
            ++end;
        while (end < text_.size() && (isWordChar(text_[end]) || text_[end] == '.'))
            ++end;
        if (end == pos_)
            fail("operand expected at " + std::string(text_.substr(pos_, 10)));
        const std::string_view word = text_.substr(pos_, end - pos_);
        pos_ = end;
        // The word is tried in a fixed order: null, integer, float, then field name. For example,
        // "7" gives an int, "12345678901" gives a long long (above INT32_MAX), "2.5" gives a
        // double, "-x" fails, and "qty" becomes a field name.
        if (platform::compareTextIgnoreCase(word, "null") == 0) {
            operand.value = values::Variant::null();
        } else if (auto n = values::parseInteger(word)) {
            operand.value = *n >= INT32_MIN && *n <= INT32_MAX ? values::Variant(static_cast<int>(*n))
                                                               : values::Variant(static_cast<long long>(*n));
        } else if (auto f = values::parseFloat(word)) {
            operand.value = values::Variant(*f);
        } else if (word.front() == '-' || word.front() == '+') {
            fail("number expected: " + std::string(word));
        } else {
            operand.kind = Operand::FieldName;
            operand.name = std::string(word);
        }
        return operand;
    }

    Operand quoted(char quote)
    {
        std::string value;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size())
                fail("unterminated text");
            // A doubled quote stands for one quote character: 'it''s' reads as it's. Inside double
            // quotes a single quote is plain text, and the other way round.
            if (text_[pos_] == quote) {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == quote) {
                    value += quote;
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                break;
            }
            value += text_[pos_++];
        }
        Operand operand;
        // The trailing star is removed and turned into the prefix flag. For example, 'Bei*'
        // becomes "Bei" with prefix set. With foNoPartialCompare the star stays part of the text.
        if (!(options_ & foNoPartialCompare) && !value.empty() && value.back() == '*') {
            operand.prefix = true;
            value.pop_back();
        }
        operand.value = values::Variant(std::move(value));
        return operand;
    }

    std::string_view text_;
    std::uint32_t options_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

// The compiled test held in a RowFilter. Because the tree is shared, copies of the RowFilter share
// one tree without reparsing.
class FilterTest {
public:
    FilterTest(std::shared_ptr<const Node> root, std::uint32_t options) : root_(std::move(root)), options_(options) {}

    bool operator()(const DataSet& data) const { return eval(*root_, data); }

private:
    values::Variant valueOf(const Operand& operand, const DataSet& data) const
    {
        if (operand.kind == Operand::Literal)
            return operand.value;
        // Field names are resolved on each evaluation, so a missing field raises when a row is
        // tested, not when the filter is compiled.
        const int column = data.fieldIndex(operand.name);
        if (column < 0)
            throw DataSetError("Filter: field '" + operand.name + "' not found in dataset " + data.title());
        return data.value(column);
    }

    bool compareOperands(const Node& node, const DataSet& data) const
    {
        values::Variant left = valueOf(node.left, data);
        values::Variant right = valueOf(node.right, data);
        // Null or empty on either side makes every comparison false, "<>" included. Only "is null"
        // matches such rows.
        if (left.isNull() || right.isNull() || left.isEmpty() || right.isEmpty())
            return false;
        // The star acts as a prefix only with "=" and "<>". With "<" and the other operators the
        // stripped text is compared as is.
        const bool prefix = (node.left.prefix || node.right.prefix) &&
                            (node.op == values::VarCompare::Equal || node.op == values::VarCompare::NotEqual);
        // When either side is text, both sides become text, upper-cased under foCaseInsensitive.
        // For example, a field value "Beijing Road" against 'bei*' gives "BEIJING ROAD" and "BEI".
        // The prefix is on the right, so whole is "BEIJING ROAD", and "=" matches.
        if (prefix || (options_ & foCaseInsensitive)) {
            if (left.isString() || right.isString()) {
                std::string a = left.toString(), b = right.toString();
                if (options_ & foCaseInsensitive) {
                    a = platform::upperCase(a);
                    b = platform::upperCase(b);
                }
                if (prefix) {
                    const std::string& whole = node.left.prefix ? b : a;
                    const std::string& start = node.left.prefix ? a : b;
                    const bool match = whole.compare(0, start.size(), start) == 0;
                    return node.op == values::VarCompare::Equal ? match : !match;
                }
                left = values::Variant(std::move(a));
                right = values::Variant(std::move(b));
            }
        }
        try {
            return values::compare(node.op, left, right);
        } catch (const platform::Error&) {
            // Any failed comparison counts as no match, for "<>" as much as for "=".
            return false;  // values that do not compare (a text with a number) do not match
        }
    }

    bool eval(const Node& node, const DataSet& data) const
    {
        switch (node.kind) {
        // And stops at the first false child and Or at the first true one, so later children are
        // not evaluated.
        case Node::And:
            for (const auto& child : node.children)
                if (!eval(*child, data))
                    return false;
            return true;
        case Node::Or:
            for (const auto& child : node.children)
                if (eval(*child, data))
                    return true;
            return false;
        case Node::Not: return !eval(*node.children[0], data);
        case Node::IsNull: {
            const values::Variant v = valueOf(node.left, data);
            // The xor with negated turns "is null" into "is not null".
            return (v.isNull() || v.isEmpty()) != node.negated;
        }
        case Node::Compare: return compareOperands(node, data);
        }
        return false;
    }

    std::shared_ptr<const Node> root_;
    std::uint32_t options_;
};

} // namespace

DataSet::RowFilter compileFilter(std::string_view text, std::uint32_t options)
{
    // Blank text gives an empty RowFilter, which accepts every row. Parse errors are raised here,
    // before any row is tested.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return {};
    std::shared_ptr<const Node> root = FilterParser(text, options).parse();
    return FilterTest(std::move(root), options);
}

} // namespace data
