// Bound and handle formulas of parameter declarations, in the page's formula
// language (editor/units/formula: its own recursive descent, no script
// evaluation). Parsing answers the formula or a short error, also for calls
// of unknown functions or with the wrong number of arguments; evaluating
// looks names up and counts an unknown name as 0 after reporting it.
import { builtinArity, evaluate, freeVariables } from "../../editor/units/formula/evaluate";
import type { Expression } from "../../editor/units/formula/expression";
import { parseExpression } from "../../editor/units/formula/parser";

export type FormulaLookup = (name: string) => number | undefined;

/** The first call in the tree that no built-in function answers, as an error text. */
function badCall(node: Expression): string | undefined {
  switch (node.kind) {
    case "PRIMITIVE":
      return undefined;
    case "UNARY":
      return badCall(node.operand);
    case "BINARY":
      return badCall(node.left) ?? badCall(node.right);
    case "FUNCTION": {
      const arity = builtinArity(node.name);
      if (arity === undefined) return `unknown function "${node.name}"`;
      if (arity === "many" ? node.args.length === 0 : node.args.length !== arity) return `wrong number of arguments to "${node.name}"`;
      for (const arg of node.args) {
        const inner = badCall(arg);
        if (inner !== undefined) return inner;
      }
      return undefined;
    }
  }
}

export class Formula {
  private constructor(
    readonly text: string,
    private readonly root: Expression,
    /** The names the formula reads, in order of first use. */
    readonly names: readonly string[],
  ) {}

  static parse(text: string): Formula | { error: string } {
    let root: Expression;
    try {
      root = parseExpression(text);
    } catch (error) {
      return { error: error instanceof Error ? error.message : String(error) };
    }
    const bad = badCall(root);
    if (bad !== undefined) return { error: bad };
    return new Formula(text, root, [...freeVariables(root)]);
  }

  /** A formula that must parse (declarations are program text); throws with the parse error otherwise. */
  static of(text: string): Formula {
    const parsed = Formula.parse(text);
    if (!(parsed instanceof Formula)) throw new Error(`formula "${text}": ${parsed.error}`);
    return parsed;
  }

  /** The value (NaN where the arithmetic fails, as a division by zero); unknown names are reported through `unknown` and count 0. */
  evaluate(lookup: FormulaLookup, unknown: (name: string) => void = () => {}): number {
    try {
      return evaluate(this.root, (name) => {
        const value = lookup(name);
        if (value !== undefined) return value;
        unknown(name);
        return 0;
      });
    } catch {
      return Number.NaN;
    }
  }
}
