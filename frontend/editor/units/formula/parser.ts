// The parser of the formula language (numbers only; no strings, no
// comparisons), a recursive descent over this grammar:
//   expression := ["+" | "-"] term {("+" | "-") term}     a leading "-" negates the first term
//   term       := factor {("*" | "/") factor | factor}     a factor followed by a name or "(" multiplies
//   factor     := primary ["^" factor]                     right associative
//   primary    := number | name "(" [expression {"," expression}] ")" | name
//               | "(" expression ")" | "-" factor
// Errors read "Parser error at LINE:COLUMN (position INDEX): MESSAGE".
import { numberExpression, variableExpression, type BinaryOperator, type Expression } from "./expression";
import { tokenize, TokenKind, type Token } from "./tokens";

export class FormulaSyntaxError extends Error {
  constructor(
    readonly token: Token,
    readonly detail: string,
  ) {
    super(`Parser error at ${token.line}:${token.column} (position ${token.index}): ${detail}`);
    this.name = "FormulaSyntaxError";
  }
}

class Parser {
  private at = 0;

  constructor(private readonly tokens: readonly Token[]) {}

  private get token(): Token {
    return this.tokens[this.at]!;
  }

  /** A call, so that checks of the kind are not carried across the parser's steps. */
  private kind(): TokenKind {
    return this.token.kind;
  }

  private next(): Token {
    const current = this.token;
    if (current.kind !== TokenKind.End) this.at++;
    return current;
  }

  private fail(message: string): never {
    throw new FormulaSyntaxError(this.token, message);
  }

  parseAll(): Expression {
    const tree = this.expression();
    if (this.kind() !== TokenKind.End) this.fail(`unexpected ${this.token.text}`);
    return tree;
  }

  private expression(): Expression {
    let negate = false;
    if (this.kind() === TokenKind.Plus || this.kind() === TokenKind.Minus) negate = this.next().kind === TokenKind.Minus;
    const first = this.term();
    let tree: Expression = negate ? { kind: "UNARY", operand: first } : first;
    while (this.kind() === TokenKind.Plus || this.kind() === TokenKind.Minus) {
      const operator: BinaryOperator = this.next().kind === TokenKind.Plus ? "add" : "subtract";
      tree = { kind: "BINARY", operator, left: tree, right: this.term() };
    }
    return tree;
  }

  private term(): Expression {
    let tree = this.factor();
    for (;;) {
      const kind = this.kind();
      if (kind === TokenKind.Times || kind === TokenKind.Divide) {
        this.next();
        tree = { kind: "BINARY", operator: kind === TokenKind.Times ? "multiply" : "divide", left: tree, right: this.factor() };
      } else if (kind === TokenKind.Name || kind === TokenKind.Open) {
        tree = { kind: "BINARY", operator: "multiply", left: tree, right: this.factor() };
      } else {
        return tree;
      }
    }
  }

  private factor(): Expression {
    const base = this.primary();
    if (this.kind() !== TokenKind.Power) return base;
    this.next();
    return { kind: "BINARY", operator: "power", left: base, right: this.factor() };
  }

  private primary(): Expression {
    const token = this.token;
    switch (token.kind) {
      case TokenKind.Number:
        this.next();
        return numberExpression(token.value);
      case TokenKind.Name:
        this.next();
        if (this.kind() !== TokenKind.Open) return variableExpression(token.text);
        this.next();
        return { kind: "FUNCTION", name: token.text, args: this.arguments() };
      case TokenKind.Open: {
        this.next();
        const inner = this.expression();
        if (this.kind() !== TokenKind.Close) this.fail("closing bracket expected");
        this.next();
        return inner;
      }
      case TokenKind.Minus:
        this.next();
        return { kind: "UNARY", operand: this.factor() };
      case TokenKind.End:
        return this.fail("unexpected end of input");
      default:
        return this.fail(`unexpectedly here ${token.text} kind ${token.kind}`);
    }
  }

  /** After the "(" of a call: the arguments and the ")". */
  private arguments(): Expression[] {
    const args: Expression[] = [];
    if (this.kind() === TokenKind.Close) {
      this.next();
      return args;
    }
    for (;;) {
      args.push(this.expression());
      if (this.kind() === TokenKind.Close) {
        this.next();
        return args;
      }
      if (this.kind() !== TokenKind.Comma) this.fail(`comma expected but got ${this.token.text}`);
      this.next();
    }
  }
}

/** The expression tree of a formula text; throws `FormulaSyntaxError` (or a surrogate error) on bad input. */
export function parseExpression(text: string): Expression {
  return new Parser(tokenize(text)).parseAll();
}
