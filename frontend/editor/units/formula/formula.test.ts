import { describe, expect, it, vi } from "vitest";
import { boundValue, clampToBounds, type BoundContext } from "../formula_bounds";
import { builtinFunctions, evaluate, freeVariables } from "./evaluate";
import type { Expression } from "./expression";
import { parseExpression } from "./parser";
import { tokenize, TokenKind } from "./tokens";

const variables: Record<string, number> = { pi: Math.PI, a: 3, b: 4, width: 100, x: 2 };
const value = (text: string) => evaluate(parseExpression(text), (name) => {
  const found = variables[name];
  if (found === undefined) throw new Error(`no ${name}`);
  return found;
});

describe("formula values", () => {
  it.each([
    ["2^3^2", 512],
    ["-2^2", -4],
    ["2(3+4)", 14],
    ["2pi", 2 * Math.PI],
    ["3(x+1)", 9],
    ["width/2+10", 60],
    ["min(a, b)", 3],
    ["max(a, b, 7)", 7],
    ["min()", Number.POSITIVE_INFINITY],
    ["max()", Number.NEGATIVE_INFINITY],
    ["1e-3", 0.001],
    ["1.2.3", 1.2],
    ["2E+2", 200],
    ["+5 - 3", 2],
    ["2^-1", 0.5],
    ["--2", 2],
    ["8/2/2", 2],
    ["2*3^2", 18],
    ["round(2.5) + round(-2.5)", 1],
    ["floor(-0.5)", -1],
    ["atan2(1, 1)", Math.PI / 4],
    ["sqrt(16) + abs(-2) + exp(0) + log(1)", 7],
    ["sin(0) + cos(0) + tan(0) + asin(0) + acos(1) + atan(0)", 1],
    ["1\n+\t2", 3],
  ])("%s is %d", (text, expected) => {
    expect(value(text)).toBeCloseTo(expected, 12);
  });

  it("reads a number as its longest valid prefix and a leading dot as a name", () => {
    expect(tokenize("1.2.3")).toMatchObject([{ kind: TokenKind.Number, text: "1.2.3", value: 1.2 }, { kind: TokenKind.End }]);
    expect(tokenize("1e-3")).toHaveLength(2);
    expect(tokenize(".5")[0]).toMatchObject({ kind: TokenKind.Name, text: ".5" });
    expect(tokenize("a-b").map((t) => t.kind)).toEqual([TokenKind.Name, TokenKind.Minus, TokenKind.Name, TokenKind.End]);
    expect(tokenize("x𝑦")[0]).toMatchObject({ kind: TokenKind.Name, text: "x𝑦" });
  });

  it.each([
    ["3/0", "Division by zero"],
    ["0/0", "Division by zero"],
    ["(1+2", "Parser error at 0:4 (position 4): closing bracket expected"],
    ["1+", "Parser error at 0:2 (position 2): unexpected end of input"],
    ["2 3", "Parser error at 0:2 (position 2): unexpected 3"],
    ["1 +\n  * 2", "Parser error at 1:2 (position 6): unexpectedly here * kind 5"],
    ["min(1 2", "Parser error at 0:6 (position 6): comma expected but got 2"],
    ["2)", "Parser error at 0:1 (position 1): unexpected )"],
    ["q", "no q"],
    ["foo(1)", "Unknown function: foo"],
    ["sqrt(1, 2)", "Function sqrt takes 1 argument, got 2"],
    ["a\ud800", "High surrogate without following low surrogate"],
    ["\udc00", "Low surrogate without preceding high surrogate"],
  ])("%j fails with %j", (text, message) => {
    expect(() => value(text)).toThrow(message);
  });

  it("names unknown variables without a resolver and checks trees built elsewhere", () => {
    expect(() => evaluate(parseExpression("pi"))).toThrow("Unknown variable: pi");
    const bad = (tree: unknown) => () => evaluate(tree as Expression);
    expect(bad({ kind: "PRIMITIVE" })).toThrow("Invalid PRIMITIVE expression");
    expect(bad({ kind: "UNARY" })).toThrow("Invalid UNARY expression");
    expect(bad({ kind: "BINARY", operator: "add", left: { kind: "PRIMITIVE", value: 1 } })).toThrow("Invalid BINARY expression");
    const one = { kind: "PRIMITIVE", value: 1 };
    expect(bad({ kind: "BINARY", operator: "modulo", left: one, right: one })).toThrow("Unknown binary operator");
    expect(bad({ kind: "FUNCTION", name: "min" })).toThrow("Invalid FUNCTION expression");
    expect(bad({ kind: "TERNARY" })).toThrow("Unknown expression kind");
  });

  it("hands calls to the caller's function resolver, arguments evaluated left to right", () => {
    const seen: string[] = [];
    const result = evaluate(
      parseExpression("twice(a, b)"),
      (name) => (seen.push(name), variables[name]!),
      (name, args) => (name === "twice" ? 2 * args[0]! + args[1]! : builtinFunctions(name, args)),
    );
    expect(result).toBe(10);
    expect(seen).toEqual(["a", "b"]);
  });

  it("lists the free variables of a tree", () => {
    expect([...freeVariables(parseExpression("2pi*r + min(width, h)/2 - pi"))].sort()).toEqual(["h", "pi", "r", "width"]);
    expect(freeVariables(parseExpression("3+4")).size).toBe(0);
  });
});

describe("formula-valued bounds", () => {
  const declarations: Record<string, { type: string; value: number; unit?: string }> = {
    length: { type: "f", value: 2, unit: "m" },
    count: { type: "i", value: 5 },
    label: { type: "s", value: 0 },
  };
  const context = (overrides: Record<string, number> = {}, unit?: string): BoundContext => ({
    override: (name) => overrides[name],
    declaration: (name) => declarations[name],
    ...(unit ? { unit } : {}),
  });

  it("uses number bounds as is and evaluates text bounds against overrides, then declarations", () => {
    expect(boundValue(4, context())).toBe(4);
    expect(boundValue("count*2", context())).toBe(10);
    expect(boundValue("count*2", context({ count: 1 }))).toBe(2);
    expect(boundValue("length/2", context({}, "mm"))).toBe(1000);
    expect(clampToBounds(50, "count", "length", context({}, "mm"))).toBe(50);
    expect(clampToBounds(1, "count", "length", context({}, "mm"))).toBe(5);
  });

  it("counts an unknown name as 0 and ignores a failing bound", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(boundValue("missing + 1", context())).toBe(1);
    expect(warn).toHaveBeenCalledWith("Unknown config key: missing");
    expect(boundValue("label", context())).toBeUndefined();
    expect(warn).toHaveBeenCalledWith("Failed to evaluate expression: label", expect.objectContaining({ message: expect.stringContaining("Unexpected type: ") }));
    expect(clampToBounds(-3, "(", 10, context())).toBe(-3);
    warn.mockRestore();
  });
});
