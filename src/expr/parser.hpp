#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quadrix {

/// The operators of a chain node, in source order.
enum class BinOp : unsigned char { Add, Sub, Mul, Div, FloorDiv, Mod, Lt, Le, Gt, Ge, Eq, Ne };

enum class NodeKind : unsigned char {
    Number,   ///< a numeral
    Name,     ///< a name used as a value (the variable, a constant, or a function name)
    Call,     ///< name(args...)
    Negate,   ///< unary minus
    Sum,      ///< kids[0] ops[0] kids[1] ops[1] ... with + and -
    Product,  ///< the same with *, /, // and %
    Compare,  ///< a comparison chain: 0<x<1
    Power,    ///< kids[0] ** kids[1]
};

/// One node of the syntax tree; children are indices into Syntax::nodes. Chains of one
/// precedence level are kept flat so the tree's depth follows the nesting, not the length.
struct Node {
    NodeKind kind = NodeKind::Number;
    double value = 0.0;      ///< Number: its value
    bool whole = false;      ///< Number: written without a point
    bool too_large = false;  ///< Number: a whole numeral beyond the double range
    std::string name;        ///< Name and Call
    std::vector<int> kids;
    std::vector<BinOp> ops;  ///< chains: ops[i] joins kids[i] and kids[i + 1]
};

struct NameUse {
    std::string name;
    std::size_t offset;  ///< byte offset in the text
};

struct Syntax {
    std::vector<Node> nodes;
    int root = -1;
    std::vector<NameUse> names;  ///< every name, in the order it occurs in the text
};

/// Deepest nesting of parentheses, calls, signs and powers the parser accepts. A limit keeps
/// hostile input (100 000 open parentheses) from exhausting the stack; no typed formula comes
/// near it.
inline constexpr int MAX_NESTING = 200;

/// Parses strict infix text (the normalizer's output) into a syntax tree. Throws
/// EvaluationError with a syntax-error message for anything that is not exactly one expression.
Syntax parse_expression(std::string_view text);

}  // namespace quadrix
