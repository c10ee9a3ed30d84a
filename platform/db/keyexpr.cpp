/*
 * Compiles the text of an index key expression into a tree of typed nodes, then computes a
 * record's key from it. Parser descends recursively over the text and settles each node's kind,
 * width and decimals as it builds it, so type errors surface at compile time and the key's width
 * is known before a record is read. eval walks the finished tree bottom-up, fetching field values
 * through the caller's reader. key_bytes and numeric_key then turn the value into bytes. Bad text
 * ends in a thrown ExprError.
 */
#include "platform/db/internal/keyexpr.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "platform/rt/error.h"
#include "platform/rt/text.h"

namespace gesterr::db {

namespace {

constexpr int max_key = 256;

enum class Op {
    Field, Constant, Plus, Upper, Lower, Left, Right, Substr, Str, StrZero, Dtos,
    Rtrim, Ltrim, Alltrim, PadR, PadL, PadC, Year, Month, Day,
};

}  // namespace

struct KeyExpr::Node {
    Op op = Op::Constant;
    // C, N, D or L. L comes only from a field, and neither "+" nor a function accepts it, so a
    // logical field can only be a key by itself.
    char kind = 'C';
    // For a computed count or length this is an upper bound. It may pass max_key inside the tree;
    // KeyExpr::width() does the limiting.
    int width = 0;
    int decimals = 0;
    KeyField field;  // Op::Field
    Value constant;  // Op::Constant
    std::vector<std::shared_ptr<const Node>> args;
};

namespace {

using NodeRef = std::shared_ptr<const KeyExpr::Node>;

// The function set: name, result kind, argument kinds ('?' optional
// number). Nothing outside this table can be called from a key.
struct Function {
    std::string_view name;
    Op op;
    char result;
    // Matched by position, and its length is the largest argument count, so optional arguments
    // have to come last.
    std::string_view args;
};
// Names must be in capitals, since identifier() raises what it reads before the table is searched.
constexpr Function functions[] = {
    {"UPPER", Op::Upper, 'C', "C"},     {"LOWER", Op::Lower, 'C', "C"},
    {"LEFT", Op::Left, 'C', "CN"},      {"RIGHT", Op::Right, 'C', "CN"},
    {"SUBSTR", Op::Substr, 'C', "CN?"}, {"STR", Op::Str, 'C', "N??"},
    {"STRZERO", Op::StrZero, 'C', "N??"}, {"DTOS", Op::Dtos, 'C', "D"},
    {"TRIM", Op::Rtrim, 'C', "C"},      {"RTRIM", Op::Rtrim, 'C', "C"},
    {"LTRIM", Op::Ltrim, 'C', "C"},     {"ALLTRIM", Op::Alltrim, 'C', "C"},
    {"PADR", Op::PadR, 'C', "CN"},      {"PADL", Op::PadL, 'C', "CN"},
    {"PADC", Op::PadC, 'C', "CN"},      {"YEAR", Op::Year, 'N', "D"},
    {"MONTH", Op::Month, 'N', "D"},     {"DAY", Op::Day, 'N', "D"},
};

[[noreturn]] void fail(int gencode, std::string reason) { throw ExprError{gencode, std::move(reason)}; }

int clamp_int(double n, int low, int high) {
    // Written as a negation so that NaN lands here too and gives low; converting NaN or an
    // out-of-range double to int would be undefined. In between, the fraction is dropped: 2.9
    // gives 2.
    if (!(n >= low)) return low;
    if (n > high) return high;
    return static_cast<int>(n);
}

// A whole-number constant argument, or nullopt when the argument is computed.
std::optional<int> constant_int(const NodeRef& n) {
    if (n->op != Op::Constant || n->kind != 'N') return std::nullopt;
    // The same bounds as count() in eval, so that the width settled here agrees with what
    // evaluation does.
    return clamp_int(n->constant.num(), -65535, 65535);
}

// STR's text for a node's value: a field keeps its own width and decimals.
std::string str_of(double n, const std::vector<NodeRef>& a, const std::vector<Value>& v) {
    if (a.size() == 1) {
        if (a[0]->op == Op::Field) return STR(n, a[0]->width, a[0]->decimals);
        return STR(n);
    }
    // size() clamps a constant width to the same 1 to max_key range; the two have to change
    // together.
    int width = clamp_int(v[1].num(), 1, max_key);
    if (a.size() == 2) return STR(n, width);
    return STR(n, width, clamp_int(v[2].num(), 0, max_key));
}

class Parser {
public:
    Parser(std::string_view text, const FieldLookup& lookup) : s_(text), lookup_(lookup) {}

    NodeRef parse() {
        NodeRef n = sum();
        skip_blanks();
        if (pos_ != s_.size()) fail(EG_SYNTAX, "unexpected text at position " + std::to_string(pos_ + 1));
        return n;
    }

private:
    void skip_blanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    // Blanks before the token are consumed even when it does not match, so a position in a later
    // error message points at the offending text.
    bool take(std::string_view token) {
        skip_blanks();
        if (s_.substr(pos_, token.size()) != token) return false;
        pos_ += token.size();
        return true;
    }
    void expect(std::string_view token) {
        if (!take(token)) fail(EG_SYNTAX, "expected \"" + std::string(token) + "\" at position " + std::to_string(pos_ + 1));
    }

    // Nesting and size are bounded so that neither parsing nor evaluation
    // can run out of stack, whatever text a file holds.
    static constexpr int max_depth = 64;
    // A chain of "+" does not add to depth_ but makes the tree one level deeper per term, so this
    // limit is what bounds eval's recursion there. 256 plain operands need 256 + 255 = 511 nodes
    // and pass; 257 need 513 and fail.
    static constexpr int max_nodes = 512;

    NodeRef sum() {
        if (++depth_ > max_depth) fail(EG_COMPLEXITY, "expression nested too deeply");
        // Terms group to the left: A + B + C becomes (A + B) + C, and kinds are checked pair by
        // pair in that order.
        NodeRef left = primary();
        while (take("+")) left = plus(left, primary());
        --depth_;
        return left;
    }

    std::shared_ptr<KeyExpr::Node> node() {
        if (++nodes_ > max_nodes) fail(EG_COMPLEXITY, "expression too long");
        return std::make_shared<KeyExpr::Node>();
    }

    NodeRef plus(const NodeRef& a, const NodeRef& b) {
        auto n = node();
        n->op = Op::Plus;
        n->args = {a, b};
        if (a->kind == 'C' && b->kind == 'C') {
            n->kind = 'C';
            n->width = a->width + b->width;
        } else if (a->kind == 'N' && b->kind == 'N') {
            n->kind = 'N';
            n->decimals = std::max(a->decimals, b->decimals);
            // One more column for a carry: widths 5 and 3 give 6.
            n->width = std::max(a->width, b->width) + 1;
        } else if ((a->kind == 'D' && b->kind == 'N') || (a->kind == 'N' && b->kind == 'D')) {
            n->kind = 'D';
            n->width = 8;
        } else {
            fail(EG_DATATYPE, "\"+\" between kinds " + std::string(1, a->kind) + " and " + std::string(1, b->kind));
        }
        return n;
    }

    NodeRef primary() {
        skip_blanks();
        if (pos_ >= s_.size()) fail(EG_SYNTAX, "expression ends too early");
        char c = s_[pos_];
        if (take("(")) {
            // Parentheses make no node of their own, but going through sum() counts them towards
            // max_depth.
            NodeRef n = sum();
            expect(")");
            return n;
        }
        if (c == '"' || c == '\'') return text_literal(c);
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number_literal();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return name();
        fail(EG_SYNTAX, "unexpected \"" + std::string(1, c) + "\" at position " + std::to_string(pos_ + 1));
    }

    NodeRef text_literal(char quote) {
        // The text runs to the next quote of the same sort, with no escapes; the other sort of
        // quote may stand inside it.
        std::size_t end = s_.find(quote, pos_ + 1);
        if (end == std::string_view::npos) fail(EG_SYNTAX, "text without its closing quote");
        auto n = node();
        n->constant = Value(std::string(s_.substr(pos_ + 1, end - pos_ - 1)));
        n->kind = 'C';
        n->width = static_cast<int>(end - pos_ - 1);
        pos_ = end + 1;
        return n;
    }

    NodeRef number_literal() {
        std::size_t start = pos_;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        int decimals = 0;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_, ++decimals;
        }
        double value = 0;
        auto [p, ec] = std::from_chars(s_.data() + start, s_.data() + pos_, value);
        // Only digits and one point were scanned, so a lone "." fails here, while in "1e5" the
        // number ends at 1 and the rest is left for parse() to reject.
        if (ec != std::errc() || p != s_.data() + pos_) fail(EG_SYNTAX, "bad number at position " + std::to_string(start + 1));
        auto n = node();
        n->constant = Value(value);
        n->kind = 'N';
        n->width = 10;
        n->decimals = decimals;
        return n;
    }

    std::string identifier() {
        skip_blanks();
        std::string id;
        while (pos_ < s_.size() &&
               (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
            id += static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_++])));
        if (id.empty()) fail(EG_SYNTAX, "name expected at position " + std::to_string(pos_ + 1));
        return id;
    }

    NodeRef name() {
        std::string id = identifier();
        if (take("(")) return call(id);
        std::string alias;
        if (take("->")) {
            // FIELD->NAME is looked up exactly as a bare NAME is, with an empty alias.
            alias = id == "FIELD" || id == "_FIELD" ? "" : id;
            id = identifier();
        }
        auto field = lookup_(alias, id);
        if (!field) fail(EG_NOVAR, "no field " + (alias.empty() ? "" : alias + "->") + id);
        if (field->type != 'C' && field->type != 'N' && field->type != 'D' && field->type != 'L')
            fail(EG_DATATYPE, "field " + id + " of type " + std::string(1, field->type) + " in a key");
        auto n = node();
        n->op = Op::Field;
        n->field = *field;
        n->kind = field->type;
        n->width = field->length;
        n->decimals = field->type == 'N' ? field->decimals : 0;
        return n;
    }

    NodeRef call(const std::string& id) {
        const Function* f = nullptr;
        for (const auto& candidate : functions)
            if (candidate.name == id) f = &candidate;
        if (!f) fail(EG_NOFUNC, "function " + id + " is not allowed in a key");
        auto n = node();
        n->op = f->op;
        n->kind = f->result;
        if (!take(")")) {
            do n->args.push_back(sum());
            while (take(","));
            expect(")");
        }
        // SUBSTR's "CN?" gives 2 required and 3 at most. This check must come before size(), which
        // reads the first argument of STR without testing that there is one.
        std::size_t required = static_cast<std::size_t>(std::count_if(f->args.begin(), f->args.end(), [](char k) { return k != '?'; }));
        if (n->args.size() < required || n->args.size() > f->args.size())
            fail(EG_SYNTAX, id + " takes " + std::to_string(required) + (f->args.size() > required ? " to " + std::to_string(f->args.size()) : "") + " arguments");
        for (std::size_t i = 0; i < n->args.size(); ++i) {
            char want = f->args[i] == '?' ? 'N' : f->args[i];
            if (n->args[i]->kind != want) fail(EG_DATATYPE, id + ": argument " + std::to_string(i + 1) + " must be of kind " + std::string(1, want));
        }
        size(*n);
        return n;
    }

    // Width of a call's result, from its arguments' widths and constants.
    static void size(KeyExpr::Node& n) {
        const auto& a = n.args;
        int w = a.empty() ? 0 : a[0]->width;
        auto count = a.size() > 1 ? constant_int(a[1]) : std::nullopt;
        switch (n.op) {
        case Op::Left:
        // LEFT of a 10-wide text with constant 3 is 3 wide; with a computed count it could be
        // anything up to the whole text, so the full width is kept.
        case Op::Right: n.width = count ? std::clamp(*count, 0, w) : w; break;
        case Op::Substr: {
            // For a 10-wide text, start 4 leaves rest = 7, and a constant length of 20 is cut to
            // 7. The inner max keeps the clamp's bounds in order when the text has width 0.
            int start = count ? std::clamp(*count, 1, std::max(w, 1)) : 1;
            int rest = std::max(w - start + 1, 0);
            auto len = a.size() > 2 ? constant_int(a[2]) : std::optional<int>(rest);
            n.width = len ? std::clamp(*len, 0, rest) : rest;
            break;
        }
        case Op::Str:
        case Op::StrZero:
            // A computed width may reach max_key, so that much is reserved. With one argument a
            // field keeps its own width, and a literal such as 1.25 counts as 11 + 2 = 13.
            if (count) n.width = std::clamp(*count, 1, max_key);
            else if (a.size() > 1) n.width = max_key;
            else if (a[0]->op == Op::Field) n.width = w;
            else n.width = a[0]->decimals > 0 ? 11 + a[0]->decimals : 10;
            break;
        case Op::Dtos: n.width = 8; break;
        case Op::PadR:
        case Op::PadL:
        case Op::PadC: n.width = count ? std::clamp(*count, 0, max_key) : max_key; break;
        case Op::Year: n.width = 4; break;
        case Op::Month:
        case Op::Day: n.width = 2; break;
        // Case changes keep the length and trims can only shorten it, so the argument's width
        // still bounds the result.
        default: n.width = w; break;
        }
    }

    std::string_view s_;
    const FieldLookup& lookup_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    int nodes_ = 0;
};

Value eval(const KeyExpr::Node& n, const FieldReader& read) {
    if (n.op == Op::Field) return read(n.field.id);
    if (n.op == Op::Constant) return n.constant;
    std::vector<Value> v;
    v.reserve(n.args.size());
    for (const auto& a : n.args) v.push_back(eval(*a, read));
    auto count = [&](std::size_t i) { return clamp_int(v[i].num(), -65535, 65535); };
    int year = 0, month = 0, day = 0;
    switch (n.op) {
    case Op::Plus:
        if (n.kind == 'C') return Value(v[0].text() + v[1].text());
        if (n.kind == 'N') return Value(v[0].num() + v[1].num());
        {
            // The date may stand on either side of "+". An empty date stays empty whatever number
            // is added.
            Date d = v[0].is_date() ? v[0].date() : v[1].date();
            double days = v[0].is_date() ? v[1].num() : v[0].num();
            if (d.empty()) return Value(d);
            return Value(Date{d.julian + clamp_int(days, -3000000, 3000000)});
        }
    case Op::Upper: return Value(UPPER(v[0].text()));
    case Op::Lower: return Value(LOWER(v[0].text()));
    case Op::Left: return Value(LEFT(v[0].text(), count(1)));
    case Op::Right: return Value(RIGHT(v[0].text(), count(1)));
    case Op::Substr:
        if (v.size() > 2) return Value(SUBSTR(v[0].text(), count(1), count(2)));
        return Value(SUBSTR(v[0].text(), count(1)));
    case Op::Str: return Value(str_of(v[0].num(), n.args, v));
    case Op::StrZero: {
        std::string s = str_of(v[0].num(), n.args, v);
        bool negative = s.find('-') != std::string::npos;
        // Moving the sign to the front keeps the length: "  -5" becomes "   5", then "0005", then
        // "-005".
        if (negative) s.erase(s.find('-'), 1), s.insert(0, 1, ' ');
        std::replace(s.begin(), s.end(), ' ', '0');
        if (negative) s[0] = '-';
        return Value(s);
    }
    case Op::Dtos: return Value(DTOS(v[0].date()));
    case Op::Rtrim: return Value(RTRIM(v[0].text()));
    case Op::Ltrim: return Value(LTRIM(v[0].text()));
    case Op::Alltrim: return Value(ALLTRIM(v[0].text()));
    case Op::PadR: return Value(PADR(v[0].text(), std::clamp(count(1), 0, max_key)));
    case Op::PadL: return Value(PADL(v[0].text(), std::clamp(count(1), 0, max_key)));
    case Op::PadC: return Value(PADC(v[0].text(), std::clamp(count(1), 0, max_key)));
    case Op::Year:
    case Op::Month:
    case Op::Day:
        // An empty date has no parts to split, so year, month and day all come out as 0.
        if (v[0].date().empty()) return Value(0);
        split_date(v[0].date(), year, month, day);
        return Value(n.op == Op::Year ? year : n.op == Op::Month ? month : day);
    default: return {};
    }
}

}  // namespace

KeyExpr KeyExpr::compile(std::string_view text, const FieldLookup& lookup) {
    KeyExpr e;
    e.text_ = std::string(text);
    // The parser only views the text and refers to the lookup during this call; the nodes copy
    // what they need, so the tree outlives both.
    e.root_ = Parser(text, lookup).parse();
    return e;
}

char KeyExpr::kind() const { return root_->kind; }
// An empty text literal still gives a key of 1 byte, and two joined 200-byte fields are limited
// from 400 to 256.
int KeyExpr::width() const { return std::clamp(root_->width, 1, max_key); }
int KeyExpr::decimals() const { return root_->kind == 'N' ? root_->decimals : 0; }

Value KeyExpr::evaluate(const FieldReader& read) const { return eval(*root_, read); }

std::string KeyExpr::key(const FieldReader& read) const {
    return key_bytes(evaluate(read), kind(), width(), decimals());
}

std::string key_bytes(const Value& v, char kind, int width, int decimals, bool pad) {
    std::string key;
    switch (kind) {
    // Numbers return at once: their length comes from STR, and pad has no effect on them.
    case 'N': return numeric_key(v.num(), width, decimals);
    case 'D': key = DTOS(v.date()); break;
    case 'L': key = v.logical() ? "T" : "F"; break;
    default: key = v.text(); break;
    }
    std::size_t size = static_cast<std::size_t>(std::max(width, 0));
    // Text that is too long is always cut, but a shorter one is filled with blanks only when pad
    // is set; otherwise it stays short.
    if (key.size() > size || pad) key.resize(size, ' ');
    return key;
}

// Makes byte order follow numeric order. Text without a minus sign already sorts that way, padded
// on the left with blanks; negatives need a lower first byte and reversed digits, so that the
// larger magnitude comes first.
std::string numeric_key(double n, int width, int decimals) {
    std::string text = STR(n, width, decimals);
    if (text.find('-') == std::string::npos || text.find('*') != std::string::npos) return text;
    // A small negative that rounds to zero, such as -0.001 with 2 decimals, must get the same key
    // as zero itself.
    if (text.find_first_of("123456789") == std::string::npos) return STR(0.0, width, decimals);
    std::string magnitude = STR(-n, width - 1, decimals);
    // 1Fh sorts just below the blank, so every negative precedes the rest. It takes the one column
    // given up in magnitude, which keeps the key at full width.
    std::string key(1, '\x1F');
    for (char c : magnitude) {
        // Leading blanks must count as zeros before the digits are reversed. At width 4, -5 goes
        // from "  5" to "005" to "994" and -12 from " 12" to "987", so -12 sorts first. The
        // decimal point is left as it is.
        if (c == ' ') c = '0';
        key += std::isdigit(static_cast<unsigned char>(c)) ? static_cast<char>('9' - (c - '0')) : c;
    }
    return key;
}

}  // namespace gesterr::db
