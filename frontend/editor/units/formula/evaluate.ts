// Evaluating formula trees with IEEE arithmetic (a zero divisor fails), the
// built-in functions, and the free variables of a tree. Variables and
// functions go to resolvers the caller supplies; the language itself
// defines no constants.
import type { Expression } from "./expression";

export type VariableResolver = (name: string) => number;
export type FunctionResolver = (name: string, args: number[]) => number;

function arity(name: string, args: readonly number[], count: number): void {
  if (args.length !== count) throw new Error(`Function ${name} takes ${count} argument${count === 1 ? "" : "s"}, got ${args.length}`);
}

const ONE_ARGUMENT: Readonly<Record<string, (x: number) => number>> = {
  abs: Math.abs,
  sqrt: Math.sqrt,
  sin: Math.sin,
  cos: Math.cos,
  tan: Math.tan,
  asin: Math.asin,
  acos: Math.acos,
  atan: Math.atan,
  log: Math.log,
  exp: Math.exp,
  floor: Math.floor,
  // Halves round towards positive infinity.
  round: Math.round,
};

/** How many arguments a built-in function takes ("many": one or more), or undefined for an unknown name. */
export function builtinArity(name: string): number | "many" | undefined {
  if (name === "min" || name === "max") return "many";
  if (name === "atan2") return 2;
  return Object.hasOwn(ONE_ARGUMENT, name) ? 1 : undefined;
}

/** min and max of any number of arguments, the one-argument functions (radians) and atan2(y, x). */
export const builtinFunctions: FunctionResolver = (name, args) => {
  if (name === "min") return Math.min(...args);
  if (name === "max") return Math.max(...args);
  if (name === "atan2") {
    arity(name, args, 2);
    return Math.atan2(args[0]!, args[1]!);
  }
  const single = Object.hasOwn(ONE_ARGUMENT, name) ? ONE_ARGUMENT[name] : undefined;
  if (single === undefined) throw new Error(`Unknown function: ${name}`);
  arity(name, args, 1);
  return single(args[0]!);
};

function binary(operator: unknown, left: number, right: number): number {
  switch (operator) {
    case "add":
      return left + right;
    case "subtract":
      return left - right;
    case "multiply":
      return left * right;
    case "divide":
      if (right === 0) throw new Error("Division by zero");
      return left / right;
    case "power":
      return left ** right;
    default:
      throw new Error("Unknown binary operator");
  }
}

const isTree = (value: unknown): value is Expression => typeof value === "object" && value !== null;

/** The value of a tree; trees built elsewhere are checked as they are walked. */
export function evaluate(tree: Expression, variables?: VariableResolver, functions: FunctionResolver = builtinFunctions): number {
  const walk = (node: Expression): number => {
    switch (node.kind) {
      case "PRIMITIVE":
        if (typeof node.value === "number") return node.value;
        if (typeof node.name !== "string") throw new Error("Invalid PRIMITIVE expression");
        if (variables === undefined) throw new Error(`Unknown variable: ${node.name}`);
        return variables(node.name);
      case "UNARY":
        if (!isTree(node.operand)) throw new Error("Invalid UNARY expression");
        return -walk(node.operand);
      case "BINARY":
        if (!isTree(node.left) || !isTree(node.right)) throw new Error("Invalid BINARY expression");
        return binary(node.operator, walk(node.left), walk(node.right));
      case "FUNCTION":
        if (typeof node.name !== "string" || !Array.isArray(node.args)) throw new Error("Invalid FUNCTION expression");
        return functions(node.name, node.args.map(walk));
      default:
        throw new Error("Unknown expression kind");
    }
  };
  return walk(tree);
}

/** Every variable name of the tree (which parameters a formula depends on). */
export function freeVariables(tree: Expression): Set<string> {
  const names = new Set<string>();
  const walk = (node: Expression): void => {
    switch (node.kind) {
      case "PRIMITIVE":
        if (typeof node.value !== "number" && typeof node.name === "string") names.add(node.name);
        return;
      case "UNARY":
        return walk(node.operand);
      case "BINARY":
        walk(node.left);
        return walk(node.right);
      case "FUNCTION":
        return node.args.forEach(walk);
    }
  };
  walk(tree);
  return names;
}
