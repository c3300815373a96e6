// The expression tree of the formula language.

export type BinaryOperator = "add" | "subtract" | "multiply" | "divide" | "power";

/** A number, or a variable name. */
export interface PrimitiveExpression {
  kind: "PRIMITIVE";
  value?: number;
  name?: string;
}

export interface UnaryExpression {
  kind: "UNARY";
  operand: Expression;
}

export interface BinaryExpression {
  kind: "BINARY";
  operator: BinaryOperator;
  left: Expression;
  right: Expression;
}

export interface FunctionExpression {
  kind: "FUNCTION";
  name: string;
  args: Expression[];
}

export type Expression = PrimitiveExpression | UnaryExpression | BinaryExpression | FunctionExpression;

export const numberExpression = (value: number): PrimitiveExpression => ({ kind: "PRIMITIVE", value });
export const variableExpression = (name: string): PrimitiveExpression => ({ kind: "PRIMITIVE", name });
