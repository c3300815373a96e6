// Bound and handle formulas of parameter declarations: a small arithmetic
// language of numbers, names, + - * /, parentheses, unary minus, min and
// max, parsed by our own recursive descent (no script evaluation). Parsing
// answers the formula or a short error; evaluating looks names up and counts
// an unknown name as 0 after reporting it.

export type FormulaLookup = (name: string) => number | undefined;

type Node =
  | { kind: "number"; value: number }
  | { kind: "name"; name: string }
  | { kind: "negate"; operand: Node }
  | { kind: "binary"; operator: "+" | "-" | "*" | "/"; left: Node; right: Node }
  | { kind: "call"; callee: "min" | "max"; args: Node[] };

export class Formula {
  private constructor(
    readonly text: string,
    private readonly root: Node,
    /** The names the formula reads, in order of first use. */
    readonly names: readonly string[],
  ) {}

  static parse(text: string): Formula | { error: string } {
    const parser = new Parser(text);
    const root = parser.parse();
    if ("error" in root) return root;
    const names: string[] = [];
    collectNames(root, names);
    return new Formula(text, root, names);
  }

  /** A formula that must parse (declarations are program text); throws with the parse error otherwise. */
  static of(text: string): Formula {
    const parsed = Formula.parse(text);
    if (!(parsed instanceof Formula)) throw new Error(`formula "${text}": ${parsed.error}`);
    return parsed;
  }

  /** The value; unknown names are reported through `unknown` and count 0. */
  evaluate(lookup: FormulaLookup, unknown: (name: string) => void = () => {}): number {
    return evaluateNode(this.root, lookup, unknown);
  }
}

function collectNames(node: Node, names: string[]): void {
  switch (node.kind) {
    case "name":
      if (!names.includes(node.name)) names.push(node.name);
      return;
    case "negate":
      collectNames(node.operand, names);
      return;
    case "binary":
      collectNames(node.left, names);
      collectNames(node.right, names);
      return;
    case "call":
      for (const arg of node.args) collectNames(arg, names);
      return;
    case "number":
      return;
  }
}

function evaluateNode(node: Node, lookup: FormulaLookup, unknown: (name: string) => void): number {
  switch (node.kind) {
    case "number":
      return node.value;
    case "name": {
      const value = lookup(node.name);
      if (value === undefined) {
        unknown(node.name);
        return 0;
      }
      return value;
    }
    case "negate":
      return -evaluateNode(node.operand, lookup, unknown);
    case "binary": {
      const a = evaluateNode(node.left, lookup, unknown);
      const b = evaluateNode(node.right, lookup, unknown);
      switch (node.operator) {
        case "+":
          return a + b;
        case "-":
          return a - b;
        case "*":
          return a * b;
        case "/":
          return a / b;
      }
      break;
    }
    case "call": {
      const values = node.args.map((arg) => evaluateNode(arg, lookup, unknown));
      return node.callee === "min" ? Math.min(...values) : Math.max(...values);
    }
  }
  return Number.NaN;
}

const NAME_START = /[A-Za-z_]/;
const NAME_PART = /[A-Za-z0-9_]/;
const NUMBER = /^(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?/;

class Parser {
  private at = 0;

  constructor(private readonly text: string) {}

  parse(): Node | { error: string } {
    try {
      const node = this.sum();
      this.skipSpace();
      if (this.at < this.text.length) return { error: `unexpected "${this.text[this.at]}" at ${this.at}` };
      return node;
    } catch (error) {
      return { error: error instanceof ParseError ? error.message : String(error) };
    }
  }

  private skipSpace(): void {
    while (this.at < this.text.length && /\s/.test(this.text[this.at]!)) this.at++;
  }

  private peek(): string | undefined {
    this.skipSpace();
    return this.text[this.at];
  }

  private expect(char: string): void {
    if (this.peek() !== char) throw new ParseError(`expected "${char}" at ${this.at}`);
    this.at++;
  }

  private sum(): Node {
    let left = this.product();
    for (let c = this.peek(); c === "+" || c === "-"; c = this.peek()) {
      this.at++;
      left = { kind: "binary", operator: c, left, right: this.product() };
    }
    return left;
  }

  private product(): Node {
    let left = this.unary();
    for (let c = this.peek(); c === "*" || c === "/"; c = this.peek()) {
      this.at++;
      left = { kind: "binary", operator: c, left, right: this.unary() };
    }
    return left;
  }

  private unary(): Node {
    if (this.peek() === "-") {
      this.at++;
      return { kind: "negate", operand: this.unary() };
    }
    if (this.peek() === "+") {
      this.at++;
      return this.unary();
    }
    return this.primary();
  }

  private primary(): Node {
    const c = this.peek();
    if (c === undefined) throw new ParseError("unexpected end");
    if (c === "(") {
      this.at++;
      const inner = this.sum();
      this.expect(")");
      return inner;
    }
    const number = NUMBER.exec(this.text.slice(this.at));
    if (number !== null) {
      this.at += number[0].length;
      return { kind: "number", value: Number(number[0]) };
    }
    if (NAME_START.test(c)) {
      const start = this.at;
      while (this.at < this.text.length && NAME_PART.test(this.text[this.at]!)) this.at++;
      const name = this.text.slice(start, this.at);
      if (this.peek() !== "(") return { kind: "name", name };
      if (name !== "min" && name !== "max") throw new ParseError(`unknown function "${name}"`);
      this.at++;
      const args = [this.sum()];
      while (this.peek() === ",") {
        this.at++;
        args.push(this.sum());
      }
      this.expect(")");
      return { kind: "call", callee: name, args };
    }
    throw new ParseError(`unexpected "${c}" at ${this.at}`);
  }
}

class ParseError extends Error {}
